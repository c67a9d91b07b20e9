/*
 * Carries out automation requests by passing them to the application's view, document, main
 * window, simulation and configuration. The host keeps just a reference to the application and a
 * flag for a requested simulation start. Calls that go through View() or Doc() throw a KvError
 * while that object does not exist, whereas the window calls that test the frame themselves do
 * nothing or return a default. Starting a simulation takes separate steps: the request is noted,
 * later taken, and then run.
 */
#include "app/ui/Kd20Host.h"

#include "app/SelectionManager.h"
#include "app/ui/CKD20App.h"
#include "app/ui/CKD20Doc.h"
#include "app/ui/CKD20View.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/ConfigurationUi.h"
#include "app/ui/KD20Commands.h"
#include "app/ui/SimulationUi.h"
#include "circuit/ChipManager.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/RtfToHtml.h"
#include "platform/Folders.h"
#include "simulator/SimulationCommands.h"
#include "simulator/ui/SimulationProgress.h"

#include <QApplication>
#include <QMetaObject>

#include <utility>

namespace {

class Kd20Host : public automation::AutomationHost {
public:
    explicit Kd20Host(CKD20App& app) : m_app(app) {}

    CKD20View& View() {
        CKD20View* view = m_app.View();
        if (!view)
            throw KvError("KorvaneDesigner2 has no window yet.");
        return *view;
    }
    CKD20Doc& Doc() {
        if (!m_app.Document())
            throw KvError("KorvaneDesigner2 has no document yet.");
        return *m_app.Document();
    }

    bool IsDialogActive() override { return QApplication::activeModalWidget() != nullptr; }
    bool IsSimulationRunning() override { return ::IsSimulationRunning(); }
    // Does nothing without a view instead of throwing. The viewport update only schedules a paint
    // event, so the call returns before the sheet is redrawn.
    void Repaint() override {
        if (CKD20View* view = m_app.View()) {
            view->InvalidateSheet();
            view->viewport()->update();
        }
    }
    SchematicSheet& Sheet() override { return View().GetSheet(); }
    ViewHost& CommandView() override { return View(); }
    // Makes c the only selected chip for the length of the download, then puts the chip selection
    // back, also when the download throws.
    void DownloadChip(chip& c) override {
        // The one chip is downloaded as the selected chips are.
        SelectionManager& selection = Singleton<SelectionManager>::Instance();
        // Holds the chips that were selected before, possibly including c. Other kinds of selected
        // object are not collected, so this method does not deselect them.
        std::vector<Drawable*> kept;
        for (chip* each : Singleton<ChipManager>::Instance().GetChips())
            if (selection.IsSelected(each))
                kept.push_back(each);
        for (Drawable* d : kept)
            selection.Deselect(d);
        selection.Select(&c);
        try {
            m_app.Configuration().Commands().DownloadConfiguration(true);
        } catch (...) {
            // The same restoration as after success, done before the exception goes on to the
            // caller.
            selection.Deselect(&c);
            for (Drawable* d : kept)
                selection.Select(d);
            throw;
        }
        // c has to be deselected before the loop. If A and c were selected at first, kept holds
        // both, and the loop selects c again; in the other order c would end up deselected.
        selection.Deselect(&c);
        for (Drawable* d : kept)
            selection.Select(d);
    }
    void DownloadAll(bool selectedOnly) override {
        m_app.Configuration().Commands().DownloadConfiguration(selectedOnly);
    }

    // The run begins once the call has been answered (RunSimulation).
    void StartSimulation() override { m_startAsked = true; }
    // Returns the flag and clears it in one step, so several start requests made before this call
    // lead to one run.
    bool TakeStartRequest() override { return std::exchange(m_startAsked, false); }
    std::string RunSimulation() override {
        m_app.Simulation().BeginSimulation();
        const SimulationRunResult& run = m_app.Simulation().LastRun().run;
        // A run that was stopped counts as a success like a completed one; an empty string means
        // there is nothing to report.
        if (run.status == SimulationStatus::Completed || run.status == SimulationStatus::Stopped)
            return {};
        return PlainMessage(run.message);
    }
    void CallAnswered() override { m_app.Commands().ScheduleUpdate(); }

    void StopSimulation() override {
        if (SimulationProgress* progress = m_app.Simulation().RunningProgress())
            progress->Stop();
    }
    // Queued, so the call returns before the command runs from the application's event loop. The
    // lambda uses this host, which must still exist by then.
    void RefreshTraces() override {
        QMetaObject::invokeMethod(
            &m_app, [this] { m_app.Commands().Execute(kd20::ID_REFRESH_SCOPE_TRACES); },
            Qt::QueuedConnection);
    }

    bool IsVisible() override { return m_app.IsMainWindowVisible(); }
    void SetVisible(bool visible) override { m_app.SetMainWindowVisible(visible); }
    void Activate() override {
        m_app.SetMainWindowVisible(true);
        if (CMainFrame* frame = m_app.MainFrame()) {
            frame->raise();
            frame->activateWindow();
        }
    }
    std::string GetCaption() override { return Doc().GetTitle(); }
    void SetCaption(const std::string& text) override { Doc().SetTitleOverride(text); }
    std::string GetStatusBar() override { return View().GetStatusText(); }
    void SetStatusBar(const std::string& text) override { View().SetStatusText(text, true); }
    automation::WindowGeometry GetGeometry() override {
        automation::WindowGeometry g;
        if (CMainFrame* frame = m_app.MainFrame()) {
            // The normal geometry is the restored size and position, also while the window is
            // maximized or minimized. The current geometry is the fallback when Qt has no valid
            // one.
            const QRect r = frame->normalGeometry().isValid() ? frame->normalGeometry()
                                                               : frame->geometry();
            g = {r.x(), r.y(), r.width(), r.height()};
        }
        return g;
    }
    void SetGeometry(const automation::WindowGeometry& g) override {
        CMainFrame* frame = m_app.MainFrame();
        if (!frame)
            return;
        // Remembered so that a hidden window is still hidden after its state and geometry have
        // been changed.
        const bool visible = frame->isVisible();
        if (frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
            frame->setWindowState(Qt::WindowNoState);
        frame->setGeometry(g.left, g.top, g.width, g.height);
        if (!visible)
            frame->hide();
    }
    // The codes are those SetWindowState takes: 0 normal, 1 maximized, 2 minimized. A missing
    // window reports 0.
    int GetWindowState() override {
        CMainFrame* frame = m_app.MainFrame();
        if (!frame)
            return 0;
        return frame->isMaximized() ? 1 : frame->isMinimized() ? 2 : 0;
    }
    void SetWindowState(int state) override {
        CMainFrame* frame = m_app.MainFrame();
        if (!frame)
            return;
        // Keeps the show calls below from activating the window; it is cleared afterwards so that
        // later shows behave as usual.
        frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
        if (state == 1)
            frame->showMaximized();
        else if (state == 2)
            frame->showMinimized();
        else
            frame->showNormal();
        frame->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    void PostQuit(int saveChoice) override { m_app.PostCloseRequest(saveChoice); }
    std::string ProgramFolder() override {
        std::string folder = Folders::ProgramFolder();
        // Drops one trailing slash, so "/opt/kd/" becomes "/opt/kd"; the size test keeps a bare
        // "/" from becoming empty.
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }
    std::string ProgramFile() override { return Folders::ProgramFolder() + Folders::ProgramFileName(); }
    std::string LibrariesFolder() override { return Folders::LibrariesFolder(); }

    std::string DocumentPath() override { return Doc().GetPathName(); }
    std::string DocumentFileTitle() override { return Doc().GetFileTitle(); }
    bool IsDocumentReadOnly() override { return Doc().IsReadOnlyFile(); }
    bool IsDocumentModified() override { return Doc().IsModified(); }
    void SetDocumentModified(bool modified) override { Doc().SetModifiedFlag(modified); }
    bool OpenDocument(const std::string& path, bool addToRecent, int choice) override {
        return Doc().OpenForAutomation(path, addToRecent, choice);
    }
    bool NewDocument(int choice) override { return Doc().NewForAutomation(choice); }
    bool SaveDocument(bool addToRecent) override { return Doc().SaveForAutomation(addToRecent); }
    bool SaveDocumentAs(const std::string& path, bool addToRecent) override {
        return Doc().SaveAsForAutomation(path, addToRecent);
    }
    bool RevertDocument() override { return Doc().RunWithAutomationFlag(); }

private:
    // A run's message as the user read it (it may be rich text).
    static std::string PlainMessage(const std::string& text) {
        // Text shorter than five characters, even empty, is compared as it is and returned
        // unchanged.
        return text.compare(0, 5, "{\\rtf") == 0 ? RtfToPlainText(text) : text;
    }

    CKD20App& m_app;
    bool m_startAsked = false;
};

} // namespace

// The host stores a reference to app, so app must outlive it.
std::unique_ptr<automation::AutomationHost> MakeKd20Host(CKD20App& app) {
    return std::make_unique<Kd20Host>(app);
}
