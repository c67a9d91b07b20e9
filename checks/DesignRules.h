// The eight design rules, in the order in which DesignRuleIssues runs them:
//
//   rule                        name                          objects            data
//   CamPhaseMismatchRule        "CAM Phase Mismatch"          output, input      -
//   CamSampleClockMismatchRule  "CAM Sample Clock Mismatch"   output, input      -
//   UnconnectedContactRule      "Unconnected Contact"         the contact        -
//   CamClockRatioRule           "CAM Clock Ratio"             the CAM            -
//   CheckCamClockSettingsRule   "Chip Clocks Changed"         the CAM            'A'..'F'
//   CheckCamPowerSettingsRule   "Chip Power Setting Changed"  the CAM            -
//   ClockFrequencyRule          "Clock Frequency Range"       the chip           clock 0..3, -1 chopper
//   UnsafeChipIDRule            "Unsafe Chip ID"              the chip           -
//
// The two connection rules walk every net (DesignRule::CheckAllConnections)
// and dot the wires of the offending path; the contact rule circles the
// unconnected contact; the CAM rules and the chip rules put marker 11415 on
// the CAM or beside the chip. Frequencies are the chips' kilohertz, the CAMs'
// clock variables hertz.
#pragma once

#include <string>

#include "checks/DesignRule.h"

namespace DesignRules {

// Limits of a chip clock (kHz; strict comparisons).
inline constexpr double kMaxClockKHz = 16000.0;
inline constexpr double kMinClockKHz = 1.0;
inline constexpr double kMinChopperKHz = 0.0;

class CamPhaseMismatchRule : public DesignRule {
public:
    std::string GetName() const override { return "CAM Phase Mismatch"; }
    void Check(IssueList& issues) override { CheckAllConnections(issues); }
    std::string GetDescription(const DesignRuleIssue& issue, const Drawable& object) override;
    bool MarksWire(const DesignRuleIssue& issue, const CompoundWire& wire, int& style) override;
    void CheckConnection(Contact& output, Contact& input, IssueList& issues) override;
};

class CamSampleClockMismatchRule : public DesignRule {
public:
    std::string GetName() const override { return "CAM Sample Clock Mismatch"; }
    void Check(IssueList& issues) override { CheckAllConnections(issues); }
    std::string GetDescription(const DesignRuleIssue& issue, const Drawable& object) override;
    bool MarksWire(const DesignRuleIssue& issue, const CompoundWire& wire, int& style) override;
    void CheckConnection(Contact& output, Contact& input, IssueList& issues) override;
};

class UnconnectedContactRule : public DesignRule {
public:
    std::string GetName() const override { return "Unconnected Contact"; }
    void Check(IssueList& issues) override;
    std::string GetDescription(const DesignRuleIssue& issue, const Drawable& object) override;
    bool MarksContact(const DesignRuleIssue& issue, const Contact& contact, GrafUtil& layer,
                      DRect contactRect, IRect& deviceRect) override;
};

// The three rules about one CAM share their marker.
class CamRule : public DesignRule {
public:
    bool MarksCam(const DesignRuleIssue& issue, const CAMg& cam, int& bitmap) override;

protected:
    // The issue's CAM when the object is it.
    static bool IsIssueCam(const DesignRuleIssue& issue, const Drawable& object);
};

class CamClockRatioRule : public CamRule {
public:
    std::string GetName() const override { return "CAM Clock Ratio"; }
    void Check(IssueList& issues) override;
    std::string GetDescription(const DesignRuleIssue& issue, const Drawable& object) override;
};

class CheckCamClockSettingsRule : public CamRule {
public:
    std::string GetName() const override { return "Chip Clocks Changed"; }
    void Check(IssueList& issues) override;
    std::string GetDescription(const DesignRuleIssue& issue, const Drawable& object) override;
};

class CheckCamPowerSettingsRule : public CamRule {
public:
    std::string GetName() const override { return "Chip Power Setting Changed"; }
    void Check(IssueList& issues) override;
    std::string GetDescription(const DesignRuleIssue& issue, const Drawable& object) override;
};

// The two rules about one chip: the issue's own text as the description.
class ChipRule : public DesignRule {
public:
    std::string GetDescription(const DesignRuleIssue& issue, const Drawable& object) override;
};

class ClockFrequencyRule : public ChipRule {
public:
    std::string GetName() const override { return "Clock Frequency Range"; }
    void Check(IssueList& issues) override;
    bool GetMarker(const DesignRuleIssue& issue, const Drawable& object, int& bitmap,
                   DPoint& position) override;
};

class UnsafeChipIDRule : public ChipRule {
public:
    std::string GetName() const override { return "Unsafe Chip ID"; }
    void Check(IssueList& issues) override;
    bool GetMarker(const DesignRuleIssue& issue, const Drawable& object, int& bitmap,
                   DPoint& position) override;
};

// ---- chip clocks shared by the rules (kHz) ---------------------------------------

// The rules judge a chip clock by one of its two frequencies (circuit/ChipClocks.h):
// the one from the master clock is what the chip's dividers make of it (the
// configuration data holds the divisors); the one from the kept system clock
// frequency is what the settings sheet shows and what a CAM's parameter dialog
// recorded as the CAM's clock frequency.
//
// Chip clock i (0..3, or 0..5 on the second family) as the clock-range rule
// computes it: first family from the master clock, (master / system divisor) /
// divisor i; second family from the kept system clock 1 or 2 by the clock's
// base, / divisor i.
double ChipClockKHz(const chip& c, int clock);
// The chip clock that a CAM clock letter's present frequency is compared with
// (and the resource meter shows): from the kept system clock in both families,
// as the CAM's parameter dialog computed it. -1 for a clock the chip lacks.
double PresentChipClockKHz(const chip& c, int clock);
// The gain-bandwidth (MHz) of the chip's op-amps for its present power
// setting: "gbw_00" of its power data with LowPower on, else "gbw_11".
double ChipGbwForPowerSetting(const chip& c);

} // namespace DesignRules
