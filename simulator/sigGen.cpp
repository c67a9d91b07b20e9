/*
 * Computes the test signal's voltage at a simulated time and keeps the settings behind it.
 * GetValue evaluates the chosen waveform once per time step and splits the result between the two
 * terminals in differential mode; periodic waveforms first pass through GetPhaseTime, while pulse
 * and data signals walk forward from state kept between calls, so times should normally rise. The
 * rest serves the settings dialog: SaveCopies and RestoreCopies bracket an edit, CheckField and
 * GetLayout hold its rules, and a data file that failed to load leaves needsDataReload set until
 * it is read or another waveform is chosen.
 */
#include "simulator/sigGen.h"

#include <cctype>
#include <cmath>

#include "circuit/ChipClocks.h"
#include "foundation/CFormat.h"
#include "foundation/NumberFormat.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "simulator/SimulatorHooks.h"
#include "simulator/TenDecimalCarry.h"

namespace {

// The constant of the sine as the generator has always used it.
constexpr double kTwoPi = 6.28318530718;

// Same format as FieldText, so descriptions and limit messages show numbers as the dialog's fields
// do.
std::string F(double value) {
    return FormatWithUnitPrefix(value, 5, kUnitPrefixJoinedForm);
}

// The picture ids: rows by waveform type 1..6, columns single-ended,
// differential, single-ended mirrored, differential mirrored.
constexpr int kPictures[6][4] = {
    {4095, 4101, 4129, 4123}, // data file
    {4096, 4102, 4130, 4124}, // pulse
    {4097, 4103, 4131, 4125}, // sawtooth
    {4098, 4104, 4132, 4126}, // sine
    {4099, 4105, 4133, 4127}, // square
    {4100, 4106, 4122, 4128}, // triangle
};

// Waveform buttons and their types.
constexpr int kButtons[6][2] = {
    {sigGen::kSineButton, sigGen::kSine},         {sigGen::kSquareButton, sigGen::kSquare},
    {sigGen::kTriangleButton, sigGen::kTriangle}, {sigGen::kSawtoothButton, sigGen::kSawtooth},
    {sigGen::kPulseButton, sigGen::kPulse},       {sigGen::kDataFileButton, sigGen::kDataFile},
};

} // namespace

// SetDataFile falls back on this box when it has no other waveform type to switch to and no
// dataFileNotLoaded hook is installed.
void ShowSignalGeneratorLoadError(const std::string& path) {
    ShowMessageBox("Signal data file not found in present location:\n\n" + path +
                       "\n\nor is being used by another application. Please make this file "
                       "accessible, select\nanother data file, or change signal generator type "
                       "(sine, triangle, sawtooth, etc.).",
                   "Signal Generator Load Error", kMbOk | kMbIconExclamation);
}

// Fills the copies with the defaults, so RestoreCopies has valid values even before the first
// SaveCopies.
sigGen::sigGen() {
    SaveCopies();
}

// ---- values ------------------------------------------------------------------

double sigGen::GetValue(double t, bool positive) {
    // A time that runs backwards, or zero, means a new run: the cached value is dropped, and the
    // cached time becomes -0.1 so that t = 0 is evaluated afresh.
    if (lastTime > t || t == 0) {
        lastTime = -0.1;
        lastValue = 0;
    }
    // Both terminals of a pair ask at the same t. Evaluating once gives them the same value and
    // keeps the second request from advancing the pulse and data state again.
    if (t != lastTime) {
        lastTime = t;
        lastValue = WaveformValue(t);
    }
    if (!differential)
        return lastValue;
    // The terminals swing in opposite directions by half the signal, so their difference is the
    // full value. With a common mode of 2.5 V and a signal of 1 V they give 3.0 V and 2.0 V.
    return positive ? commonModeOffset + lastValue * 0.5 : commonModeOffset - lastValue * 0.5;
}

// Pulse and data take the raw time, since they keep their own position; the other waveforms need
// the position within one period. An unknown type gives 0 V.
double sigGen::WaveformValue(double t) {
    switch (waveformType) {
    case kSine:
        return SineValue(GetPhaseTime(t));
    case kSquare:
        return SquareValue(GetPhaseTime(t));
    case kTriangle:
        return TriangleValue(GetPhaseTime(t));
    case kSawtooth:
        return SawtoothValue(GetPhaseTime(t));
    case kPulse:
        return PulseValue(t);
    case kDataFile:
        return GetDataValue(t);
    default:
        return 0.0;
    }
}

namespace {

// fmod(x, p), from the whole periods n of the last time when they still fit. For x > 0 and
// p > 0 the remainder r = x - n p of the true quotient's whole part n lies in [0, p) and is a
// double, so the fused x - n p (one rounding) is r itself. For any other whole n the exact
// x - n p is at least p, or below 0 by at least p - r (at least the least subnormal), and
// rounds to at least p, or below 0: the test 0 <= r < p takes only the true remainder.
inline double PositionInPeriod(double x, double p, double& n, bool fused) {
#if defined(__x86_64__)
    // The flag must be tested before the instruction below, which a processor without fused
    // multiply-add cannot execute.
    if (fused && x > 0 && p > 0) {
        const auto remainder = [x, p](double whole) {
            double r = x;
            __asm__("vfnmadd231sd %2, %1, %0" : "+x"(r) : "x"(whole), "x"(p)); // x - whole p
            return r;
        };
        // Successive times mostly fall in the same period, so the stored count usually fits and
        // the division is saved. With p = 1 ms and n = 3, x = 3.25 ms gives 0.25 ms at once; x =
        // 4.1 ms gives 1.1 ms, which is not below p, and n is worked out again as 4.
        double r = remainder(n);
        if (r >= 0 && r < p)
            return r;
        // The quotient is rounded and may land on the neighbouring whole number, so its remainder
        // goes through the same test before it is used.
        n = std::trunc(x / p);
        r = remainder(n);
        if (r >= 0 && r < p)
            return r;
        n = 0;
    }
#else
    (void)n;
    (void)fused;
#endif
    // Reached for a zero or negative time, without the fused instruction, or when neither count
    // passed the test.
    return std::fmod(x, p);
}

} // namespace

// Turns a time into the position within one period, with the phase applied as an advance in time.
// At zero frequency there is no period, and the time passes through unchanged.
double sigGen::GetPhaseTime(double t) const {
    if (frequency == 0)
        return t;
    // The phase's advance and the period, worked out again only when a setting changes.
    if (!(phase == phaseTime.phase && frequency == phaseTime.frequency)) {
        // Brings the phase into one turn, negative angles included: -90 degrees gives -0.25, then
        // 0.75, which at 1 kHz is an advance of 0.75 ms.
        double f = std::fmod(phase, 360.0) / 360.0;
        if (f < 0)
            f += 1.0;
        // The stored period count restarts at 0 because a count made with the old period means
        // nothing for the new one.
        phaseTime = {phase, frequency, f / frequency, 1.0 / frequency, 0.0,
                     ten_decimal::FusedAvailable()};
    }
    return PositionInPeriod(t + phaseTime.advance, phaseTime.period, phaseTime.periods,
                            phaseTime.fused);
}

// At zero frequency the sine term vanishes and the output stays at dcOffset.
double sigGen::SineValue(double ts) const {
    return amplitude * std::sin(ts * frequency * kTwoPi) + dcOffset;
}

// The duty cycle is a percentage of the period: at 1 kHz and 25 the output is high up to and
// including 0.25 ms. Zero frequency uses a huge period in place of a division by zero.
double sigGen::SquareValue(double ts) const {
    const double p = frequency == 0 ? 1e30 : 1.0 / frequency;
    return ts <= p * dutyCycle * 0.01 ? dcOffset + amplitude : dcOffset - amplitude;
}

double sigGen::TriangleValue(double ts) const {
    const double p = frequency == 0 ? 1e30 : 1.0 / frequency;
    const double k = 4.0 * amplitude * frequency;
    if (ts < p * 0.25)
        return dcOffset + k * ts;
    if (ts < p * 0.75)
        return dcOffset + 2.0 * amplitude - k * ts;
    return dcOffset - 4.0 * amplitude + k * ts;
}

// Rises from dcOffset - amplitude at the start of the period towards dcOffset + amplitude at its
// end, then drops back.
double sigGen::SawtoothValue(double ts) const {
    return 2.0 * amplitude * frequency * ts - amplitude + dcOffset;
}

// A pulse that lies wholly between the previous and this evaluation still
// shows for one step.
double sigGen::PulseValue(double t) {
    // After a restart the old position may lie past the pulse, which would hide a skipped pulse
    // from the test below.
    if (t < pulsePrevTime)
        pulsePrevTime = t;
    // A period of zero means a single pulse that does not repeat.
    const double d = pulsePeriod > 0 ? std::fmod(t, pulsePeriod) : t;
    const double end = pulseDelay + pulseWidth;
    // The second half catches a step that jumps over the pulse: with a delay of 1 us and a width
    // of 1 ns, going from 0.9 us to 1.1 us still yields the high level.
    const bool high = (pulseDelay <= d && d <= end) || (pulsePrevTime <= pulseDelay && d >= end);
    // Keeps the position within the period, not the absolute time, because it is compared with
    // pulseDelay.
    pulsePrevTime = d;
    return high ? dcOffset + amplitude : dcOffset;
}

// The data play once, walked forward with the two points around the time, and
// then hold their last value.
double sigGen::GetDataValue(double t) {
    if (!HasData())
        return 0.0;
    const SignalPoints& data = *this->data;
    // A readPosition of 0 asks for a fresh start; otherwise it is the index of the next point to
    // fetch. Points 0 and 1 form the first interval, hence 2; a single point serves as both ends.
    if (readPosition == 0 || t < prevTime) {
        lastDataTime = data.back().first;
        prevTime = data[0].first;
        prevValue = data[0].second;
        const auto& second = data.size() > 1 ? data[1] : data[0];
        nextTime = second.first;
        nextValue = second.second;
        readPosition = 2;
    }
    if (t < 0)
        t = 0;
    if (t > lastDataTime)
        t = lastDataTime;
    // Moves the interval on until it contains t, over several points if the step is long. The walk
    // costs little because it resumes where the last call stopped.
    while (t > nextTime && readPosition < data.size()) {
        prevTime = nextTime;
        prevValue = nextValue;
        nextTime = data[readPosition].first;
        nextValue = data[readPosition].second;
        ++readPosition;
    }
    double v = prevValue;
    // Interpolates linearly: between (0 ms, 0) and (1 ms, 2), t = 0.25 ms gives 0.5. Two points at
    // practically the same time would divide by zero, so the earlier value is kept.
    if (std::fabs(nextTime - prevTime) >= 1e-30)
        v = prevValue + (t - prevTime) * (nextValue - prevValue) / (nextTime - prevTime);
    // Only scaled data (WAV) is multiplied by the amplitude; text data is used as read.
    if (dataScaled)
        v *= amplitude;
    return v + dcOffset;
}

// ---- modes ---------------------------------------------------------------------

double sigGen::MidLevel() const {
    return FamilyConstantsOfType(chipType).midLevelVolts;
}

// A single-ended offset includes the chip family's mid level, while in differential mode
// commonModeOffset carries that level. With a mid level of 2.5 V, an offset of 2.5 V becomes 0 and
// returns to 2.5 V on the way back.
void sigGen::ShiftOffsetForMode(bool toDifferential) {
    dcOffset += toDifferential ? -MidLevel() : MidLevel();
}

// The offset shifts only on a real change; repeating the same mode would otherwise move it again.
void sigGen::SetDifferential(bool on) {
    if (on != differential)
        ShiftOffsetForMode(on);
    differential = on;
}

void sigGen::ApplyChipDefaults() {
    commonModeOffset = MidLevel();
    // The copy is updated too, so that RestoreCopies does not bring back the level from before the
    // chip was known.
    copies.commonModeOffset = commonModeOffset;
    if (!differential)
        dcOffset = commonModeOffset;
}

// ---- data files ----------------------------------------------------------------------

std::string sigGen::FileTitleOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives at most three characters in upper case, so "tone.wav" gives "WAV"; three blanks stand for
// a missing extension.
std::string sigGen::ExtensionOf(const std::string& title) {
    const std::size_t dot = title.find_last_of('.');
    if (dot == std::string::npos || dot + 1 >= title.size())
        return "   ";
    std::string ext = title.substr(dot + 1, 3);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// The shared empty list lets callers hold a reference even when no data is loaded.
const SignalPoints& sigGen::GetData() const {
    static const SignalPoints none;
    return data ? *data : none;
}

void sigGen::DiscardData() {
    data.reset();
    readPosition = 0;
}

// Names the file without reading it. dataScaled is set from the extension already, since GetLayout
// and GetDescription depend on it, and the points of the former file are dropped.
void sigGen::SetDataFilePath(const std::string& path) {
    dataFilePath = path;
    dataFileTitle = FileTitleOf(path);
    dataScaled = ExtensionOf(dataFileTitle) == "WAV";
    DiscardData();
}

void sigGen::SetData(std::shared_ptr<const SignalPoints> points, bool scaled) {
    data = std::move(points);
    dataScaled = scaled;
    readPosition = 0;
}

// Installs whatever was read, even on failure, so the caller must discard the data when this
// returns false, as SetDataFile does.
bool sigGen::LoadDataFile(const std::string& extension) {
    std::string ext = extension;
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool wav = ext == "WAV";
    auto points = std::make_shared<SignalPoints>();
    const bool ok = wav ? SignalDataFile::ReadWav(dataFilePath, *points)
                        : SignalDataFile::ReadText(dataFilePath, *points);
    SetData(std::move(points), wav);
    return ok;
}

// Returns true only when the points were read. With another waveform selected it just stores the
// path and returns false.
bool sigGen::SetDataFile(const std::string& path, int fallbackType) {
    dataFilePath = path;
    dataFileTitle = FileTitleOf(path);
    if (waveformType != kDataFile)
        return false;
    const bool ok = LoadDataFile(ExtensionOf(dataFileTitle));
    if (ok) {
        needsDataReload = false;
        readPosition = 0;
        return true;
    }
    DiscardData();
    // A non-zero fallback replaces the waveform type without a message. Callers that pass
    // kDataFile therefore keep the type and deal with the failure themselves; zero marks the file
    // for reloading and reports it.
    if (fallbackType != 0) {
        waveformType = fallbackType;
    } else {
        needsDataReload = true;
        auto& hooks = Singleton<SimulatorHooks>::Instance();
        if (hooks.dataFileNotLoaded) {
            hooks.dataFileNotLoaded(owner, *this);
        } else {
            ShowSignalGeneratorLoadError(dataFilePath);
        }
    }
    return false;
}

// ---- pictures and texts ---------------------------------------------------------------

int sigGen::PictureIdOf(int type, bool isDifferential, bool mirrored) {
    if (type < kDataFile || type > kTriangle)
        return 0;
    // For example, a mirrored differential sine takes row 3, column 2 + 1 = 3, which is 4126.
    return kPictures[type - 1][(mirrored ? 2 : 0) + (isDifferential ? 1 : 0)];
}

int sigGen::GetPictureId() const {
    return PictureIdOf(waveformType, differential, mirroredPicture);
}

// The common mode text stays empty in single-ended mode, so it can be appended in every case.
// Amplitude is listed for a data file only when it scales the data.
std::string sigGen::GetDescription() const {
    std::string o1, o2, o3;
    if (differential) {
        o1 = "\n  Output: Differential";
        o2 = "\n  Differential Offset: " + F(dcOffset) + "V";
        o3 = "\n  Common Mode Offset: " + F(commonModeOffset) + "V";
    } else {
        o1 = "\n  Output: Single Ended";
        o2 = "\n  DC Offset: " + F(dcOffset) + "V";
    }
    const std::string a = "\n  Peak Amplitude: " + F(amplitude) + "V";
    const std::string fq = "\n  Frequency: " + F(frequency) + "Hz";
    const std::string ph = "\n  Phase: " + F(phase) + "Degrees";
    switch (waveformType) {
    case kDataFile: {
        const std::string n = "\n  Filename: " + dataFileTitle;
        return dataScaled ? o1 + a + n + o2 + o3 : o1 + n + o2 + o3;
    }
    case kPulse:
        return o1 + a + "\n  Delay: " + F(pulseDelay) + "s" + "\n  Width: " + F(pulseWidth) + "s" +
               "\n  Period: " + F(pulsePeriod) + "s" + o2 + o3;
    case kSawtooth:
    case kSine:
    case kTriangle:
        return o1 + a + fq + ph + o2 + o3;
    case kSquare:
        return o1 + a + fq + ph + "\n  Duty Cycle: " + F(dutyCycle) + "Percent" + o2 + o3;
    default:
        return {};
    }
}

unsigned sigGen::GetHelpId() const {
    unsigned n = 0;
    switch (waveformType) {
    case kDataFile:
        n = differential ? 4057 : 4077;
        break;
    case kPulse:
        n = differential ? 4058 : 4076;
        break;
    case kSawtooth:
        n = differential ? 4054 : 4075;
        break;
    case kSine:
        n = differential ? 4055 : 4072;
        break;
    case kSquare:
        n = differential ? 4053 : 4073;
        break;
    case kTriangle:
        n = differential ? 4056 : 4074;
        break;
    default:
        return 0x20000u + 4001u;
    }
    // The topic number sits in the low 16 bits and 4001 above it, under the top bit: a
    // differential sine (4055) gives 0x8FA10FD7.
    return 0x80000000u | (4001u << 16) | n;
}

// ---- the dialog's rules --------------------------------------------------------------------

void sigGen::SaveCopies() {
    // The values are matched to the fields of copies by position, so the two orders must change
    // together. Of the data, only whether it was loaded is remembered, not the points.
    copies = {waveformType, differential,     amplitude,    dutyCycle,    frequency,
              dcOffset,     commonModeOffset, phase,        pulseDelay,   pulsePeriod,
              pulseWidth,   needsDataReload,  dataFilePath, dataFileTitle, HasData()};
}

// Puts the settings back as SaveCopies left them. The points are not part of the copies, so a data
// file that had been loaded is read again from disk.
void sigGen::RestoreCopies() {
    waveformType = copies.waveformType;
    differential = copies.differential;
    amplitude = copies.amplitude;
    dutyCycle = copies.dutyCycle;
    frequency = copies.frequency;
    dcOffset = copies.dcOffset;
    commonModeOffset = copies.commonModeOffset;
    phase = copies.phase;
    pulseDelay = copies.pulseDelay;
    pulsePeriod = copies.pulsePeriod;
    pulseWidth = copies.pulseWidth;
    needsDataReload = copies.needsDataReload;
    if (waveformType != kDataFile)
        return;
    dataFilePath = copies.dataFilePath;
    dataFileTitle = copies.dataFileTitle;
    if (!copies.hadData && !copies.needsDataReload) {
        SetDataFilePath(dataFilePath); // not read yet: the run reads it
        return;
    }
    // Passing kDataFile keeps the waveform type if the read fails and shows no message; the lines
    // below then mark the file for reloading.
    if (!dataFilePath.empty() && !dataFileTitle.empty() && SetDataFile(dataFilePath, kDataFile))
        return;
    DiscardData();
    needsDataReload = true;
}

// Gives a file that failed earlier one more try before the settings are accepted. False means they
// must not be accepted yet; on success the data will play from its start.
bool sigGen::AcceptDataFile() {
    if (waveformType == kDataFile && needsDataReload && !SetDataFile(dataFilePath, kDataFile)) {
        ShowMessageBox(
            std::string("The signal data file is either not found in the specified location, is "
                        "being\n") +
                "used by another application, or is invalid data. Please make this file\n" +
                "accessible/valid, select another data file (click on the '...' button to\n" +
                "bring up the file selector) or change the signal generator type (sine,\n" +
                "triangle, sawtooth, etc.)\n",
            "Signal Generator Load Error", kMbOk | kMbIconExclamation);
        return false;
    }
    if (waveformType == kDataFile)
        readPosition = 0;
    needsDataReload = false;
    return true;
}

// The pointer refers to the generator's own field, so writing through it takes effect at once.
// Check the value with CheckField first; null means the control has no numeric field.
double* sigGen::FieldOf(int control) {
    switch (control) {
    case kAmplitudeEdit:
        return &amplitude;
    case kDcOffsetEdit:
        return &dcOffset;
    case kFrequencyEdit:
        return &frequency;
    case kPulseDelayEdit:
        return &pulseDelay;
    case kDutyCycleEdit:
        return &dutyCycle;
    case kPulseWidthEdit:
        return &pulseWidth;
    case kCommonModeEdit:
        return &commonModeOffset;
    case kPhaseEdit:
        return &phase;
    case kPulsePeriodEdit:
        return &pulsePeriod;
    default:
        return nullptr;
    }
}

std::string sigGen::FieldText(double value) {
    return FormatWithUnitPrefix(value, 5, kUnitPrefixJoinedForm);
}

// Returns an empty text for an acceptable value, otherwise the message to show. The negated
// comparisons also refuse a value that is not a number.
std::string sigGen::CheckField(int control, double value) const {
    switch (control) {
    case kFrequencyEdit:
        if (!(value > 0))
            return CFormat("Enter a value greater than %f.", 0.0);
        return {};
    case kDutyCycleEdit:
        if (!(value >= 0 && value <= 100))
            return "Enter a number between 0 and 100.";
        return {};
    case kPulseDelayEdit:
    case kPulseWidthEdit:
    case kPulsePeriodEdit: {
        if (!(value >= 0))
            return CFormat("Enter a value greater than or equal to %f.", 0.0);
        // The new value in place of the field's own.
        const double period = control == kPulsePeriodEdit ? value : pulsePeriod;
        const double delay = control == kPulseDelayEdit ? value : pulseDelay;
        const double width = control == kPulseWidthEdit ? value : pulseWidth;
        // The pulse must fit in its period unless the period is zero. With a period of 10 us and a
        // width of 4 us, a delay of 7 us is refused and the message names 6 us as the limit.
        if (period > 0 && period < delay + width) {
            if (control == kPulseDelayEdit)
                return "Pulse delay must be less than or equal to period - width (" +
                       F(period - width) + "s).";
            if (control == kPulseWidthEdit)
                return "Pulse width must be less than or equal to period - delay (" +
                       F(period - delay) + "s).";
            return "Pulse period must be greater than or equal to delay + width (" +
                   F(delay + width) + "s).";
        }
        return {};
    }
    default:
        return {};
    }
}

sigGen::Layout sigGen::GetLayout() const {
    Layout l;
    const bool file = waveformType == kDataFile;
    l.okEnabled = waveformType != kNoWaveform && !needsDataReload;
    // The default places of the groups.
    l.slot = {kPosition1, kPosition2, kPosition3, kPosition4, kPosition5,
              kPosition6, kPosition3, kPosition4, kPosition6, kPosition1};
    // Unscaled data hides the amplitude group, so the common mode group moves up into the place it
    // leaves.
    if (file) {
        if (dataScaled) {
            l.slot[kAmplitudeGroup] = kPosition3;
            l.slot[kDcOffsetGroup] = kPosition4;
            l.slot[kCommonModeGroup] = kPosition5;
        } else {
            l.slot[kDcOffsetGroup] = kPosition4;
            l.slot[kCommonModeGroup] = kPosition3;
        }
    } else {
        l.slot[kAmplitudeGroup] = kPosition1;
        l.slot[kDcOffsetGroup] = kPosition2;
        l.slot[kCommonModeGroup] = kPosition5;
    }
    l.visible[kAmplitudeGroup] = !(file && !dataScaled);
    l.visible[kDcOffsetGroup] = true;
    l.visible[kFrequencyGroup] = !file && waveformType != kPulse;
    l.visible[kPhaseGroup] = l.visible[kFrequencyGroup];
    l.visible[kCommonModeGroup] = differential;
    l.visible[kDutyCycleGroup] = waveformType == kSquare;
    l.visible[kPulseDelayGroup] = waveformType == kPulse;
    l.visible[kPulseWidthGroup] = waveformType == kPulse;
    l.visible[kPulsePeriodGroup] = waveformType == kPulse;
    l.visible[kFileNameGroup] = file;
    // The common mode group needs the third row only at kPosition5; with unscaled data it sits at
    // kPosition3 and the row can stay unused.
    l.thirdRowUsed = (differential && l.slot[kCommonModeGroup] == kPosition5) ||
                     waveformType == kSquare || waveformType == kPulse;
    l.dcOffsetCaption = differential ? "Differential Offset" : "DC Offset";
    l.dcOffsetTip = differential ? "Differential Offset [Volts]" : "DC Offset [Volts]";
    l.differentialEnabled = differentialAllowed;
    return l;
}

int sigGen::WaveformOfButton(int control) {
    for (const auto& b : kButtons)
        if (b[0] == control)
            return b[1];
    return kNoWaveform;
}

// An unknown type, such as kNoWaveform, falls back to the sine button, whereas WaveformOfButton
// answers kNoWaveform for an unknown control.
int sigGen::ButtonOfWaveform(int type) {
    for (const auto& b : kButtons)
        if (b[1] == type)
            return b[0];
    return kSineButton;
}

// Clearing the reload mark lets GetLayout enable OK again after a file failed to load.
void sigGen::SelectWaveform(int type) {
    waveformType = type;
    needsDataReload = false;
}
