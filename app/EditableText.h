// EditableText: a one-line text label on the schematic sheet (object type 10).
//
// It is a net's label (it derives from the wiring layer's MeshLabel, and the
// program makes every net label an EditableText through MeshLabelFactory) and
// a sheet object (Drawable), so that the view's hit test, tool tips and
// context menus reach it. On top of the label's text, position, alignment,
// font, scale, colour, validator and snap paths it keeps what editing needs:
// the background, the read-only, draggable and free-placement flags, the
// context menu's removed items and the drag on the sheet.
//
// Dragging: OnTrackStart at the press, OnTrackMove while the button is held,
// OnTrackEnd at the release (device pixels). After more than 5 pixels the
// drag shows the label's picture (TextDragImage, installed by the window) at
// the point the label would snap to: the nearest point of its snap paths,
// taking the path's alignment (without paths, or with free placement, the
// pointer itself with alignment 4). The release moves the label there; a
// release without a drag opens the in-place editor unless the label is
// read-only.
//
// Every label registers in the text list of the in-place editor
// (Singleton<CNameEdit>, app/NameEdit.h), which the hit test walks; labels
// made by CNameEdit::CreateText are owned by it, net labels by their net.
//
// Units: world (sheet) units, device pixels where a name says so.
#pragma once

#include <functional>
#include <string>

#include "circuit/Drawable.h"
#include "foundation/GrafUtil.h"
#include "wiring/MeshLabel.h"

class CNameEdit;
class EditableText;

// The label's commands (its context menu).
enum TextCommand : int {
    kCmdHideText = 33074,
    kCmdEditText = 33075,
    kCmdTextFont = 33077,
};

// The picture of a dragged label, shown by the window over the sheet.
class TextDragImage {
public:
    virtual ~TextDragImage() = default;
    // Shows the label's drag picture with the hot spot (pixels inside the
    // picture) at the device point; false when it cannot be shown.
    virtual bool Begin(EditableText& label, IPoint hotSpot, IPoint at) = 0;
    virtual void Move(IPoint at) = 0;
    virtual void End() = 0;
};

// A font as the font dialog shows and returns it.
struct TextFontChoice {
    std::string face;
    int weight = 400;
    bool italic = false;
    int pointSizeTenths = 120; // tenths of a point
    KvColour colour = 0;
};

// What the window gives the labels: the drag picture and the font dialog
// (Singleton<TextServices>; both may be empty: no picture, no dialog).
struct TextServices {
    TextDragImage* dragImage = nullptr;
    // Runs the font dialog from the choice; true with the user's choice on OK.
    std::function<bool(TextFontChoice&)> chooseFont;
};

class EditableText : public MeshLabel, public Drawable {
public:
    static constexpr int kDragThreshold = 5; // pixels before a press becomes a drag
    static constexpr int kPopupIndex = 0;    // "Editable Text Context Menu"

    // A label on the drawing layer (not owned; null: the wiring layer).
    explicit EditableText(GrafUtil* layer = nullptr);
    ~EditableText() override;

    const char* GetRuntimeClass() const override { return "EditableText"; }

    // ---- label --------------------------------------------------------------------
    DPoint GetPosition() const { return MeshLabel::GetPosition(); }
    void SetPosition(const DPoint& p) override;
    // The device rectangle as last laid out or drawn.
    const IRect& GetBoundingRect() const { return MeshLabel::GetBoundingRect(); }
    void RecalcLayout() override;
    // Draws in the selection colour while selected, else the text colour.
    IRect Draw(GrafUtil& layer) override;
    void Invalidate() override;
    // The validator's answer for the current text; a refused text is replaced
    // by the previous one (and repainted).
    bool Validate();
    std::string GetInfoText() override { return GetText(); }

    void SetDrawingLayer(GrafUtil* layer) { m_layer = layer; }
    GrafUtil& Layer() const;
    KvColour GetBackgroundColour() const { return m_background; }
    // The background colour and the brush's colour.
    void SetBackgroundColour(KvColour c);
    const BrushSpec& GetBackgroundBrush() const { return m_brush; }
    // The brush, and its colour as the background colour.
    void SetBackgroundBrush(const BrushSpec& brush);
    bool IsTransparent() const { return m_transparent; }
    void SetTransparent(bool t) { m_transparent = t; }
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool r) { m_readOnly = r; }
    bool IsDraggable() const { return m_draggable; }
    void SetDraggable(bool d) { m_draggable = d; }
    bool IsFreePlacement() const { return m_freePlacement; }
    void SetFreePlacement(bool f) { m_freePlacement = f; }
    // The context menu loses these items.
    void RemoveMenuItems(bool hide, bool edit, bool font) {
        m_removeHide = hide;
        m_removeEdit = edit;
        m_removeFont = font;
    }

    // ---- context menu -----------------------------------------------------------------
    // "&Edit Text" (33075, greyed when hidden or read-only), "&Hide Text"
    // (33074, checked when hidden), "&Font" (33077, greyed when hidden), each
    // left out when removed; returns the popup index 0.
    int BuildContextMenu(ContextMenu* menu) override;
    // 33074 toggles the shown flag, 33075 opens the in-place editor, 33077
    // the font dialog; true for these three.
    bool OnContextCommand(int commandId) override;

    // ---- dragging (device pixels) ----------------------------------------------------
    virtual void OnTrackStart(int flags, int x, int y);
    virtual void OnTrackMove(int flags, int x, int y);
    virtual void OnTrackEnd(int flags, int x, int y);
    // Ends a drag without moving the label.
    void CancelDrag();
    bool IsDragging() const { return m_dragging; }

    // The point a drag at the device point snaps to (world units), and the
    // alignment the label then takes.
    DPoint Snap(int x, int y, int& alignment) const;
    // The distance from p to the path and the path's point nearest to p.
    static double PathDistance(const TextPath& path, const DPoint& p, DPoint& nearest);
    // The hot spot of the drag picture for an alignment: the point of the
    // device rectangle that the alignment puts at the position.
    static IPoint HotSpot(int alignment, const IRect& deviceRect);
    // Draws the label as the drag picture wants it: alignment 0 with its
    // top-left corner at device (0, 0) of the layer's target (alignment and
    // position are restored).
    void DrawDragPicture(GrafUtil& layer);

private:
    bool BeginDrag(int x, int y);
    void DragMove(int x, int y);
    void EndDrag(int x, int y);
    IPoint DeviceOf(const DPoint& world) const;

    friend class CNameEdit;
    CNameEdit* m_list = nullptr; // the text list this label is in (cleared when it goes first)

    bool m_removeHide = false;
    bool m_removeEdit = false;
    bool m_removeFont = false;
    KvColour m_background = 0;
    BrushSpec m_brush{0, true};
    bool m_transparent = true;
    bool m_readOnly = false;
    GrafUtil* m_layer = nullptr;
    bool m_draggable = true;
    bool m_freePlacement = false;
    IPoint m_dragHotSpot{0, 0};
    int m_dragAlignment = 4;
    IPoint m_pressPoint{0, 0};
    bool m_dragging = false;
    bool m_dragShown = false;
};
