// Parameter sweeps of CAMs as states of state-driven reconfiguration.
//
//   ParameterGroup     one swept numeric CAM parameter: range, steps, linear or
//                      logarithmic stepping
//   ParameterGroupSet  the swept parameters of one CAM
//   StateParamGroup    a state (type name "Parameters") of one dynamically
//                      reconfigurable chip with one sub-state per combination
//                      of the swept values, named like "Gain[1], Freq[1000]"
//
// Producing a sub-state's image sets the CAM parameters to the values in its
// name (through the CAM's variables with "circuit_restore" set, so that its
// dialog equations take them), routes the chip, takes the image and puts the
// parameters back, also when routing fails.
//
// The state owns neither its chip nor its CAMs. It keeps each one's object id
// beside the pointer and uses a pointer only while the design still holds
// that object (a deleted CAM or chip is never dereferenced). After a restore
// from the circuit file the sets have no CAM until CheckValidity binds them by
// name.
//
// Persistent text: one line of XML,
//   <StateParamGroup><GroupName>g</GroupName><ChipName>c</ChipName>
//     <GroupSet><CamName>m</CamName>
//       <Group><ParamName>p</ParamName><Min>1</Min><Max>3</Max>
//              <NumberOfSteps>2</NumberOfSteps><logFlag>0</logFlag></Group>...
//     </GroupSet>...</StateParamGroup>
// (without the line breaks). Names are escaped (& < > as &amp; &lt; &gt;) and
// Min and Max are written in the shortest form that reads back exactly.
#pragma once

#include <string>
#include <vector>

#include "configdata/States.h"

class CAMg;
class Dialog_Value;

class ParameterGroup {
public:
    ParameterGroup() = default;
    explicit ParameterGroup(std::string paramName) : ParamName(std::move(paramName)) {}
    virtual ~ParameterGroup() = default;

    const std::string& GetParamName() const { return ParamName; }
    double GetMin() const { return Min; }
    void SetMin(double v) { Min = v; }
    double GetMax() const { return Max; }
    void SetMax(double v) { Max = v; }
    int GetLogFlag() const { return logFlag; }
    void SetLogFlag(int v) { logFlag = v; }
    int GetNumberOfSteps() const { return NumberOfSteps; }
    void SetNumberOfSteps(int v) { NumberOfSteps = v; }

    // 0 when NumberOfSteps is 0 or its sign disagrees with the direction from
    // Min to Max; otherwise NumberOfSteps + 1 (negative for a negative count).
    int GetValueCount() const;
    // The editor's test: no steps, or steps against the direction.
    bool IsInactive() const;
    // The swept values, ascending from the lower end: n + 1 values for
    // NumberOfSteps n (none when n is negative; none for logarithmic steps
    // whose lower end is not above 0).
    std::vector<double> GetValues() const;

    bool operator==(const ParameterGroup&) const = default;

private:
    std::string ParamName;
    double Min = 0;
    double Max = 0;
    int logFlag = 0;
    int NumberOfSteps = 0;
};

class ParameterGroupSet {
public:
    ParameterGroupSet() = default;
    explicit ParameterGroupSet(CAMg* cam);
    explicit ParameterGroupSet(std::string camName) : camName(std::move(camName)) {}
    virtual ~ParameterGroupSet() = default;

    // The CAM while the design still holds it, else null.
    CAMg* GetCam() const;
    void SetCam(CAMg* cam);
    const std::string& GetCamName() const { return camName; }
    void GetGroups(std::vector<ParameterGroup>& out) const;
    const std::vector<ParameterGroup>& Groups() const { return groups; }
    // Replaces the group of the same ParamName, else appends.
    void AddGroup(const ParameterGroup& group);
    // A copy of the group of that name, else a new group of that name.
    ParameterGroup FindGroup(const std::string& paramName) const;
    // Binds the set to its CAM on the chip (see StateParamGroup::CheckValidity).
    bool Validate(chip* c, std::string& message);

    bool operator==(const ParameterGroupSet&) const = default;

private:
    CAMg* cam = nullptr;
    int camId = 0;
    std::string camName;
    std::vector<ParameterGroup> groups;
};

// One swept parameter of the sweep list: the CAM and its value item's name.
struct SweptParameter {
    CAMg* cam = nullptr;
    std::string name;
};

class StateParamGroup : public State {
public:
    static constexpr const char* kTypeName = "Parameters";
    static constexpr const char* kChipGone = "The chip no longer exists.";

    StateParamGroup() = default;

    void SetChip(chip* c);
    // The chip; when none is set (or it has left the design), the first
    // dynamically reconfigurable chip with the current Address1, which is
    // stored (null when there is none).
    chip* GetChip();
    // The chip while the design holds it, without the fallback.
    chip* GetLinkedChip() const { return LiveChip(m_chip, m_chipId); }
    const std::string& GetChipName() const { return chipName; }
    const std::string& GetGroupName() const { return groupName; }
    void SetGroupName(const std::string& name) { groupName = name; }
    void GetGroupSets(std::vector<ParameterGroupSet>& out) const;
    const std::vector<ParameterGroupSet>& GroupSets() const { return groupSets; }
    void SetGroupSets(const std::vector<ParameterGroupSet>& sets) { groupSets = sets; }
    void AddGroup(CAMg* cam, const ParameterGroup& group);
    ParameterGroup FindGroup(CAMg* cam, const std::string& paramName) const;
    // Drops every set whose CAM is not owned by the state's chip.
    void RemoveSetsNotOnChip();
    // One group per numeric parameter of every CAM on the chip (IO cells left
    // out), CAMs in id order, parameters in the order of the CAM's list.
    void GetParameterGroups(std::vector<ParameterGroup>& out) const;
    // The CAMs of the chip in that order (IO cells left out).
    std::vector<CAMg*> GetCamsOfChip() const { return CamsOfChip(ChipForWalk()); }
    // The CAMs of any chip of the design so (none for null).
    static std::vector<CAMg*> CamsOfChip(chip* c);
    // The parameters whose value count is at least 1, in the same order.
    void GetSweepList(std::vector<SweptParameter>& out) const;

    // A sweep's bounds: the steps of one parameter and the sub-states of the
    // whole sweep (each sub-state is a routed configuration image of the chip,
    // so an unbounded count would hold the program and exhaust its memory).
    static constexpr int kMaxStepsPerParameter = 1000;
    static constexpr long long kMaxSubStates = 10000;
    // The number of sub-states the stored ranges make (without making their
    // names); a count beyond kMaxSubStates is given as kMaxSubStates + 1.
    long long CountSubStates() const;
    // "" when the sweep keeps within its bounds, else the refusal naming it.
    std::string CheckBounds() const;

    // ---- State -------------------------------------------------------------------
    std::string GetName() const override { return groupName; }
    std::string GetTypeName() const override { return kTypeName; }
    std::string GetPersistText() const override;
    // Always true; a chip name that matches no chip leaves no chip and no sets.
    bool RestoreFromText(const std::string& text) override;
    void AppendSubStateNames(std::vector<std::string>& names) const override;
    int GetAddress1() const override;
    int GetChipType() const override;
    bool CheckValidity(std::string& message, bool& removeFlag) override;
    int Compare(const State& other) const override;
    // KvError "Sub-state '<name>' does not match the parameter sweep." when
    // the name's values do not match the sweep list; KvError when the chip
    // cannot be routed (the parameters are put back first).
    void ProduceImage(ConfigRamImage& image, const std::string& subState) override;

    // The numbers between "[" and "]" of a sub-state name, in order.
    static std::vector<double> ParseSubStateValues(const std::string& name);

private:
    // The chip to walk: the linked chip, else the fallback (not stored).
    chip* ChipForWalk() const;

    chip* m_chip = nullptr;
    int m_chipId = 0;
    std::string chipName;
    std::string groupName;
    std::vector<ParameterGroupSet> groupSets;
};

// The CAM when the CAM registry holds this very CAM under the object id.
CAMg* LiveCam(CAMg* cam, int objectId);
// "&", "<" and ">" as "&amp;", "&lt;", "&gt;"; and back (also "&quot;", "&apos;").
std::string XmlEscape(const std::string& text);
std::string XmlUnescape(const std::string& text);
// The shortest text that reads back to exactly the same double (C locale).
std::string ShortestDouble(double value);
// "%g" (six significant digits) in the C locale, as sub-state names show values.
std::string FormatG(double value);
