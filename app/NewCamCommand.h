// Commands that a dialog starts and the mouse finishes: Command, the
// CommandManager that keeps them (Singleton<CommandManager>), and NewCAMCmd,
// "New CAM", which reads a .cam file into a new CAM, names it, runs its
// parameter dialog, adds it to the CAM registry and, when asked, lets the
// user drag it onto a chip.
//
// A command executes at once and is done (kept in the history), failed
// (deleted) or pending: a new CAM being dragged. The default edit state
// tells a pending placement when the CAM was dropped or the drag abandoned
// (EditState::SetPlacementListener, on the window's thread), and the manager
// completes the command then: a placed CAM stays, an abandoned one is removed.
// No command undoes or redoes: the history only keeps completed commands until
// the next new or opened circuit (Clear).
//
// Failures are shown in a message box captioned "KorvaneDesigner2" (rich text
// where the text is); for automation they are thrown as KvError instead.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

class CAMg;
class ViewHost;

class Command {
public:
    enum Result { kDone = 0, kFailed = 1, kPending = 2 };
    virtual ~Command() = default;
    virtual int Execute() {
        Redo();
        return kDone;
    }
    // Just before the history deletes the command; undone: it lay before the
    // undo position.
    virtual void Discard(bool undone) {}
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual std::string GetName() const = 0;
    // The end of a pending command.
    virtual void Complete(bool placed, int point) {}

    // Executes and files the command (ownership passes to the manager); false
    // when it failed. An exception out of Execute deletes it and passes on.
    static bool Run(std::unique_ptr<Command> command);
};

class CommandManager {
public:
    virtual ~CommandManager();
    void Push(std::unique_ptr<Command> command);
    void SetPending(std::unique_ptr<Command> command) { m_pending = std::move(command); }
    Command* GetPending() const { return m_pending.get(); }
    // Ends the pending command: placed, it goes into the history, else it is deleted.
    void CompletePending(bool placed, int point);
    // Deletes the whole history (a new or opened circuit).
    void Clear();
    std::size_t GetHistorySize() const { return m_history.size(); }
    Command* GetHistoryAt(std::size_t i) const { return m_history[i].get(); }

private:
    void EraseFront(std::size_t count);
    std::deque<std::unique_ptr<Command>> m_history; // newest first
    std::size_t m_undoPosition = 0;
    std::unique_ptr<Command> m_pending;
};

class NewCAMCmd : public Command {
public:
    ~NewCAMCmd() override;
    // The three texts of the failures that name no file.
    static constexpr const char* kNoChip = "You must place a chip before you can place a CAM.";
    static constexpr const char* kLoading = "Loading CAM... please wait.";

    // The view the CAM goes into, the .cam file, whether the user drags it
    // into place (else it stays where it is made) and whether automation asked.
    void SetSource(ViewHost& view, const std::string& path, bool dragPlacement,
                   bool fromAutomation);
    // The Preferences' "Display settings dialog upon creation of new CAM".
    void SetShowDialog(bool show) { m_showDialog = show; }
    // The insertion began with a row dragged out of a CAM chooser: the
    // parameter dialog (when the Preferences show it) opens after the drop,
    // not before the drag.
    void SetStartedByDrag(bool byDrag) { m_startedByDrag = byDrag; }

    int Execute() override;
    void Complete(bool placed, int point) override;
    void Discard(bool undone) override;
    void Undo() override {}
    void Redo() override {}
    std::string GetName() const override { return "New CAM"; }
    // Told whenever a new-CAM command has ended: failed, done, or its
    // placement completed or abandoned (the CAM choosers wait for it after a
    // drag). Null for none.
    static void SetEndObserver(std::function<void()> observer);
    CAMg* GetCam() const { return m_cam; }
    bool IsPlaced() const { return m_placed; }

private:
    int ExecuteOnce();
    void LoadAndConfigure();
    bool ReadCamFile();
    void ReportError(const std::string& plain, const std::string& rich);
    void DeleteCam();

    ViewHost* m_view = nullptr;
    std::string m_path;
    CAMg* m_cam = nullptr; // owned until the registry holds it
    bool m_ownsCam = false;
    bool m_placed = false;
    bool m_dragPlacement = true;
    bool m_fromAutomation = false;
    bool m_showDialog = true;
    bool m_startedByDrag = false;
};
