// DesignMarks: what the painters and tooltips of the sheet ask of the design
// checks (built after the shell): the markers of chips, contacts, CAMs and
// compound wires and the design-rule lines of an object's tooltip. The design
// checks install theirs into Singleton<DesignMarkSlot>; without one nothing is
// marked and tooltips carry no design-rule lines.
#pragma once

#include <memory>
#include <string>

#include "foundation/Geometry.h"

class CAMg;
class CompoundWire;
class Contact;
class Drawable;
class GrafUtil;
class chip;

class DesignMarks {
public:
    virtual ~DesignMarks() = default;
    // Draws a marker in place of the contact's shape; true with its device rectangle.
    virtual bool DrawContactMarker(const Contact& contact, GrafUtil& layer, const DRect& rect,
                                   IRect& deviceRect) = 0;
    // The marker bitmap of a CAM, drawn 1 x 1 sheet units at its top-right corner.
    virtual bool GetCamMarker(const CAMg& cam, int& bitmap) = 0;
    // The chip's markers one after the other (index from 0), each 1 x 1 sheet units.
    virtual bool NextChipMarker(const chip& c, int& bitmap, DPoint& position, int& index) = 0;
    // The pen style of a marked wire (2 dotted); the caller starts with 0.
    virtual bool GetWireMarkStyle(const CompoundWire& wire, int& style) = 0;
    // The lines that the object's tooltip appends; "" when none.
    virtual std::string GetIssueText(const Drawable& object) = 0;
};

struct DesignMarkSlot {
    std::unique_ptr<DesignMarks> marks;
};

// The installed marks, or null.
DesignMarks* GetDesignMarks();
