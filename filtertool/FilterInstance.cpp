/*
 * Holds a filter instance's data, turns it into XML text and back, and derives clock dividers from
 * the filter's poles and zeros. A FilterInstance owns its filter and a ClockData that points at
 * that same filter, so copying has to keep this pair together. Saving nests one element per part;
 * loading takes each part out of the text and lets it read its own values, going on after a
 * failure and reporting it in the result. The link to chips and CAMs is written and read only when
 * the state flag is set. FilterInstanceArray owns the instances and gives them unique names.
 */
#include "filtertool/FilterInstance.h"

#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

// ---------------------------------------------------------------- ClockData

ClockData& ClockData::operator=(const ClockData& other) {
    // The filter pointer is left out on purpose: copied, it would tie these settings to the other
    // instance's filter.
    XmlSerialize::operator=(other);
    ChipClock = other.ChipClock;
    AutoClock = other.AutoClock;
    AutoSysClock = other.AutoSysClock;
    return *this;
}

// Example: one section with two poles at 1000 Hz and no zeros has a geometric mean of 1000 Hz,
// times 100 gives 100 kHz, which lies between the clamps of 10 kHz and 300 kHz. A filter without
// sections gives 1.0 * 100 = 100.
double ClockData::TargetClock() const {
    TransferFunction tf = m_filter->GetTransferFunction();
    double product = 1.0;
    int count = 0;
    double lowest = 0.0, highest = 0.0;
    double limit = 100.0;
    for (int i = 0; i < tf.GetSectionCount(); ++i) {
        const Biquad& s = tf.GetBiquad(i);
        Complex poles[2], zeros[2];
        int np = s.GetPoles(poles, 2), nz = s.GetZeros(zeros, 2);
        for (int k = 0; k < np; ++k) {
            double f = std::abs(poles[k]) / kTwoPi;
            product *= f;
            ++count;
            // 0.0 marks "no pole seen yet" here and for the highest frequency.
            if (lowest == 0.0 || f < lowest)
                lowest = f;
            if (highest == 0.0 || f > highest)
                highest = f;
        }
        for (int k = 0; k < nz; ++k) {
            double f = std::abs(zeros[k]) / kTwoPi;
            // A zero at the origin would turn the whole product, and with it the geometric mean,
            // into 0.
            if (f == 0.0)
                continue;
            product *= f;
            ++count;
            if (np == 2 && nz == 2) {
                // The ratio is folded to 1 or more, so a zero below its pole counts like one
                // equally far above it. A zero at 1200 Hz with a pole at 1000 Hz gives 1.2 and a
                // limit of 75; the smallest limit of all sections wins.
                double r = std::abs(zeros[k]) / std::abs(poles[k]);
                if (r < 1.0)
                    r = 1.0 / r;
                double l = r > 2.5   ? 10.0
                           : r > 2.0 ? 25.0
                           : r > 1.5 ? 50.0
                           : r > 1.1 ? 75.0
                                     : 100.0;
                limit = std::min(limit, l);
            }
        }
    }
    double target = (count > 0 ? std::pow(product, 1.0 / count) : 1.0) * limit;
    if (target > 300.0 * lowest && lowest != 0.0)
        target = 300.0 * lowest;
    // This clamp comes last and so wins when the poles lie more than a factor of 30 apart: with
    // 100 Hz and 10 kHz the upper bound gives at most 30 kHz, and this line raises it to 100 kHz.
    if (target < 10.0 * highest)
        target = 10.0 * highest;
    return target;
}

// Both clocks are compared with TargetClock(), so they must be in Hz as well.
void ClockData::ChooseClockDividers(double masterClock, double systemClock, int& p, int& q) const {
    p = q = 1;
    const double target = TargetClock();
    auto divisor = [](int i) { return i == 0 ? 1 : 2 * i; }; // 1, 2, 4, ... 510
    if (systemClock != -1.0) {
        double best = 0.0;
        for (int i = 0; i <= 255; ++i) {
            int d = divisor(i);
            double e = systemClock / d - target;
            // Here the nearest clock wins, even one below the target. For 1 MHz and a target of
            // 300 kHz, divider 2 misses by 200 kHz and 4 by only 50 kHz, so q becomes 4. The test
            // for a negative error follows the comparison so that this first clock below the
            // target still takes part.
            if (i == 0 || std::fabs(e) < best) {
                best = std::fabs(e);
                q = d;
            }
            if (e < 0)
                break;
        }
        return;
    }
    double best = masterClock;
    for (int i = 0; i <= 255; ++i) {
        for (int j = 0; j <= 255; ++j) {
            int a = divisor(i), b = divisor(j);
            double e = masterClock / (double(a) * b) - target;
            // With both dividers free, a clock below the target is never taken; larger values of b
            // only lower it further, so the inner loop ends. When the master clock itself is below
            // the target, both dividers stay 1.
            if (e < 0)
                break;
            if (e < best) {
                best = e;
                p = a;
                q = b;
            }
        }
    }
    // The search meets small values of a first and keeps the first of equal results, so the larger
    // divider often lands in q. For 24 MHz and a target of 100 kHz it finds 1 and 240, which
    // become p = 240 and q = 1.
    if (p < q)
        std::swap(p, q);
}

std::string ClockData::Save(const std::string& name, bool) const {
    return "<" + name + ">\n" + FormatIntElement("ChipClock", ChipClock) +
           FormatBoolElement("AutoClock", AutoClock) +
           FormatBoolElement("AutoSysClock", AutoSysClock) + "</" + name + ">\n";
}

bool ClockData::Load(const std::string& text, bool state) {
    bool ok = XmlSerialize::Load(text, state);
    // The second arguments are the fallbacks for missing elements and match the initial values in
    // the class.
    ChipClock = ReadInt("ChipClock", 0);
    AutoClock = ReadBool("AutoClock", true);
    AutoSysClock = ReadBool("AutoSysClock", false);
    return ok;
}

// ---------------------------------------------------------------- ScaleSettings

bool ScaleSettings::Load(const std::string& text, bool state) {
    bool ok = XmlSerialize::Load(text, state);
    // These fallbacks are shared by all axes and differ from the ranges that the subclass
    // constructors set. Mode is taken as it stands; CheckedMode repairs it when a text is asked
    // for.
    Start = ReadDouble("Start", 0.0);
    Stop = ReadDouble("Stop", 1.0);
    Auto = ReadBool("Auto", true);
    Mode = ReadInt("Mode", 0);
    return ok;
}

std::string ScaleSettings::SaveBase(const std::string& name) const {
    return FormatTextElement(
        name, FormatDoubleElement("Start", Start) + FormatDoubleElement("Stop", Stop) +
                  FormatBoolElement("Auto", Auto) + FormatIntElement("Mode", Mode));
}

std::string ScaleSettings::Save(const std::string& name, bool) const {
    return SaveBase(name);
}

// Writes the repaired value back, so the text getters cannot be const. With a count of 3, a loaded
// mode of 5 becomes 0.
int ScaleSettings::CheckedMode(int count) {
    if (Mode < 0 || Mode >= count)
        Mode = 0;
    return Mode;
}

std::string FrequencyScaleSettings::GetUnitText() {
    // Called only for the repair, since both modes share the unit.
    CheckedMode(2);
    return "Hz";
}
std::string FrequencyScaleSettings::GetModeName() {
    return CheckedMode(2) == 0 ? "Log Scale" : "Linear Scale";
}

std::string MagnitudeScaleSettings::GetUnitText() {
    // The order must match the names in GetModeName, as the same mode indexes both tables.
    static const char* const units[] = {"dB", "V/V", ""};
    return units[CheckedMode(3)];
}
std::string MagnitudeScaleSettings::GetModeName() {
    static const char* const names[] = {"Decibels", "Volts per Volt", "Off"};
    return names[CheckedMode(3)];
}
std::string MagnitudeScaleSettings::Save(const std::string& name, bool) const {
    // The common values sit one level deeper here, inside PlotScaleSettings, while the base class
    // writes them directly into the named element. Loading still reads them by name from the whole
    // text.
    return FormatTextElement(name, SaveBase("PlotScaleSettings") +
                                       FormatBoolElement("ShowParameterLines", ShowParameterLines));
}
bool MagnitudeScaleSettings::Load(const std::string& text, bool state) {
    bool ok = ScaleSettings::Load(text, state);
    ShowParameterLines = ReadBool("ShowParameterLines", true);
    return ok;
}

std::string PhaseScaleSettings::GetUnitText() {
    static const char* const units[] = {"rad", "deg", ""};
    return units[CheckedMode(3)];
}
std::string PhaseScaleSettings::GetModeName() {
    static const char* const names[] = {"Radians", "Degrees", "Off"};
    return names[CheckedMode(3)];
}
std::string PhaseScaleSettings::Save(const std::string& name, bool) const {
    return FormatTextElement(name, SaveBase("PlotScaleSettings") +
                                       FormatBoolElement("WrapPhase", WrapPhase));
}
bool PhaseScaleSettings::Load(const std::string& text, bool state) {
    bool ok = ScaleSettings::Load(text, state);
    WrapPhase = ReadBool("WrapPhase", false);
    return ok;
}

std::string DelayScaleSettings::GetUnitText() {
    return CheckedMode(2) == 0 ? "s" : "";
}
std::string DelayScaleSettings::GetModeName() {
    return CheckedMode(2) == 0 ? "Group Delay" : "Off";
}

std::string ImagAxisScaleSettings::GetUnitText() {
    return CheckedMode(2) == 0 ? "j (rad/s)" : "j (Hz)";
}
std::string ImagAxisScaleSettings::GetModeName() {
    return CheckedMode(2) == 0 ? "rad/s (w)" : "Hz (f)";
}

std::string RealAxisScaleSettings::GetUnitText() {
    return CheckedMode(2) == 0 ? "rad/s" : "Hz";
}
std::string RealAxisScaleSettings::GetModeName() {
    return CheckedMode(2) == 0 ? "rad/s (w)" : "Hz (f)";
}

// ---------------------------------------------------------------- FilterInstance

FilterInstance::FilterInstance() : clockData(filter) {}

// PrependHoldCAM and InstanceIndex are missing from this list on purpose: their initializers in
// the class bind them to this object's own fields, where a default copy would bind them to the
// other's. A new field has to be added here and in operator=.
FilterInstance::FilterInstance(const FilterInstance& other)
    : XmlSerialize(other), filter(other.filter), name(other.name),
      prependHoldCam(other.prependHoldCam), clockData(other.clockData),
      instanceIndex(other.instanceIndex), instanceGuid(other.instanceGuid),
      chipGuids(other.chipGuids), realisedCams(other.realisedCams),
      frequencyScale(other.frequencyScale), magnitudeScale(other.magnitudeScale),
      phaseScale(other.phaseScale), delayScale(other.delayScale),
      imagAxisScale(other.imagAxisScale), realAxisScale(other.realAxisScale) {
    // The copied ClockData still points at the other instance's filter, which may be changed or
    // destroyed independently.
    clockData.RebindFilter(filter);
}

// Written by hand because the reference members rule out a default assignment.
FilterInstance& FilterInstance::operator=(const FilterInstance& other) {
    if (this == &other)
        return *this;
    XmlSerialize::operator=(other);
    filter = other.filter;
    name = other.name;
    prependHoldCam = other.prependHoldCam;
    clockData = other.clockData; // keeps the reference to this instance's filter
    instanceIndex = other.instanceIndex;
    instanceGuid = other.instanceGuid;
    chipGuids = other.chipGuids;
    realisedCams = other.realisedCams;
    frequencyScale = other.frequencyScale;
    magnitudeScale = other.magnitudeScale;
    phaseScale = other.phaseScale;
    delayScale = other.delayScale;
    imagAxisScale = other.imagAxisScale;
    realAxisScale = other.realAxisScale;
    return *this;
}

std::string FilterInstance::Save(const std::string& elementName, bool state) const {
    std::string text =
        "<" + elementName + ">\n" + FormatStringElement("InstanceName", name) +
        filter.Save("Filter", state) + frequencyScale.Save("FrequencyScaleSettings", state) +
        magnitudeScale.Save("MagnitudeScaleSettings", state) +
        phaseScale.Save("PhaseScaleSettings", state) +
        delayScale.Save("DelayScaleSettings", state) +
        imagAxisScale.Save("ImagAxisScaleSettings", state) +
        realAxisScale.Save("RealAxisScaleSettings", state) + clockData.Save("ClockData", state) +
        FormatBoolElement("PrependHoldCAM", prependHoldCam);
    // Without the state flag the text describes only the design, with no tie to any chip or CAM.
    if (state) {
        text += "<InstanceState>\n" + FormatIntElement("InstanceIndex", instanceIndex) +
                FormatStringElement("InstanceGUID", instanceGuid);
        for (const std::string& guid : chipGuids)
            text += FormatStringElement("ChipGUID", guid);
        text += realisedCams.Save("RealizedCamGuids", state) + "</InstanceState>\n";
    }
    return text + "</" + elementName + ">\n";
}

// A failed part does not stop the load, so on false the instance holds a mix of loaded values and
// fallbacks. Without the state flag the link fields keep what they held before.
bool FilterInstance::Load(const std::string& text, bool state) {
    bool ok = XmlSerialize::Load(text, state);
    name = ReadString("InstanceName", "filt0");
    // Each composite child is taken out whole before its values are read, so that names
    // inside one child ("Start", "Mode", ...) cannot be mistaken for another's.
    struct Child {
        const char* element;
        XmlSerialize* object;
    } children[] = {{"Filter", &filter},
                    {"FrequencyScaleSettings", &frequencyScale},
                    {"MagnitudeScaleSettings", &magnitudeScale},
                    {"PhaseScaleSettings", &phaseScale},
                    {"DelayScaleSettings", &delayScale},
                    {"ImagAxisScaleSettings", &imagAxisScale},
                    {"RealAxisScaleSettings", &realAxisScale},
                    {"ClockData", &clockData}};
    for (const Child& child : children)
        if (!child.object->Load(GetElementText(child.element), state))
            ok = false;
    prependHoldCam = ReadBool("PrependHoldCAM", true);
    if (state) {
        // Read through an object of its own, so the lookups see nothing outside InstanceState.
        // When that element is missing, the load fails and the index, GUID and chip list are still
        // reset.
        XmlSerialize link(GetElementText("InstanceState"));
        if (link.GetKeptText().empty())
            ok = false;
        instanceIndex = link.ReadInt("InstanceIndex", 0);
        instanceGuid = link.ReadString("InstanceGUID", "");
        chipGuids.clear();
        // Repeated elements end at the first missing (or empty) one.
        for (std::string g = link.GetElementText("ChipGUID"); !g.empty();
             g = link.GetElementText("ChipGUID")) {
            // Exactly kMaxRepeated GUIDs are accepted; one more ends the loop and fails the load.
            if (int(chipGuids.size()) >= kMaxRepeated) {
                ok = false;
                break;
            }
            chipGuids.push_back(XmlSerialize::UnescapeText(g));
        }
        if (!realisedCams.Load(link.GetElementText("RealizedCamGuids"), state))
            ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------- FilterInstanceArray

FilterInstance& FilterInstanceArray::GetAt(int index) {
    if (index < 0 || index >= GetSize())
        throw InvalidArgumentError("Filter instance " + std::to_string(index) + " does not exist.");
    // Instances are held by pointer, so this reference outlives growth of the array but not the
    // removal of its instance.
    return *m_instances[index];
}

const FilterInstance& FilterInstanceArray::GetAt(int index) const {
    return const_cast<FilterInstanceArray*>(this)->GetAt(index);
}

int FilterInstanceArray::Add(std::unique_ptr<FilterInstance> instance) {
    m_instances.push_back(std::move(instance));
    return GetSize() - 1;
}

void FilterInstanceArray::RemoveAt(int index) {
    // Called for its range check, which throws before erase could get a bad position.
    GetAt(index);
    m_instances.erase(m_instances.begin() + index);
}

// The comparison is exact, including case; an index of -1 excepts no instance.
bool FilterInstanceArray::IsNameUsed(const std::string& name, int exceptIndex) const {
    for (int i = 0; i < GetSize(); ++i)
        if (i != exceptIndex && m_instances[i]->name == name)
            return true;
    return false;
}

// Ends because a finite array cannot use every number; with "filt0" and "filt1" taken, "filt"
// gives "filt2".
std::string FilterInstanceArray::MakeUniqueName(const std::string& base, int exceptIndex) const {
    for (long long i = 0;; ++i) {
        std::string candidate = base + std::to_string(i);
        if (!IsNameUsed(candidate, exceptIndex))
            return candidate;
    }
}

std::string FilterInstanceArray::MakeNameUnique(int index) {
    if (index < 0 || index >= GetSize())
        return {};
    std::string& name = m_instances[index]->name;
    if (!IsNameUsed(name, index))
        return name;
    std::string base = name;
    // Trailing digits go first, so a second "filt12" becomes "filt0" if that is free, not
    // "filt120". A name of digits alone leaves an empty base and becomes a plain number.
    while (!base.empty() && base.back() >= '0' && base.back() <= '9')
        base.pop_back();
    name = MakeUniqueName(base, index);
    return name;
}

std::string FilterInstanceArray::Save(const std::string& name, bool state) const {
    return "<" + name + ">\n" + SaveRepeated("FilterInstance", state, m_instances) + "</" + name +
           ">\n";
}

bool FilterInstanceArray::Load(const std::string& text, bool state) {
    bool ok = XmlSerialize::Load(text, state);
    // The old instances are gone even when the load then fails.
    m_instances.clear();
    if (!LoadRepeated("FilterInstance", state, m_instances))
        ok = false;
    // A text without a single instance counts as a failure.
    return ok && !m_instances.empty();
}
