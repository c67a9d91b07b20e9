/*
 * Keeps three colour and font tables, built once in the constructor, and hands out entries of the
 * current one. SelectScheme switches the current index and, on a real change, calls the observers
 * if asked to. Observers are held as plain pointers, so each must be removed before it is
 * destroyed.
 */
#include "ccode/McuDisplayManager.h"

#include <algorithm>
#include <stdexcept>

namespace {

using Scheme = McuDisplayManager::DisplaySchemeData;

// The colours of the three schemes, by role (McuColorRole).
constexpr McuColor kColors[3][10] = {
    {{250, 250, 250},
     {0, 0, 100},
     {0, 0, 100},
     {40, 40, 80},
     {40, 40, 80},
     {0, 90, 0},
     {0, 0, 0},
     {0, 0, 190},
     {0, 0, 100},
     {80, 40, 40}},
    {{250, 250, 250},
     {0, 60, 0},
     {0, 60, 0},
     {40, 80, 40},
     {40, 80, 40},
     {0, 90, 0},
     {0, 0, 0},
     {0, 0, 190},
     {0, 60, 0},
     {80, 40, 40}},
    {{250, 250, 250},
     {0, 0, 100},
     {0, 0, 100},
     {40, 20, 20},
     {40, 20, 20},
     {0, 90, 0},
     {0, 0, 0},
     {0, 0, 190},
     {0, 0, 100},
     {180, 140, 140}},
};

Scheme MakeScheme(int index) {
    Scheme s;
    std::copy(std::begin(kColors[index]), std::end(kColors[index]), s.colors.begin());
    const McuFontSpec system{"System", 150, 700};
    const McuFontSpec times{"Times New Roman", 100, 400};
    // The order follows McuFontRole, which GetFont uses as its index. Only the check label font
    // differs between schemes: bold Tahoma for the tree, Times New Roman for the others.
    s.fonts = {system,
               index == kMcuSchemeTree ? McuFontSpec{"Tahoma", 100, 700} : times,
               times,
               times,
               McuFontSpec{"Times New Roman", 100, 700},
               system};
    return s;
}

int Clamp(int v) {
    return std::clamp(v, 0, 255);
}

} // namespace

McuDisplayManager::McuDisplayManager() {
    for (int i = 0; i < 3; ++i)
        m_schemes[static_cast<std::size_t>(i)] = MakeScheme(i);
    SelectScheme(kMcuSchemeTree, true);
}

void McuDisplayManager::SelectScheme(int scheme, bool notify) {
    const int before = m_current;
    m_current = scheme >= 0 && scheme < 3 ? scheme : kMcuSchemeTree;
    if (notify && m_current != before)
        NotifyObservers();
}

McuColor McuDisplayManager::GetColor(int index) const {
    if (index < 0 || index >= 10)
        throw std::invalid_argument("colour index out of range");
    return m_schemes[static_cast<std::size_t>(m_current)].colors[static_cast<std::size_t>(index)];
}

McuFontSpec McuDisplayManager::GetFont(int index) const {
    if (index < 0 || index >= 6)
        throw std::invalid_argument("font index out of range");
    return m_schemes[static_cast<std::size_t>(m_current)].fonts[static_cast<std::size_t>(index)];
}

// The clamp keeps components in range: {250, 250, 250} plus 20 gives {255, 255, 255}, and {0, 0,
// 100} minus 20 gives {0, 0, 80}.
McuColor McuDisplayManager::ShadeColor(McuColor color, int delta) {
    return {Clamp(color.r + delta), Clamp(color.g + delta), Clamp(color.b + delta)};
}

// Null and a second registration are ignored, so an observer is called once per notification
// however often it was added.
void McuDisplayManager::AddObserver(McuDisplayObserver* observer) {
    if (observer &&
        std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void McuDisplayManager::RemoveObserver(McuDisplayObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

void McuDisplayManager::NotifyObservers() {
    // A copy: an observer may unregister itself (or another) during its call.
    const std::vector<McuDisplayObserver*> observers = m_observers;
    // The live list is searched before each call because an observer removed by an earlier one may
    // already be destroyed. One added meanwhile is first told at the next notification.
    for (McuDisplayObserver* o : observers)
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
            o->OnDisplaySchemeChanged();
}

void McuDisplayManager::ResetFlags() {
    showDescription = showArguments = showBoldFace = highlightParams = onlyShowProgrammable = true;
}
