/*
 * Turns the ranges stored for CAM parameters into named sub-states, and turns such a name back
 * into a chip image. AppendSubStateNames and GetSweepList walk the chip's CAMs and dialog items in
 * the same order, and ProduceImage relies on this to pair the numbers in a name with the swept
 * parameters. CAM and chip pointers are checked against their managers before use, and the stored
 * names are the way back to the objects after a restore. RestoreFromText binds the chip but leaves
 * the sets unbound, so CheckValidity has to run before FindGroup can match a restored range to its
 * CAM.
 */
#include "configdata/StateParamGroup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "configdata/StateManager.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "foundation/XmlHelper.h"

namespace {

// The leading decimal number of a text, as the C library's strtod reads it in
// the C locale (0 for a text without one).
double LeadingDouble(const std::string& text) {
    // std::from_chars accepts neither leading white space nor a plus sign, so both are stepped
    // over first. Unlike strtod it ignores the global locale, so "1.5" reads the same everywhere.
    std::size_t i = text.find_first_not_of(" \t\r\n\v\f");
    if (i == std::string::npos)
        return 0.0;
    if (text[i] == '+')
        ++i;
    double v = 0.0;
    auto r =
        std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
    return r.ec == std::errc() ? v : 0.0;
}

std::string Element(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

std::string NoLongerInChip(const std::string& cam, const std::string& chipName) {
    return "CAM '" + cam + "' is no longer in chip '" + chipName + "'.";
}

} // namespace

// The pointer is compared with the registered ones before it is dereferenced, since it may point
// to a deleted CAM. The id check then rejects a new CAM that was allocated at the old address.
CAMg* LiveCam(CAMg* cam, int objectId) {
    if (!cam)
        return nullptr;
    CAMManager& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        if (*it == cam)
            return cam->GetObjectId() == objectId ? cam : nullptr;
    return nullptr;
}

std::string XmlEscape(const std::string& text) {
    return EscapeMarkup(text, MarkupQuotes::kNone);
}

std::string XmlUnescape(const std::string& text) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    // One pass from left to right, in which replaced text is not scanned again: "&amp;lt;" becomes
    // "&lt;" and not "<". An ampersand that starts none of the listed entities is copied as it
    // stands.
    for (std::size_t i = 0; i < text.size();) {
        bool done = false;
        if (text[i] == '&')
            for (const auto& [entity, c] : kEntities)
                if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                    out += c;
                    i += std::char_traits<char>::length(entity);
                    done = true;
                    break;
                }
        if (!done)
            out += text[i++];
    }
    return out;
}

std::string FormatG(double value) {
    char buf[64];
    // Six digits also hide the tiny offsets GetValues adds to the bounds: 1.0000000000003 is shown
    // as "1".
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

std::string ShortestDouble(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// ---- ParameterGroup ---------------------------------------------------------------

int ParameterGroup::GetValueCount() const {
    // Examples: Min 1, Max 3 and 2 steps give 3 values; Min 1, Max 3 and -2 steps give 0; Min 3,
    // Max 1 and -2 steps give -1. Callers therefore have to tell zero (takes no part) from
    // negative (takes part without values).
    if ((Min < Max && NumberOfSteps < 0) || (Min > Max && NumberOfSteps > 0) || NumberOfSteps == 0)
        return 0;
    return NumberOfSteps + 1;
}

bool ParameterGroup::IsInactive() const {
    return NumberOfSteps == 0 || (Min < Max && NumberOfSteps < 0) ||
           (Min > Max && NumberOfSteps > 0);
}

std::vector<double> ParameterGroup::GetValues() const {
    std::vector<double> values;
    const int n = NumberOfSteps;
    // Leaving on a zero count also keeps n above 0 below, where it is a divisor.
    if (n < 0 || GetValueCount() == 0)
        return values;
    // Two different offsets keep the ends apart from the exact bounds.
    const double lo = std::min(Min, Max) + 3e-13;
    const double hi = std::max(Min, Max) + 3e-12;
    if (logFlag != 0 && (lo <= 0 || hi <= 0))
        return values;
    // Both ends are included. Min 1, Max 3 and 2 steps give about 1, 2 and 3; logarithmic steps
    // are equal in the exponent, so Min 10, Max 1000 and 2 steps give about 10, 100 and 1000.
    for (int k = 0; k <= n; ++k) {
        if (logFlag == 0)
            values.push_back(lo + ((hi - lo) / n) * k);
        else
            values.push_back(
                std::pow(10.0, std::log10(lo) + ((std::log10(hi) - std::log10(lo)) / n) * k));
    }
    return values;
}

// ---- ParameterGroupSet ------------------------------------------------------------

ParameterGroupSet::ParameterGroupSet(CAMg* c) {
    SetCam(c);
}

CAMg* ParameterGroupSet::GetCam() const {
    return LiveCam(cam, camId);
}

// A null CAM clears the link but keeps camName, the key by which Validate can find the CAM again.
void ParameterGroupSet::SetCam(CAMg* c) {
    cam = c;
    camId = c ? c->GetObjectId() : 0;
    if (c)
        camName = c->GetUserVisibleInstanceName();
}

void ParameterGroupSet::GetGroups(std::vector<ParameterGroup>& out) const {
    out.insert(out.end(), groups.begin(), groups.end());
}

void ParameterGroupSet::AddGroup(const ParameterGroup& group) {
    // Replacing in place keeps ParamName unique within the set, so FindGroup can stop at its first
    // match.
    for (ParameterGroup& g : groups)
        if (g.GetParamName() == group.GetParamName()) {
            g = group;
            return;
        }
    groups.push_back(group);
}

ParameterGroup ParameterGroupSet::FindGroup(const std::string& paramName) const {
    for (const ParameterGroup& g : groups)
        if (g.GetParamName() == paramName)
            return g;
    // The new group has 0 steps and so a value count of 0, which keeps a parameter without a
    // stored range out of the sweep.
    return ParameterGroup(paramName);
}

// A live CAM has to be owned by the given chip; if it is not, the set fails without a search by
// name. The search is for a set with no live CAM, as after a restore or a deletion, and binds the
// first CAM on the chip whose visible name equals camName.
bool ParameterGroupSet::Validate(chip* c, std::string& message) {
    const std::string chipName = c ? c->GetName() : std::string();
    if (CAMg* live = GetCam()) {
        if (c && live->GetOwner() == c) {
            // The name is taken again here, so a CAM renamed since it was bound can still be found
            // by its new name later.
            camName = live->GetUserVisibleInstanceName();
            return true;
        }
        message = NoLongerInChip(camName, chipName);
        return false;
    }
    if (c) {
        CAMSetFromChip finder(c);
        Singleton<CAMManager>::Instance().FindCam(finder);
        for (CAMg* candidate : finder.Begin())
            if (candidate->GetUserVisibleInstanceName() == camName) {
                SetCam(candidate);
                return true;
            }
    }
    message = "The CAM '" + chipName + "\\" + camName + "' no longer exists.";
    return false;
}

// ---- StateParamGroup --------------------------------------------------------------

void StateParamGroup::SetChip(chip* c) {
    // As with the CAM of a set, null drops the pointer and id but leaves chipName for a later
    // lookup by name.
    m_chip = c;
    m_chipId = c ? c->GetObjectId() : 0;
    if (c)
        chipName = c->GetName();
}

chip* StateParamGroup::ChipForWalk() const {
    if (chip* c = GetLinkedChip())
        return c;
    // The fallback lets a state without a chip still list parameters: the first dynamic chip at
    // the manager's current Address1 is used. Being const, this method leaves the link unset;
    // GetChip is the one that stores the result.
    const int address1 = Singleton<StateManager>::Instance().GetCurrentAddress1();
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->IsDynamic() && c->GetID1() == address1)
            return c;
    return nullptr;
}

chip* StateParamGroup::GetChip() {
    if (chip* c = GetLinkedChip())
        return c;
    // The fallback is remembered, but the name of a chip restored from the
    // circuit file stays until a chip is really chosen.
    chip* c = ChipForWalk();
    m_chip = c;
    m_chipId = c ? c->GetObjectId() : 0;
    if (c && chipName.empty())
        chipName = c->GetName();
    return c;
}

void StateParamGroup::GetGroupSets(std::vector<ParameterGroupSet>& out) const {
    out.insert(out.end(), groupSets.begin(), groupSets.end());
}

void StateParamGroup::AddGroup(CAMg* cam, const ParameterGroup& group) {
    for (ParameterGroupSet& set : groupSets)
        if (set.GetCam() == cam) {
            set.AddGroup(group);
            return;
        }
    ParameterGroupSet set(cam);
    set.AddGroup(group);
    groupSets.push_back(set);
}

ParameterGroup StateParamGroup::FindGroup(CAMg* cam, const std::string& paramName) const {
    // GetCam gives null for a set that is unbound or has lost its CAM, so without this test a null
    // argument would match the first such set and return its range.
    if (cam)
        for (const ParameterGroupSet& set : groupSets)
            if (set.GetCam() == cam)
                return set.FindGroup(paramName);
    return ParameterGroup(paramName);
}

void StateParamGroup::RemoveSetsNotOnChip() {
    // The linked chip is used without the fallback, so a state that has no live chip loses all its
    // sets here.
    chip* c = GetLinkedChip();
    // Walking from the back means an erase shifts only sets that were already checked.
    for (std::size_t i = groupSets.size(); i-- > 0;) {
        CAMg* cam = groupSets[i].GetCam();
        if (!c || !cam || cam->GetOwner() != c)
            groupSets.erase(groupSets.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::vector<CAMg*> StateParamGroup::CamsOfChip(chip* c) {
    std::vector<CAMg*> cams;
    if (!c)
        return cams;
    CAMSetFromChip finder(c);
    Singleton<CAMManager>::Instance().FindCam(finder);
    for (CAMg* cam : finder.Begin())
        if (cam->GetObjectType() != kObjectIOCell)
            cams.push_back(cam);
    return cams;
}

void StateParamGroup::GetParameterGroups(std::vector<ParameterGroup>& out) const {
    // FindGroup supplies an inactive group for a parameter without a stored range, so the result
    // also holds parameters that are not swept.
    for (CAMg* cam : GetCamsOfChip())
        for (const Dialog_Value& item : cam->GetCurrentDialogItemList().values)
            out.push_back(FindGroup(cam, item.name));
}

void StateParamGroup::GetSweepList(std::vector<SweptParameter>& out) const {
    for (CAMg* cam : GetCamsOfChip())
        for (const Dialog_Value& item : cam->GetCurrentDialogItemList().values)
            if (FindGroup(cam, item.name).GetValueCount() >= 1)
                out.push_back({cam, item.name});
}

long long StateParamGroup::CountSubStates() const {
    // Multiplies the value counts of the stored sets: 2 steps and 4 steps make 3 * 5 = 15. The
    // product is capped after each factor, so 1001 * 1001 becomes 10001 and the next
    // multiplication still fits a long long. Once a negative count has set it to 0 it stays 0.
    long long count = 1;
    bool anyTakesPart = false;
    for (const ParameterGroupSet& set : groupSets)
        for (const ParameterGroup& g : set.Groups()) {
            const int values = g.GetValueCount();
            if (values == 0)
                continue;
            anyTakesPart = true;
            // A taking-part range with no values leaves the sweep without sub-states.
            count = values < 0 ? 0 : std::min(count * values, kMaxSubStates + 1);
        }
    return anyTakesPart ? count : 0;
}

std::string StateParamGroup::CheckBounds() const {
    for (const ParameterGroupSet& set : groupSets)
        for (const ParameterGroup& g : set.Groups()) {
            // The steps are tested before CountSubStates is called, so that by then adding 1 to
            // them cannot overflow an int.
            const long long steps = g.GetNumberOfSteps();
            if (steps > kMaxStepsPerParameter || steps < -kMaxStepsPerParameter)
                return "The sweep '" + groupName + "' has " + std::to_string(steps) +
                       " steps for " + g.GetParamName() + "; a parameter takes at most " +
                       std::to_string(kMaxStepsPerParameter) + " steps.";
        }
    // The limit itself is allowed: two parameters of 99 steps make 100 * 100 = 10000 sub-states
    // and pass, while two of 100 steps make 101 * 101 = 10201 and are refused.
    if (CountSubStates() > kMaxSubStates)
        return "The sweep '" + groupName + "' has more than " + std::to_string(kMaxSubStates) +
               " sub-states; a sweep makes at most " + std::to_string(kMaxSubStates) + ".";
    return std::string();
}

std::string StateParamGroup::GetPersistText() const {
    // Current names of live objects win over the stored ones, so a rename reaches the text; the
    // stored names serve while a chip or CAM is not linked.
    chip* c = GetLinkedChip();
    std::string text = "<StateParamGroup>" + Element("GroupName", XmlEscape(groupName)) +
                       Element("ChipName", XmlEscape(c ? c->GetName() : chipName));
    for (const ParameterGroupSet& set : groupSets) {
        CAMg* cam = set.GetCam();
        text += "<GroupSet>" + Element("CamName", XmlEscape(cam ? cam->GetUserVisibleInstanceName()
                                                                : set.GetCamName()));
        for (const ParameterGroup& g : set.Groups())
            text += "<Group>" + Element("ParamName", XmlEscape(g.GetParamName())) +
                    Element("Min", ShortestDouble(g.GetMin())) +
                    Element("Max", ShortestDouble(g.GetMax())) +
                    Element("NumberOfSteps", std::to_string(g.GetNumberOfSteps())) +
                    Element("logFlag", std::to_string(g.GetLogFlag())) + "</Group>";
        text += "</GroupSet>";
    }
    return text + "</StateParamGroup>";
}

bool StateParamGroup::RestoreFromText(const std::string& text) {
    XmlHelper whole(text);
    XmlHelper inner(whole.TakeElement("StateParamGroup"));
    groupName = XmlUnescape(inner.GetText("GroupName", ""));
    chipName = XmlUnescape(inner.GetText("ChipName", ""));
    // Earlier sets and the old chip link are dropped before the lookup, so a failed lookup cannot
    // leave them beside the new names.
    groupSets.clear();
    m_chip = nullptr;
    m_chipId = 0;
    chip* c = Singleton<ChipManager>::Instance().FindChip(ChipFromName(chipName));
    if (!c)
        return true;
    SetChip(c);
    // The loop ends at the first empty result, so it depends on TakeElement removing the element
    // it returns. The sets are built from a name alone and hold no CAM yet.
    for (std::string setText; !(setText = inner.TakeElement("GroupSet")).empty();) {
        XmlHelper setReader(setText);
        ParameterGroupSet set(XmlUnescape(setReader.GetText("CamName", "")));
        for (std::string groupText; !(groupText = setReader.TakeElement("Group")).empty();) {
            XmlHelper g(groupText);
            ParameterGroup group(XmlUnescape(g.GetText("ParamName", "")));
            group.SetMin(g.GetDouble("Min", 0));
            group.SetMax(g.GetDouble("Max", 0));
            group.SetNumberOfSteps(g.GetInt("NumberOfSteps", 0));
            group.SetLogFlag(g.GetInt("logFlag", 0));
            set.AddGroup(group);
        }
        groupSets.push_back(set);
    }
    return true;
}

void StateParamGroup::AppendSubStateNames(std::vector<std::string>& names) const {
    std::vector<ParameterGroup> groups;
    GetParameterGroups(groups);
    if (groups.empty())
        return;
    // The first taking-part group varies slowest.
    std::vector<std::string> prefixes{std::string()};
    // Each group extends all names made so far by each of its values. Gain with values 1 and 2 and
    // Freq with 10 and 20 give "Gain[1], Freq[10]", "Gain[1], Freq[20]", "Gain[2], Freq[10]" and
    // "Gain[2], Freq[20]".
    for (const ParameterGroup& g : groups) {
        if (g.GetValueCount() == 0)
            continue;
        std::vector<std::string> next;
        for (const std::string& prefix : prefixes)
            for (double v : g.GetValues()) {
                const std::string text = g.GetParamName() + "[" + FormatG(v) + "]";
                next.push_back(prefix.empty() ? text : prefix + ", " + text);
            }
        prefixes = std::move(next);
    }
    // If no group took part, the single empty starting prefix is still here; skipping it gives a
    // state without a sweep no sub-states.
    for (const std::string& name : prefixes)
        if (!name.empty())
            names.push_back(name);
}

int StateParamGroup::GetAddress1() const {
    chip* c = GetLinkedChip();
    return c ? c->GetID1() : -1;
}

int StateParamGroup::GetChipType() const {
    chip* c = GetLinkedChip();
    return c ? c->GetChipType() : kNoChipType;
}

// The message must be empty on entry, because the result is read from it at the end. A missing
// chip leaves removeFlag as the caller preset it, so the state goes; a missing CAM costs only its
// set, and clearing the flag keeps the state although the result is false.
bool StateParamGroup::CheckValidity(std::string& message, bool& removeFlag) {
    chip* c = GetLinkedChip();
    if (c) {
        chipName = c->GetName();
    } else {
        c = Singleton<ChipManager>::Instance().FindChip(ChipFromName(chipName));
        if (!c) {
            m_chip = nullptr;
            m_chipId = 0;
            message = kChipGone;
            return false;
        }
        SetChip(c);
    }
    for (std::size_t i = groupSets.size(); i-- > 0;) {
        std::string reason;
        if (!groupSets[i].Validate(c, reason)) {
            groupSets.erase(groupSets.begin() + static_cast<std::ptrdiff_t>(i));
            message += "\n   " + reason;
            removeFlag = false;
        }
    }
    return message.empty();
}

int StateParamGroup::Compare(const State& other) const {
    if (other.GetTypeName() != kTypeName)
        return State::Compare(other);
    return CompareBytes(groupName, other.GetName());
}

std::vector<double> StateParamGroup::ParseSubStateValues(const std::string& name) {
    std::vector<double> values;
    std::string rest = name;
    // For "Gain[1], Freq[1000]" the first pass takes 1 and cuts the text to ", Freq[1000]", and
    // the second takes 1000. A "]" ahead of the "[" adds a 0 and is cut off as well, so each pass
    // shortens the text and the loop ends.
    for (;;) {
        const std::size_t open = rest.find('[');
        if (open == std::string::npos)
            break;
        const std::size_t close = rest.find(']');
        if (close == std::string::npos)
            break;
        values.push_back(close > open ? LeadingDouble(rest.substr(open + 1, close - open - 1))
                                      : 0.0);
        rest.erase(0, close + 1);
    }
    return values;
}

void StateParamGroup::ProduceImage(ConfigRamImage& image, const std::string& subState) {
    const std::vector<double> values = ParseSubStateValues(subState);
    std::vector<SweptParameter> sweep;
    GetSweepList(sweep);
    // The sizes have to agree before anything is set, since apply indexes the values by position
    // in the sweep list. The parameters get the numbers as written in the name, so a step of
    // 3.3333333 is applied as 3.33333.
    if (sweep.empty() || sweep.size() != values.size())
        throw KvError("Sub-state '" + subState + "' does not match the parameter sweep.");

    // Each CAM takes its value through its variables; the values shown
    // before are remembered and put back the same way, whatever happens.
    std::vector<double> remembered;
    // All old values are read before the first new one is set, so no swept value can end up among
    // them.
    for (const SweptParameter& p : sweep) {
        double v = 0.0;
        for (const Dialog_Value& item : p.cam->GetCurrentDialogItemList().values)
            if (item.name == p.name) {
                v = item.value;
                break;
            }
        remembered.push_back(v);
    }
    auto apply = [&sweep](const std::vector<double>& to) {
        for (std::size_t i = 0; i < sweep.size(); ++i) {
            sweep[i].cam->SetIntVariable("circuit_restore", 1);
            sweep[i].cam->SetDoubleVariable(sweep[i].name, to[i]);
            sweep[i].cam->runDialogEquations();
        }
    };
    // The guard exists before the first parameter is changed, so a throw halfway through apply, or
    // later from routing, still puts the old values back. Its destructor swallows exceptions
    // because one that left it would end the program.
    struct Restore {
        std::function<void()> run;
        ~Restore() {
            try {
                run();
            } catch (...) {
                // a CAM that cannot take its old value back keeps what it has
            }
        }
    } restore{[&] { apply(remembered); }};
    apply(values);

    // The sweep list comes from the CAMs of a single chip, so the owner of the first entry stands
    // for them all. Asking the owner also covers a sweep that was built on the fallback chip,
    // where GetLinkedChip would give null.
    chip* c = dynamic_cast<chip*>(sweep.front().cam->GetOwner());
    if (!c || !Singleton<ChipManager>::Instance().Contains(c))
        throw KvError(std::string(kChipGone));
    image = RoutedImageOfChip(*c);
}
