#include "filtertool/FilterDesigner.h"

#include "filtertool/TransferFunction.h"
#include "foundation/Singleton.h"

namespace {

// The designer while no link is installed: never linked; every call fails as a call
// through an empty link does.
class UnlinkedDesigner : public FilterDesigner {
public:
    bool IsAvailable() override { return false; }
    void Attach(int) override {}
    bool IsLinked() override { return false; }
    bool Connect() override { return false; }
    std::vector<DesignerChip> ListChips() override { Fail(); }
    std::string FirstChipGuid() override { Fail(); }
    std::optional<std::string> FindChipName(const std::string&) override { Fail(); }
    std::vector<DesignerClock> ChipClocks(const std::string&) override { Fail(); }
    DesignerChip AddChip(const std::string&, int) override { Fail(); }
    void DeleteInstance(FilterInstance&) override { Fail(); }
    // Build settings are dropped without an error; while unlinked, it is the build call after them
    // that fails.
    void SetBuildTargetChips(const std::vector<std::string>&) override {}
    void SetBuildClockData(const ClockData&) override {}
    void SelectCams(const CamPtrArray&, bool) override { Fail(); }
    // Stays silent, so a command that hands its caught error over here does not fail a second time
    // inside its handler.
    void ReportError(const DesignerError&, const std::string&) override {}

private:
    // As a noreturn function it lets the overrides with a return type end without a return
    // statement.
    [[noreturn]] static void Fail() { throw DesignerError(kDesignerEPointer, "Invalid pointer"); }
};

// The fallback lives beside the pointer to it, so a copy would still point into the first object;
// work on the reference that Instance() returns.
struct InstalledDesigner {
    UnlinkedDesigner unlinked;
    FilterDesigner* current = &unlinked;
};

} // namespace

namespace {
[[noreturn]] void FailUnlinked() {
    throw DesignerError(kDesignerEPointer, "Invalid pointer");
}
} // namespace

std::string FilterDesigner::CollectInstanceTags() {
    FailUnlinked();
}

void FilterDesigner::RefreshCams(CamPtrArray&) {
    FailUnlinked();
}

void FilterDesigner::SetStatusBarText(const std::string&) {
    FailUnlinked();
}

std::string FilterDesigner::GetCaption() {
    FailUnlinked();
}

void FilterDesigner::SetCaption(const std::string&) {
    FailUnlinked();
}

void FilterDesigner::ActivateDesigner() {
    FailUnlinked();
}

void FilterDesigner::BuildChain(FilterInstance&, CamPtrArray&) {
    FailUnlinked();
}

bool FilterDesigner::StoreInstanceRecord(FilterInstance&, std::string&) {
    FailUnlinked();
}

FilterDesigner& Designer() {
    return *Singleton<InstalledDesigner>::Instance().current;
}

void InstallFilterDesigner(FilterDesigner* designer) {
    InstalledDesigner& d = Singleton<InstalledDesigner>::Instance();
    // Null maps back to the fallback, which is why Designer() can dereference without a check.
    d.current = designer ? designer : &d.unlinked;
}

const std::vector<PartNumberEntry>& PartNumbers() {
    // Each index equals the row's position, and DefaultPartIndex returns 9 and 2 as literals, so
    // moving rows means changing it too.
    static const std::vector<PartNumberEntry> parts = {
        {0, "KV641R4", 0}, {1, "KV541R4", 0},  {2, "KV642R4", 0},  {3, "KV542R4", 0},
        {4, "KV642R2", 0}, {5, "KV643R4", 0},  {6, "KV543R4", 0},  {7, "KV648R4", 0},
        {8, "KV548R4", 0}, {9, "KV672R4", 1},  {10, "KV572R4", 1}, {11, "KV675R4", 2},
        {12, "KV575R4", 2},
    };
    return parts;
}

const std::vector<std::string>& FamilyNames() {
    static const std::vector<std::string> names = {"KorvaneZephan", "KorvaneNimb",
                                                   "KorvaneNimbSE", "All Families"};
    return names;
}

std::vector<PartNumberEntry> PartNumbersOfFamily(int family) {
    std::vector<PartNumberEntry> out;
    for (const PartNumberEntry& p : PartNumbers())
        if (family == 3 || p.family == family)
            out.push_back(p);
    return out;
}

int DefaultPartIndex(int family, int previousIndex) {
    for (const PartNumberEntry& p : PartNumbersOfFamily(family))
        if (p.index == previousIndex)
            return previousIndex;
    return family == 1 ? 9 : 2;
}

// Characters are dropped, not replaced: "lp:1.5/a" becomes "lp15a". Different names can therefore
// become equal, and a name of forbidden characters alone becomes empty.
std::string StripInstanceNameCharacters(const std::string& name) {
    static const std::string forbidden = ".\"/\\[]:;=,*";
    std::string out;
    for (char c : name)
        if (forbidden.find(c) == std::string::npos)
            out += c;
    return out;
}

std::string InstanceTypeText(const Filter& filter) {
    if (filter.FilterType == kCustom)
        return "Custom Filter";
    return ApproximationName(filter.FilterApproximationType) + " " +
           FilterTypeName(filter.FilterType);
}

// Only the first entry changes: {A, B} with C becomes {C, B}.
void SetFirstChipGuid(FilterInstance& instance, const std::string& guid) {
    if (instance.chipGuids.empty())
        instance.chipGuids.push_back(guid);
    else
        instance.chipGuids[0] = guid;
}

bool ChooseTargetChip(FilterInstance& instance, FilterDesigner& designer,
                      const std::function<std::optional<std::string>()>& askForNewChip) {
    std::string guid;
    try {
        guid = designer.FirstChipGuid();
    } catch (const DesignerError&) {
        return false; // KD20 does not answer: no question
    }
    // The callback is tested first because calling an empty std::function throws.
    if (guid.empty() && askForNewChip) {
        if (std::optional<std::string> added = askForNewChip())
            guid = *added;
    }
    // Reached without a GUID when there is no callback, the user declined or the answer was empty;
    // the instance is then left unchanged.
    if (guid.empty())
        return false;
    SetFirstChipGuid(instance, guid);
    return true;
}
