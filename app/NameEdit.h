// CNameEdit: the in-place name editor of the sheet's text labels, and the list
// of every label (Singleton<CNameEdit>).
//
// The list: every EditableText registers itself when it is made and leaves
// when it is destroyed; CreateText makes a label that the list owns
// (DeleteText deletes it), net labels are owned by their nets. TextAt walks
// the list in creation order for the view's hit test.
//
// The editor: BeginEdit opens one edit control (NameEditControl, made by the
// window through the installed factory) exactly over the label, in its font,
// colours and alignment, and hides the label. The control grows and shrinks
// with the typed text (OnUpdate) on the side the alignment says: a
// left-aligned label grows to the right, a centred one to both sides, a
// right-aligned one to the left. Enter or a click elsewhere takes the focus
// away (OnKillFocus): a non-empty text becomes the label's text (Esc keeps
// the old one), the label is shown again, and the editor tells the view
// (the done callback, posted by the window). The view then calls FinishEdit,
// which closes the control and runs the label's validator: a refused text is
// replaced by the previous one, and the view plays the error sound.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/GrafUtil.h"

class EditableText;

// The edit control over the sheet (a line edit on the Qt side). Rectangles
// are device pixels of the view's client area.
class NameEditControl {
public:
    virtual ~NameEditControl() = default;
    struct Look {
        int alignColumn = 0; // 0 left, 1 centred, 2 right-aligned text
        FontSpec font;       // height: the control's text height in pixels
        KvColour textColour = 0;
        KvColour backgroundColour = 0;
        bool transparent = true;
    };
    // Shows the control at the rectangle with the text all selected and the
    // focus in it; at most maxLength characters can be typed.
    virtual void Open(const IRect& rect, const Look& look, const std::string& text,
                      int maxLength) = 0;
    virtual IRect GetRect() const = 0;
    // Moves the control without repainting the sheet.
    virtual void Move(const IRect& rect) = 0;
    virtual std::string GetText() const = 0;
    virtual void Hide() = 0;
    // Gives the keyboard focus back to the view (which ends the edit).
    virtual void FocusParent() = 0;
};

class CNameEdit {
public:
    static constexpr int kControlId = 1412;
    static constexpr int kDoneMessage = 0x406;

    CNameEdit();
    ~CNameEdit();
    CNameEdit(const CNameEdit&) = delete;
    CNameEdit& operator=(const CNameEdit&) = delete;

    // ---- the list of labels ---------------------------------------------------------
    // A new label on the layer, owned by the list.
    EditableText* CreateText(GrafUtil* layer);
    // Removes a label made by CreateText and deletes it.
    void DeleteText(EditableText* label);
    // The first label, in creation order, that is shown and whose device
    // rectangle holds the device point.
    EditableText* TextAt(int x, int y) const;
    bool Contains(const EditableText* label) const;
    const std::vector<EditableText*>& Labels() const { return m_labels; }
    // Called by every label's constructor and destructor.
    void Register(EditableText* label);
    void Unregister(EditableText* label);

    // ---- the editor ------------------------------------------------------------------
    // The window's control maker (empty: no control can be made).
    void SetControlFactory(std::function<std::unique_ptr<NameEditControl>()> factory) {
        m_factory = std::move(factory);
    }
    // Told when an edit ended (the window posts it to the view).
    void SetDoneCallback(std::function<void(EditableText*)> done) { m_done = std::move(done); }

    // Opens the control over the label; false when the control cannot be made.
    bool BeginEdit(EditableText* label);
    // The control's text changed: resizes it to the text.
    void OnUpdate();
    // Enter gives the focus away; Esc also drops the typed text.
    void OnKeyDown(int key);
    // The control lost the focus: hides it, takes a non-empty text into the
    // label (unless Esc), shows the label and tells the view.
    void OnKillFocus();
    // Closes the control (the view, when the edit ended).
    void DestroyWindow();
    // DestroyWindow, then the label's validator; false when it refused the
    // text (which is then replaced by the previous one).
    bool FinishEdit(EditableText* label);

    bool HasWindow() const { return m_control != nullptr; }
    bool IsEditing() const { return m_editing; }
    EditableText* GetLabel() const { return m_label; }
    NameEditControl* GetControl() const { return m_control.get(); }

    // The control's rectangle for the text: the width of the text measured in
    // the label's font and scale (plus 1 when odd) placed by the alignment
    // column in the current rectangle.
    static IRect FitToText(const IRect& current, int alignColumn, long textWidth);

private:
    std::vector<EditableText*> m_labels;
    std::vector<std::unique_ptr<EditableText>> m_owned;
    std::function<std::unique_ptr<NameEditControl>()> m_factory;
    std::function<void(EditableText*)> m_done;
    std::unique_ptr<NameEditControl> m_control;
    EditableText* m_label = nullptr;
    bool m_editing = false;
    bool m_commit = false;
};
