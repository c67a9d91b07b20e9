// ContextMenu: a context menu as model code describes it: the items in order
// (command id, text, greyed and checked states, separators). A sheet object
// fills one in its BuildContextMenu; the window shows it (a QMenu on the Qt
// side) and hands the chosen command id back to the object's
// OnContextCommand. Texts keep their "&" mnemonics.
#pragma once

#include <string>
#include <vector>

struct ContextMenuItem {
    int id = 0; // 0: a separator, or a popup when it has a text
    std::string text;
    bool greyed = false;
    bool checked = false;
    std::vector<ContextMenuItem> children; // the items of a popup
    int bitmap = 0; // the picture shown beside the item or popup (a resource id; 0: none)
    bool IsPopup() const { return id == 0 && !text.empty(); }
};

class ContextMenu {
public:
    void AddItem(int id, const std::string& text, int bitmap = 0) {
        m_items.push_back({id, text, false, false, {}, bitmap});
    }
    void AddSeparator() { m_items.push_back({}); }
    // A popup holding the items of the other menu.
    void AddPopup(const std::string& text, const ContextMenu& items) {
        m_items.push_back({0, text, false, false, items.m_items, 0});
    }
    // The item of that command id (popups searched too), or null.
    ContextMenuItem* Find(int id) { return id == 0 ? nullptr : FindIn(m_items, id); }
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
    // Removes the first item or popup whose text equals the text once all
    // blanks are removed from both (popups searched too); false when none.
    bool RemoveByText(const std::string& text) { return RemoveByTextIn(m_items, NoBlanks(text)); }
    // The popup of that text (exact), or null.
    ContextMenuItem* FindPopup(const std::string& text) {
        for (ContextMenuItem& item : m_items)
            if (item.IsPopup() && item.text == text)
                return &item;
        return nullptr;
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
    static ContextMenuItem* FindIn(std::vector<ContextMenuItem>& items, int id) {
        for (ContextMenuItem& item : items) {
            if (item.id == id)
                return &item;
            if (ContextMenuItem* inner = FindIn(item.children, id))
                return inner;
        }
        return nullptr;
    }
    static std::string NoBlanks(const std::string& text) {
        std::string out;
        for (char c : text)
            if (c != ' ')
                out += c;
        return out;
    }
    static bool RemoveByTextIn(std::vector<ContextMenuItem>& items, const std::string& text) {
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (!it->text.empty() && NoBlanks(it->text) == text) {
                items.erase(it);
                return true;
            }
            if (RemoveByTextIn(it->children, text))
                return true;
        }
        return false;
    }

    std::vector<ContextMenuItem> m_items;
};
