// The simulation in KD20's window: probes placed on contacts through the
// Create Oscilloscope Probe command and the mouse, a run started and stopped
// from its progress window, the four channels shown in the oscilloscope, and
// the oscilloscope's CSV export against the same circuit simulated headless
// by kd2 simulate.
#include "app/ui/tests/ShellFixture.h"

#include "app/CircuitBuilder.h"
#include "app/ui/CKD20View.h"
#include "app/ui/KD20Commands.h"
#include "app/ui/SimulationUi.h"
#include "document/SchematicSheet.h"

#include "app/ProbePlaceState.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/ui/CommandTable.h"
#include "simulator/ProbeSet.h"
#include "simulator/SimulationCommands.h"
#include "simulator/oScope.h"
#include "simulator/ui/SimulationProgress.h"
#include "simulator/ui/oScopeWindow.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace kd20;

namespace {

CAMg* CamNamed(const std::string& name) {
    auto& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        if ((*it)->GetUserVisibleInstanceName() == name)
            return *it;
    return nullptr;
}

std::vector<std::vector<std::string>> Columns(const std::string& csv) {
    std::vector<std::vector<std::string>> columns;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line)) {
        // Every line of the export ends in CR LF.
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        std::string cell;
        while (std::getline(cellsIn, cell, ','))
            cells.push_back(cell);
        if (columns.size() < cells.size())
            columns.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            columns[i].push_back(cells[i]);
    }
    return columns;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

class SimulationTest : public ShellTest {
protected:
    void Open() {
        const std::string copy = Path("lowpass.kd2");
        fs::copy_file(KV_SOURCE_DIR "/examples/lowpass_filter.kd2", copy,
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(Start({copy}));
        m_app->MainFrame()->resize(1280, 960);
        QApplication::processEvents();
        View().PaintSheet();
    }
    CKD20View& View() { return *m_app->View(); }
    SchematicSheet& Sheet() { return View().GetSheet(); }
    ProbeSet& Probes() { return *ProbesOf(Sheet()); }
    // Drags a new scope probe onto the contact: the command, then the mouse
    // so that the probe's tip (2 pixels left of and 3 above the pointer)
    // lies on the contact's centre.
    void PlaceScopeProbe(Contact* contact) {
        ASSERT_TRUE(m_app->Commands().Execute(ID_CREATE_SCOPE_PROBE));
        ASSERT_TRUE(dynamic_cast<ProbePlaceState*>(View().GetState()));
        int l = 0, t = 0, r = 0, b = 0;
        contact->GetDeviceRect(l, t, r, b);
        const QPoint at((l + r) / 2 + 2, (t + b) / 2 + 3);
        QTest::mouseMove(View().viewport(), at);
        QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
};

TEST_F(SimulationTest, ProbesPlacedARunStoppedAndTheExportAsHeadless) {
    Open();
    ASSERT_EQ(Probes().GetScopeCount(), 2) << "the example's two probes";
    ASSERT_EQ(Probes().GetGeneratorCount(), 1);
    CAMg* filter = CamNamed("LowPass1");
    CAMg* output = CamNamed("OutputCell1");
    ASSERT_TRUE(filter && output);
    PlaceScopeProbe(PinOf(*filter, "In"));
    PlaceScopeProbe(PinOf(*output, "Vpin"));
    ASSERT_EQ(Probes().GetScopeCount(), 4) << "both probes placed";
    oScope& scope = Singleton<oScope>::Instance();
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(scope.IsChannelEnabled(n) && scope.IsChannelPressed(n)) << n;
    EXPECT_FALSE(m_app->Commands().Execute(ID_CREATE_SCOPE_PROBE) &&
                 dynamic_cast<ProbePlaceState*>(View().GetState()))
        << "no fifth channel";
    EXPECT_TRUE(m_app->Document()->IsModified());
    // The probes are drawn on the sheet: each scope probe's picture beside its contact.
    View().PaintSheet();
    EXPECT_GT(Probes().Scopes().back()->GetBoundingRect().Width(), 0);

    // A long run, stopped from its progress window.
    Sheet().Simulation().simulationEndTime = 1.0; // 2,000,000 steps
    QTimer::singleShot(300, [this] {
        if (SimulationProgress* p = m_app->Simulation().RunningProgress())
            p->StopButton()->click();
    });
    ASSERT_TRUE(m_app->Commands().Execute(ID_BEGIN_SIMULATION));
    const BeginSimulationResult& stopped = m_app->Simulation().LastRun();
    EXPECT_EQ(stopped.run.status, SimulationStatus::Stopped);
    EXPECT_GT(stopped.run.completedSteps, 0);
    EXPECT_LT(stopped.run.completedSteps, 2000000);
    EXPECT_TRUE(m_app->Simulation().Scope().isVisible()) << "the oscilloscope is shown";
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(scope.Channel(n).GetSampleCount(),
                  static_cast<std::size_t>(stopped.run.completedSteps))
            << n;

    // The whole run of the circuit as saved, then its export.
    Sheet().Simulation().simulationEndTime = 0.0005;
    const std::string saved = Path("four.kd2");
    ASSERT_TRUE(View().SaveCircuit(saved)) << View().GetErrorText();
    ASSERT_TRUE(m_app->Commands().Execute(ID_BEGIN_SIMULATION));
    ASSERT_EQ(m_app->Simulation().LastRun().run.status, SimulationStatus::Completed);
    ASSERT_EQ(m_app->Simulation().LastRun().run.completedSteps, 1000);
    const std::string exported = Path("export.csv");
    Records().AddAnswer("file " + exported);
    m_app->Simulation().Scope().SaveButton()->click();
    const std::vector<std::vector<std::string>> gui = Columns(ReadAll(exported));
    ASSERT_EQ(gui.size(), 5u) << "time and the four channels";
    EXPECT_EQ(gui[0][0], "        Time");
    ASSERT_EQ(gui[1].size(), 1001u);

    // kd2 simulate of the saved circuit: one file per channel, the same numbers.
    const std::string out = Path("headless");
    fs::create_directories(out);
    QProcess kd2;
    kd2.start(KV_BINARY_DIR "/bin/kd2",
              {"simulate", QString::fromStdString(saved), "--out", QString::fromStdString(out)});
    ASSERT_TRUE(kd2.waitForFinished(60000));
    ASSERT_EQ(kd2.exitCode(), 0) << kd2.readAllStandardError().toStdString();
    for (int n = 1; n <= 4; ++n) {
        const std::vector<std::vector<std::string>> headless =
            Columns(ReadAll(out + "/four_channel" + std::to_string(n) + ".csv"));
        ASSERT_EQ(headless.size(), 2u) << n;
        EXPECT_EQ(headless[0], gui[0]) << "the times";
        EXPECT_EQ(headless[1], gui[static_cast<std::size_t>(n)]) << "channel " << n;
    }
}

TEST_F(SimulationTest, ASignalGeneratorDroppedOnAPinAndItsMenu) {
    Open();
    CAMg* input = CamNamed("InputCell2");
    ASSERT_TRUE(input);
    ASSERT_TRUE(m_app->Commands().Execute(ID_CREATE_SIGNAL_GENERATOR));
    auto* state = dynamic_cast<ProbePlaceState*>(View().GetState());
    ASSERT_TRUE(state);
    sProbe* probe = state->GetGenerator();
    ASSERT_TRUE(probe);
    EXPECT_TRUE(probe->IsDifferential()) << "a new generator is differential";
    // Input cell 2's pin has no partner: a single-ended probe takes it.
    QTest::mouseRelease(View().viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(probe->IsDifferential()) << "a right release swaps the mode";
    Contact* pin = PinOf(*input, "Vpin");
    int l = 0, t = 0, r = 0, b = 0;
    pin->GetDeviceRect(l, t, r, b);
    // The single arrow's tip: the picture's lower right corner.
    const IPoint tipOffset = probe->GetDragTipPoint(0, 0);
    const QPoint at((l + r) / 2 - static_cast<int>(tipOffset.x),
                    (t + b) / 2 - static_cast<int>(tipOffset.y));
    QTest::mouseMove(View().viewport(), at);
    EXPECT_TRUE(pin->IsHighlighted());
    QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    ASSERT_EQ(Probes().GetGeneratorCount(), 2);
    sProbe* placed = Probes().Generators().front();
    EXPECT_EQ(pin->GetSourceProbe(), placed);
    EXPECT_FALSE(pin->IsHighlighted());
    // Its context menu changes it to a square wave.
    View().PaintSheet();
    const IRect box = placed->GetBoundingRect();
    ASSERT_GT(box.Width(), 0);
    const QPoint inside(static_cast<int>(box.left + box.Width() / 2),
                        static_cast<int>(box.top + box.Height() / 2));
    Records().AddAnswer("menu Square");
    QTest::mousePress(View().viewport(), Qt::RightButton, {}, inside);
    QTest::mouseRelease(View().viewport(), Qt::RightButton, {}, inside);
    EXPECT_EQ(placed->GetGenerator().waveformType, sigGen::kSquare);
    EXPECT_EQ(placed->GetName(), "Square Generator");
}

TEST_F(SimulationTest, TheNewDifferentialGeneratorDroppedOnAPinOfOneTakesItSingleEnded) {
    Open();
    CAMg* input = CamNamed("InputCell2");
    ASSERT_TRUE(input);
    Contact* pin = PinOf(*input, "Vpin");
    int l = 0, t = 0, r = 0, b = 0;
    pin->GetDeviceRect(l, t, r, b);
    // Dropped beside the pin, on nothing: the generator goes, as any drop on nothing.
    ASSERT_TRUE(m_app->Commands().Execute(ID_CREATE_SIGNAL_GENERATOR));
    QTest::mouseMove(View().viewport(), QPoint(r + 200, b + 200));
    QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, QPoint(r + 200, b + 200));
    QApplication::processEvents();
    ASSERT_EQ(Probes().GetGeneratorCount(), 1);
    // The new generator is differential: its upper arrow aimed at the pin of one, which the
    // drag passes over, and dropped there it takes the pin single-ended.
    ASSERT_TRUE(m_app->Commands().Execute(ID_CREATE_SIGNAL_GENERATOR));
    auto* state = dynamic_cast<ProbePlaceState*>(View().GetState());
    ASSERT_TRUE(state && state->GetGenerator());
    sProbe* probe = state->GetGenerator();
    ASSERT_TRUE(probe->IsDifferential());
    const IPoint tipOffset = probe->GetDragTipPoint(0, 0);
    const QPoint at((l + r) / 2 - static_cast<int>(tipOffset.x),
                    (t + b) / 2 - static_cast<int>(tipOffset.y));
    QTest::mouseMove(View().viewport(), at);
    EXPECT_FALSE(pin->IsHighlighted());
    QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    ASSERT_EQ(Probes().GetGeneratorCount(), 2);
    sProbe* placed = Probes().Generators().front();
    EXPECT_EQ(pin->GetSourceProbe(), placed);
    EXPECT_FALSE(placed->IsDifferential());
    EXPECT_FALSE(placed->GetGenerator().differential);
    EXPECT_FALSE(pin->IsHighlighted());
    // Single-ended on a first-family chip: the offset is the chip's mid-level.
    EXPECT_EQ(placed->GetGenerator().dcOffset, 2.0);
    EXPECT_TRUE(m_app->Document()->IsModified());
}

TEST_F(SimulationTest, SaveAllCamsWritesTheFolderTreeTheUserChose) {
    Open();
    CAMg* cam = CamNamed("InputCell1");
    ASSERT_TRUE(cam);
    ASSERT_TRUE(m_app->Commands().StateOf(ID_SAVE_ALL_CAMS).enabled);
    // Cancelled: nothing written.
    const std::string folder = Path("saved cams");
    fs::create_directories(folder);
    ASSERT_TRUE(m_app->Commands().Execute(ID_SAVE_ALL_CAMS));
    EXPECT_TRUE(fs::is_empty(folder));
    Records().AddAnswer("file " + folder);
    ASSERT_TRUE(m_app->Commands().Execute(ID_SAVE_ALL_CAMS));
    const auto files = Records().RecordsStartingWith("file Select Folder|");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(fs::exists(CamDefinitionPath(*cam, folder)));
    auto& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        EXPECT_TRUE(fs::exists(CamDefinitionPath(**it, folder)))
            << (*it)->GetUserVisibleInstanceName();
    EXPECT_TRUE(Boxes().empty());
    // A folder that cannot be made: the error box.
    std::ofstream(Path("plain file")) << "x";
    Records().AddAnswer("file " + Path("plain file"));
    ASSERT_TRUE(m_app->Commands().Execute(ID_SAVE_ALL_CAMS));
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("box KorvaneDesigner2|", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("An error occurred: "), std::string::npos);
}

// Setup Simulation shows the step and the number of steps a run makes: the
// low-pass example's filter runs at a quarter of its chip's clock, so the
// step is four periods of half the chip clock, not one.
TEST_F(SimulationTest, SetupSimulationShowsTheStepTheRunMakes) {
    Open();
    Sheet().Simulation().simDataSaveMode = 1;
    QString step, iterations;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "SetupSimulation" && w->isVisible()) {
                step = w->findChild<QLineEdit*>("TimeStep")->text();
                iterations = w->findChild<QLineEdit*>("Iterations")->text();
            }
    });
    ASSERT_TRUE(m_app->Commands().Execute(ID_SETUP_SIMULATION));
    ASSERT_FALSE(step.isEmpty()) << "the dialog showed";
    ASSERT_TRUE(m_app->Commands().Execute(ID_BEGIN_SIMULATION));
    const SimulationRunResult& run = m_app->Simulation().LastRun().run;
    ASSERT_EQ(run.status, SimulationStatus::Completed);
    EXPECT_DOUBLE_EQ(run.timeStep, 0.5e-6);
    EXPECT_EQ(step.toStdString(), "500 n") << "the run's step";
    EXPECT_EQ(iterations.toStdString(), std::to_string(run.steps)) << "2 ms in 0.5 us steps";
    EXPECT_EQ(run.steps, 4000);
}
