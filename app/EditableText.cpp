/*
 * Measures, draws and drags a text label on the sheet and answers its menu commands. Layout and
 * drawing both store m_deviceRect, the pixel box that the hit test in CNameEdit and the drag hot
 * spot read, so it must be current before either is used. A press runs OnTrackStart, OnTrackMove
 * and OnTrackEnd in that order: m_dragging says that the pointer has passed the threshold,
 * m_dragShown that a picture is up, and the release moves the label only when both hold. In-place
 * editing is handed to the CNameEdit singleton; the drag picture and the font dialog come from
 * TextServices.
 */
#include "app/EditableText.h"

#include <cmath>
#include <cstdlib>

#include "app/NameEdit.h"
#include "foundation/ContextMenu.h"
#include "foundation/Singleton.h"
#include "wiring/WireSheet.h"

EditableText::EditableText(GrafUtil* layer) : m_layer(layer) {
    m_objectType = kObjectText;
    Singleton<CNameEdit>::Instance().Register(this);
}

// The drag picture is ended first so that it does not outlive its label. m_list is null when the
// list was destroyed before the label, and then there is nothing to leave.
EditableText::~EditableText() {
    CancelDrag();
    if (m_list)
        m_list->Unregister(this);
}

GrafUtil& EditableText::Layer() const {
    return m_layer ? *m_layer : WiringLayer();
}

IPoint EditableText::DeviceOf(const DPoint& world) const {
    return Layer().WorldToDevice(world, true);
}

// Both base classes take the position; setting it through one alone would leave the other at the
// old place.
void EditableText::SetPosition(const DPoint& p) {
    Drawable::SetPosition(p);
    MeshLabel::SetPosition(p);
}

// Keeps m_background equal to m_brush.colour; SetBackgroundBrush keeps the same pair in step from
// the other side.
void EditableText::SetBackgroundColour(KvColour c) {
    m_background = c;
    m_brush.colour = c;
}

void EditableText::SetBackgroundBrush(const BrushSpec& brush) {
    m_brush = brush;
    m_background = brush.colour;
}

// The box from (origin.x, origin.y - h/2) to (origin.x + w, origin.y + h/2),
// the origin being the position moved by the alignment.
void EditableText::RecalcLayout() {
    GrafUtil& layer = Layer();
    const PenSpec pen = layer.SelectPen(m_colour);
    const BrushSpec brush = layer.SelectBrushEx(m_brush);
    const FontSpec font = layer.SelectFont(MakeFont());
    const DPoint extent = layer.MeasureText(m_text, m_scale);
    // With an extent of 4 by 2 and an origin of (10, 5) the box runs from (10, 4) to (14, 6).
    const DPoint o = OriginFor(extent.x, extent.y);
    m_deviceRect = layer.WorldToDeviceRect(
        DRect(o.x, o.y - extent.y / 2, o.x + extent.x, o.y + extent.y / 2), true);
    layer.SelectFont(font);
    layer.SelectBrushEx(brush);
    layer.SelectPenEx(pen);
}

IRect EditableText::Draw(GrafUtil& layer) {
    // A hidden label returns the rectangle of its last layout or drawing, although nothing is
    // drawn there now.
    if (!m_shown)
        return m_deviceRect;
    WireSheet* sheet = GetActiveWireSheet();
    const bool selected = sheet && sheet->IsSelected(this);
    const PenSpec pen = layer.SelectPen(selected ? sheet->GetSelectionColour() : m_colour);
    const BrushSpec brush = layer.SelectBrushEx(m_brush);
    const FontSpec font = layer.SelectFont(MakeFont());
    const int background =
        layer.SetBackgroundMode(m_transparent ? kBackgroundTransparent : kBackgroundOpaque);
    const DPoint extent = layer.MeasureText(m_text, m_scale);
    const DPoint o = OriginFor(extent.x, extent.y);
    layer.DrawTextAt(m_text, DPoint(o.x, o.y - extent.y / 2), m_scale);
    m_deviceRect = layer.WorldToDeviceRect(
        DRect(o.x, o.y - extent.y / 2, o.x + extent.x, o.y + extent.y / 2), true);
    // The label does not own the layer, so every selection made above is put back before
    // returning.
    layer.SetBackgroundMode(background);
    layer.SelectFont(font);
    layer.SelectBrushEx(brush);
    layer.SelectPenEx(pen);
    return m_deviceRect;
}

void EditableText::Invalidate() {
    MeshLabel::Invalidate();
}

bool EditableText::Validate() {
    if (MeshLabel::Validate())
        return true;
    const std::string previous = m_previousText; // SetText overwrites it
    MeshLabel::SetText(previous);
    Invalidate();
    return false;
}

// ---- context menu ------------------------------------------------------------------

int EditableText::BuildContextMenu(ContextMenu* menu) {
    if (!menu)
        return -1;
    menu->title = "Editable Text Context Menu";
    if (!m_removeEdit) {
        menu->AddItem(kCmdEditText, "&Edit Text");
        menu->Grey(kCmdEditText, !m_shown || m_readOnly);
    }
    // This item is never greyed, as it is also the way to show a hidden label again.
    if (!m_removeHide) {
        menu->AddItem(kCmdHideText, "&Hide Text");
        menu->Check(kCmdHideText, !m_shown);
    }
    if (!m_removeFont) {
        menu->AddItem(kCmdTextFont, "&Font");
        menu->Grey(kCmdTextFont, !m_shown);
    }
    return kPopupIndex;
}

bool EditableText::OnContextCommand(int commandId) {
    switch (commandId) {
    case kCmdHideText:
        m_shown = !m_shown;
        Invalidate();
        return true;
    case kCmdEditText:
        Singleton<CNameEdit>::Instance().BeginEdit(this);
        return true;
    case kCmdTextFont: {
        auto& choose = Singleton<TextServices>::Instance().chooseFont;
        // Scale 1.0 corresponds to 12 points, or 120 tenths. A scale of 1.5 goes out as 180 and
        // comes back as 180 / 120 = 1.5. Rounding to whole tenths means that OK can shift a scale
        // slightly: 0.333 goes out as 40 and returns as 0.3333.
        TextFontChoice choice{m_face, m_weight, m_italic,
                              static_cast<int>(std::lround(m_scale * 120.0)), m_colour};
        // With no dialog installed, or after a cancel, the label stays as it was and the command
        // still counts as handled.
        if (choose && choose(choice)) {
            Invalidate();
            SetFont(choice.face, choice.weight, choice.italic);
            m_colour = choice.colour;
            SetScale(choice.pointSizeTenths / 120.0);
            Invalidate();
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- dragging ------------------------------------------------------------------------

void EditableText::OnTrackStart(int, int x, int y) {
    m_pressPoint = IPoint{x, y};
    m_dragging = false;
}

void EditableText::OnTrackMove(int, int x, int y) {
    if (!m_draggable)
        return;
    // After a press at x = 100 a pointer at 105 is still a press, and 106 starts the drag. Once
    // started, the drag goes on even if the pointer returns to within the threshold.
    if (m_dragging) {
        DragMove(x, y);
    } else if (std::abs(x - m_pressPoint.x) > kDragThreshold ||
               std::abs(y - m_pressPoint.y) > kDragThreshold) {
        // m_dragging is set even when BeginDrag shows no picture; the release then neither opens
        // the editor nor moves the label.
        m_dragShown = BeginDrag(x, y);
        m_dragging = true;
    }
}

void EditableText::OnTrackEnd(int, int x, int y) {
    // Read before EndDrag, which clears m_dragging through CancelDrag.
    const bool dragged = m_dragging;
    EndDrag(x, y);
    if (dragged)
        return;
    if (!m_readOnly)
        Singleton<CNameEdit>::Instance().BeginEdit(this);
}

// End is sent only while m_dragShown is set, so calling this again, or with no drag running, just
// leaves the flags false.
void EditableText::CancelDrag() {
    if (m_dragShown)
        if (TextDragImage* image = Singleton<TextServices>::Instance().dragImage)
            image->End();
    m_dragShown = false;
    m_dragging = false;
}

DPoint EditableText::Snap(int x, int y, int& alignment) const {
    const DPoint p = Layer().DeviceToWorld(x, y, true);
    alignment = 4;
    DPoint result = p;
    if (m_freePlacement)
        return result;
    double best = 9.9e100;
    for (const TextPath& path : m_paths) {
        DPoint nearest;
        const double d = PathDistance(path, p, nearest);
        // The test is strict, so of two equally near paths the earlier one in m_paths gives both
        // the point and the alignment.
        if (d < best) {
            best = d;
            result = nearest;
            alignment = path.alignment;
        }
    }
    return result;
}

double EditableText::PathDistance(const TextPath& path, const DPoint& p, DPoint& nearest) {
    // Kind 3 is the single point at start. A path whose ends coincide is treated the same way,
    // which keeps the squared length used as a divisor below from being zero.
    if (path.kind == 3 || path.start == path.end) {
        nearest = path.start;
        return PointDistance(p, path.start);
    }
    if (path.kind != 2)
        return 9.9e99;
    const double dx = path.end.x - path.start.x, dy = path.end.y - path.start.y;
    // t is the foot of the perpendicular from p as a fraction of the segment, held to the ends by
    // the tests below. On (0, 0) to (10, 0), the point (4, 3) gives t = 40 / 100 = 0.4, nearest
    // (4, 0) and distance 3; (-2, 0) gives t = -0.2 and so the start.
    const double t = ((p.x - path.start.x) * dx + (p.y - path.start.y) * dy) / (dx * dx + dy * dy);
    if (t <= 0)
        nearest = path.start;
    else if (t >= 1)
        nearest = path.end;
    else
        nearest = DPoint(path.start.x + t * dx, path.start.y + t * dy);
    return PointDistance(p, nearest);
}

IPoint EditableText::HotSpot(int alignment, const IRect& r) {
    // The alignment is column * 3 + row, columns running left to right and rows top to bottom. In
    // a 40 by 10 rectangle, 7 is column 2, row 1 and gives (40, 5), while 4 is the centre (20, 5).
    const int column = alignment / 3, row = alignment % 3;
    const long w = r.Width(), h = r.Height();
    return IPoint{column == 0 ? 0 : column == 1 ? w / 2 : w, row == 0 ? 0 : row == 1 ? h / 2 : h};
}

void EditableText::DrawDragPicture(GrafUtil& layer) {
    const DPoint position = MeshLabel::GetPosition();
    const int alignment = m_alignment;
    const bool shown = m_shown;
    m_alignment = 0;
    // Written directly so that the position held by Drawable stays untouched. m_deviceRect is not
    // changed here either, so HotSpot goes on measuring the label as it lies on the sheet.
    MeshLabel::m_position = layer.DeviceToWorld(0, 0, true);
    m_shown = true;
    // The picture shows the text itself, never the selection colour.
    const PenSpec pen = layer.SelectPen(m_colour);
    const FontSpec font = layer.SelectFont(MakeFont());
    const int background = layer.SetBackgroundMode(kBackgroundTransparent);
    const DPoint extent = layer.MeasureText(m_text, m_scale);
    const DPoint o = OriginFor(extent.x, extent.y);
    layer.DrawTextAt(m_text, DPoint(o.x, o.y - extent.y / 2), m_scale);
    layer.SetBackgroundMode(background);
    layer.SelectFont(font);
    layer.SelectPenEx(pen);
    m_shown = shown;
    m_alignment = alignment;
    MeshLabel::m_position = position;
}

bool EditableText::BeginDrag(int x, int y) {
    TextDragImage* image = Singleton<TextServices>::Instance().dragImage;
    if (!image)
        return false;
    const DPoint snapped = Snap(x, y, m_dragAlignment);
    m_dragHotSpot = HotSpot(m_dragAlignment, m_deviceRect);
    if (!image->Begin(*this, m_dragHotSpot, DeviceOf(snapped))) {
        image->End();
        return false;
    }
    return true;
}

void EditableText::DragMove(int x, int y) {
    int alignment = 4;
    const DPoint snapped = Snap(x, y, alignment);
    TextDragImage* image = Singleton<TextServices>::Instance().dragImage;
    if (!m_dragShown || !image) {
        m_dragAlignment = alignment;
        return;
    }
    if (alignment == m_dragAlignment) {
        image->Move(DeviceOf(snapped));
        return;
    }
    // The hot spot is handed over only in Begin, so a new alignment needs the picture ended and
    // begun again. From 1 to 7 it jumps from the middle of the left edge to the middle of the
    // right edge. If Begin fails here, m_dragShown turns false and the release leaves the label in
    // place.
    m_dragAlignment = alignment;
    m_dragHotSpot = HotSpot(alignment, m_deviceRect);
    image->End();
    m_dragShown = image->Begin(*this, m_dragHotSpot, DeviceOf(snapped));
}

void EditableText::EndDrag(int x, int y) {
    // Taken before CancelDrag, which resets both flags.
    const bool moved = m_dragging && m_dragShown;
    CancelDrag();
    if (!moved)
        return;
    const DPoint snapped = Snap(x, y, m_dragAlignment);
    // The first repaint request is made while the old position and rectangle still stand, the
    // second once RecalcLayout has stored the new ones. The alignment is set before RecalcLayout
    // because the text's origin depends on it.
    Invalidate();
    SetPosition(snapped);
    m_alignment = m_dragAlignment;
    RecalcLayout();
    Invalidate();
}
