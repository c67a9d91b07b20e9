/*
 * Keeps the list of labels and runs one in-place edit at a time, from BeginEdit through OnUpdate
 * and OnKillFocus to FinishEdit. After the focus is lost, m_label and m_control stay set until
 * FinishEdit, while m_editing is already false. Labels call Register and Unregister from their
 * constructor and destructor, so deleting an owned label also changes m_labels and can end a
 * running edit.
 */
#include "app/NameEdit.h"

#include <algorithm>

#include "app/EditableText.h"
#include "app/ViewState.h"

CNameEdit::CNameEdit() = default;

CNameEdit::~CNameEdit() {
    m_control.reset();
    // Labels owned elsewhere outlive the list without it.
    for (EditableText* label : m_labels)
        label->m_list = nullptr;
    m_labels.clear();
    // The owned labels were in m_labels too, so their m_list is null by now and their destructors
    // do not call back into this list.
    m_owned.clear();
}

// ---- the list --------------------------------------------------------------------------

EditableText* CNameEdit::CreateText(GrafUtil* layer) {
    m_owned.push_back(std::make_unique<EditableText>(layer));
    return m_owned.back().get();
}

void CNameEdit::DeleteText(EditableText* label) {
    // A label that is not in m_owned, such as a net's label, is left alone.
    auto it = std::find_if(m_owned.begin(), m_owned.end(),
                           [label](const auto& owned) { return owned.get() == label; });
    if (it != m_owned.end())
        m_owned.erase(it); // the label unregisters itself
}

EditableText* CNameEdit::TextAt(int x, int y) const {
    for (EditableText* label : m_labels) {
        const IRect& r = label->GetBoundingRect();
        // Right and bottom are exclusive: a box from 10 to 30 is hit at 10 to 29, so boxes that
        // only touch never share a pixel.
        if (label->IsShown() && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return label;
    }
    return nullptr;
}

bool CNameEdit::Contains(const EditableText* label) const {
    return std::find(m_labels.begin(), m_labels.end(), label) != m_labels.end();
}

void CNameEdit::Register(EditableText* label) {
    if (!Contains(label))
        m_labels.push_back(label);
    label->m_list = this;
}

void CNameEdit::Unregister(EditableText* label) {
    m_labels.erase(std::remove(m_labels.begin(), m_labels.end(), label), m_labels.end());
    label->m_list = nullptr;
    if (label == m_label) {
        // The label goes while it is edited: the edit ends without it.
        m_control.reset();
        m_label = nullptr;
        m_editing = false;
    }
}

// ---- the editor -------------------------------------------------------------------------

IRect CNameEdit::FitToText(const IRect& current, int alignColumn, long textWidth) {
    // An even width splits into two equal halves for the centred case. For a box from 100 to 140
    // and a text width of 51, the width becomes 52: left-aligned gives 100 to 152, centred 94 to
    // 146, right-aligned 88 to 140.
    const long width = textWidth % 2 ? textWidth + 1 : textWidth;
    IRect r = current;
    if (alignColumn == 0) {
        r.right = r.left + width;
    } else if (alignColumn == 1) {
        const long mid = (r.left + r.right) / 2;
        r.left = mid - width / 2;
        r.right = mid + width / 2;
    } else {
        r.left = r.right - width;
    }
    return r;
}

bool CNameEdit::BeginEdit(EditableText* label) {
    if (!label)
        return false;
    m_commit = true;
    m_editing = false;
    m_label = label;
    m_control.reset();
    if (m_factory)
        m_control = m_factory();
    if (!m_control) {
        m_label = nullptr;
        return false;
    }
    GrafUtil& layer = label->Layer();
    // The label's box with its bottom lowered by 0.1 sheet units.
    IRect rect = label->GetBoundingRect();
    rect.bottom += layer.WorldToDevice(DPoint(0, 0.1), false).y;

    NameEditControl::Look look;
    look.alignColumn = label->GetAlignment() / 3;
    FontSpec base;
    look.font.face = label->GetFontFace();
    look.font.weight = label->GetFontWeight();
    look.font.italic = label->IsItalic();
    // The control knows nothing of sheet scaling, so zoom and label scale are multiplied into its
    // font height; the cast drops the fraction, 15.9 becoming 15.
    look.font.height = static_cast<int>(base.height * layer.GetZoom() * label->GetScale());
    look.textColour = label->GetTextColour();
    look.backgroundColour = label->GetBackgroundColour();
    look.transparent = label->IsTransparent();

    // Hidden only now that a control exists, so a failed start leaves the label visible.
    // OnKillFocus shows it again.
    label->SetVisible(false);
    label->Invalidate();
    m_control->Open(rect, look, label->GetText(), label->GetMaxLength());
    // Set after Open, so that a focus loss reported while the control is opening is ignored by
    // OnKillFocus.
    m_editing = true;
    return true;
}

void CNameEdit::OnUpdate() {
    if (!m_control || !m_label)
        return;
    GrafUtil& layer = m_label->Layer();
    // The height stays at its default, unlike in BeginEdit: MeasureText takes the scale and
    // WorldToDevice turns the sheet width into pixels.
    FontSpec font;
    font.face = m_label->GetFontFace();
    font.weight = m_label->GetFontWeight();
    font.italic = m_label->IsItalic();
    const FontSpec previous = layer.SelectFont(font);
    const DPoint extent = layer.MeasureText(m_control->GetText(), m_label->GetScale());
    layer.SelectFont(previous);
    const long width = layer.WorldToDevice(DPoint(extent.x, 0), false).x;
    m_control->Move(FitToText(m_control->GetRect(), m_label->GetAlignment() / 3, width));
}

void CNameEdit::OnKeyDown(int key) {
    if (!m_control)
        return;
    if (key == kVkReturn) {
        m_control->FocusParent();
    } else if (key == kVkEscape) {
        // Cleared before the focus moves, since OnKillFocus reads it and may run inside
        // FocusParent.
        m_commit = false;
        m_control->FocusParent();
    }
}

void CNameEdit::OnKillFocus() {
    if (!m_control || !m_editing)
        return;
    // Cleared before Hide, so that a second focus loss caused by hiding the control returns at the
    // test above. The control itself is kept, as its text is still read below.
    m_editing = false;
    m_control->Hide();
    EditableText* label = m_label;
    if (!label)
        return;
    if (m_commit) {
        const std::string text = m_control->GetText();
        if (!text.empty())
            label->SetText(text); // keeps the old text as the previous one
    }
    label->SetVisible(true);
    label->Invalidate();
    if (m_done)
        m_done(label);
}

void CNameEdit::DestroyWindow() {
    // reset empties the pointer before it deletes the control, so a focus loss raised during the
    // deletion finds no control in OnKillFocus and does nothing.
    m_control.reset();
    m_editing = false;
}

bool CNameEdit::FinishEdit(EditableText* label) {
    DestroyWindow();
    if (m_label == label)
        m_label = nullptr;
    // The label may have been destroyed since the edit ended. Contains compares only the pointer,
    // so the label is not touched until it is known to be listed; a label that is gone counts as
    // not refused.
    if (!label || !Contains(label))
        return true;
    return label->Validate();
}
