// A fixed table of a device family as a router reads it: built once per process
// (the family's tables in Router.cpp and RouterNimb.cpp) and shared read-only by
// every router of that family, so that setting up a router copies no table.
//
// A router that adds entries of its own (a test's extra map records) first takes a
// private copy; the shared table never changes.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <vector>

namespace router {

template <class T>
class FamilyTable {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    FamilyTable() : table_(&Empty()) {}
    // `table` outlives every router (a function-local static of the family's tables).
    explicit FamilyTable(const std::vector<T>& table) : table_(&table) {}
    FamilyTable& operator=(const std::vector<T>& table) {
        own_.reset();
        table_ = &table;
        return *this;
    }
    FamilyTable(const FamilyTable&) = delete;
    FamilyTable& operator=(const FamilyTable&) = delete;

    std::size_t size() const { return table_->size(); }
    bool empty() const { return table_->empty(); }
    const T& operator[](std::size_t i) const { return (*table_)[i]; }
    const_iterator begin() const { return table_->begin(); }
    const_iterator end() const { return table_->end(); }
    const std::vector<T>& Rows() const { return *table_; }

    void push_back(const T& entry)
        requires std::copy_constructible<T>
    {
        Own().push_back(entry);
    }

    // Appends the rows of `rows`: an empty table shares `rows`, and a table that is
    // `before` shares `joined` (the shared table of `before` followed by `rows`).
    void Append(const std::vector<T>& rows, const std::vector<T>* before = nullptr,
                const std::vector<T>* joined = nullptr)
        requires std::copy_constructible<T>
    {
        if (table_->empty()) {
            *this = rows;
        } else if (before && joined && table_ == before) {
            *this = *joined;
        } else {
            std::vector<T>& own = Own();
            own.insert(own.end(), rows.begin(), rows.end());
        }
    }

private:
    std::vector<T>& Own() {
        if (!own_) {
            own_ = std::make_unique<std::vector<T>>(*table_);
            table_ = own_.get();
        }
        return *own_;
    }
    static const std::vector<T>& Empty() {
        static const std::vector<T> none;
        return none;
    }
    const std::vector<T>* table_;
    std::unique_ptr<std::vector<T>> own_;
};

} // namespace router
