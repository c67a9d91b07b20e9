/*
 * Records where each control sits relative to the window and moves the controls when the window is
 * resized. AnchorControl() turns a control's current rectangle into margins from its anchor
 * points, so it has to run while control and window still have their matching layout sizes;
 * ArrangeControls() later works from those margins.
 */
#include "pidtool/ui/ControlAnchors.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QWidget>

namespace {
// The right and bottom edges are exclusive here, while QRect::right() is left + width - 1: left 10
// and width 5 give 15, and ToQRect() gets the width 5 back.
AnchorRect ToAnchorRect(const QRect& r) {
    return AnchorRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
QRect ToQRect(const AnchorRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
} // namespace

void ControlAnchors::AnchorControl(QWidget* control, int tlx, int tly, int brx, int bry) {
    if (!control)
        return;
    ControlAnchorEntry e;
    e.control = control;
    e.listBox = qobject_cast<QListWidget*>(control) != nullptr;
    e.noCopy = WantsRefresh(control);
    const QRect client = GetClientArea();
    e.anchor = MakeAnchor(ToAnchorRect(control->geometry()), client.width(), client.height(), tlx,
                          tly, brx, bry);
    entries_.insert(entries_.begin() + static_cast<long>(insertAt_), e);
    ++insertAt_;
}

void ControlAnchors::ArrangeControls() {
    const QRect client = GetClientArea();
    const int w = client.width(), h = client.height();
    for (ControlAnchorEntry& e : entries_) {
        if (!e.control) {
            OnArrangeCallback(e);
            continue;
        }
        const QRect now = e.control->geometry();
        const QRect next = ToQRect(ArrangeAnchor(e.anchor, w, h));
        if (next == now)
            continue;
        if (e.listBox) {
            // A list scrolled sideways past what the wider control still
            // scrolls is redrawn.
            const QScrollBar* bar =
                static_cast<QAbstractScrollArea*>(e.control)->horizontalScrollBar();
            // Worked out before setGeometry(), while the bar still has its old range. With a
            // maximum of 100 and 20 more pixels of width, a value of 90 passes 80 and forces a
            // redraw; 75 does not.
            e.noCopy =
                bar->maximum() > 0 && bar->value() > bar->maximum() - (next.width() - now.width());
        }
        e.control->setGeometry(next);
        if (e.noCopy)
            e.control->update();
    }
}

void ControlAnchors::ClearAnchors() {
    entries_.clear();
    insertAt_ = 0;
}

bool ControlAnchors::WantsRefresh(const QWidget* control) const {
    // Texts (left, centred or right) and pictures; an etched line is a
    // plain frame, and no other control is a static.
    return qobject_cast<const QLabel*>(control) != nullptr;
}

QRect ControlAnchors::GetClientArea() const {
    const QWidget* window = GetAnchoredWindow();
    return window ? window->rect() : QRect();
}
