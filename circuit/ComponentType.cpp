/*
 * Implements the resource record and the list operations that build, search, reorder and copy a
 * shopping list.
 */
#include "circuit/ComponentType.h"

ComponentType::ComponentType(const std::string& name, int count, int second)
    : m_name(name), m_count(count) {
    ClampUsed(second);
}

const ComponentType* ShoppingList::Find(const std::string& name) const {
    for (const ComponentType& c : m_entries)
        if (c.GetName() == name)
            return &c;
    return nullptr;
}

// Merging by name keeps one entry per resource, so 2 and then 3 units are later tested as a single
// need of 5.
void ShoppingList::AddComponent(const std::string& name, int n) {
    if (n <= 0)
        return;
    for (ComponentType& c : m_entries) {
        if (c.GetName() == name) {
            c.SetCount(c.GetCount() + n);
            return;
        }
    }
    m_entries.emplace_back(name, n, -1);
}

// The test is on the prefix alone: CABbus, clock2, clock1 becomes clock2, clock1, CABbus.
void ShoppingList::SortClocksFirst() {
    std::vector<ComponentType> clocks, others;
    for (const ComponentType& c : m_entries)
        (c.GetName().rfind("clock", 0) == 0 ? clocks : others).push_back(c);
    clocks.insert(clocks.end(), others.begin(), others.end());
    m_entries = std::move(clocks);
    m_name.clear();
}

void ShoppingList::Assign(const ShoppingList& other) {
    m_name = other.m_name;
    m_entries = other.m_entries;
}
