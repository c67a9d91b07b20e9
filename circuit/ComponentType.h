// Chip resources and shopping lists.
//
// ComponentType is one resource record {name, count, second count}:
//   in a chip's or a CAB's resources: count = units the device has, second count
//     = units still free (used = count - free);
//   in a shopping list: count = units needed, second count = -1.
// ShoppingList is what one sub-netlist of a CAM needs (one list per CAB the CAM
// occupies); ShoppingListArray holds the lists of one CAM by value.
#pragma once

#include <string>
#include <vector>

class ComponentType {
public:
    ComponentType() = default;
    // The second count goes through ClampUsed (never above the count).
    ComponentType(const std::string& name, int count, int second);

    const std::string& GetName() const { return m_name; }
    int GetCount() const { return m_count; }
    // The second count: free units in a chip's record, -1 in a shopping list.
    int GetFree() const { return m_free; }
    int GetUsed() const { return m_count - m_free; }
    void SetCount(int count) { m_count = count; }
    // Sets the second count to n, but never above the count.
    void ClampUsed(int n) { m_free = n > m_count ? m_count : n; }

    bool operator==(const ComponentType& o) const {
        return m_name == o.m_name && m_count == o.m_count && m_free == o.m_free;
    }

private:
    std::string m_name;
    int m_count = 0;
    int m_free = 0;
};

class ShoppingList {
public:
    static constexpr const char* kDefaultName = "Shopping List";

    explicit ShoppingList(const std::string& name = kDefaultName) : m_name(name) {}

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::vector<ComponentType>& GetEntries() const { return m_entries; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    // The entry of that name (exact case), nullptr when none.
    const ComponentType* Find(const std::string& name) const;

    // For n > 0: adds n to the entry of that name or appends (name, n, -1).
    void AddComponent(const std::string& name, int n);
    // Entries whose names begin with "clock" first, the others after them, each
    // group in its previous order; the list's name is emptied.
    void SortClocksFirst();
    // Copies the name and all entries of the other list.
    void Assign(const ShoppingList& other);

    bool operator==(const ShoppingList& o) const {
        return m_name == o.m_name && m_entries == o.m_entries;
    }

private:
    std::string m_name;
    std::vector<ComponentType> m_entries;
};

class ShoppingListArray : public std::vector<ShoppingList> {
public:
    using std::vector<ShoppingList>::vector;
    void Assign(const ShoppingListArray& other) { *this = other; }
};
