// The simulator's windows offscreen: the oscilloscope showing its model's
// traces where the model puts them, its controls, its export; the set-up,
// signal generator and step text dialogs driven through their buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document/SchematicSheet.h"
#include "foundation/RtfMessage.h"
#include "foundation/ui/UiFeedback.h"
#include "simulator/SignalFileSources.h"
#include "simulator/oProbe.h"
#include "simulator/oScope.h"
#include "simulator/ui/ProbePictures.h"
#include "simulator/ui/SimulationDialogs.h"
#include "simulator/ui/oScopeWindow.h"

namespace {

// Drives the simulator's windows without a user: the tests set a model, click or type in its
// window, then compare the model, the fields or the drawn pixels with what is expected. Questions
// that would open a box or a file dialog go to a recording feedback, which replies with the
// answers queued by the test and keeps what was said. Pixel checks unpack the model's colours,
// which hold red in the lowest byte, and look for exact matches.
QColor ColourOf(std::uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

class SimulatorWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { InstallUiFeedback(&feedback); }
    // The feedback is a member of the fixture, so the global pointer to it has to be cleared
    // before the fixture is destroyed.
    void TearDown() override { InstallUiFeedback(nullptr); }
    template <class T> T* Child(QWidget& parent, const char* name) {
        return parent.findChild<T*>(name);
    }
    TestModeFeedback feedback;
};

} // namespace

TEST_F(SimulatorWindowsTest, TheOscilloscopeShowsEachTraceWhereTheModelPutsIt) {
    oScope scope;
    SimulationResults results{0.25e-6, 100};
    oScopeWindow window(
        scope, [&] { return results; }, [] { return std::string("Test.kd2"); });
    window.resize(900, 400);
    window.show();
    // Lets the pending layout and resize events run. The model takes its width from the laid-out
    // display, and the trace positions depend on that width.
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), "Oscilloscope - Test.kd2");
    oScopeDisplay* display = window.Display();
    EXPECT_EQ(scope.GetDisplayWidth(), display->width());
    // Four channels, each a flat trace at its own level.
    const double volts[5] = {0, 1.0, -1.0, 2.0, -2.0};
    scope.SetTimeScale(0.25e-6);
    for (int n = 1; n <= 4; ++n) {
        scope.EnableChannel(n);
        for (int i = 0; i < 100; ++i)
            scope.AddChannelSample(n, volts[n]);
    }
    // With the grid off, no grid line can cover a pixel that is sampled below.
    scope.SetGrid(false);
    // The model's points have to be worked out again after the new samples, before the window
    // repaints and before GetPoints() is read.
    scope.RefreshTraces();
    window.Refresh();
    const QImage shot = display->grab().toImage();
    for (int n = 1; n <= 4; ++n) {
        ASSERT_TRUE(window.ChannelButton(n)->isEnabled() && window.ChannelButton(n)->isChecked());
        // The points are already in display pixels, so they index the grabbed image directly. The
        // flat levels differ per channel, which keeps the traces from covering one another.
        const IPoint p = scope.Channel(n).GetPoints()[10];
        const QColor seen = shot.pixelColor(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_EQ(seen, ColourOf(oScope::ChannelColour(n))) << "channel " << n;
    }
    // Releasing a channel's button erases its trace.
    const IPoint first = scope.Channel(1).GetPoints()[10];
    window.ChannelButton(1)->click();
    EXPECT_FALSE(scope.IsChannelPressed(1));
    // No Refresh() in between: the click alone must have changed the model and what the display
    // draws.
    const QImage after = display->grab().toImage();
    EXPECT_EQ(after.pixelColor(static_cast<int>(first.x), static_cast<int>(first.y)),
              QColor(0, 0, 0));
    // The export writes the shown channels.
    const std::string path =
        (std::filesystem::path(::testing::TempDir()) / "scope_window.csv").string();
    // Queued before Save(), which takes it as the chosen file. The second Save() further down
    // finds no answer left, and that counts as a cancel.
    feedback.AddAnswer("file " + path);
    EXPECT_EQ(window.Save(), path);
    std::ifstream in(path);
    std::string header;
    std::getline(in, header);
    // Channel 1 is absent because its button was released above. The lines end in CR LF and
    // getline() removes just the LF, so the CR stays in the string.
    EXPECT_EQ(header, "        Time,    Channel 2,    Channel 3,    Channel 4\r");
    EXPECT_EQ(window.Save(), "") << "a cancelled file dialog writes nothing";
}

TEST_F(SimulatorWindowsTest, TheOscilloscopesControlsDriveTheModel) {
    oScope scope;
    oScopeWindow window(
        scope, [] { return SimulationResults{}; }, nullptr);
    window.show();
    QApplication::processEvents();
    scope.EnableChannel(2);
    window.Refresh();
    const auto spins = window.findChildren<QSpinBox*>();
    ASSERT_FALSE(spins.empty());
    auto* timeDiv = window.findChild<QSpinBox*>("TimePerDivision");
    ASSERT_TRUE(timeDiv);
    // The spin box shows a label instead of its number, and the leading blank is part of that
    // label.
    EXPECT_EQ(timeDiv->text(), " 10 us") << "the label of the table row";
    auto* grid = window.findChild<QPushButton*>();
    ASSERT_TRUE(grid);
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == "Cursor")
            b->click();
    EXPECT_TRUE(scope.IsCursorOn());
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == "Close")
            b->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SimulatorWindowsTest, SetupRefusesAnIntervalShorterThanTheStep) {
    SimulationSettings view;
    view.simulationEndTime = 0.001;
    SetupSimulationDialog dialog(16000, view, nullptr);
    auto* end = dialog.findChild<QLineEdit*>("EndTime");
    auto* step = dialog.findChild<QLineEdit*>("TimeStep");
    ASSERT_TRUE(end && step);
    // The step divides the interval: 1 ms / 31.25 ns = 32000 iterations, and the 2 ms entered
    // later gives 64000.
    EXPECT_EQ(step->text(), "31.25 n");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("Iterations")->text(), "32000");
    // 10 ns is shorter than one step of 31.25 ns, so accept() must refuse and leave the dialog
    // usable for the corrected value below.
    end->setText("10 n");
    dialog.accept();
    EXPECT_FALSE(dialog.Model().applyOk) << "the dialog stays open";
    ASSERT_FALSE(feedback.RecordsStartingWith("box Please correct").empty());
    end->setText("2 m");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.Model().endTime, 0.002);
    EXPECT_EQ(dialog.Model().iterations, 64000);
}

TEST_F(SimulatorWindowsTest, TheGeneratorDialogChecksAndCancels) {
    sigGen generator;
    sigGenDialog dialog(generator, nullptr);
    dialog.show();
    auto* square = dialog.findChild<QPushButton*>("SQUARE");
    ASSERT_TRUE(square);
    // The dialog works on the generator itself while it is open, so the choice shows before OK.
    // Cancel therefore has to restore saved values, which is checked further down.
    square->click();
    EXPECT_EQ(generator.waveformType, sigGen::kSquare);
    auto* frequency = dialog.findChild<QLineEdit*>("Edit4005");
    ASSERT_TRUE(frequency);
    EXPECT_EQ(frequency->text(), "20k");
    frequency->setText("0");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "frequency 0 is refused";
    ASSERT_FALSE(feedback.RecordsStartingWith("box ").empty());
    EXPECT_NE(feedback.Records().back().find("Enter a value greater than 0.000000."),
              std::string::npos);
    EXPECT_EQ(frequency->text(), "20k") << "the field has its old value back";
    // Typed into the field that has the focus, then Esc: the field that loses
    // the focus as the dialog closes does not bring the typed value back.
    dialog.activateWindow();
    frequency->setFocus();
    // The focus change must have taken effect before the text is typed, or closing the dialog
    // would not make this field lose the focus.
    QApplication::processEvents();
    frequency->setText("5 k");
    dialog.reject();
    // Runs the events left over from closing, so a late write of 5 k into the generator would show
    // in the checks below.
    QApplication::processEvents();
    EXPECT_EQ(generator.waveformType, sigGen::kSine) << "cancel puts the copies back";
    EXPECT_EQ(generator.frequency, 20000);

    // The counterpart to the cancel: the same text, confirmed this time, reaches the generator as
    // 5000.
    sigGenDialog again(generator, nullptr);
    again.show();
    again.findChild<QLineEdit*>("Edit4005")->setText("5 k");
    again.accept();
    EXPECT_EQ(generator.frequency, 5000);
    RegisterProbePictures();
    EXPECT_FALSE(ProbePicture(4098).isNull());
    EXPECT_EQ(ProbePicture(4098).size(), QSize(32, 32));
}

// A signal file chosen with "..." is remembered as chosen on this machine (a run
// reads it unasked); Cancel of a generator whose file was not read yet reads nothing.
TEST_F(SimulatorWindowsTest, AChosenSignalFileIsRememberedHere) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "chosen_signal_file";
    // Leftovers of an earlier run would make the list of chosen files non-empty at the start.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the pointer from getenv() may stop being valid once the variable is changed.
    // After that, old serves just to tell a variable that was unset from one that was set.
    const std::string before = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const std::string file = (folder / "picked.txt").string();
    // The temporary stream is closed at the end of this statement, so the two lines are on disk
    // before the dialog reads them.
    std::ofstream(file) << "0 0\n0.001 1\n";
    sigGen generator;
    generator.SelectWaveform(sigGen::kDataFile);
    generator.SetDataFilePath((folder / "never read.txt").string());
    {
        // The generator names a file that was not created. Opening and cancelling must neither try
        // to read it nor add it to the chosen files.
        sigGenDialog dialog(generator, nullptr);
        dialog.show();
        dialog.reject();
    }
    EXPECT_FALSE(generator.HasData());
    EXPECT_FALSE(generator.NeedsDataReload()) << "Cancel leaves the file to the run";
    EXPECT_TRUE(SignalFiles::ChosenPaths().empty());
    sigGenDialog dialog(generator, nullptr);
    dialog.show();
    QPushButton* browse = nullptr;
    for (auto* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "...")
            browse = b;
    ASSERT_TRUE(browse);
    feedback.AddAnswer("file " + file);
    browse->click();
    // The file is read when it is chosen, before OK is pressed.
    EXPECT_TRUE(generator.HasData());
    EXPECT_EQ(SignalFiles::ChosenPaths(), std::vector<std::string>{file});
    dialog.accept();
    if (old)
        ::setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SimulatorWindowsTest, TheStepTextDialogsButtons) {
    DisplayText text("one\n\ntwo");
    DisplayTextDialog dialog(text, nullptr);
    const QString shown = dialog.TextBox()->toPlainText();
    // The empty line between the two words is dropped in the box, so no two line breaks follow
    // each other.
    EXPECT_TRUE(shown.contains("one") && shown.contains("two") && !shown.contains("\n\n"))
        << shown.toStdString();
    // Takes the place of the button press: RUN ends the modal call with the run flag at 1, STEP
    // leaves it at 0. Each answer gets a model of its own, so the second flag can't be a remnant
    // of the first.
    feedback.AddAnswer("dialog RUN");
    DisplayTextWindowQt window(nullptr);
    DisplayText model("x");
    EXPECT_EQ(model.DoModal(window), DisplayText::kResultOk);
    EXPECT_EQ(model.GetRunFlag(), 1);
    feedback.AddAnswer("dialog STEP");
    DisplayText other("y");
    other.DoModal(window);
    EXPECT_EQ(other.GetRunFlag(), 0);
}

// A scope probe's channel number reads on the black sheet: bright pixels of
// the channel's colour below the body, selected or not.
TEST_F(SimulatorWindowsTest, AScopeProbesChannelNumberStandsOutOnTheSheet) {
    for (int channel = 1; channel <= 4; ++channel)
        for (bool selected : {false, true}) {
            const int id =
                selected ? oProbe::SelectedBitmapOf(channel) : oProbe::NormalBitmapOf(channel);
            // As large as the probe picture and black like the sheet, so transparent parts of the
            // picture count as black.
            QImage onSheet(32, 32, QImage::Format_RGB32);
            onSheet.fill(Qt::black);
            // The temporary painter ends with this statement, so the drawing is finished before
            // the pixels are read.
            QPainter(&onSheet).drawImage(0, 0, ProbePicture(id));
            const std::uint32_t c = oScope::ChannelColour(channel);
            // The lowest byte is red: 0x0000FF becomes (255, 0, 0), while 0xFF0000 becomes blue.
            const QColor colour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            int number = 0;
            // QRect's bottom() and right() are the last row and column inside the box (top 20 and
            // height 5 give bottom 24), hence <= in both loops.
            for (int y = kScopeNumberBox.top(); y <= kScopeNumberBox.bottom(); ++y)
                for (int x = kScopeNumberBox.left(); x <= kScopeNumberBox.right(); ++x)
                    number += onSheet.pixelColor(x, y) == colour;
            // Pixels blended with the background differ from the exact colour and don't count, so
            // the eight must be of full brightness.
            EXPECT_GE(number, 8) << channel << " " << selected;
        }
}
