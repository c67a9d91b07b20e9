// An automation host without windows for the tests of the object model: it
// records quits and repaints and answers the questions from its fields.
#pragma once

#include "automation/AutomationHost.h"

#include <stdexcept>
#include <string>

namespace automation {

// Stands in for the application behind an AutomationServer, so that a test can set a public field,
// call the server and read a counter or a flag back. Caption, status bar, geometry and window
// state are dropped when set, and their getters keep giving fixed answers; SetDocumentModified is
// the setter whose value is kept. There is no circuit and no view to return by reference, so a
// call that asks for either throws std::logic_error and cannot pass unnoticed.
class RecordingHost : public AutomationHost {
public:
    bool dialog = false, simulating = false;
    int quits = 0, repaints = 0;
    bool modified = false;
    // LibrariesFolder hands this out unchanged; a test that puts its own folder here keeps the
    // closing slash.
    std::string libraries = "/nowhere/Libraries/";
    bool canOpenNew = true; // what File New answers

    bool IsDialogActive() override { return dialog; }
    bool IsSimulationRunning() override { return simulating; }
    void Repaint() override { ++repaints; }
    SchematicSheet& Sheet() override { throw std::logic_error("no sheet"); }
    ViewHost& CommandView() override { throw std::logic_error("no view"); }
    void DownloadChip(chip&) override {}
    void DownloadAll(bool) override {}
    void StartSimulation() override {}
    void StopSimulation() override {}
    void RefreshTraces() override {}
    bool TakeStartRequest() override { return false; }
    std::string RunSimulation() override { return "The recording host runs no simulation."; }
    void CallAnswered() override {}
    bool IsVisible() override { return false; }
    void SetVisible(bool) override {}
    void Activate() override {}
    std::string GetCaption() override { return "Untitled"; }
    void SetCaption(const std::string&) override {}
    std::string GetStatusBar() override { return {}; }
    void SetStatusBar(const std::string&) override {}
    WindowGeometry GetGeometry() override { return {}; }
    void SetGeometry(const WindowGeometry&) override {}
    int GetWindowState() override { return 0; }
    void SetWindowState(int) override {}
    // The argument is dropped and only the request counted: two calls leave quits at 2.
    void PostQuit(int) override { ++quits; }
    std::string ProgramFolder() override { return "/nowhere"; }
    std::string ProgramFile() override { return "/nowhere/KD20"; }
    std::string LibrariesFolder() override { return libraries; }
    std::string DocumentPath() override { return {}; }
    std::string DocumentFileTitle() override { return {}; }
    bool IsDocumentReadOnly() override { return false; }
    bool IsDocumentModified() override { return modified; }
    void SetDocumentModified(bool m) override { modified = m; }
    bool OpenDocument(const std::string&, bool, int) override { return false; }
    bool NewDocument(int) override { return canOpenNew; }
    // Reports success without writing and without clearing modified, which stays true until
    // SetDocumentModified(false).
    bool SaveDocument(bool) override { return true; }
    bool SaveDocumentAs(const std::string&, bool) override { return true; }
    bool RevertDocument() override { return true; }
};

} // namespace automation
