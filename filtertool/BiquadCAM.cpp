/*
 * Translates filter sections into CAM descriptions and back, and keeps the ordered chain of them.
 * The shape of a section's standard-form numerator picks the mode, while frequency, Q and gain
 * magnitude become requested values; ToStandardBiquad rebuilds s-domain polynomials from those or
 * from the realised values. CamPtrArray derives a design from a whole transfer function, and
 * MergeFrom lays such a design over an existing chain so that GUIDs survive by position. Both
 * directions meet only in the option and parameter maps, so they must agree on keys, choice texts
 * and units.
 */
#include "filtertool/BiquadCAM.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
// 1/(2 pi): 62831.85 rad/s is 10000 Hz, which FoFromNaturalFrequency turns into 10.
constexpr double kHzPerRadian = 0.15915494309189535;

const char* const kLowPassChoice = "Low Pass";
const char* const kHighPassChoice = "High Pass";
const char* const kBandPassChoice = "Band Pass";
const char* const kBandStopChoice = "Band Stop";

// "Fo" is kept in kHz.
double FoFromNaturalFrequency(double w0) {
    return w0 * kHzPerRadian * 0.001;
}

std::string Polarity(double gain) {
    return gain < 0 ? "Inverting" : "Non-inverting";
}

double ValueOr(const std::map<std::string, double>& map, const std::string& key, double fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}
} // namespace

// ---------------------------------------------------------------- BiquadCAM

std::string BiquadCAM::GetOption(const std::string& option) const {
    auto it = options.find(option);
    return it == options.end() ? std::string() : it->second;
}

double BiquadCAM::Lookup(const std::map<std::string, double>& map, const std::string& key) {
    return ValueOr(map, key, 0.0);
}

// Signed percentage: requested 2.0 and realised 2.1 give about 5, realised 1.9 about -5.
double BiquadCAM::GetRealisationError(const std::string& parameter) const {
    double r = GetRequestedValue(parameter);
    return (GetRealisedValue(parameter) - r) / r * 100.0;
}

// Both bounds are inclusive. A limit that was never read back counts as 0, so a positive request
// without an upper limit is outside.
bool BiquadCAM::IsWithinLimits(const std::string& parameter) const {
    double r = GetRequestedValue(parameter);
    return r == 0.0 || (GetLowerLimit(parameter) <= r && r <= GetUpperLimit(parameter));
}

bool BiquadCAM::FromSection(const Biquad& section, const std::string& phase) {
    // Tested before anything is written, so an unstable section leaves the CAM as it was.
    if (!section.IsStable())
        return false;
    bool ok = true;
    if (section.IsSecondOrder())
        ok = FromSecondOrderSection(section);
    else if (section.IsFirstOrder())
        ok = FromFirstOrderSection(section);
    else if (section.Numerator().Equals(Biquad().Numerator()) &&
             section.Denominator().Equals(Biquad().Denominator()))
        ok = SetHold();
    // Any other constant section has no CAM; nothing is set.
    if (ok) {
        // High-pass and band-stop CAMs get no "isp" entry, and the hold CAM keeps the one SetHold
        // wrote, since it has no "filt".
        std::string filt = GetOption("filt");
        if (filt == kLowPassChoice || filt == kBandPassChoice)
            options["isp"] = phase;
    }
    return ok;
}

// The numerator shape in the standard form's basis (S^2, S/Q, 1) decides the CAM's mode.
bool BiquadCAM::FromSecondOrderSection(const Biquad& section) {
    camType = "FilterBiquad";
    options.clear();
    requested.clear();
    const BiquadStandardForm f = section.GetStandardForm();
    const double b2 = f.numerator.Coefficient(2), b1 = f.numerator.Coefficient(1),
                 b0 = f.numerator.Coefficient(0);
    bool ok = true;
    // Creates the entry at once, so it exists even when no shape matches. The reference stays
    // valid while "pol" is added, because inserting into a std::map moves no element.
    std::string& filt = options["filt"];
    // The comparisons with zero are exact. (b2, b1, b0) = (0, 0, 1) is a low pass and (1, 0, 1) a
    // band stop; (1, 1, 1), or a low pass with a tiny rounding residue in b1, matches no mode.
    if (b2 == 0 && b1 == 0 && b0 != 0) {
        filt = kLowPassChoice;
        options["pol"] = Polarity(f.gain);
    } else if (b2 != 0 && b1 == 0 && b0 == 0) {
        filt = kHighPassChoice;
    } else if (b2 == 0 && b1 != 0 && b0 == 0) {
        filt = kBandPassChoice;
    } else if (b2 != 0 && b1 == 0 && b0 != 0) {
        filt = kBandStopChoice;
        // A band stop has separate gains below and above the notch, so these two replace "G". With
        // gain 2, b0 = 0.5 and b2 = 1, Glow is 1 and Ghigh is 2.
        requested["Glow"] = std::fabs(f.gain * b0);
        requested["Ghigh"] = std::fabs(f.gain * b2);
    } else {
        ok = false; // "filt" stays, with no choice
    }
    requested["Fo"] = FoFromNaturalFrequency(f.naturalFrequency);
    requested["Q"] = f.quality;
    // Only the magnitude is kept. The sign survives as "pol" for the low pass alone;
    // ToStandardBiquad makes the other modes negative whatever the sign was here.
    if (GetOption("filt") != kBandStopChoice)
        requested["G"] = std::fabs(f.gain);
    return ok;
}

// Works like the second-order case but without Q, and an unmatched shape leaves "filt" absent
// instead of empty. ToStandardBiquad returns null for either.
bool BiquadCAM::FromFirstOrderSection(const Biquad& section) {
    camType = "FilterBilinear";
    options.clear();
    requested.clear();
    const BiquadStandardForm f = section.GetStandardForm();
    const double b1 = f.numerator.Coefficient(1), b0 = f.numerator.Coefficient(0);
    bool ok = true;
    if (b1 == 0 && b0 != 0) {
        options["filt"] = kLowPassChoice;
        options["pol"] = Polarity(f.gain);
    } else if (b1 != 0 && b0 == 0) {
        options["filt"] = kHighPassChoice;
    } else {
        ok = false;
    }
    requested["Fo"] = FoFromNaturalFrequency(f.naturalFrequency);
    requested["G"] = std::fabs(f.gain);
    return ok;
}

bool BiquadCAM::SetHold() {
    camType = "Hold";
    options.clear();
    requested.clear();
    options["isp"] = "Phase 2";
    return true;
}

// Only the low pass reads "pol"; the other modes of both CAMs invert.
std::unique_ptr<StandardBiquad> BiquadCAM::ToStandardBiquad(bool useRequested) const {
    const std::map<std::string, double>& values = useRequested ? requested : realised;
    const std::string filt = GetOption("filt");
    // Back from kHz to Hz; a missing Fo counts as 1 kHz, a missing gain or Q as 1.
    const double fo = ValueOr(values, "Fo", 1.0) * 1000.0;
    const double g = ValueOr(values, "G", 1.0);
    const double sign = GetOption("pol") == "Inverting" ? -1.0 : 1.0;
    const double w0 = 2.0 * kPi * fo;
    if (camType == "FilterBiquad") {
        const double q = ValueOr(values, "Q", 1.0);
        // Equals w0 squared. As the constant term of the denominator it cancels against the same
        // factor in the low-pass numerator, leaving sign * g at s = 0.
        const double w02 = 4.0 * (kPi * fo) * (kPi * fo);
        // Coefficients are passed from s^2 down to s^0. The band-pass term -g * w0 / q equals the
        // denominator's middle term times -g, so the gain at s = j w0 is exactly -g.
        Polynomial numerator;
        if (filt == kLowPassChoice)
            numerator = Polynomial(0.0, 0.0, sign * g * w02);
        else if (filt == kHighPassChoice)
            numerator = Polynomial(-g, 0.0, 0.0);
        else if (filt == kBandPassChoice)
            numerator = Polynomial(0.0, -g * w0 / q, 0.0);
        else if (filt == kBandStopChoice)
            numerator = Polynomial(-ValueOr(values, "Ghigh", 1.0), 0.0,
                                   -ValueOr(values, "Glow", 1.0) * w02);
        else
            return nullptr;
        return std::make_unique<StandardBiquad>(numerator, Polynomial(1.0, w0 / q, w02));
    }
    if (camType == "FilterBilinear") {
        Polynomial numerator;
        if (filt == kLowPassChoice)
            numerator = Polynomial(0.0, 0.0, sign * g * w0);
        else if (filt == kHighPassChoice)
            numerator = Polynomial(0.0, -g, 0.0);
        else
            return nullptr;
        return std::make_unique<StandardBiquad>(numerator, Polynomial(0.0, 1.0, w0));
    }
    if (camType == "Hold")
        return std::make_unique<StandardBiquad>();
    return nullptr;
}

void BiquadCAM::Assign(const BiquadCAM& other) {
    camType = other.camType;
    name = other.name;
    // Each GUID is judged by itself, so a CAM may keep its own camGuid and still take over the
    // other's chipGuid.
    if (camGuid.empty())
        camGuid = other.camGuid;
    if (chipGuid.empty())
        chipGuid = other.chipGuid;
    options = other.options;
    requested = other.requested;
    // Realised values and limits are replaced too. Assigning a fresh design, where they are empty,
    // makes IsRealisable false for a filter CAM until values are read back.
    realised = other.realised;
    lowerLimit = other.lowerLimit;
    upperLimit = other.upperLimit;
}

bool BiquadCAM::Equals(const BiquadCAM& other) const {
    if (camType != other.camType)
        return false;
    // Walks this CAM's entries only, so an option or parameter that just the other holds is not
    // noticed. Names, GUIDs and realised values play no part.
    for (const auto& [option, choice] : options) {
        if (option == "isp")
            continue;
        auto it = other.options.find(option);
        if (it == other.options.end() || it->second != choice)
            return false;
    }
    for (const auto& [parameter, value] : requested) {
        auto it = other.requested.find(parameter);
        if (it == other.requested.end())
            return false;
        // Two zeros give 0/0: not a difference.
        if (std::fabs((value - it->second) / it->second) > 0.0001)
            return false;
    }
    return true;
}

std::string BiquadCAM::Save(const std::string& elementName, bool) const {
    return "<" + elementName + ">\n" + FormatStringElement("CAMGuid", camGuid) +
           FormatStringElement("ChipGuid", chipGuid) + "</" + elementName + ">\n";
}

bool BiquadCAM::Load(const std::string& text, bool state) {
    bool ok = XmlSerialize::Load(text, state);
    camGuid = ReadString("CAMGuid", "");
    chipGuid = ReadString("ChipGuid", "");
    return ok;
}

// ---------------------------------------------------------------- CamPtrArray

CamPtrArray::CamPtrArray(const CamPtrArray& other) : XmlSerialize(other) {
    *this = other;
}

// Deep copy: each CAM is cloned, and the no-longer-used list is cloned through the copy
// constructor, which comes back here. Without the self-check, clear() would empty the source.
CamPtrArray& CamPtrArray::operator=(const CamPtrArray& other) {
    if (this == &other)
        return *this;
    XmlSerialize::operator=(other);
    m_cams.clear();
    for (const auto& c : other.m_cams)
        m_cams.push_back(std::make_unique<BiquadCAM>(*c));
    m_noLongerUsed =
        other.m_noLongerUsed ? std::make_unique<CamPtrArray>(*other.m_noLongerUsed) : nullptr;
    return *this;
}

BiquadCAM& CamPtrArray::GetAt(int index) {
    if (index < 0 || index >= GetSize())
        throw InvalidArgumentError("CAM " + std::to_string(index) + " does not exist.");
    return *m_cams[index];
}

const BiquadCAM& CamPtrArray::GetAt(int index) const {
    return const_cast<CamPtrArray*>(this)->GetAt(index);
}

void CamPtrArray::RemoveAt(int index) {
    // Called only for its range check, which throws before erase could get a bad iterator.
    GetAt(index);
    m_cams.erase(m_cams.begin() + index);
}

void CamPtrArray::RemoveAll() {
    m_cams.clear();
    m_noLongerUsed.reset();
}

CamPtrArray& CamPtrArray::NoLongerUsed() {
    if (!m_noLongerUsed)
        m_noLongerUsed = std::make_unique<CamPtrArray>();
    return *m_noLongerUsed;
}

void CamPtrArray::FromTransferFunction(const TransferFunction& tf) {
    RemoveAll();
    for (int i = 0; i < tf.GetSectionCount(); ++i) {
        auto cam = std::make_unique<BiquadCAM>();
        cam->FromSection(tf.GetBiquad(i), "Phase 1"); // a section without a CAM keeps no type
        // Chain positions can therefore differ from section indices: with a unity section in the
        // middle of three, section 2 becomes CAM 1.
        if (cam->camType != "Hold")
            m_cams.push_back(std::move(cam));
    }
}

void CamPtrArray::MergeFrom(const CamPtrArray& designed) {
    if (&designed == this)
        return;
    const int n = GetSize(), m = designed.GetSize();
    for (int i = 0; i < m; ++i) {
        if (i < n) {
            // Updates the object in place, so its GUIDs and any reference to it stay valid.
            m_cams[i]->Assign(*designed.m_cams[i]);
        } else {
            auto cam = std::make_unique<BiquadCAM>();
            cam->Assign(*designed.m_cams[i]);
            m_cams.push_back(std::move(cam));
        }
    }
    if (m < n) {
        m_noLongerUsed = std::make_unique<CamPtrArray>();
        // With n = 3 and m = 1, CAM 1 goes in first and CAM 2 before it, giving 2, 1. The
        // moved-from slots are null until resize drops them.
        for (int i = m; i < n; ++i) // each goes to the front of the list
            m_noLongerUsed->m_cams.insert(m_noLongerUsed->m_cams.begin(), std::move(m_cams[i]));
        m_cams.resize(m);
    }
}

// Numbers start at 0. Assign copies names, so a later MergeFrom overwrites those given here.
void CamPtrArray::NameCams(const std::string& base) {
    for (int i = 0; i < GetSize(); ++i)
        m_cams[i]->name = base + "_" + std::to_string(i);
}

bool CamPtrArray::EqualsArray(const CamPtrArray& other) const {
    if (GetSize() != other.GetSize())
        return false;
    for (int i = 0; i < GetSize(); ++i)
        if (!m_cams[i]->Equals(*other.m_cams[i]))
            return false;
    return true;
}

std::string CamPtrArray::Save(const std::string& name, bool state) const {
    std::string text = "<" + name + ">\n" + SaveRepeated("CamGuids", state, m_cams);
    if (m_noLongerUsed)
        text += m_noLongerUsed->Save("NoLongerUsedCams", state);
    return text + "</" + name + ">\n";
}

bool CamPtrArray::Load(const std::string& text, bool state) {
    bool ok = XmlSerialize::Load(text, state);
    // Must come before the nested list is read, since it also discards the no-longer-used list.
    RemoveAll();
    std::string unused = GetElementText("NoLongerUsedCams");
    // NoLongerUsed() creates the list on demand, so without a saved element it stays null. A
    // failure here only clears ok; the main chain is still loaded.
    if (!unused.empty() && !NoLongerUsed().Load(unused, state))
        ok = false;
    if (!LoadRepeated("CamGuids", state, m_cams))
        ok = false;
    return ok;
}
