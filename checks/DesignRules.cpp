/*
 * Examines the circuit's chips and CAMs, turns what it finds into issues, and tells how each issue
 * is drawn and described. Connection rules judge one pair at a time in CheckConnection and store
 * the driving contact as object 0 and the other contact as object 1; the remaining rules loop over
 * CAMs or chips themselves and store the CAM, contact or chip as object 0. The marker and
 * description methods read those positions back, so storing and reading must agree on the order.
 * Data words keep apart findings on the same object that the issue list would otherwise merge.
 */
#include "checks/DesignRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "checks/PowerData.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"
#include "foundation/GrafUtil.h"
#include "foundation/Keywords.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"

namespace DesignRules {

namespace {

constexpr int kFirstClockKeyword = kw::CLOCKA; // CLOCKA: .. CLOCKF: are 116 .. 121
// The data word of a chopper finding; it cannot be mistaken for a clock number, since those are 0
// to 3.
constexpr std::uint32_t kChopperData = 0xFFFFFFFFu;

// Returns a copy of the registry's pointers, so the rule loops do not hold on to the manager's own
// iterators.
std::vector<CAMg*> RegisteredCams() {
    auto& registry = Singleton<CAMManager>::Instance();
    return {registry.Begin(), registry.End()};
}

// Null when the object is null, has no owner or is owned by something other than a chip; the rules
// use this to pass over CAMs that are not placed on a chip.
chip* OwnerChip(const Drawable* object) {
    return object ? dynamic_cast<chip*>(object->GetOwner()) : nullptr;
}

// The name an issue text gives an object: a chip's name, a CAM's instance name.
std::string NameOf(const Drawable* object) {
    if (const auto* cam = dynamic_cast<const CAMg*>(object))
        return cam->GetUserVisibleInstanceName();
    if (auto* c = dynamic_cast<const chip*>(object))
        return const_cast<chip*>(c)->GetName();
    return object ? object->GetName() : std::string();
}

// Index 0 gives "a" and 5 gives "f", the form in which GetChipClockAssignment takes a clock
// letter.
std::string LetterOf(int index) {
    return std::string(1, static_cast<char>('a' + index));
}

// The order of the objects becomes the order of the ids in the issue, which GetObject(0) and
// GetObject(1) rely on later. The new issue belongs to the list once it has been pushed.
void AddIssue(IssueList& issues, DesignRule* rule, const std::string& text,
              std::initializer_list<const Drawable*> objects,
              std::initializer_list<std::uint32_t> data = {}) {
    auto* issue = new DesignRuleIssue(rule, text);
    for (const Drawable* object : objects)
        issue->AddObject(object);
    for (std::uint32_t word : data)
        issue->AddData(word);
    issues.push_back(issue);
}

// The CAM's letters a..d that are assigned to a chip clock.
int AssignedSampleLetters(Drawable* owner, int* first = nullptr) {
    // Returns how many of the letters are assigned and, through first, the lowest of them: with b
    // and d assigned the result is 2 and first is 1. An owner that is no CAM gives 0 and leaves
    // first at -1.
    auto* cam = dynamic_cast<CAMg*>(owner);
    int count = 0;
    if (first)
        *first = -1;
    if (!cam)
        return 0;
    for (int k = 0; k < 4; ++k)
        if (cam->GetChipClockAssignment(LetterOf(k)) >= 0) {
            if (first && *first < 0)
                *first = k;
            ++count;
        }
    return count;
}

bool IsSampled(const Contact& contact) {
    Drawable* owner = contact.GetOwner();
    const int clock = contact.GetSampleClock();
    // An IO cell on a chip for which IsNimb() is false counts as unsampled, whatever its contact's
    // clock number says.
    if (owner && owner->GetObjectType() == kObjectIOCell) {
        chip* c = OwnerChip(owner);
        if (c && !c->IsNimb())
            return false;
    }
    // Number 6 is unsampled, and 4 is sampled only if the owner has an assigned letter among a to
    // d. Numbers 0 to 3 name a letter directly and 5 stands for several clocks; both count as
    // sampled.
    if (clock == 6)
        return false;
    if (clock == 4)
        return AssignedSampleLetters(owner) > 0;
    return true;
}

bool IsUndetermined(const Contact& contact) {
    // Number 4 leaves the letter open, so with two or more assigned letters there is no single
    // frequency to compare.
    return contact.GetSampleClock() == 4 && AssignedSampleLetters(contact.GetOwner()) > 1;
}

// The sample frequency of a contact (kHz); -1 when it cannot be told.
double SampleFrequency(const Contact& contact) {
    auto* owner = dynamic_cast<CAMg*>(contact.GetOwner());
    const int clock = contact.GetSampleClock();
    int letter = 0;
    // Numbers 0 to 3 are the letter's own index, while 4 takes the first assigned letter.
    // CheckConnection gets here with 4 only when exactly one letter is assigned, because IsSampled
    // rules out none and IsUndetermined rules out several.
    if (clock >= 0 && clock <= 3) {
        letter = clock;
    } else if (clock == 4) {
        AssignedSampleLetters(owner, &letter);
        if (letter < 0)
            letter = 0;
    }
    // Two steps lead to the frequency: the CAM maps its letter to a chip clock, then the owning
    // chip supplies that clock's value. A break in either step gives -1.
    const int x = owner ? owner->GetChipClockAssignment(LetterOf(letter)) : -1;
    chip* c = OwnerChip(owner);
    if (x < 0 || !c || !c->Clocks().HasClock(x))
        return -1;
    // What the chip's dividers make of its master clock.
    return c->Clocks().ClockFrequencyFromMaster(x);
}

// Both objects of a connection issue, when they still exist.
bool PathOf(const DesignRuleIssue& issue, Drawable*& output, Drawable*& input) {
    // Connection issues hold the driving contact first and the other second. If either object has
    // been deleted its id gives null, and the issue then marks and describes nothing.
    output = issue.GetObject(0);
    input = issue.GetObject(1);
    return output && input;
}

// Shared by the connection rules. The style is written only on a hit, so a miss leaves the
// caller's value alone.
bool MarksPath(const DesignRuleIssue& issue, const CompoundWire& w, int& style) {
    Drawable *output = nullptr, *input = nullptr;
    if (!PathOf(issue, output, input) || !DesignRule::IsWireOnIssuePath(w, output, input))
        return false;
    style = kMarkedWireStyle;
    return true;
}

} // namespace

// ---- chip clocks ----------------------------------------------------------------------

double ChipClockKHz(const chip& c, int clock) {
    // The range rule takes the first family's clocks from the master clock and
    // the second family's from the system clocks its chip keeps.
    return c.IsNimb() ? c.Clocks().ClockFrequency(clock)
                      : c.Clocks().ClockFrequencyFromMaster(clock);
}

// The result is in kHz. Callers must test for a negative value before doing arithmetic with it.
double PresentChipClockKHz(const chip& c, int clock) {
    // A clock the chip lacks has no divisor to divide by.
    return c.Clocks().HasClock(clock) ? c.Clocks().ClockFrequency(clock) : -1;
}

// Loads the chip's power table on each call and reads the entry "00" for a low-power chip, "11"
// for any other. CheckCamPowerSettingsRule compares the result with the CAM's stored GBW_MHz.
double ChipGbwForPowerSetting(const chip& c) {
    PowerData power;
    power.LoadTable(c.GetChipData());
    return power.GetGbw(c.IsLowPower() ? "00" : "11");
}

// ---- CamPhaseMismatchRule ----------------------------------------------------------------

void CamPhaseMismatchRule::CheckConnection(Contact& o, Contact& i, IssueList& issues) {
    // A finding needs a phase on which the input must be valid and the output is not. An output
    // valid on phase 1 only, feeding an input that needs both, is reported; an output valid on
    // both phases never is.
    const bool o1 = o.IsValidOnPhase1(), o2 = o.IsValidOnPhase2();
    const bool i1 = i.IsValidOnPhase1(), i2 = i.IsValidOnPhase2();
    if (!((i1 && !o1) || (i2 && !o2)))
        return;
    Drawable* inputOwner = i.GetOwner();
    // After the test above at least one of i1 and i2 is true, so i1 == i2 means that the IO cell's
    // contact is valid on both phases.
    const bool offChip = inputOwner && inputOwner->GetObjectType() == kObjectIOCell && i1 == i2;
    std::string text;
    // The case without any signal has to come first: the later texts name the output's phase with
    // o1 ? 1 : 2, which would say phase 2 for an output valid on neither. Past this branch the
    // output is valid on exactly one phase.
    if (!o1 && !o2)
        text = CFormat("There is no signal from %s.", NameOf(o.GetOwner()).c_str());
    else if (offChip)
        text = CFormat("Note that a half-cycle output is routed off chip through %s.",
                       NameOf(inputOwner).c_str());
    else if (i1 && i2)
        text = CFormat("%s requires valid input on both phases, but its voltage source is only "
                       "valid on phase %d.",
                       NameOf(inputOwner).c_str(), o1 ? 1 : 2);
    else
        text = CFormat("%s requires valid input on phase %d, but its voltage source is only "
                       "valid on phase %d.",
                       NameOf(inputOwner).c_str(), i1 ? 1 : 2, o1 ? 1 : 2);
    AddIssue(issues, this, text, {&o, &i});
}

// The wording is worked out from the contacts' present phases and not from the stored text, so it
// can change before the next run. It answers only for a wire on the path between the issue's two
// contacts.
std::string CamPhaseMismatchRule::GetDescription(const DesignRuleIssue& issue,
                                                 const Drawable& object) {
    Drawable *output = nullptr, *input = nullptr;
    const auto* w = dynamic_cast<const CompoundWire*>(&object);
    if (!w || !PathOf(issue, output, input) || !IsWireOnIssuePath(*w, output, input))
        return {};
    // The casts rely on objects 0 and 1 being contacts, which is how CheckConnection stores them.
    const auto* o = static_cast<const Contact*>(output);
    const auto* i = static_cast<const Contact*>(input);
    if (!o->IsValidOnPhase1() && !o->IsValidOnPhase2())
        return "There is no signal on this wire.";
    Drawable* inputOwner = i->GetOwner();
    if (inputOwner && inputOwner->GetObjectType() == kObjectIOCell &&
        i->IsValidOnPhase1() == i->IsValidOnPhase2())
        return "There is a half-cycle output routed off chip.";
    return "There is a phase mismatch on this wire.";
}

bool CamPhaseMismatchRule::MarksWire(const DesignRuleIssue& issue, const CompoundWire& w,
                                     int& style) {
    return MarksPath(issue, w, style);
}

// ---- CamSampleClockMismatchRule ------------------------------------------------------------

void CamSampleClockMismatchRule::CheckConnection(Contact& o, Contact& i, IssueList& issues) {
    // If either side is unsampled there is no pair of clocks to compare, and the connection is
    // passed over.
    if (!IsSampled(o) || !IsSampled(i))
        return;
    Drawable* oOwner = o.GetOwner();
    Drawable* iOwner = i.GetOwner();
    // True when an output feeds an input of the same CAM; the text then names it once instead of
    // twice.
    const bool sameOwner = oOwner == iOwner;
    const std::string oName = NameOf(oOwner), iName = NameOf(iOwner);
    std::string text;
    // The cases run from least to most definite: several clocks on a side, then a clock that
    // cannot be determined, then two known clocks that differ. SampleFrequency is thus asked only
    // about contacts with one candidate letter, and moving its test up would compare meaningless
    // values.
    if (o.GetSampleClock() == 5) {
        if (i.GetSampleClock() == 5)
            text = sameOwner ? CFormat("The input and output of %s use multiple sample clocks. "
                                       "Caution is advised.",
                                       oName.c_str())
                             : CFormat("The connected contacts of %s and %s use multiple "
                                       "sample clocks. Caution is advised.",
                                       oName.c_str(), iName.c_str());
        else
            text = CFormat("The output of %s uses multiple sample clocks. Caution is advised.",
                           oName.c_str());
    } else if (i.GetSampleClock() == 5) {
        text = CFormat("The input of %s uses multiple sample clocks. Caution is advised.",
                       iName.c_str());
    } else if (IsUndetermined(o) && IsUndetermined(i)) {
        text = sameOwner ? CFormat("The clock frequencies of the input and output of %s cannot "
                                   "be determined. Caution is advised.",
                                   oName.c_str())
                         : CFormat("The clock frequencies of the connected contacts of %s and "
                                   "%s cannot be determined. Caution is advised.",
                                   oName.c_str(), iName.c_str());
    } else if (IsUndetermined(o)) {
        text = CFormat("The clock frequency of the output of %s cannot be determined. Caution "
                       "is advised.",
                       oName.c_str());
    } else if (IsUndetermined(i)) {
        text = CFormat("The clock frequency of the input of %s cannot be determined. Caution "
                       "is advised.",
                       iName.c_str());
    } else if (SampleFrequency(o) != SampleFrequency(i)) {
        // The frequencies are compared exactly. A side that yields -1 differs from a side at 250
        // kHz and is reported, while two sides at -1 are equal and give no issue.
        text = CFormat("The output clock frequency of %s differs from the input clock "
                       "frequency of %s.",
                       oName.c_str(), iName.c_str());
    }
    // An empty text means that no case applied, so the pair is in order.
    if (!text.empty())
        AddIssue(issues, this, text, {&o, &i});
}

std::string CamSampleClockMismatchRule::GetDescription(const DesignRuleIssue& issue,
                                                       const Drawable& object) {
    Drawable *output = nullptr, *input = nullptr;
    const auto* w = dynamic_cast<const CompoundWire*>(&object);
    if (!w || !PathOf(issue, output, input) || !IsWireOnIssuePath(*w, output, input))
        return {};
    // One line serves all the cases of this rule; which one it was stands in the issue's own text.
    return "There is a sample clock mismatch on this wire.";
}

bool CamSampleClockMismatchRule::MarksWire(const DesignRuleIssue& issue, const CompoundWire& w,
                                           int& style) {
    return MarksPath(issue, w, style);
}

// ---- UnconnectedContactRule -----------------------------------------------------------------

void UnconnectedContactRule::Check(IssueList& issues) {
    for (CAMg* cam : RegisteredCams()) {
        // IO cells may keep open contacts without a finding, and a CAM that is not on a chip is
        // not judged.
        if (cam->GetObjectType() == kObjectIOCell || !OwnerChip(cam))
            continue;
        for (const auto& contact : cam->GetContacts()) {
            // Relies on the contact's cached connection, so the result is only as current as that
            // cache.
            if (contact->GetCachedConnection())
                continue;
            AddIssue(issues, this,
                     CFormat("The %s contact '%s' of %s is not connected.",
                             contact->IsOutputType() ? "output" : "input",
                             contact->GetName().c_str(), cam->GetUserVisibleInstanceName().c_str()),
                     {contact.get()});
        }
    }
}

std::string UnconnectedContactRule::GetDescription(const DesignRuleIssue& issue,
                                                   const Drawable& object) {
    return issue.GetObject(0) == &object ? "The contact is unconnected." : std::string();
}

bool UnconnectedContactRule::MarksContact(const DesignRuleIssue& issue, const Contact& contact,
                                          GrafUtil& layer, DRect r, IRect& deviceRect) {
    if (issue.GetObject(0) != &contact)
        return false;
    // The previous pen is kept and selected again below, so what is painted after the marker keeps
    // its own pen.
    const PenSpec previous = layer.SelectPen(kColourYellow, 1, kPenSolid);
    const DPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The circle sits at the middle of the contact: a rectangle from 2 to 3 across and 5 to 6 down
    // has its centre at (2.5, 5.5). The absolute value keeps the size positive when right is
    // smaller than left.
    deviceRect = layer.DrawCircle(centre, std::fabs(r.right - r.left), kShapeBoth);
    layer.SelectPenEx(previous);
    return true;
}

// ---- the CAM rules --------------------------------------------------------------------------

bool CamRule::IsIssueCam(const DesignRuleIssue& issue, const Drawable& object) {
    // Compares object identity through the id. A deleted CAM reads as null and so equals no
    // object.
    return issue.GetObject(0) == &object;
}

// Gives the rules built on CamRule one common marker; the bitmap is set only for the issue's own
// CAM.
bool CamRule::MarksCam(const DesignRuleIssue& issue, const CAMg& cam, int& bitmap) {
    if (!IsIssueCam(issue, cam))
        return false;
    bitmap = kMarkerBitmap;
    return true;
}

void CamClockRatioRule::Check(IssueList& issues) {
    for (CAMg* cam : RegisteredCams()) {
        const Netlist* net = cam->GetCurrentNetlist();
        if (!net || !OwnerChip(cam))
            continue;
        // Each ratio that is off adds an issue, but these carry the same CAM and no data, so
        // several on one CAM become a single entry when the list is merged.
        for (const Netlist::ClockRatio& entry : net->clockRatios) {
            const double fa = cam->GetClockFrequency(entry.firstClock);
            const double fb = cam->GetClockFrequency(entry.secondClock);
            // With a recommended ratio of 10, clocks of 1000 and 100 give a difference of 0 and
            // pass, while 500 and 100 give 5 and are reported. The small tolerance absorbs
            // rounding in the division.
            if (std::fabs(fa / fb - entry.ratio) > 0.0001)
                AddIssue(issues, this,
                         CFormat("The current clock ratio of %s is not recommended.",
                                 cam->GetUserVisibleInstanceName().c_str()),
                         {cam});
        }
    }
}

std::string CamClockRatioRule::GetDescription(const DesignRuleIssue& issue,
                                              const Drawable& object) {
    return IsIssueCam(issue, object) ? "The current clock ratio is not recommended."
                                     : std::string();
}

namespace {

// Whether the netlist depends on the clock letter (0..5 for a..f).
bool DependsOnClock(const Netlist& net, int letter) {
    // A netlist that lists no dependences is taken to depend on every clock.
    if (net.dependences.empty())
        return true;
    // Letters a to d are cast straight to the enum, so its values 0 to 3 must keep matching that
    // order. Letters e and f have no value of their own and are looked up as NONE.
    const Netlist::Dependence code =
        letter < 4 ? static_cast<Netlist::Dependence>(letter) : Netlist::NONE;
    return std::find(net.dependences.begin(), net.dependences.end(), code) !=
           net.dependences.end();
}

} // namespace

void CheckCamClockSettingsRule::Check(IssueList& issues) {
    for (CAMg* cam : RegisteredCams()) {
        chip* c = OwnerChip(cam);
        const Netlist* net = cam->GetCurrentNetlist();
        if (!c || !net)
            continue;
        for (int keyword : net->clocks) {
            // Turns the keyword into a letter index: 118 minus 116 gives 2, the letter c. Keywords
            // outside CLOCKA to CLOCKF are skipped.
            const int letter = keyword - kFirstClockKeyword;
            if (letter < 0 || letter > 5)
                continue;
            // A letter without a chip clock, or one on which the netlist does not depend, cannot
            // make the CAM's parameters outdated.
            const int x = cam->GetChipClockAssignment(LetterOf(letter));
            if (x < 0 || x > 5 || !DependsOnClock(*net, letter))
                continue;
            const double present = PresentChipClockKHz(*c, x);
            if (present < 0)
                continue; // a first-family CAM clock on chip clock 4 or 5
            const double old = cam->GetPreviousClockFrequency(keyword);
            // The chip's value is in kHz and the CAM's remembered one in Hz, hence the factor: 250
            // kHz is compared as 250000.
            if (std::fabs(old - present * 1000.0) <= 0.0001)
                continue;
            // The capital letter goes into the text and also into the issue as its data word, 67
            // for C. That keeps changes of two clocks on one CAM apart and lets GetDescription
            // name the clock again.
            const char upper = static_cast<char>('A' + letter);
            AddIssue(issues, this,
                     CFormat("Check %s parameters due to a change in the frequency of the chip "
                             "clock assigned to Clock%c.",
                             cam->GetUserVisibleInstanceName().c_str(), upper),
                     {cam}, {static_cast<std::uint32_t>(upper)});
        }
    }
}

std::string CheckCamClockSettingsRule::GetDescription(const DesignRuleIssue& issue,
                                                      const Drawable& object) {
    // An issue read from a circuit file can hold no data word, so the list is tested before its
    // first entry is read.
    if (!IsIssueCam(issue, object) || issue.GetData().empty())
        return {};
    return CFormat("The frequency of Clock%c has changed.", static_cast<char>(issue.GetData()[0]));
}

void CheckCamPowerSettingsRule::Check(IssueList& issues) {
    for (CAMg* cam : RegisteredCams()) {
        chip* c = OwnerChip(cam);
        Netlist* net = cam->GetCurrentNetlist();
        if (!c || !net)
            continue;
        LineArray lines;
        int location = 0;
        const bool isCam = cam->GetObjectType() == kObjectCam;
        // Called for its effect on the CAM: the loop body is empty and the numbers run from 1
        // until GetSubNetlist returns false. CollectShoppingLists below depends on this having
        // happened.
        if (isCam) // the CAM builds its sub-netlists (and so its shopping lists) first
            for (int n = 1; cam->GetSubNetlist(n, lines, location); ++n) {
            }
        // As with the clocks, an empty dependence list means that the netlist depends on the power
        // setting.
        const bool applies =
            net->dependences.empty() || std::find(net->dependences.begin(), net->dependences.end(),
                                                  Netlist::POWER) != net->dependences.end();
        double gbw = 0.0;
        // A CAM that never ran its dialog equations on a chip has no value to
        // compare: it is skipped.
        if (!applies || !cam->GetDoubleVariable("GBW_MHz", gbw))
            continue;
        // An exact comparison: any difference between the chip's present value and the one stored
        // in the CAM counts as a change.
        if (ChipGbwForPowerSetting(*c) == gbw)
            continue;
        // A changed setting is reported only if the CAM uses something it affects. A CAM needs an
        // entry named exactly "opamp"; an IO cell needs a netlist line with "voltage" anywhere in
        // it. Any other object type leaves found false.
        bool found = false;
        if (isCam) {
            for (const ShoppingList& list : cam->CollectShoppingLists())
                for (const ComponentType& entry : list.GetEntries())
                    found = found || entry.GetName() == "opamp";
        } else if (cam->GetObjectType() == kObjectIOCell) {
            // Reads the IO cell's sub-netlists one after another and stops asking for more once a
            // match has turned up.
            for (int n = 1; !found && cam->GetSubNetlist(n, lines, location); ++n)
                for (const std::string& line : lines)
                    found = found || line.find("voltage") != std::string::npos;
        }
        if (found)
            AddIssue(issues, this,
                     CFormat("Check %s parameters due to a change in chip power settings.",
                             cam->GetUserVisibleInstanceName().c_str()),
                     {cam});
    }
}

std::string CheckCamPowerSettingsRule::GetDescription(const DesignRuleIssue& issue,
                                                      const Drawable& object) {
    return IsIssueCam(issue, object) ? "The power settings have changed." : std::string();
}

// ---- the chip rules -------------------------------------------------------------------------

std::string ChipRule::GetDescription(const DesignRuleIssue& issue, const Drawable& object) {
    // Repeats the issue's stored text, so an issue just read from a file, whose text is empty,
    // adds no tooltip line until a run has refreshed it.
    return issue.GetObject(0) == &object ? issue.GetText() : std::string();
}

void ClockFrequencyRule::Check(IssueList& issues) {
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        const std::string name = c->GetName();
        // The clock number is the data word, so each clock of a chip has its own issue. Too high
        // and too low share that word: a clock that moves from one to the other keeps its issue
        // and status and only gets the new text.
        for (int i = 0; i < 4; ++i) {
            const double f = ChipClockKHz(*c, i);
            // Both comparisons are strict, so a frequency exactly on a limit passes.
            if (f > kMaxClockKHz)
                AddIssue(issues, this,
                         CFormat("The frequency of %s\\Clock%d is greater than the recommended "
                                 "maximum of %.2f kHz.",
                                 name.c_str(), i, kMaxClockKHz),
                         {c}, {static_cast<std::uint32_t>(i)});
            else if (f < kMinClockKHz)
                AddIssue(issues, this,
                         CFormat("The frequency of %s\\Clock%d is less than the recommended "
                                 "minimum of %.2f kHz.",
                                 name.c_str(), i, kMinClockKHz),
                         {c}, {static_cast<std::uint32_t>(i)});
        }
        // The chopper shares the clocks' maximum but has a minimum of its own.
        const double chop = c->Clocks().ChopperFrequencyFromMaster();
        if (chop > kMaxClockKHz)
            AddIssue(issues, this,
                     CFormat("The frequency of %s\\Chopper is greater than the recommended "
                             "maximum of %.2f kHz.",
                             name.c_str(), kMaxClockKHz),
                     {c}, {kChopperData});
        else if (chop < kMinChopperKHz)
            AddIssue(issues, this,
                     CFormat("The frequency of %s\\Chopper is less than the recommended "
                             "minimum of %.2f kHz.",
                             name.c_str(), kMinChopperKHz),
                     {c}, {kChopperData});
    }
}

bool ClockFrequencyRule::GetMarker(const DesignRuleIssue& issue, const Drawable& object,
                                   int& bitmap, DPoint& position) {
    const auto* c = dynamic_cast<const chip*>(&object);
    if (!c || issue.GetObject(0) != &object)
        return false;
    const DRect outline = c->GetOutlineRect();
    bitmap = kMarkerBitmap;
    // Places the marker just off the outline's corner: with right at 10 and top at 4 it goes to
    // (10.2, 4.2). Several frequency issues on one chip all use this same spot.
    position = DPoint(outline.right + 0.2, outline.top + 0.2);
    return true;
}

void UnsafeChipIDRule::Check(IssueList& issues) {
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        const int id = c->GetID1();
        // The issue carries no data word, so a chip whose id changes from 255 to 213 keeps its
        // issue and status, and only the text is renewed.
        if (id == 255 || id == 213)
            AddIssue(issues, this,
                     CFormat("%s\\Addr1 is %d, which may cause reconfiguration problems.",
                             c->GetName().c_str(), id),
                     {c});
    }
}

bool UnsafeChipIDRule::GetMarker(const DesignRuleIssue& issue, const Drawable& object,
                                 int& bitmap, DPoint& position) {
    const auto* c = dynamic_cast<const chip*>(&object);
    if (!c || issue.GetObject(0) != &object)
        return false;
    const DRect label = c->GetAddr1LabelRect();
    bitmap = kMarkerBitmap;
    // The marker goes by the address label, not the outline corner, so it does not cover the
    // marker of a frequency issue on the same chip.
    position = DPoint(label.left, label.top - 0.8);
    return true;
}

} // namespace DesignRules
