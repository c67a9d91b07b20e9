// AutomationHost: what the automation objects ask of the running program (its
// main window, document and view). The program installs one over its windows
// (automation/dbus/Kd20Host); the objects themselves are model code.
#pragma once

#include <string>

class SchematicSheet;
class ViewHost;
class chip;

namespace automation {

struct WindowGeometry {
    int left = 0, top = 0, width = 0, height = 0;
};

class AutomationHost {
public:
    virtual ~AutomationHost() = default;

    // --- refusals and repaint ------------------------------------------------------
    // A modal dialog is up (the main window is disabled).
    virtual bool IsDialogActive() = 0;
    virtual bool IsSimulationRunning() = 0;
    // Repaints the whole main window at once.
    virtual void Repaint() = 0;

    // --- the model behind the view -------------------------------------------------
    virtual SchematicSheet& Sheet() = 0;
    // The view as the commands see it (the new-CAM command runs on it).
    virtual ViewHost& CommandView() = 0;
    // Downloads one chip, or all chips (the selected ones only); KvError on failure.
    virtual void DownloadChip(chip& c) = 0;
    virtual void DownloadAll(bool selectedOnly) = 0;
    // Posts Begin Simulation to the view; ends the run going on (no question);
    // rebuilds the oscilloscope's traces.
    virtual void StartSimulation() = 0;
    virtual void StopSimulation() = 0;
    virtual void RefreshTraces() = 0;

    // --- the main window -----------------------------------------------------------
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void Activate() = 0;
    virtual std::string GetCaption() = 0;
    virtual void SetCaption(const std::string& text) = 0;
    virtual std::string GetStatusBar() = 0;
    virtual void SetStatusBar(const std::string& text) = 0;
    // The restored rectangle; setting it keeps a hidden window hidden.
    virtual WindowGeometry GetGeometry() = 0;
    virtual void SetGeometry(const WindowGeometry& g) = 0;
    // 0 normal, 1 maximized, 2 minimized.
    virtual int GetWindowState() = 0;
    virtual void SetWindowState(int state) = 0;
    // Posts the close request with the save choice (0, -1, -2).
    virtual void PostQuit(int saveChoice) = 0;
    // The program folder without its trailing "/", and the program file.
    virtual std::string ProgramFolder() = 0;
    virtual std::string ProgramFile() = 0;
    // The CAM library folder (ends in "/").
    virtual std::string LibrariesFolder() = 0;

    // --- the document (save choices: 0 discard, -1 save, -2 ask) --------------------
    virtual std::string DocumentPath() = 0;
    virtual std::string DocumentFileTitle() = 0;
    virtual bool IsDocumentReadOnly() = 0;
    virtual bool IsDocumentModified() = 0;
    virtual void SetDocumentModified(bool modified) = 0;
    virtual bool OpenDocument(const std::string& path, bool addToRecent, int saveChoice) = 0;
    virtual bool NewDocument(int saveChoice) = 0;
    virtual bool SaveDocument(bool addToRecent) = 0;
    virtual bool SaveDocumentAs(const std::string& path, bool addToRecent) = 0;
    // Reads the saved circuit again; a saved file that cannot be opened leaves the
    // document as it was (its path and its changes); one that cannot be read leaves a new
    // circuit.
    virtual bool RevertDocument() = 0;
};

} // namespace automation
