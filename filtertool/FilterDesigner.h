// FilterDesigner: what KorvaneFilter asks of the running KD20 it builds its filters in
// (the chips of the open circuit, their clocks, a new chip, the removal of an instance's
// work), and the rules of the target chip settings that go with it.
//
// The link to KD20 implements FilterDesigner and the program installs it
// (InstallFilterDesigner); until then no KD20 is linked: IsLinked() answers false and
// every other call fails with the invalid-pointer error, as a call through an empty link
// does. A failed call raises DesignerError, which the command that made it catches and
// hands to ReportError with its own heading.
//
// Chips are known by their "KorvaneFilter_Guid" tag, never by name or position.
#pragma once

#include "filtertool/FilterInstance.h"
#include "foundation/KvError.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A failed call into KD20: its HRESULT and the description of its error information.
class DesignerError : public KvError {
public:
    DesignerError(long hresult, const std::string& description)
        : KvError(description), m_hresult(hresult), m_description(description) {}
    long GetHResult() const { return m_hresult; }
    const std::string& GetDescription() const { return m_description; }

private:
    long m_hresult;
    std::string m_description;
};

struct DesignerChip {
    std::string name;
    std::string guid; // its "KorvaneFilter_Guid"
};

struct DesignerClock {
    std::string name;
    double frequencyKHz = 0.0;
};

class FilterDesigner {
public:
    virtual ~FilterDesigner() = default;

    // A link to KD20 is built into the program (false for the stand-in that is
    // installed until then: the front end then offers nothing to connect to).
    virtual bool IsAvailable() = 0;
    // Hands the link the process id of the KD20 that started the tool (0: none) and
    // looks that KD20 up; never reports anything.
    virtual void Attach(int processId) = 0;
    // The link holds KD20's application object.
    virtual bool IsLinked() = 0;
    // Links to the KD20 of the command line's process id, else starts one; true when
    // linked afterwards. Failures are reported by the link itself.
    virtual bool Connect() = 0;
    // The chips of the workspace in order; a chip without a tag gets a new one.
    virtual std::vector<DesignerChip> ListChips() = 0;
    // The tag of the first chip in workspace order that has one or can be given one
    // (only that chip is tagged); empty when there is no chip.
    virtual std::string FirstChipGuid() = 0;
    // The name of the chip with the tag; nothing when no chip carries it.
    virtual std::optional<std::string> FindChipName(const std::string& guid) = 0;
    // The divided clocks "Clock 0", "Clock 1", ... of the chip with the tag.
    virtual std::vector<DesignerClock> ChipClocks(const std::string& guid) = 0;
    // Adds a chip of the part-number index (0..12) with the name (empty: KD20's default
    // name); the chip as KD20 names it, with its tag.
    virtual DesignerChip AddChip(const std::string& name, int partIndex) = 0;
    // Deletes in KD20 the instance's realised CAMs, its stored instance record and its
    // chips.
    virtual void DeleteInstance(FilterInstance& instance) = 0;
    // The target chips and clock settings that the build operations use.
    virtual void SetBuildTargetChips(const std::vector<std::string>& chipGuids) = 0;
    virtual void SetBuildClockData(const ClockData& clockData) = 0;
    // Selects or deselects the realised CAMs in KD20.
    virtual void SelectCams(const CamPtrArray& cams, bool selected) = 0;
    // Shows a failed call to the user under the heading (and restores a lost link).
    virtual void ReportError(const DesignerError& error, const std::string& heading) = 0;
    // A new user command begins: a lost KD20 may be restarted once again.
    virtual void BeginCommand() {}

    // --- the filter instances stored in KD20 (the document's import). Unless a link
    // implements them they fail as calls through an empty link do.
    // KD20's open document can be read (false on any failure).
    virtual bool HasDocument() { return false; }
    // The texts of every instance tag, chips in workspace order, slots 0..19.
    virtual std::string CollectInstanceTags();
    // Replaces every CAM of the chain by what KD20 holds for it; CAMs that are gone leave it.
    virtual void RefreshCams(CamPtrArray& cams);
    // KD20's status bar text and caption (an empty caption gives KD20 its own title back).
    virtual void SetStatusBarText(const std::string& text);
    virtual std::string GetCaption();
    virtual void SetCaption(const std::string& caption);

    // --- the Send command's build. Unless a link implements them they fail as calls through
    // an empty link do.
    // Probes the link and brings KD20's window to the front.
    virtual void ActivateDesigner();
    // Builds or rebuilds the chain in KD20 on the instance's chips (which it may extend or
    // shorten) with the instance's clock settings; every CAM's tags, realised values and limits
    // are recorded in the chain as soon as KD20 has them.
    virtual void BuildChain(FilterInstance& instance, CamPtrArray& chain);
    // Stores the instance's record ("FilterInstance<n>", its XML) on the chip of its first
    // realised CAM, moving it to a free slot when another instance holds its own. False when
    // nothing was written; `warning` then says why when the user should know (a chip that
    // already holds 20 other instances).
    virtual bool StoreInstanceRecord(FilterInstance& instance, std::string& warning);
};

// The designer of the program: the installed one, else one that is never linked.
FilterDesigner& Designer();
// Installs the link (null: not linked again). The caller keeps it alive.
void InstallFilterDesigner(FilterDesigner* designer);

// The result code of a call through an empty link.
inline constexpr long kDesignerEPointer = static_cast<long>(0x80004003L);

// --- the target chip settings' rules --------------------------------------------------------

// Part-number indexes and families of the "Add Chip" dialog: family 0 KorvaneZephan
// (indexes 0..8), 1 KorvaneNimb (9, 10), 2 KorvaneNimbSE (11, 12); 3 is "All Families".
struct PartNumberEntry {
    int index;
    const char* name;
    int family;
};
const std::vector<PartNumberEntry>& PartNumbers();
const std::vector<std::string>& FamilyNames(); // the three families and "All Families"
// The part numbers listed for a family (all for "All Families"), in index order.
std::vector<PartNumberEntry> PartNumbersOfFamily(int family);
// The part selected after the family changed: the previous one while it is listed, else
// KV672R4 for family 1 and KV642R4 for the others.
int DefaultPartIndex(int family, int previousIndex);

// The name without the characters . " / \ [ ] : ; = , * (instance names).
std::string StripInstanceNameCharacters(const std::string& name);
// The type column of the instance list: "Custom Filter", or "<approximation> <type>".
std::string InstanceTypeText(const Filter& filter);

// Gives the active instance a target chip: the first chip of KD20 that has (or gets) a
// tag; when there is none, `askForNewChip` may give one (the question and the "Add Chip"
// dialog); a failed call into KD20 skips the question. The chip becomes the instance's
// first chip GUID. True when a chip was chosen.
bool ChooseTargetChip(FilterInstance& instance, FilterDesigner& designer,
                      const std::function<std::optional<std::string>()>& askForNewChip);
// Makes the chip the instance's first target chip (appended when it has none).
void SetFirstChipGuid(FilterInstance& instance, const std::string& guid);
