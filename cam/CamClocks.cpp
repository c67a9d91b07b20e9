// The clocks of a CAM: the per-letter variables, the queries on them, and the
// clock down-counters and clocked variable sets of a simulation run.
//
// Per letter A..F (keyword ids 116..121, prefix "clocka".."clockf"):
//   <prefix>_chipClock_assignment  int     the chip clock (first family 0..3, second 0..5)
//   <prefix>_systemClock_divisor   int     the letter's divisor
//   CAMa_ClockA..F                 double  the CAM clock frequency, Hz
//   CAMa_ClockAold..Fold           double  its value when the dialog last closed
//   CLOCKA:..CLOCKF:               int     present when a netlist lists the clock
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "cam/CAMg.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"

namespace {

const char* const kPrefixes[6] = {"clocka", "clockb", "clockc", "clockd", "clocke", "clockf"};
const char* const kMarkers[6] = {"CLOCKA:", "CLOCKB:", "CLOCKC:", "CLOCKD:", "CLOCKE:", "CLOCKF:"};
const char* const kFrequencies[6] = {"CAMa_ClockA", "CAMa_ClockB", "CAMa_ClockC",
                                     "CAMa_ClockD", "CAMa_ClockE", "CAMa_ClockF"};
constexpr int kFirstClock = 116;

// A name for each letter, made once (a run asks for them per CAM): the prefix's with the
// suffix, or the given text.
using ClockNames = std::array<std::string, 6>;
ClockNames Suffixed(const char* suffix) {
    ClockNames names;
    for (std::size_t k = 0; k < 6; ++k)
        names[k] = std::string(kPrefixes[k]) + suffix;
    return names;
}
ClockNames Copied(const char* const (&texts)[6]) {
    ClockNames names;
    for (std::size_t k = 0; k < 6; ++k)
        names[k] = texts[k];
    return names;
}
// The index is used unchecked as a subscript in these four accessors, so it must be 0 to 5.
// Callers take it from a bounded loop or test the result of ClockIndexOf first.
const std::string& AssignmentName(int k) { // "<prefix>_chipClock_assignment"
    static const ClockNames names = Suffixed("_chipClock_assignment");
    return names[static_cast<std::size_t>(k)];
}
const std::string& DivisorName(int k) { // "<prefix>_systemClock_divisor"
    static const ClockNames names = Suffixed("_systemClock_divisor");
    return names[static_cast<std::size_t>(k)];
}
const std::string& MarkerName(int k) { // "CLOCK<letter>:"
    static const ClockNames names = Copied(kMarkers);
    return names[static_cast<std::size_t>(k)];
}
const std::string& FrequencyName(int k) { // "CAMa_Clock<letter>"
    static const ClockNames names = Copied(kFrequencies);
    return names[static_cast<std::size_t>(k)];
}

// Gives the 0-based letter index of a keyword id, or -1 outside the six clocks: 118 gives 2 (clock
// C), 122 gives -1.
int ClockIndexOf(int clockId) {
    return clockId >= kFirstClock && clockId < kFirstClock + 6 ? clockId - kFirstClock : -1;
}

// A divisor or period of a chip as a whole number; 0 for what is none.
int WholeOf(double value) {
    // The range test has to precede the cast, because converting a NaN or a double outside int to
    // int is undefined. A fraction is cut off: 2.9 gives 2, and 0.5 gives 0, which callers treat
    // like a missing value.
    if (!std::isfinite(value) || value < 0 || value > 2147483647.0)
        return 0;
    return static_cast<int>(std::trunc(value));
}

} // namespace

// Accepts the letter in either case. The answer is -1 for text that is not a single letter from A
// to F and for a clock the netlist does not list; past these tests, -1 stays unless the variable
// lookup writes a value.
int CAMg::GetChipClockAssignment(const std::string& letter) {
    if (letter.size() != 1)
        return -1;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])));
    if (c < 'a' || c > 'f')
        return -1;
    const int k = c - 'a';
    if (!NetlistUsesClock(kFirstClock + k))
        return -1;
    int assignment = -1;
    GetIntVariable(AssignmentName(k), assignment);
    return assignment;
}

// Covers only the clocks A to D. Every entry is preset to -1, which is also the result for all
// four when there is no current netlist.
void CAMg::GetChipClockAssignments(int (&assignments)[4]) {
    const Netlist* net = GetCurrentNetlist();
    for (int k = 0; k < 4; ++k) {
        assignments[k] = -1;
        if (net && std::find(net->clocks.begin(), net->clocks.end(), kFirstClock + k) !=
                       net->clocks.end())
            GetIntVariable(AssignmentName(k), assignments[k]);
    }
}

namespace {

// The chip clock of the letter, the assignment made 0 when it is missing.
int AssignmentOf(CAMg& cam, const std::string& prefix) {
    // This lookup can write: a missing assignment is stored as 0. That matters to
    // GetClockFrequency, which reads the stored frequency only when the letter has an assignment.
    int assignment = 0;
    if (!cam.GetIntVariable(prefix + "_chipClock_assignment", assignment))
        cam.SetIntVariable(prefix + "_chipClock_assignment", 0);
    return assignment;
}

} // namespace

// A chip with a single system clock answers false here whatever the assignment, as does a CAM
// without an owner chip.
bool CAMg::ClockUsesSys1(const std::string& prefix) {
    const chip* c = GetOwnerChip();
    if (!c)
        return false;
    const int assignment = AssignmentOf(*this, prefix);
    return c->Clocks().SystemClockCount() > 1 && c->Clocks().SystemClockOf(assignment) == 1;
}

bool CAMg::ClockUsesSys2(const std::string& prefix) {
    const chip* c = GetOwnerChip();
    if (!c)
        return false;
    const int assignment = AssignmentOf(*this, prefix);
    return c->Clocks().SystemClockOf(assignment) == 2;
}

// The assignment's value is not used, only its presence: without it, or for an id outside the six
// clocks, the result is the preset 100.0 Hz even if a frequency variable exists.
double CAMg::GetClockFrequency(int clockId) const {
    const int k = ClockIndexOf(clockId);
    int assignment = 0;
    double frequency = 100.0;
    if (k >= 0 && GetIntVariable(AssignmentName(k), assignment))
        GetDoubleVariable(FrequencyName(k), frequency);
    return frequency;
}

double CAMg::GetPreviousClockFrequency(int clockId) const {
    const int k = ClockIndexOf(clockId);
    int assignment = 0;
    double frequency = 100.0;
    if (k >= 0 && GetIntVariable(AssignmentName(k), assignment))
        GetDoubleVariable(std::string(kFrequencies[k]) + "old", frequency);
    return frequency;
}

// Indexes 1 to 5 mean the clocks B to F, and every other value falls back to clock A: 3 gives id
// 119, while 0, 6 and -1 give 116.
double CAMg::GetClockFrequencyByIndex(int index) const {
    return GetClockFrequency(kFirstClock + (index >= 1 && index <= 5 ? index : 0));
}

// Taking six characters drops the colon of the marker, so 117 gives "CLOCKB"; an unknown id gives
// an empty string.
std::string CAMg::GetClockKeywordName(int clockId) {
    const int k = ClockIndexOf(clockId);
    return k < 0 ? std::string() : std::string(kMarkers[k], 6);
}

// reloadCount = trunc(r x divisor x S / (f x 1000)), at least 1, with f the
// chip's system clock (kHz) and r the ratio of the second family's system
// clock divisors that the letter's chip clock calls for.
void CAMg::AssignClocks(double rate) {
    clockDownCounters.clear();
    chip* c = GetOwnerChip();
    for (int k = 0; k < 6; ++k) {
        // Cleared before any of the skips below, so a letter that gets no counter reads as unused.
        // Since skipped letters add nothing to clockDownCounters, a position in that list is not a
        // letter index; the keyword id passed to the counter tells which clock it is.
        clockInUse[k] = 0;
        if (CAMg_generic_variables.IndexOf(MarkerName(k)) == 0)
            continue;
        const char letter = static_cast<char>('A' + k);
        if (!c) {
            AppendMessageText(CFormat("The clock %c of the CAM %s has no chip to run from.\n",
                                      letter, GetUserVisibleInstanceName().c_str()));
            continue;
        }
        const ChipClocks& clocks = c->Clocks();
        const double f = clocks.SimulationFrequency();
        // Written as a negated comparison so that NaN is caught too; f is a divisor further down.
        if (!(f > 0) || !std::isfinite(f)) {
            AppendMessageText(CFormat("The chip %s of the CAM %s has no system clock "
                                      "frequency.\n",
                                      c->GetName().c_str(), GetUserVisibleInstanceName().c_str()));
            continue;
        }
        int divisor = 0;
        if (!GetIntVariable(DivisorName(k), divisor) || divisor <= 0) {
            AppendMessageText(CFormat("The clock %c of the CAM %s has no divisor; its period "
                                      "is one step.\n",
                                      letter, GetUserVisibleInstanceName().c_str()));
            // A divisor of 0 makes the step count 0, which the lower limit below turns into a
            // reload of 1, the one step the message announces.
            divisor = 0;
        }
        // The ratio stays 1 unless the letter runs from the system clock with the larger divisor.
        // With divisors 8 and 2, a letter on system clock 1 gets 8 / 2 = 4 and a letter on the
        // other keeps 1. The division is whole, so 7 and 2 give 3.
        int ratio = 1;
        int assignment = -1;
        if (clocks.SystemClockCount() > 1) {
            // Each letter asks for its own system clock.
            const bool sys1 = ClockUsesSys1(kPrefixes[k]);
            const int s1 = WholeOf(clocks.SystemDivisor(1));
            const int s2 = WholeOf(clocks.SystemDivisor(2));
            if (s1 <= 0 || s2 <= 0)
                AppendMessageText(
                    CFormat("The chip %s has no system clock divisor.\n", c->GetName().c_str()));
            else if (sys1 && s1 > s2)
                ratio = s1 / s2;
            else if (!sys1 && s1 < s2)
                ratio = s2 / s1;
            // Read after ClockUsesSys1, which has stored 0 for a missing assignment; read earlier,
            // such a letter would keep -1.
            GetIntVariable(AssignmentName(k), assignment);
        }
        // The product is formed in double, so large divisors cannot overflow an int. With ratio 2,
        // divisor 4, rate 4000000 and f 16000 it is 32000000 / 16000000 = 2 steps.
        const double steps = std::trunc(static_cast<double>(ratio) * divisor * rate / (f * 1000.0));
        // The cap is applied before the cast, which keeps the value within int.
        const int reload = steps >= 1.0 ? (steps > 1e9 ? 1000000000 : static_cast<int>(steps)) : 1;
        ipClockDownCounter counter(reload, kFirstClock + k,
                                   NetlistUsesClock(kFirstClock + k) ||
                                           GetModuleTypeText() == "IOCELL_NIMB"
                                       ? 1
                                       : 0);
        counter.count = 1;
        // On a chip with one system clock the assignment has not been read, so these queries are
        // made with -1.
        if (clocks.HasPhaseDelay(assignment)) {
            int delay = WholeOf(clocks.DelayPeriods(assignment));
            const int periods = WholeOf(clocks.ClockDivisor(assignment));
            if (periods > 0) {
                // q is the delay as a fraction of the chip clock's period, taken once from the
                // original delay, so shortening the delay below does not affect the later tests.
                // With 8 periods, a delay of 2 (q 0.25) flips phase1 and stays 2; 6 (q 0.75)
                // leaves phase1 and becomes 2; 4 (q 0.5) meets both conditions, flipping phase1
                // and becoming 0; 8 (q 1) becomes 0.
                const double q = static_cast<double>(delay) / periods;
                if (q > 0.00001 && q < 0.500001)
                    counter.phase1 = counter.phase1 ? 0 : 1;
                if (q >= 0.5 && q < 1.0)
                    delay += static_cast<int>(std::trunc(-0.5 * periods));
                if (q > 0.999999)
                    delay = 0;
                counter.delayCount = delay;
                counter.delayed = delay != 0 ? 1 : 0;
            } else {
                AppendMessageText(CFormat("The chip clock %d of the chip %s has no divisor.\n",
                                          assignment, c->GetName().c_str()));
            }
        }
        // Also reached when the chip clock has no divisor; the counter then runs without the phase
        // adjustment. The list entry and the in-use flag are set together.
        clockDownCounters.push_back(counter);
        clockInUse[k] = 1;
    }
}

// Sorts the simulation variables by type. Numeric ones get a clocked set and a defined value that
// both start at 0, whatever value the variable holds now. Strings get no clocked set: their names
// are collected and their present text is kept. Other types are passed over.
int CAMg::BuildClockedVariableSets() {
    stringSimVariableNames.clear();
    // Made on the first call and kept by later ones, which set the same names in it again.
    if (!definedSimVariables)
        definedSimVariables = std::make_unique<GenericVariableList>();
    for (const GenericVariable& v : mySimVariables) {
        switch (v.GetType()) {
        case GenericVariable::kInt:
        case GenericVariable::kLong:
            simVariableSets.push_back(std::make_unique<ClockedVariableSet>(v.GetName(), 0));
            definedSimVariables->SetInt(v.GetName(), 0);
            break;
        case GenericVariable::kDouble:
            simVariableSets.push_back(std::make_unique<ClockedVariableSet>(v.GetName(), 0.0));
            definedSimVariables->SetDouble(v.GetName(), 0.0);
            break;
        case GenericVariable::kString:
            stringSimVariableNames.push_back(v.GetName());
            definedSimVariables->SetText(v.GetName(), v.GetText());
            break;
        default:
            break;
        }
    }
    return 1;
}
