/*
 * Drags one new probe, either a generator or a scope probe, until it is dropped on a contact or
 * given up. Each constructor takes over its probe, which must not be null, so one of the two
 * pointers is set and the handlers branch on it. A successful left release moves the probe into
 * the sheet's ProbeSet and leaves the pointer null. Discard then removes whatever is still held,
 * and Finish posts the end of the state. Discard resets what it removes, so a release, Esc and the
 * destructor can call it in turn.
 */
#include "app/ProbePlaceState.h"

#include "circuit/Contact.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "simulator/ProbeSet.h"
#include "simulator/oProbe.h"
#include "simulator/oScope.h"
#include "simulator/sProbe.h"

ProbePlaceState::ProbePlaceState(ViewHost& view, std::unique_ptr<sProbe> generator,
                                 ProbeDragFeedback* feedback)
    : ViewState(view), m_generator(std::move(generator)) {
    m_generator->SetDragFeedback(feedback);
    m_generator->RebuildPicture(true);
    m_generator->BeginDragImage(kStartPoint, kStartPoint);
    GetSheet().GetLayer().SetCursorResource(kCursorDrag);
}

ProbePlaceState::ProbePlaceState(ViewHost& view, std::unique_ptr<oProbe> scope,
                                 ProbeDragFeedback* feedback)
    : ViewState(view), m_scope(std::move(scope)) {
    m_scope->SetDragFeedback(feedback);
    m_scope->SetSelected(true);
    m_scope->BeginDragImage(kStartPoint, kStartPoint);
    GetSheet().GetLayer().SetCursorResource(kCursorDrag);
}

ProbePlaceState::~ProbePlaceState() {
    Discard();
}

// A probe that was not placed goes; a scope probe's channel is free again.
void ProbePlaceState::Discard() {
    if (m_generator) {
        // The contact stays on the sheet, so its highlight is taken off while the probe can still
        // name it.
        if (Contact* c = m_generator->GetHighlighted())
            c->SetHighlight(false);
        m_generator->EndDragImage();
        m_generator.reset();
    }
    if (m_scope) {
        if (Contact* c = m_scope->GetHighlighted())
            c->SetHighlight(false);
        m_scope->EndDragImage();
        // The channel number is read before reset() destroys the probe that holds it.
        const int channel = m_scope->GetChannel();
        m_scope.reset();
        GetSheet().FreeScopeChannel(channel);
        Singleton<oScope>::Instance().DisableChannel(channel);
    }
}

void ProbePlaceState::Finish() {
    GetSheet().GetLayer().SetCursorSystem(32512);
    m_view.InvalidateAll();
    m_view.PostViewCommand(kCommandEndState);
}

void ProbePlaceState::OnMouseMove(int, int x, int y) {
    if (m_generator) {
        m_generator->MoveDragImage(x, y);
        m_generator->TrackDrag(x, y);
    } else if (m_scope) {
        m_scope->DragMove(x, y);
        m_scope->TrackDrag(x, y);
    }
}

void ProbePlaceState::OnLButtonUp(int, int x, int y) {
    ProbeSet* probes = ProbesOf(GetSheet());
    if (m_generator) {
        // The target is tracked again at the release point, which need not be that of the last
        // move. When that returns false, FallBackToSingleInput gets a try before the highlighted
        // contact is read.
        if (!m_generator->TrackDrag(x, y))
            m_generator->FallBackToSingleInput(x, y);
        Contact* target = m_generator->GetHighlighted();
        m_generator->EndDragImage();
        if (target && probes && m_generator->CanConnectTo(target)) {
            m_generator->Disconnect();
            if (m_generator->ConnectTo(target, false)) {
                // The placed probe stays on after this state, so it gives up the feedback pointer
                // first. When CanConnectTo or ConnectTo refuses, m_generator is still set and the
                // Discard below deletes the probe.
                m_generator->SetDragFeedback(nullptr);
                m_placed = probes->AddGenerator(std::move(m_generator));
                GetSheet().SetModified();
                Singleton<oScope>::Instance().SetTracesStale(true);
            }
        }
    } else if (m_scope) {
        m_scope->TrackDrag(x, y);
        Contact* target = m_scope->GetHighlighted();
        m_scope->EndDragImage();
        if (target && probes) {
            target->SetHighlight(false);
            m_scope->SetSelected(false);
            m_scope->AttachToDrawable(target);
            m_scope->SetDragFeedback(nullptr);
            m_placed = probes->AddScope(std::move(m_scope));
            GetSheet().SetModified();
            Singleton<oScope>::Instance().SetTracesStale(true);
        }
    }
    Discard();
    Finish();
}

void ProbePlaceState::OnRButtonUp(int, int x, int y) {
    if (m_generator && !m_generator->IsConnected())
        m_generator->ToggleModeWhileDragging(x, y);
}

void ProbePlaceState::OnKeyDown(int key, int, int) {
    if (key == kVkEscape) {
        Discard();
        Finish();
    }
}

// Commands pass (the view's own, such as the traces' refresh, come meanwhile);
// the end of the state drops a probe still being dragged.
bool ProbePlaceState::OnCommand(int, long) {
    return false;
}
