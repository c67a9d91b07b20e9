/*
 * Collects drawn texts between Listen and Take, then looks for pairs that collide and texts that
 * stick out of their surface. Listen empties the list and raises the flag, Report appends while
 * the flag is up, and Take lowers it and hands the list over. The mutex guards the list;
 * FindTextClashes works on the vector it is given and needs no lock.
 */
#include "foundation/DrawnTextLog.h"

#include "foundation/Singleton.h"

#include <algorithm>
#include <utility>

void DrawnTextLog::Listen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.clear();
    m_listening = true;
}

std::vector<DrawnText> DrawnTextLog::Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listening = false;
    return std::exchange(m_texts, {});
}

void DrawnTextLog::Report(DrawnText text) {
    // This first look at the flag takes no lock, which keeps a report cheap while nobody listens.
    if (!IsListening())
        return;
    if (text.text.find_first_not_of(" \t") == std::string::npos || text.rect.IsRectEmpty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Take may have run since the first look, so the flag is asked again under the lock; otherwise
    // a late text would land in a finished collection.
    if (m_listening)
        m_texts.push_back(std::move(text));
}

DrawnTextLog& DrawnTextLog::Instance() {
    return Singleton<DrawnTextLog>::Instance();
}

namespace {
// Ink rectangles are rounded out to whole pixels: two that share one row or
// column of pixels may not touch at all.
bool Overlap(const IRect& a, const IRect& b) {
    // Columns 0 to 10 and 9 to 20 share 10 - 9 = 1 and pass; 8 to 20 shares 2 and counts, if the
    // rows do too.
    return std::min(a.right, b.right) - std::max(a.left, b.left) > 1 &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > 1;
}
bool Inside(const IRect& r, const IRect& surface) {
    return r.left >= surface.left && r.top >= surface.top && r.right <= surface.right &&
           r.bottom <= surface.bottom;
}
// "A" at left,top width x height
std::string Named(const DrawnText& t) {
    return "\"" + t.text + "\" at " + std::to_string(t.rect.left) + "," + std::to_string(t.rect.top) +
           " " + std::to_string(t.rect.Width()) + " x " + std::to_string(t.rect.Height());
}
} // namespace

std::vector<std::string> FindTextClashes(const std::vector<DrawnText>& texts, bool checkBounds) {
    std::vector<std::string> clashes;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const DrawnText& a = texts[i];
        if (checkBounds && !a.scrolls && !Inside(a.rect, a.surface))
            clashes.push_back("text " + Named(a) + " leaves the view");
        // Starting at i + 1 reports a pair once and never compares a text with itself.
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const DrawnText& b = texts[j];
            if (a.layer != b.layer || !Overlap(a.rect, b.rect))
                continue;
            if (a.text == b.text && a.rect == b.rect)
                continue; // drawn again in place
            clashes.push_back("text " + Named(a) + " overlaps text " + Named(b));
        }
    }
    return clashes;
}
