// Control anchors: keeps the child controls of a resizable window in place as
// the window changes size. Each control is tied at its top-left and
// bottom-right corners to percentages of the window's client area, with the
// distances it had when it was anchored (the arithmetic is MakeAnchor and
// ArrangeAnchor). The tuning dialog and the Design Notes page mix it in.
#pragma once

#include "pidtool/DesignRules.h"

#include <QRect>

#include <cstddef>
#include <vector>

class QWidget;

// One anchored control: the control (none for a callback entry), the
// callback id (0 for a control), whether it is a list box, whether it is
// moved without keeping its old contents (it is redrawn), and its anchors
// and margins.
struct ControlAnchorEntry {
    QWidget* control = nullptr;
    int callbackId = 0;
    bool listBox = false;
    bool noCopy = false;
    AnchorEntry anchor;
};

class ControlAnchors {
public:
    virtual ~ControlAnchors() = default;

    // Ties the control (a child of the anchored window) to the anchor points
    // (x, y in percent); a bottom-right anchor of (-1, -1) takes the
    // top-left one, so the control moves and keeps its size.
    void AnchorControl(QWidget* control, int tlx, int tly, int brx = kNoAnchor,
                       int bry = kNoAnchor);
    // Moves and sizes every anchored control for the current client area;
    // a control whose rectangle stays is not touched.
    void ArrangeControls();
    // Empties the list (the window is going away).
    void ClearAnchors();
    const std::vector<ControlAnchorEntry>& Anchors() const { return entries_; }

    // Whether a control is redrawn after a move rather than keeping its old
    // contents: static texts and pictures are, lines and other controls are not.
    virtual bool WantsRefresh(const QWidget* control) const;
    // The area the percentages refer to: the anchored window's client rectangle.
    virtual QRect GetClientArea() const;
    // Asked for a callback entry; false skips it.
    virtual bool OnArrangeCallback(const ControlAnchorEntry& entry) { return false; }
    virtual QWidget* GetAnchoredWindow() const = 0;

private:
    std::vector<ControlAnchorEntry> entries_;
    std::size_t insertAt_ = 0; // the number of control entries
};
