#include "app/EditState.h"

#include "app/DeleteState.h"
#include "app/EditableText.h"
#include "app/NameEdit.h"
#include "app/SchematicSheet.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/ContextMenu.h"
#include "foundation/Singleton.h"

namespace {

constexpr const char* kIdleText = "For Help, Press F1";

EditableText* TextOfId(int id) {
    auto* label = dynamic_cast<EditableText*>(GetObjectById(id));
    return label && Singleton<CNameEdit>::Instance().Contains(label) ? label : nullptr;
}

} // namespace

EditState::EditState(ViewHost& view) : ViewState(view) {
    GrafUtil& layer = GetSheet().GetLayer();
    if (view.HasWindow()) {
        layer.SetStatusText(kIdleText);
        m_previousCursor = layer.SetCursorSystem(kCursorArrow);
    }
    ApplyActiveChipRule();
    BuildObjectRectList();
    if (!view.IsRepaintSuppressed())
        view.InvalidateAll();
}

EditState::~EditState() {
    if (m_autoScrollArmed) {
        m_view.KillViewTimer(kTimerScrollStart);
        m_view.KillViewTimer(kTimerScrollRepeat);
    }
    if (EditableText* label = GetEditedText()) {
        label->CancelDrag();
        m_view.ReleaseCapture();
    }
}

void EditState::ApplyActiveChipRule() {
    const std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
    bool found = false;
    for (chip* c : chips) {
        if (!c->IsActive())
            continue;
        if (found)
            c->SetActive(false);
        found = true;
    }
    if (!found && !chips.empty())
        chips.back()->SetActive(true);
}

EditableText* EditState::GetEditedText() const {
    return m_editedTextId ? TextOfId(m_editedTextId) : nullptr;
}

bool EditState::EndsOnFocusLoss() {
    if (GetEditedText())
        return false;
    return m_rightPressedId != 0 && GetObjectById(m_rightPressedId) != nullptr;
}

void EditState::OnLButtonDown(int flags, int x, int y) {
    if (m_rightPressedId) {
        m_view.PostViewCommand(kCommandEndState); // the press cancels everything
        return;
    }
    Drawable* object = ObjectAt(x, y, 0);
    if (object && object->GetObjectType() == kObjectText) {
        auto* label = static_cast<EditableText*>(object);
        m_editedTextId = label->GetObjectId();
        label->OnTrackStart(flags, x, y);
        return;
    }
    // A press on a chip makes it the active chip.
    if (chip* c = ChipAt(x, y, 0)) {
        if (!c->IsActive()) {
            const int mode = GetSheet().GetLayer().SetDrawMode(kDrawModeCopy);
            DeleteState(GetSheet()).ActivateChip(c);
            GetSheet().GetLayer().SetDrawMode(mode);
            m_view.InvalidateAll();
        }
    }
}

void EditState::OnLButtonDblClk(int flags, int x, int y) {
    Drawable* object = ObjectAt(x, y, 0);
    if (!object) {
        m_view.PostViewCommand(kPreferencesCommand);
        return;
    }
    const int type = object->GetObjectType();
    if (type == kObjectNone || type == kObjectWireNode || type == kObjectText)
        OnLButtonDown(flags, x, y);
}

void EditState::OnMouseMove(int flags, int x, int y) {
    if (EditableText* label = GetEditedText()) {
        label->OnTrackMove(flags, x, y);
        return;
    }
    if (!m_rightPressedId)
        Hover(x, y);
}

void EditState::OnLButtonUp(int flags, int x, int y) {
    EditableText* label = GetEditedText();
    m_editedTextId = 0;
    if (!label)
        return;
    label->OnTrackEnd(flags, x, y);
    GetSheet().SetModified();
}

void EditState::OnRButtonDown(int, int x, int y) {
    if (GetEditedText()) {
        m_view.PostViewCommand(kCommandEndState); // a right press during a left drag
        return;
    }
    Drawable* object = ObjectAt(x, y, 0);
    m_rightPressedId = object ? object->GetObjectId() : 0;
}

void EditState::OnRButtonUp(int, int x, int y) {
    const int pressed = m_rightPressedId;
    m_rightPressedId = 0;
    Drawable* object = ObjectAt(x, y, 0);
    // A menu only for a click that ends on the object it began on.
    if (!object || object->GetObjectId() != pressed)
        return;
    const int type = object->GetObjectType();
    if (type != kObjectText && type != kObjectGeneratorProbe && type != kObjectScopeProbe)
        return;
    ContextMenu menu;
    if (object->BuildContextMenu(&menu) < 0)
        return;
    if (const int chosen = m_view.RunContextMenu(menu, x, y))
        object->OnContextCommand(chosen);
}

void EditState::SetHint(int cursor, const char* text) {
    GrafUtil& layer = GetSheet().GetLayer();
    if (cursor != m_hintCursor) {
        if (cursor == kCursorArrow)
            layer.SetCursorSystem(cursor);
        else
            layer.SetCursorResource(cursor);
        m_hintCursor = cursor;
    }
    if (layer.GetStatusText() != text)
        layer.SetStatusText(text);
}

// The hover look of labels: the cursor and status text say what a click does.
void EditState::Hover(int x, int y) {
    Drawable* object = ObjectAt(x, y, 1);
    m_hoveredId = object ? object->GetObjectId() : 0;
    if (object && object->GetObjectType() == kObjectText) {
        auto* label = static_cast<EditableText*>(object);
        const bool locked = label->IsReadOnly(), movable = label->IsDraggable();
        if (!locked && movable)
            SetHint(kCursorEditMoveText, "Click here to edit / move this text");
        else if (!locked)
            SetHint(kCursorEditText, "Click here to edit this text");
        else if (movable)
            SetHint(kCursorMoveText, "Use mouse to move this text.");
        else
            SetHint(kCursorArrow, kIdleText);
        m_textHintShown = true;
        return;
    }
    if (m_textHintShown || m_hintCursor != kCursorArrow) {
        SetHint(kCursorArrow, kIdleText);
        m_textHintShown = false;
    }
}

// ---- auto-scroll ----------------------------------------------------------------------

int EditState::ScrollCursor(bool up, bool down, bool left, bool right) {
    if (up && right)
        return 1133;
    if (down && right)
        return 1135;
    if (up && left)
        return 1136;
    if (down && left)
        return 1138;
    if (up)
        return 1128;
    if (down)
        return 1129;
    if (left)
        return 1130;
    if (right)
        return 1132;
    return 0;
}

void EditState::AutoScroll(int x, int y) {
    GrafUtil& layer = GetSheet().GetLayer();
    const ISize client = layer.GetClientSize();
    const long w = client.cx, h = client.cy;
    if (m_placementFromOutside && !m_pointerEntered) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        m_pointerEntered = true;
    }
    const bool inZone =
        x >= -kScrollZone && y >= -kScrollZone && x < w + kScrollZone && y < h + kScrollZone;
    const IPoint origin = layer.GetScrollOrigin();
    const IPoint limit = m_view.GetScrollLimit();
    const bool up = inZone && y <= kScrollZone && origin.y != 0;
    const bool down = inZone && y >= h - kScrollZone && origin.y < limit.y;
    const bool left = inZone && x <= kScrollZone && origin.x != 0;
    const bool right = inZone && x >= w - kScrollZone && origin.x < limit.x;
    const bool any = up || down || left || right;
    if (const int cursor = ScrollCursor(up, down, left, right); cursor && cursor != m_scrollCursor) {
        layer.SetCursorResource(cursor);
        m_scrollCursor = cursor;
    }
    if (any && !m_autoScrollArmed) {
        m_view.SetViewTimer(kTimerScrollStart, 500);
        m_autoScrollArmed = true;
    } else if (!any && m_autoScrollArmed) {
        m_view.KillViewTimer(kTimerScrollStart);
        m_view.KillViewTimer(kTimerScrollRepeat);
        m_autoScrollArmed = false;
    }
}

namespace {

// The step of one axis: beyond the far edge +200, within its last 50 pixels
// 0 to +150, beyond the near edge -200, within its first 50 pixels -150 to 0.
long ScrollStep(long p, long size) {
    if (p > size)
        return 200;
    if (p >= size - EditState::kScrollZone)
        return 3 * (p - size) + 150;
    if (p < 0)
        return -200;
    if (p <= EditState::kScrollZone)
        return 3 * p - 150;
    return 0;
}

} // namespace

void EditState::OnViewTimer(int timerId) {
    if (timerId == kTimerScrollStart) {
        m_view.KillViewTimer(kTimerScrollStart);
        m_view.SetViewTimer(kTimerScrollRepeat, 100);
        return;
    }
    if (timerId != kTimerScrollRepeat)
        return;
    const int objectId = m_dragObjectId ? m_dragObjectId : m_rightPressedId;
    if (!objectId || !GetObjectById(objectId)) {
        m_view.KillViewTimer(kTimerScrollRepeat);
        m_autoScrollArmed = false;
        return;
    }
    GrafUtil& layer = GetSheet().GetLayer();
    const ISize client = layer.GetClientSize();
    const IPoint p = m_view.GetCursorPosition();
    if (p.x < -kScrollZone || p.y < -kScrollZone || p.x >= client.cx + kScrollZone ||
        p.y >= client.cy + kScrollZone)
        return;
    const long dx = ScrollStep(p.x, client.cx), dy = ScrollStep(p.y, client.cy);
    if (dx == 0 && dy == 0)
        return;
    const IPoint origin = layer.GetScrollOrigin();
    BeforeScroll();
    layer.ScrollToPosition(IPoint{origin.x + dx, origin.y + dy});
    m_view.UpdateNow();
    AfterScroll();
}
