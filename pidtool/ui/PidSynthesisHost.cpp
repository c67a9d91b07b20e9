/*
 * Carries the synthesis's requests to the rest of the program: PidSynthesisHost passes them to
 * DesignerLink, the main frame or the application cursor. InstallPidSynthesis pairs such a host
 * with a synthesis, adds the stages and hands both to the builder.
 */
#include "pidtool/ui/PidSynthesisHost.h"

#include "pidtool/synthesis/BranchStages.h"
#include "pidtool/ui/DesignerLink.h"
#include "pidtool/ui/MainFrame.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {

// The synthesis together with the host it talks through.
class InstalledSynthesis : public PidSynthesis {
public:
    // The base is constructed before host_, so its constructor may keep the reference but must not
    // call through it.
    InstalledSynthesis(CMainFrame* frame, PidCircuitBuilder& builder)
        : PidSynthesis(host_, builder), host_(frame) {}

private:
    PidSynthesisHost host_;
};

} // namespace

bool PidSynthesisHost::IsConnected() {
    return DesignerLink::Instance().IsConnected();
}

Kd20Object PidSynthesisHost::Application() {
    return DesignerLink::Instance().Application();
}

void PidSynthesisHost::ReportAutomationError(const Kd20Error& error, const std::string& heading,
                                             const std::string& trailer, bool show) {
    ::ReportAutomationError(error, heading, trailer, show);
}

bool PidSynthesisHost::MainWindowVisible() {
    return frame_ && frame_->isVisible();
}

void PidSynthesisHost::RequestTargetChip(const std::string& text) {
    if (!frame_)
        return;
    QPointer<CMainFrame> frame(frame_);
    // The zero timer runs the request from the event loop, after this call has returned; the
    // lambda holds its own copy of the text, and Qt drops the call if the frame is destroyed
    // first.
    QTimer::singleShot(0, frame_, [frame, text] {
        if (frame)
            frame->OnSelectTargetMessage(text);
    });
}

void PidSynthesisHost::RunCircuitOptions() {
    if (frame_)
        frame_->RunCircuitOptions();
}

void PidSynthesisHost::BeginWaitCursor() {
    // Override cursors form a stack, so each call needs one matching EndWaitCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void PidSynthesisHost::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}

void InstallPidSynthesis(CMainFrame* frame) {
    PidCircuitBuilder& builder = PidCircuitBuilder::Instance();
    // The builder owns the synthesis; the synthesis refers to the builder.
    auto synthesis = std::make_unique<InstalledSynthesis>(frame, builder);
    // The stages go in before the move below, which leaves the local pointer empty.
    InstallBranchStages(synthesis->Stages());
    InstallOutputStages(synthesis->Stages());
    builder.SetSynthesis(std::move(synthesis));
}
