// DrawnTextLog: the texts that custom-painted views draw, collected for the
// layout check. While somebody listens, every drawing layer reports each text
// it draws (GrafUtil's text calls; a view that paints text with Qt directly
// reports its own), word by word, with the device rectangle of the word's ink
// and the rectangle
// of the surface it draws on (client area, bitmap or page), both in that
// surface's device pixels. Nobody listens in a normal run: a report then costs
// the test of one flag.
//
// FindTextClashes tells which texts of one surface lie over each other or past
// the surface's edge.
#pragma once

#include "foundation/Geometry.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct DrawnText {
    std::string text;            // a word of the text drawn
    IRect rect;                  // the device rectangle of its ink (GrafTarget::InkRect)
    IRect surface;               // the surface drawn on, in the same pixels
    const void* layer = nullptr; // who drew it (the drawing layer or the painter)
    bool scrolls = false;        // the surface is the visible part of a larger picture
};

class DrawnTextLog {
public:
    // Starts a fresh collection.
    void Listen();
    // Ends the collection and returns what was drawn since Listen, in order.
    std::vector<DrawnText> Take();
    bool IsListening() const { return m_listening.load(std::memory_order_relaxed); }
    // Called by the drawing layers for every text drawn; ignored unless listening.
    // Texts of blanks only are not kept.
    void Report(DrawnText text);

    // The process's log (Singleton<DrawnTextLog>).
    static DrawnTextLog& Instance();

private:
    std::atomic<bool> m_listening{false};
    std::mutex m_mutex;
    std::vector<DrawnText> m_texts;
};

// The problems among drawn texts, one line each: two texts of one layer whose
// rectangles overlap by more than one pixel each way ("text "A" at 1,2 30 x 13 overlaps text "B" at 25,2 6 x 13",
// left, top, width and height), and, when checkBounds is set, a text that is
// not wholly inside its surface ("text "A" at ... leaves the view"; a scrolling
// surface shows parts of texts at its edges, so its texts are not tested). The
// same text drawn twice at the same place is no clash.
std::vector<std::string> FindTextClashes(const std::vector<DrawnText>& texts, bool checkBounds);
