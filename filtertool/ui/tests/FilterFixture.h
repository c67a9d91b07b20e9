// A fixture that starts KorvaneFilter's application object in-process, offscreen,
// with its own config and data folders and the test mode answering from a script;
// and a stand-in for the KD20 link that the target controls talk to.
#pragma once

#include "filtertool/FilterDesigner.h"
#include "filtertool/ui/BasePlot.h"
#include "filtertool/ui/BodePlot.h"
#include "filtertool/ui/CKorvaneFilterApp.h"
#include "filtertool/ui/CKorvaneFilterView.h"
#include "filtertool/ui/PoleZeroPlot.h"

#include "foundation/Singleton.h"
#include "foundation/Version.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Folders.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace kfilter {

// A KD20 with chips and clocks in memory; it records the calls that change something.
class FakeDesigner : public FilterDesigner {
public:
    struct Chip {
        std::string name, guid;
        std::vector<DesignerClock> clocks;
    };
    std::vector<Chip> chips;
    bool linked = true;
    bool failLists = false;
    bool failAdd = false; // AddChip refused as KD20 refuses it
    std::vector<std::string> calls;
    int guidCounter = 0;

    bool IsAvailable() override { return true; }
    void Attach(int processId) override { calls.push_back("Attach " + std::to_string(processId)); }
    bool IsLinked() override { return linked; }
    bool Connect() override {
        calls.push_back("Connect");
        return linked = true;
    }
    std::string NewGuid() { return "GUID-" + std::to_string(++guidCounter); }
    std::vector<DesignerChip> ListChips() override {
        if (failLists)
            throw DesignerError(0x800706BAL, "The RPC server is unavailable.");
        std::vector<DesignerChip> out;
        for (Chip& c : chips) {
            if (c.guid.empty())
                c.guid = NewGuid();
            out.push_back({c.name, c.guid});
        }
        return out;
    }
    std::string FirstChipGuid() override {
        if (failLists)
            throw DesignerError(0x800706BAL, "The RPC server is unavailable.");
        if (chips.empty())
            return std::string();
        if (chips[0].guid.empty())
            chips[0].guid = NewGuid();
        return chips[0].guid;
    }
    std::optional<std::string> FindChipName(const std::string& guid) override {
        for (const Chip& c : chips)
            if (c.guid == guid)
                return c.name;
        return std::nullopt;
    }
    std::vector<DesignerClock> ChipClocks(const std::string& guid) override {
        for (const Chip& c : chips)
            if (c.guid == guid)
                return c.clocks;
        return {};
    }
    DesignerChip AddChip(const std::string& name, int partIndex) override {
        calls.push_back("AddChip " + name + " " + std::to_string(partIndex));
        if (failAdd)
            throw DesignerError(0x80004005L, "You cannot add a chip because a dialog is active.");
        Chip c{name.empty() ? "Chip" + std::to_string(chips.size() + 1) : name, NewGuid(),
               {{"Clock 0", 4000}}};
        chips.push_back(c);
        return {c.name, c.guid};
    }
    void DeleteInstance(FilterInstance& instance) override {
        calls.push_back("DeleteInstance " + instance.name);
    }
    void SetBuildTargetChips(const std::vector<std::string>&) override {}
    void SetBuildClockData(const ClockData&) override {}
    void SelectCams(const CamPtrArray&, bool) override {}
    void ReportError(const DesignerError& e, const std::string& heading) override {
        calls.push_back("Report " + heading + e.GetDescription());
    }
};

class FilterAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString() + "/";
        setenv("XDG_CONFIG_HOME", (m_root + "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root + "data").c_str(), 1);
        setenv("KORVANE_TEST_SCRIPT", (m_root + "script.txt").c_str(), 1);
        setenv("KORVANE_TEST_LOG", (m_root + "record.txt").c_str(), 1);
        Singleton<FilterPlotState>::Reset();
        // The profile file is the program's: KorvaneFilter's from the start.
        SelectProgramVersion(ProgramId::KorvaneFilter);
        Script({});
    }
    void TearDown() override {
        if (m_app) {
            m_app->Document().SetModifiedFlag(false);
            if (m_app->MainFrame())
                m_app->MainFrame()->close();
            m_app->ExitInstance();
        }
        m_app.reset();
        InstallFilterDesigner(nullptr);
        unsetenv("KORVANE_TEST_SCRIPT");
        unsetenv("KORVANE_TEST_LOG");
        QApplication::processEvents();
    }

    void Script(const std::vector<std::string>& lines) {
        std::ofstream out(m_root + "script.txt");
        for (const std::string& l : lines)
            out << l << "\n";
    }
    // Answers for the running program's test mode.
    void Answer(const std::string& line) { Records().AddAnswer(line); }
    // Both plots shown (the pole-zero plot starts hidden unless the profile says
    // otherwise).
    void ShowBothPlots() {
        Profile().WriteProfileInt("PoleZeroPlot", "Visible", 1);
        Profile().WriteProfileInt("BodePlot", "Visible", 1);
    }
    bool Start(std::vector<std::string> args = {}) {
        m_app = std::make_unique<CKorvaneFilterApp>();
        const bool ok = m_app->InitInstance(args);
        if (ok) {
            m_app->MainFrame()->resize(1200, 800);
            QApplication::processEvents();
            QTest::qWait(20);
        }
        return ok;
    }
    TestModeFeedback& Records() { return *m_app->TestMode(); }
    std::vector<std::string> Boxes() { return Records().RecordsStartingWith("box "); }
    std::string Path(const std::string& name) const { return m_root + name; }
    CKorvaneFilterView& View() { return *m_app->View(); }
    BodePlot& Bode() { return *View().GetBodePlot(); }
    PoleZeroPlot& PoleZero() { return *View().GetPoleZeroPlot(); }
    Filter& ActiveFilter() { return m_app->Document().GetFilter(-1); }
    FilterInstance& ActiveFilterInstance() { return m_app->Document().GetFilterInstance(-1); }
    bool Execute(int id) { return m_app->Commands().Execute(id); }

    // Types the text into a parameter edit and presses Enter.
    void EnterParameter(int controlId, const QString& text) {
        QLineEdit* edit = View().Edit(controlId);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
        QApplication::sendEvent(w, &e);
    }

    template <class F> static bool WaitUntil(F condition, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < ms)
            QTest::qWait(10);
        return condition();
    }

    QTemporaryDir m_dir;
    std::string m_root;
    std::unique_ptr<CKorvaneFilterApp> m_app;
};

} // namespace kfilter
