// SimulationSampleStore: the simulated value of every stored node at every
// step of the last run (Singleton<SimulationSampleStore>), so that a probe
// put on a node after the run shows its trace (the oscilloscope's refresh).
//
// A node is a contact, by object id; its array is indexed by step number (0 =
// the first step of the run) and owned here. The simulation driver empties the
// store before each run, reserves every array for the whole run before its
// first step (the memory its check counted; pages that are never written are
// never taken from the system), then lengthens the arrays in tenths of the run
// within that reservation (so that no array moves while the run goes on): the
// arrays of the nodes a step writes without writing them first (each value is
// written once, by its step), the others with 0; at the end it cuts them to the
// steps that ran.
#pragma once

#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

class SimulationSampleStore {
public:
    // The standard allocator, but that a value made without one is left unwritten.
    template <typename T>
    struct UnwrittenAllocator : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = UnwrittenAllocator<U>;
        };
        UnwrittenAllocator() = default;
        template <typename U>
        UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}
        template <typename U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... A>
        void construct(U* p, A&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
        }
    };
    using Samples = std::vector<double, UnwrittenAllocator<double>>;

    // The contact's array, made empty when it has none.
    Samples& GetOrCreate(int contactId) { return arrays[contactId]; }
    // The contact's array, or null.
    const Samples* Find(int contactId) const {
        const auto it = arrays.find(contactId);
        return it == arrays.end() ? nullptr : &it->second;
    }
    Samples* Find(int contactId) {
        const auto it = arrays.find(contactId);
        return it == arrays.end() ? nullptr : &it->second;
    }
    // Room for that many values in every array (throws std::bad_alloc).
    void Reserve(std::size_t entries) {
        for (auto& [id, values] : arrays)
            values.reserve(entries);
    }
    // Every array to that many values: the ones it gains are not written (the steps write
    // them), the ones beyond are dropped.
    void SetSize(std::size_t entries) {
        for (auto& [id, values] : arrays)
            values.resize(entries);
    }
    // The value at a step; false (and nothing stored) outside the array.
    bool Store(int contactId, std::size_t step, double value) {
        const auto it = arrays.find(contactId);
        if (it == arrays.end() || step >= it->second.size())
            return false;
        it->second[step] = value;
        return true;
    }
    void Clear() { arrays.clear(); }
    std::size_t GetCount() const { return arrays.size(); }

private:
    std::unordered_map<int, Samples> arrays;
};
