// The program's side of the synthesis: the host over DesignerLink and the main
// frame (the target-chip request is posted to the frame, the circuit options
// run modally, the wait cursor), and its installation into the builder.
#pragma once

#include "pidtool/synthesis/PidSynthesis.h"

class CMainFrame;

class PidSynthesisHost : public SynthesisHost {
public:
    explicit PidSynthesisHost(CMainFrame* frame) : frame_(frame) {}
    bool IsConnected() override;
    Kd20Object Application() override;
    void ReportAutomationError(const Kd20Error& error, const std::string& heading,
                               const std::string& trailer, bool show) override;
    bool MainWindowVisible() override;
    void RequestTargetChip(const std::string& text) override;
    void RunCircuitOptions() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    CMainFrame* frame_;
};

// Installs the synthesis (with its stages) into the process's builder; the
// main view's rebuild then builds in KD20. The frame outlives the builder's use.
void InstallPidSynthesis(CMainFrame* frame);
