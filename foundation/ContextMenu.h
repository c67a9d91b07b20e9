// ContextMenu: a context menu as model code describes it: the items in order
// (command id, text, greyed and checked states, separators). A sheet object
// fills one in its BuildContextMenu; the window shows it (a QMenu on the Qt
// side) and hands the chosen command id back to the object's
// OnContextCommand. Texts keep their "&" mnemonics.
#pragma once

#include <string>
#include <vector>

struct ContextMenuItem {
    int id = 0; // 0: a separator
    std::string text;
    bool greyed = false;
    bool checked = false;
};

class ContextMenu {
public:
    void AddItem(int id, const std::string& text) { m_items.push_back({id, text, false, false}); }
    void AddSeparator() { m_items.push_back({}); }
    // The item of that command id, or null.
    ContextMenuItem* Find(int id) {
        for (ContextMenuItem& item : m_items)
            if (item.id == id && id != 0)
                return &item;
        return nullptr;
    }
    const ContextMenuItem* Find(int id) const { return const_cast<ContextMenu*>(this)->Find(id); }
    // Removes the item of that id; false when there is none.
    bool Remove(int id) {
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (it->id == id && id != 0) {
                m_items.erase(it);
                return true;
            }
        return false;
    }
    void Grey(int id, bool greyed) {
        if (ContextMenuItem* item = Find(id))
            item->greyed = greyed;
    }
    void Check(int id, bool checked) {
        if (ContextMenuItem* item = Find(id))
            item->checked = checked;
    }
    const std::vector<ContextMenuItem>& Items() const { return m_items; }
    bool IsEmpty() const { return m_items.empty(); }
    // The title of the popup ("Editable Text Context Menu").
    std::string title;

private:
    std::vector<ContextMenuItem> m_items;
};
