/*
 * Joins the simulator's model to the program's windows. Menu commands arrive through the handlers
 * set in Bind and act on the sheet of the current view. The model calls back through the
 * SimulatorHooks closures and, while a probe is placed, through the drag picture. The closures
 * capture this object, so they are installed once the windows they use exist and are removed
 * before those windows go. A run stores its result in m_lastRun and is reachable through
 * m_progress only while it lasts.
 */
#include "app/ui/SimulationUi.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include <cstdlib>

#include "app/ProbePlaceState.h"
#include "app/ui/CKD20App.h"
#include "app/ui/CKD20Doc.h"
#include "app/ui/CKD20View.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/KD20Commands.h"
#include "cam/CamServices.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/UiFeedback.h"
#include "simulator/CompiledSimServices.h"
#include "simulator/ProbeSet.h"
#include "simulator/SimulationCommands.h"
#include "simulator/SimulationDriver.h"
#include "simulator/SimulatorHooks.h"
#include "simulator/oScope.h"
#include "simulator/ui/ProbePictures.h"
#include "simulator/ui/SimulationDialogs.h"
#include "simulator/ui/SimulationProgress.h"
#include "simulator/ui/oScopeWindow.h"

using namespace kd20;

SimulationUi::SimulationUi(CKD20App& app) : m_app(app) {
    RegisterProbePictures();
    // The view pointer is captured by the oscilloscope's result callback, so the view must outlive
    // m_scope. The title callback asks for the document on each call because there may be none,
    // which gives an empty title.
    CKD20View* view = m_app.View();
    m_scope = std::make_unique<oScopeWindow>(
        Singleton<oScope>::Instance(), [view] { return view->GetSheet().SimulationResult(); },
        [this] { return m_app.Document() ? m_app.Document()->GetTitle() : std::string(); });
    m_stepWindow = std::make_unique<DisplayTextWindowQt>(m_app.MainFrame());
    // Child of the viewport, so its positions are viewport coordinates and Qt deletes it with the
    // viewport.
    m_drag = new QLabel(view->viewport());
    m_drag->setObjectName("ProbeDragPicture");
    // The label lies under the mouse during a drag; without this it would take the mouse events
    // that the view needs to follow the drag.
    m_drag->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_drag->hide();
    if (ProbeSet* probes = ProbesOf(view->GetSheet()))
        probes->SetDragFeedback(this); // the picture of a placed probe being dragged
    InstallHooks();
    CheckInterpreter();
}

// The interpreter self-test, once as the program starts: without the
// interpreter no CAM works, so the program ends at once.
void SimulationUi::CheckInterpreter() {
    if (InterpreterAnswers())
        return;
    ShowMessageBox(InterpreterFailureText(), "KorvaneDesigner2", kMbOk | kMbIconStop);
    std::abort();
}

SimulationUi::~SimulationUi() {
    // The hooks hold closures over this object and m_scope, so they go first. The services keep a
    // plain pointer to m_stepWindow, which is destroyed right after this body, hence the null.
    Singleton<SimulatorHooks>::Reset();
    if (auto* services = dynamic_cast<CompiledSimServices*>(&CamServices::Simulation()))
        services->window = nullptr;
}

void SimulationUi::InstallHooks() {
    SimulatorHooks& hooks = Singleton<SimulatorHooks>::Instance();
    hooks.tracesStale = [this] {
        // Command 33108, posted to the view.
        QTimer::singleShot(0, this, [this] { m_app.Commands().Execute(ID_REFRESH_SCOPE_TRACES); });
    };
    hooks.scopeChanged = [this](bool) {
        if (m_scope->isVisible())
            m_scope->ScheduleRefresh();
    };
    hooks.runGeneratorDialog = [this](sProbe& probe) {
        sigGenDialog dialog(probe.GetGenerator(), m_app.MainFrame());
        Feedback().RunDialog(dialog);
    };
    hooks.dataFileNotLoaded = [this](sProbe*, sigGen& generator) {
        // Message 0x407: told once the circuit is read, then the settings open.
        const sigGen* which = &generator;
        QTimer::singleShot(0, this, [this, which] {
            ProbeSet* probes = ProbesOf(m_app.View()->GetSheet());
            sProbe* probe = probes ? probes->FindGeneratorOwner(*which) : nullptr;
            if (!probe)
                return;
            ShowSignalGeneratorLoadError(probe->GetGenerator().dataFilePath);
            OpenGeneratorSettings(*probe);
        });
    };
    if (auto* services = dynamic_cast<CompiledSimServices*>(&CamServices::Simulation()))
        services->window = m_stepWindow.get();
}

void SimulationUi::OpenGeneratorSettings(sProbe& probe) {
    probe.OnContextCommand(sProbe::kSettings);
    m_app.View()->InvalidateSheet();
}

void SimulationUi::Bind(CommandTable& c) {
    // The state is worked out whenever it is asked for: its first field is true only while no
    // simulation runs. The commands that place probes, change the settings or start a run use it;
    // RefreshTraces checks for a run itself.
    auto idle = [] { return CommandState{!IsSimulationRunning(), false, std::nullopt}; };
    c.SetHandler(
        ID_CREATE_SIGNAL_GENERATOR, [this] { CreateSignalGenerator(); }, idle);
    c.SetHandler(
        ID_CREATE_SCOPE_PROBE, [this] { CreateScopeProbe(); }, idle);
    c.SetHandler(
        ID_SETUP_SIMULATION, [this] { SetupSimulation(); }, idle);
    c.SetHandler(
        ID_BEGIN_SIMULATION, [this] { BeginSimulation(); }, idle);
    c.SetHandler(ID_OSCILLOSCOPE, [this] { ShowOscilloscope(); });
    c.SetHandler(ID_REFRESH_SCOPE_TRACES, [this] { RefreshTraces(); });
    c.SetHandler(ID_SAVE_ALL_CAMS, [this] { SaveAllCams(); });
}

void SimulationUi::SaveAllCams() {
    FileDialogRequest request;
    request.title = "Select Folder";
    request.folder = true;
    request.parent = m_app.MainFrame();
    const std::optional<std::string> folder = Feedback().AskFileName(request);
    if (!folder)
        return;
    // The leading :: picks the simulator's function; without it this method would be named. An
    // empty string means success.
    const std::string error = ::SaveAllCams(*folder);
    if (!error.empty())
        ShowMessageBox("An error occurred: " + error, "KorvaneDesigner2", kMbOk | kMbIconStop);
}

void SimulationUi::CreateSignalGenerator() {
    CKD20View* view = m_app.View();
    if (dynamic_cast<ProbePlaceState*>(view->GetState()))
        return; // a new object is being placed already
    ProbeSet* probes = ProbesOf(view->GetSheet());
    if (!probes)
        return;
    // The state takes over the new generator and reports the drag to this object, which shows the
    // picture through BeginDrag, MoveDrag and EndDrag.
    view->SetState(std::make_unique<ProbePlaceState>(*view, probes->MakeGenerator(), this));
}

void SimulationUi::CreateScopeProbe() {
    CKD20View* view = m_app.View();
    ProbeSet* probes = ProbesOf(view->GetSheet());
    if (!probes || dynamic_cast<ProbePlaceState*>(view->GetState()))
        return;
    // Made only after the check for a placement in progress, so a repeated command creates no
    // second probe.
    std::unique_ptr<oProbe> probe = probes->MakeScope();
    if (!probe)
        return; // every channel is taken
    view->SetState(std::make_unique<ProbePlaceState>(*view, std::move(probe), this));
}

void SimulationUi::SetupSimulation() {
    CKD20View* view = m_app.View();
    SimulationSettings& settings = view->GetSheet().Simulation();
    // The step a run makes (the chips' clocks divided by the CAMs' common
    // clock divisor); the fastest chip clock when the clocks allow no run.
    const double rate = SimulationDriver::RateOf(view->GetSheet());
    // A rate of 4000000 is passed as 4000, while the largest chip clock is passed undivided. A
    // rate of zero or less selects the chip clock.
    SetupSimulationDialog dialog(rate > 0 ? rate / 1000.0 : view->GetLargestChipClock(), settings,
                                 m_app.MainFrame());
    if (Feedback().RunDialog(dialog) == QDialog::Rejected)
        return;
    // Reached only when the dialog was not rejected, so Cancel copies nothing, leaves the sheet's
    // modified mark alone and does not make the traces stale.
    dialog.Model().CopyTo(settings);
    view->GetSheet().SetModified();
    Singleton<oScope>::Instance().SetTracesStale(true);
}

void SimulationUi::BeginSimulation() {
    CKD20View* view = m_app.View();
    // Whatever the view was in the middle of, such as placing a probe, ends before the sheet is
    // simulated.
    view->EndCurrentState();
    // The run clears the oscilloscope's channels (and the window repaints).
    if (m_app.IsMainWindowVisible())
        m_scope->ShowAndFocus();
    SignalFiles::RunSources sources;
    if (CKD20Doc* doc = m_app.Document())
        sources.circuitPath = doc->GetPathName();
    {
        // The inner block destroys the progress window before the oscilloscope is refreshed and
        // the result is shown. m_progress points to this local object, so it must be null again
        // before the block ends.
        SimulationProgress progress(m_app.MainFrame(), m_scope.get());
        m_progress = &progress;
        m_lastRun = ::BeginSimulation(view->GetSheet(), progress, sources);
        m_progress = nullptr;
    }
    m_scope->Refresh();
    view->InvalidateSheet();
    // Commands bound with the idle state were off during the run and need their states read again.
    m_app.Commands().UpdateStates();
    // How it went: the run's failure, then the statistics when they are asked for.
    ShowSimulationResult(m_lastRun);
}

void SimulationUi::ShowOscilloscope() {
    RefreshTraces();
    m_scope->ShowAndFocus();
}

void SimulationUi::RefreshTraces() {
    if (IsSimulationRunning())
        return;
    RefreshScopeTraces(m_app.View()->GetSheet());
    if (m_scope->isVisible())
        m_scope->Refresh();
}

// ---- the drag picture ----------------------------------------------------------------

void SimulationUi::BeginDrag(int pictureId, int width, int height, int hotX, int hotY, int x,
                             int y) {
    QImage image = ProbePicture(pictureId);
    if (image.isNull())
        return;
    // A width or height of zero or less keeps the picture's own size. Otherwise it is stretched to
    // exactly the given size, without keeping its proportions.
    if (width > 0 && height > 0)
        image = image.scaled(width, height);
    m_drag->setPixmap(QPixmap::fromImage(image));
    m_drag->resize(image.size());
    m_hotX = hotX;
    m_hotY = hotY;
    // Placed before it is shown, so it does not flash at the spot of the last drag. The hot spot
    // must be set by then, since MoveDrag subtracts it.
    MoveDrag(x, y);
    m_drag->show();
    m_drag->raise();
}

void SimulationUi::MoveDrag(int x, int y) {
    // Keeps the hot spot under the mouse: x 100 with a hot spot of 8 puts the left edge at 92.
    m_drag->move(x - m_hotX, y - m_hotY);
}

void SimulationUi::EndDrag() {
    m_drag->hide();
}

void SimulationUi::UpdateWindow() {
    m_app.View()->InvalidateSheet();
    m_app.View()->UpdateNow();
}
