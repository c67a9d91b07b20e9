// AutomationHost: what the automation objects and the bus service ask of the
// running program (its main window, document and view). The program makes one
// over its windows (app/ui/Kd20Host.h) and hands it to its automation service;
// the objects themselves are model code.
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
    // A client asks for a run: it begins once the call has been answered
    // (TakeStartRequest, RunSimulation); ends the run going on (no question);
    // rebuilds the oscilloscope's traces.
    virtual void StartSimulation() = 0;
    virtual void StopSimulation() = 0;
    virtual void RefreshTraces() = 0;
    // Whether a run was asked for since the last call (and forgets it).
    virtual bool TakeStartRequest() = 0;
    // Begin Simulation itself, not its menu command (which a circuit without chips
    // greys: the run's own check says why it cannot run); returns when the run has
    // ended. The run's message when it neither completed nor was stopped, else "".
    virtual std::string RunSimulation() = 0;
    // A call has been answered: it may have selected objects, added chips..., so the
    // commands' states follow.
    virtual void CallAnswered() = 0;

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

// The automation service of the program (installed by its main before
// InitInstance; the program runs without one): the registration run of the
// regserver and unregserver switches, the start after the command line (before
// the first document, whose automation block it reads), the publication on the
// session bus after the shell command, and the end at exit.
class AutomationService {
public:
    virtual ~AutomationService() = default;
    virtual void UpdateRegistration(bool regserver, bool unregserver) = 0;
    virtual void Start() = 0;
    virtual void Publish(bool runAutomated) = 0;
    virtual void Stop() = 0;
};
