// The fixture of the design-check tests: the circuit fixture of the shell
// (a headless sheet, the CAMs' chip services, the IO-cell library, a
// recording message sink), the routers installed, the design checks
// installed, and fresh issue lists around each test.
#pragma once

#include "app/tests/CircuitFixture.h"

#include "cam/CamDialog.h"
#include "cam/CamText.h"
#include "ccode/ModelServices.h"
#include "checks/CheckServices.h"
#include "checks/DesignRuleIssues.h"
#include "checks/DesignRulePersist.h"
#include "checks/ResourceMeter.h"

inline const std::string kRuleModule = KV_SOURCE_DIR "/checks/tests/data/RuleModule.cam";

// The netlists of the rule module, by the index of its "Case" choice.
enum RuleCase : int { kCaseAmp = 0, kCaseRatio, kCaseHalf, kCaseSilent, kCaseMulti, kCaseClockB };

class ChecksTest : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        Singleton<DesignRuleIssues>::Reset();
        Singleton<DesignRulePersist>::Reset();
        InstallModelServices(ModelPart::Routing | ModelPart::DesignChecks);
    }
    void TearDown() override {
        sheet->ClearCircuit();
        UninstallModelServices(ModelPart::Routing | ModelPart::DesignChecks);
        Singleton<DesignRuleIssues>::Reset();
        CircuitTest::TearDown();
    }

    static DesignRuleIssues& Issues() { return Singleton<DesignRuleIssues>::Instance(); }

    chip* FirstFamilyChip(double x = 0, double y = 0) {
        return sheet->NewChipAt(GetChipTypeFromName("KV641R4"), x, y);
    }
    chip* SecondFamilyChip(double x = 0, double y = 0) {
        return sheet->NewChipAt(GetChipTypeFromName("KV672R4"), x, y);
    }
    // The rule module on the chip with the netlist of that case.
    CAMg* RuleCam(chip& c, int ruleCase, double x, double y, const std::string& name) {
        CAMg* cam = AddCamFromFile(*sheet, c, kRuleModule, x, y, name);
        SetCase(*cam, ruleCase);
        return cam;
    }
    static void SetCase(CAMg& cam, int ruleCase) {
        cam.SelectDialogItemList("default");
        cam.GetCurrentDialogItemList().SetRadioSelection("Case", ruleCase);
        cam.SetAcceptParametersSilently(1);
        cam.DoModal();
    }
    // Assigns the CAM clock letter ("a".."f") to the chip clock (-1: to none; a CAM placed on
    // a chip has each letter at chip clock 0).
    static void Assign(CAMg& cam, char letter, int chipClock) {
        cam.SetIntVariable(std::string("clock") + letter + "_chipClock_assignment", chipClock);
    }
    // The chip's clocks were changed in its settings and the user confirmed each of its IO
    // cells for them (their dialog's OK): the cells take the clocks and keep them as those they
    // were set up with.
    static void ConfirmIOCellClocks(chip& c) {
        for (const auto& cell : c.GetIOCells())
            if (auto* cam = dynamic_cast<CAMg*>(cell.get())) {
                CAM_Dialog dialog(*cam);
                dialog.UpdateClockFrequencies();
                dialog.RecordOldClockFrequencies(true);
            }
    }

    // The issues of the current list whose rule has that name.
    std::vector<DesignRuleIssue*> IssuesOf(const std::string& rule) {
        std::vector<DesignRuleIssue*> out;
        for (int i = 0; i < Issues().GetIssueCount(); ++i)
            if (Issues().GetIssue(i)->GetRuleName() == rule)
                out.push_back(Issues().GetIssue(i));
        return out;
    }
    std::vector<std::string> TextsOf(const std::string& rule) {
        std::vector<std::string> out;
        for (DesignRuleIssue* issue : IssuesOf(rule))
            out.push_back(issue->GetText());
        return out;
    }
    std::vector<std::string> Run(const std::string& rule) {
        Issues().RunChecks();
        return TextsOf(rule);
    }
};
