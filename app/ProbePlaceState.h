// ProbePlaceState: the edit state that drags a new probe onto a contact
// (the view's commands 33046 "Create Signal Generator" and 33048 "Create
// Oscilloscope Probe").
//
// The probe's drag image follows the mouse (from (-10, -10) at the start,
// cursor 1014); every move highlights the contact the probe would take. A
// left-button release over a highlighted contact connects the probe (a
// generator drives the pin, a scope probe watches the contact), puts it in the
// sheet's probe lists, marks the circuit modified and the traces stale; a
// release over nothing, Esc, another command or the end of the state drops
// the new probe (a scope probe's channel is freed). A right-button release
// while an unconnected generator is dragged swaps single-ended and
// differential. Either way the state then ends (a fresh edit state).
#pragma once

#include <memory>

#include "app/ViewState.h"

class ProbeDragFeedback;
class ProbeSet;
class oProbe;
class sProbe;

class ProbePlaceState : public ViewState {
public:
    static constexpr int kCursorDrag = 1014;
    static constexpr int kStartPoint = -10;

    // The probe is not yet in the probe lists; feedback may be null.
    ProbePlaceState(ViewHost& view, std::unique_ptr<sProbe> generator, ProbeDragFeedback* feedback);
    ProbePlaceState(ViewHost& view, std::unique_ptr<oProbe> scope, ProbeDragFeedback* feedback);
    ~ProbePlaceState() override;

    void OnLButtonDown(int, int, int) override {}
    void OnLButtonUp(int flags, int x, int y) override;
    void OnMouseMove(int flags, int x, int y) override;
    void OnRButtonDown(int, int, int) override {}
    void OnRButtonUp(int flags, int x, int y) override;
    void OnChar(int, int, int) override {}
    void OnKeyDown(int key, int repeat, int flags) override;
    void OnKeyUp(int, int, int) override {}
    bool OnCommand(int commandId, long) override;
    void OnCaptureChanged(void*) override {}

    sProbe* GetGenerator() const { return m_generator.get(); }
    oProbe* GetScope() const { return m_scope.get(); }
    // The probe placed by the drop (null before, or when it was dropped on nothing).
    Drawable* GetPlaced() const { return m_placed; }

private:
    void Discard();
    void Finish();

    std::unique_ptr<sProbe> m_generator;
    std::unique_ptr<oProbe> m_scope;
    Drawable* m_placed = nullptr;
};
