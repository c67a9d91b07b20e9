// The context menu of a probe as model code builds it: the items in order,
// each with its command id, text and state; the window makes a QMenu of it.
#pragma once

#include <string>
#include <vector>

struct ProbeMenuItem {
    int id = 0;       // 0: a separator, or the title of a submenu (submenu set)
    std::string text; // with "&" mnemonics
    bool enabled = true;
    bool separator = false;
    bool submenu = false; // opens a submenu: the items of depth + 1 that follow
    int depth = 0;        // 0 in the popup, 1 in its submenu
};

struct ProbeMenu {
    std::string title; // the popup's name in the menu resource
    std::vector<ProbeMenuItem> items;

    const ProbeMenuItem* Find(int id) const {
        for (const ProbeMenuItem& item : items)
            if (item.id == id && !item.separator && !item.submenu)
                return &item;
        return nullptr;
    }
};
