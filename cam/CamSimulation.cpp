// The CAM's side of a simulation run: preparation, one step evaluated by the
// compiled model or the interpreter, the results taken back, re-sampling and
// reset.
//
// The named values of a step (in simInputVariables, and as declaration lines
// in front of the SIMEQUATIONS: text when interpreted):
//   int TZERO                 1 on the run's first time point
//   double currentSimulationTime
//   int CLOCKxPHASE1          the phase of each clock down-counter
//   <input>_CLOCKx_0..2       each input contact's samples at the ticks of the
//                             CAM's clocks (its own input set), under the pin's
//                             simulation name (SimulationPinName: an IO cell's
//                             pins take the names of its cell model's pins)
//   <output>_CLOCKx_1..2      each output contact's earlier results
//   <variable>_CLOCKx_1..2    each numeric simulation variable's earlier values
//   <string variable>         the texts of the string simulation variables
//   the parameter declarations, int NumberOfParameters
// Each name is declared once per step (an output contact and a simulation
// variable of the same name share it).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "cam/CAMg.h"
#include "cam/CamEquations.h"
#include "cam/CamServices.h"
#include "cam/CamStepPlan.h"
#include "cam/CamText.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/RtfMessage.h"
#include "interpreter/client/Interpret.h"
#include "platform/Folders.h"

namespace {

// Clock ids run from this number, so id minus 116 is the slot 0 to 5 in kClockNames, clockInUse
// and clockTickedThisStep. Id 118 gives slot 2, CLOCKC. Code that reads ids out of the counters
// checks the range before it uses the slot.
constexpr int kFirstClock = 116;
// The order is the slot order; moving an entry would give a clock's samples the name of another
// clock in the equations.
const char* const kClockNames[6] = {"CLOCKA", "CLOCKB", "CLOCKC", "CLOCKD", "CLOCKE", "CLOCKF"};
const char* const kSimulationErrorFile = "simulation_error.txt";

// The two groups decide which set of a contact is used: the input set here, the output set for
// IsOutputGroup. A contact type in neither group is passed over by preparation, release and the
// building of the step plan.
bool IsInputGroup(int type) {
    return (type >= 0 && type <= 7) || type == 20 || type == 21;
}
bool IsOutputGroup(int type) {
    return (type >= 10 && type <= 16) || type == 27 || type == 28;
}

// The name of a clocked value: "<name>_<clock>_<index>", written over text.
void AssignClockedName(std::string& text, const std::string& name, int clock, int index) {
    // Name "D", clock 1 and index 0 give "D_CLOCKB_0". The index is written as one character, so
    // it has to stay within 0 to 9; the callers use 0 to 2. Writing over the text lets it keep the
    // room it already has.
    text.assign(name);
    text += '_';
    text += kClockNames[clock];
    text += '_';
    text += static_cast<char>('0' + index);
}

// strtod of a value token in the C locale, the usual decimal forms read
// without the locale switch (both are correctly rounded, so they agree).
double ReadReal(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts neither a leading plus sign nor leading blanks, which strtod does, so
    // such texts, and the empty one, go to CAtof.
    if (first != last && *first != '+' && *first != ' ') {
        double value = 0;
        const auto r = std::from_chars(first, last, value);
        // A number that stops at an x may be a hexadecimal form: from_chars would read "0x10" as
        // 0, so it is left to CAtof. Other trailing text is ignored, "1.5abc" giving 1.5. A value
        // out of range also falls through to CAtof.
        if (r.ec == std::errc() && (r.ptr == last || (*r.ptr != 'x' && *r.ptr != 'X')))
            return value;
    }
    return CAtof(text);
}

} // namespace

CamStepPlan::CamStepPlan() = default;
CamStepPlan::~CamStepPlan() = default;

// The vectors are cleared, not freed, so the next run fills them without allocating. The -1 in
// runCountGlobal and traceVariable means "not looked up yet"; a 0 there would pass for a real
// answer.
void CamStepPlan::Clear() {
    values.clear();
    numberOfParameters = 0;
    listing.reset();
    numeric.clear();
    numericSource.clear();
    texts.clear();
    textSource.clear();
    program.reset();
    runCountGlobal = -1;
    programFailed = false;
    results.clear();
    numericModel.reset();
    numericTried = false;
    numericValues.clear();
    numericSlots.clear();
    textValues.clear();
    textSlots.clear();
    outputs.clear();
    outputValues.clear();
    outputWritten.clear();
    traceVariable = -1;
    tzero = 0;
    time = 0;
}

// The plan of the run goes (the values, the program and the model it bound with it); the
// plan itself is kept for the next run.
void CAMg::ReleaseStepPlan() {
    if (!stepPlan)
        return;
    // The values move out before Clear would empty the vector and destroy their name strings.
    // BuildStepPlan takes them back and writes the new names into the old buffers.
    spareValues = std::move(stepPlan->values);
    stepPlan->Clear();
    sparePlan = std::move(stepPlan);
}

// The loop goes on after a failing contact, so the message text lists the complaints of all
// contacts and not just the first.
int CAMg::CheckContacts(chip* c) {
    int ok = 1;
    for (const auto& contact : contactList)
        if (!contact->CheckConnections(c)) {
            AppendMessageText(contact->GetCheckText());
            ok = 0;
        }
    return ok;
}

// A contact that cannot be prepared adds its text to the messages but does not stop the run: the
// result is 1 in either case. CheckContacts is the test that can refuse a run.
int CAMg::PrepareContactsForSimulation() {
    for (const auto& contact : contactList) {
        const int type = contact->GetContactType();
        if ((IsInputGroup(type) || IsOutputGroup(type)) && !contact->PrepareSimulation())
            AppendMessageText(contact->GetCheckText());
    }
    return 1;
}

int CAMg::ReleaseContactSimulation() {
    for (const auto& contact : contactList) {
        const int type = contact->GetContactType();
        if (IsInputGroup(type) || IsOutputGroup(type))
            contact->ReleaseSimulation();
    }
    // The phase values of a plan are indexes into these counters, so a plan must not be evaluated
    // after this; ResetSimulationState drops the plan first.
    clockDownCounters.clear();
    return 1;
}

// The order matters. The step lists and the plan hold plain pointers to contacts and to clocked
// sets and indexes into definedSimVariables, so they go before the sets, the contacts' simulation
// data and the variables they refer to.
void CAMg::ResetSimulationState() {
    stepDone = 0;
    stepListsReady = false;
    tickedSets.clear();
    sampledInputs.clear();
    ReleaseStepPlan();
    parameterDeclarations.clear();
    simVariableSets.clear();
    ReleaseContactSimulation();
    definedSimVariables.reset();
    simulationContext = nullptr;
}

// Reads the flag tokens of the INPUT and OUTPUT lines of the current netlist. Without a netlist
// the stored flag is returned as it stands; without an INPUT line the answer is 1 and the stored
// flag is not written.
int CAMg::UpdateDirectPathFlag() {
    const Netlist* net = GetCurrentNetlist();
    if (!net)
        return directPathFlag;
    // The second and third tokens of the line (only these are read).
    std::string token;
    auto flags = [&](const std::string& text, bool& one, bool& two) {
        int position = 0;
        // Two calls in a row skip the line's first token and leave the second in token. A line
        // that ends before its second token changes nothing.
        if (!camParser->NextToken(text, position, token) ||
            !camParser->NextToken(text, position, token))
            return;
        // The flags accumulate: once one line of the group has a 1, later lines with 0 do not take
        // it back.
        one = one || token == "1";
        if (camParser->NextToken(text, position, token))
            two = two || token == "1";
    };
    bool in1 = false, in2 = false, out1 = false, out2 = false, anyInput = false;
    for (const Netlist::Input& input : net->inputs)
        if (input.type == kw::INPUT) {
            anyInput = true;
            flags(input.text, in1, in2);
        }
    if (!anyInput)
        return 1;
    for (const Netlist::Output& output : net->outputs)
        if (output.type == kw::OUTPUT)
            flags(output.text, out1, out2);
    // Both sides must have the same flag. An input line "D 0 1" sets in2; with an output line "Q 0
    // 1" the result is 1, with "Q 1 0" it is 0, because out1 has no matching in1.
    directPathFlag = (in2 && out2) || (in1 && out1) ? 1 : 0;
    return directPathFlag;
}

// Starts a run from nothing: counters, plan, messages and variables of the last run go first, then
// the contacts are checked, and only then are declarations and clocked sets built. A result of 0
// means there is no chip or a contact failed its check. The plan itself is left to the first
// SimulationStep.
int CAMg::PrepareSimulation(chip* c, void* simulator, double rate) {
    simulationContext = simulator;
    ++preparedRuns;
    simulationRate = rate;
    AssignClocks(rate);
    simulationRunCount = 0;
    stepDone = 0;
    stepListsReady = false;
    definedSimVariables = std::make_unique<GenericVariableList>();
    simInputVariables.RemoveAll();
    // Dropped here because the plan's values point into the clocked sets, which are cleared and
    // rebuilt further down.
    ReleaseStepPlan();
    // Emptied before CheckContacts, whose complaints are appended and must still be there for the
    // caller when this returns 0.
    messageText.clear();
    chip* target = c ? c : GetOwnerChip();
    if (!target)
        return 0;
    if (!CheckContacts(target))
        return 0;
    BuildParameterDeclarations();
    AddSimulationDeclarations(parameterDeclarations, parameterDeclarationCount);
    PrepareContactsForSimulation();
    simVariableSets.clear();
    BuildClockedVariableSets();
    UpdateDirectPathFlag();
    return 1;
}

// The comparison uses the pin's simulation name, not the contact's own name, since that is what
// the equations return. The first match wins; null when there is none.
Contact* CAMg::FindContactBySimulationName(const std::string& name) const {
    for (const auto& contact : contactList)
        if (SimulationPinName(contact->GetName(), contact->GetContactType()) == name)
            return contact.get();
    return nullptr;
}

ClockedVariableSet* CAMg::FindClockedVariableSet(const std::string& name) {
    // The sets of the simulation variables are searched first, so a variable that shares its name
    // with an output contact yields the variable's set. Callers that also need the contact's own
    // set fetch it separately.
    for (const auto& set : simVariableSets)
        if (set->GetName() == name)
            return set.get();
    for (const auto& contact : contactList) {
        const int type = contact->GetContactType();
        // A contact of the right name but without a set does not end the search; a later contact
        // of that name may still supply one.
        if (SimulationPinName(contact->GetName(), type) != name)
            continue;
        if (IsInputGroup(type) && contact->GetInputSet())
            return contact->GetInputSet();
        if (IsOutputGroup(type) && contact->GetOutputSet())
            return contact->GetOutputSet();
    }
    return nullptr;
}

// The clock is given by its id, as in kFirstClock plus slot, not by the slot. The result is 0 when
// no set has the name or the set does not accept the value.
int CAMg::SetClockedIntValue(const std::string& name, int clockId, int value) {
    ClockedVariableSet* set = FindClockedVariableSet(name);
    return set && set->SetClockValue(clockId, value) ? 1 : 0;
}

int CAMg::SetClockedDoubleValue(const std::string& name, int clockId, double value) {
    ClockedVariableSet* set = FindClockedVariableSet(name);
    return set && set->SetClockValue(clockId, value) ? 1 : 0;
}

// The text is appended to the log file, so earlier errors stay in it, and is then shown. A true
// answer from the display switches the caller's trace off; callers that handle the trace
// themselves pass a variable they ignore.
void CAMg::ReportSimulationError(const std::string& text, int& showTrace) {
    SetIntVariable("RunTimeErrors_detected", 1);
    const std::string folder = Folders::LogFolder();
    Folders::EnsureFolder(folder);
    AppendTextToFile(folder + kSimulationErrorFile, text);
    if (CamServices::Simulation().DisplayStepText(text))
        showTrace = 0;
}

// ---- the plan of a run ------------------------------------------------------------

namespace {

// What the listing does with a value: the setter it takes and whether it counts among the
// parameters.
char ListingKind(const CamStepPlan::Value& v) {
    // Doubling the kind leaves a free letter for the int flag, so no two combinations share a
    // letter: kind number 1 gives 'c', or 'd' when the value is an int. KeptListing relies on this
    // to tell listings apart.
    return static_cast<char>('a' + 2 * static_cast<int>(v.kind) + (v.isInt ? 1 : 0));
}

} // namespace

// Works from names and types alone and puts 0 or an empty text in place of the step's values. That
// is why one listing can serve many runs; the real values are written into the plan's own copies
// at each step.
std::shared_ptr<const CamStepPlan::Listing>
CamStepPlan::MakeListing(const std::vector<Value>& offered, const std::string& declarations,
                         int declarationCount) {
    auto made = std::make_shared<Listing>();
    Listing& l = *made;
    // The list the model sees starts with the values, in their order: the first of each name
    // is the value of that name.
    int count = 1;
    int valueCount = 0;
    l.entered.reserve(offered.size());
    for (const Value& value : offered) {
        // IndexOf counts from 1 and gives 0 for an unknown name. A repeated name is marked 0 in
        // entered, and BuildStepPlan leaves it out of the plan's values by that mark.
        const bool first = l.list.IndexOf(value.name) == 0;
        l.entered.push_back(first ? 1 : 0);
        // The count starts at 1; TZERO, the time and string values add nothing. With two clocks,
        // one input contact and 4 declared parameters it is 1 + 2 phases + 6 samples + 4 = 13.
        if (value.kind == Kind::Phase || (value.kind == Kind::Clocked && first))
            ++count;
        if (!first)
            continue;
        ++valueCount;
        // The type chosen here decides whether the value lands in the numeric array or in the
        // texts, so it must agree with the types GetSimInputVariables writes.
        if (value.kind == Kind::String)
            l.list.SetText(value.name, "");
        else if (value.kind == Kind::Time || (value.kind == Kind::Clocked && !value.isInt))
            l.list.SetDouble(value.name, 0.0);
        else
            l.list.SetInt(value.name, 0);
    }
    l.numberOfParameters = count + declarationCount;

    // Then the parameters (a parameter of a value's name sets the value's place) and
    // NumberOfParameters: the list's first entries are the values, each at its own index.
    CAMg::ParseDeclarationsIntoVariables(declarations, l.list);
    l.list.SetInt("NumberOfParameters", l.numberOfParameters);
    // Counted beforehand so that constantTexts never grows while it is filled. A reallocation
    // would move the strings, and the character pointers already stored in texts would dangle.
    std::size_t constantCount = 0;
    for (const GenericVariable& g : l.list)
        constantCount += g.GetType() == GenericVariable::kString;
    l.constantTexts.reserve(constantCount); // stable storage of the constant texts
    l.numeric.reserve(static_cast<std::size_t>(l.list.GetCount()));
    l.numericSource.reserve(static_cast<std::size_t>(l.list.GetCount()));
    int index = 0;
    for (const GenericVariable& g : l.list) {
        // A source of 0 or more is an index into the plan's values, and -1 marks a constant. With
        // 5 values and 3 new parameters, entries 0 to 4 have a source and entries 5 to 8 have -1,
        // the last being NumberOfParameters.
        const int source = index < valueCount ? index : -1;
        ++index;
        switch (g.GetType()) {
        case GenericVariable::kInt:
            // The name is a pointer into this listing's own list, so it is valid as long as the
            // listing lives. A plan keeps the shared pointer for as long as it uses copies of
            // these entries.
            l.numeric.push_back({g.GetName().c_str(), static_cast<double>(g.GetInt())});
            l.numericSource.push_back({source});
            break;
        case GenericVariable::kDouble:
            l.numeric.push_back({g.GetName().c_str(), g.GetDouble()});
            l.numericSource.push_back({source});
            break;
        case GenericVariable::kLong:
            l.numeric.push_back({g.GetName().c_str(), static_cast<double>(g.GetLong())});
            l.numericSource.push_back({source});
            break;
        case GenericVariable::kString: {
            const std::string& text = g.GetText();
            // The list stores an empty text as a marker; the model must get a truly empty string
            // instead, as StepText also does for the step's values.
            l.constantTexts.push_back(text == GenericVariableList::kEmptyMarker ? "" : text);
            l.texts.push_back({g.GetName().c_str(), l.constantTexts.back().c_str()});
            l.textSource.push_back({source});
            break;
        }
        default:
            break;
        }
    }
    return made;
}

// Looks for a listing made earlier for the same names, kinds and declarations and makes one only
// when there is none, so repeated runs of an unchanged CAM skip the parsing of the declarations.
std::shared_ptr<const CamStepPlan::Listing>
CamStepPlan::KeptListing(const std::vector<Value>& offered, const std::string& declarations,
                         int declarationCount) {
    // The key: each value's kind and name, then the count and the declarations.
    std::string key;
    // The 16 covers the digits of the count and its separator; the 2 per value are the kind letter
    // and the zero after the name. The key is thus built in one allocation.
    std::size_t length = declarations.size() + 16;
    for (const Value& v : offered)
        length += v.name.size() + 2;
    key.reserve(length);
    for (const Value& v : offered) {
        key += ListingKind(v);
        key += v.name;
        // The zero ends the name. Without it, different lists of names could run together into the
        // same key and fetch the wrong listing.
        key += '\0';
    }
    // A 32-bit int needs at most 11 characters, "-2147483648", so the conversion fits and its end
    // pointer can be used without a test.
    char digits[16];
    key.append(digits, std::to_chars(digits, digits + sizeof digits, declarationCount).ptr);
    key += '\0';
    key += declarations;
    struct Kept {
        std::string key;
        std::shared_ptr<const Listing> listing;
    };
    constexpr std::size_t kKeptListings = 64;
    // One store per thread, so no lock is needed. The listings in it are const and may be shared
    // by several plans at once.
    thread_local std::vector<Kept> kept;
    // Runs from the newest entry to the oldest: with 3 entries it visits 2, 1, 0. The test comes
    // before the decrement, so the unsigned index is never used after wrapping.
    for (std::size_t i = kept.size(); i-- > 0;)
        if (kept[i].key == key)
            return kept[i].listing;
    // The order is that of making, and a hit does not renew an entry. A plan that still uses the
    // erased listing keeps it alive through its own shared pointer.
    if (kept.size() >= kKeptListings)
        kept.erase(kept.begin()); // the oldest goes
    kept.push_back({std::move(key), MakeListing(offered, declarations, declarationCount)});
    return kept.back().listing;
}

// The names of a step, once per run, in the order of declaration; each name
// once (an output contact and a simulation variable of the same name share it).
// The offered values and the plan's values are written over those of the last run, so
// that their names keep their room.
void CAMg::BuildStepPlan() {
    ReleaseStepPlan();
    // Reuses the plan that ReleaseStepPlan set aside, which may have happened as early as
    // PrepareSimulation; a new one is made when none is left over.
    stepPlan = sparePlan ? std::move(sparePlan) : std::make_unique<CamStepPlan>();
    CamStepPlan& plan = *stepPlan;
    std::vector<CamStepPlan::Value>& offered = offeredValues;
    std::size_t count = 0;
    // The next offered value as a new one, but for its name's room.
    auto offer = [&](CamStepPlan::Kind kind) -> CamStepPlan::Value& {
        // Growing the vector moves its elements, so the reference returned by offer is good only
        // until the next call.
        if (count == offered.size())
            offered.emplace_back();
        CamStepPlan::Value& v = offered[count++];
        // The name is taken out before the reset and put back after it. Fields such as set, index
        // and global therefore start from their defaults, while the string keeps its buffer for
        // the assignment that follows.
        std::string name = std::move(v.name);
        v = CamStepPlan::Value{};
        v.name = std::move(name);
        v.kind = kind;
        return v;
    };
    // The order of the offers settles name clashes, because the first value of a name wins: TZERO,
    // time, phases, contacts, simulation variables, strings. An output contact therefore comes
    // before a variable of the same name.
    offer(CamStepPlan::Kind::TZero).name.assign("TZERO");
    offer(CamStepPlan::Kind::Time).name.assign("currentSimulationTime");
    for (std::size_t c = 0; c < clockDownCounters.size(); ++c) {
        const int k = clockDownCounters[c].clockId - kFirstClock;
        if (k < 0 || k >= 6)
            continue;
        CamStepPlan::Value& v = offer(CamStepPlan::Kind::Phase);
        v.name.assign(kClockNames[k]).append("PHASE1");
        // For a phase, clock is the position in clockDownCounters, not the clock's slot. If the
        // first counter has id 118, the value is named CLOCKCPHASE1 and its clock is 0. For
        // clocked values the same field holds the slot.
        v.clock = static_cast<int>(c);
    }
    // Offers one value per clock in use and index from first to 2. With CLOCKA and CLOCKC in use,
    // an input D (first 0) gives six names, D_CLOCKA_0 to D_CLOCKC_2; an output (first 1) gives
    // four.
    auto clocked = [&](const ClockedVariableSet& set, const std::string& name, int first) {
        for (int k = 0; k < 6; ++k) {
            if (!clockInUse[k])
                continue;
            for (int i = first; i < 3; ++i) {
                CamStepPlan::Value& v = offer(CamStepPlan::Kind::Clocked);
                AssignClockedName(v.name, name, k, i);
                // Only a pointer is kept, so StepValue reads the set's current samples at every
                // step without the plan being rebuilt. The set has to outlive the plan.
                v.set = &set;
                v.clock = k;
                v.index = i;
                v.isInt = set.IsInt();
            }
        }
    };
    for (const auto& contact : contactList) {
        const int type = contact->GetContactType();
        if (IsInputGroup(type)) {
            if (const ClockedVariableSet* set = contact->GetInputSet())
                clocked(*set, SimulationPinName(contact->GetName(), type), 0);
        } else if (IsOutputGroup(type)) {
            if (const ClockedVariableSet* set = contact->GetOutputSet())
                clocked(*set, SimulationPinName(contact->GetName(), type), 1);
        }
    }
    for (const auto& set : simVariableSets)
        clocked(*set, set->GetName(), 1);
    for (const std::string& name : stringSimVariableNames) {
        // The index counts from 1, so 0 stands for a name that is not defined. Such names, and
        // those whose variable is not a string, are left out of the step.
        const int variable = definedSimVariables ? definedSimVariables->IndexOf(name) : 0;
        if (variable != 0 &&
            definedSimVariables->GetAt(variable)->GetType() == GenericVariable::kString) {
            CamStepPlan::Value& v = offer(CamStepPlan::Kind::String);
            v.name.assign(name);
            v.variable = variable;
        }
    }
    // Entries left from a longer earlier run must go, or they would enter the listing's key and
    // its names.
    offered.resize(count);

    plan.listing =
        CamStepPlan::KeptListing(offered, parameterDeclarations, parameterDeclarationCount);
    const CamStepPlan::Listing& l = *plan.listing;
    plan.values = std::move(spareValues);
    std::size_t entered = 0;
    // Keeping just the entered values in their order makes value i of the plan belong to entry i
    // of the listing, which is what the source indexes rely on. Assigning over an old entry reuses
    // its name buffer.
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (!l.entered[i])
            continue;
        if (entered == plan.values.size())
            plan.values.push_back(offered[i]);
        else
            plan.values[entered] = offered[i];
        ++entered;
    }
    plan.values.resize(entered);
    plan.numberOfParameters = l.numberOfParameters;
    // The arrays are copied because each step writes into them, whereas the listing is shared with
    // other plans. The copied name pointers still lead into the listing.
    plan.numeric = l.numeric;
    plan.numericSource = l.numericSource;
    plan.texts = l.texts;
    plan.textSource = l.textSource;
}

// Reads the live state at the moment of the call: the plan's time fields, the counter or the
// clocked set. It must therefore run after the inputs are sampled and before the results are
// stored.
double CAMg::StepValue(const CamStepPlan::Value& v) const {
    switch (v.kind) {
    case CamStepPlan::Kind::TZero:
        return stepPlan->tzero;
    case CamStepPlan::Kind::Time:
        return stepPlan->time;
    case CamStepPlan::Kind::Phase:
        return clockDownCounters[static_cast<std::size_t>(v.clock)].phase1;
    case CamStepPlan::Kind::Clocked: {
        const double value = v.set->GetValue(v.clock, v.index);
        // The double cast to int and back cuts the fraction, so 2.9 becomes 2.0 and -2.9 becomes
        // -2.0.
        return v.isInt ? static_cast<double>(static_cast<int>(value)) : value;
    }
    case CamStepPlan::Kind::String:
        break;
    }
    return 0.0;
}

// Returns a reference to the variable's own text, or to a static empty one, so that callers can
// pass on its character pointer without a copy. The pointer holds only until the variable's text
// changes, which happens when results are taken.
const std::string& CAMg::StepText(const CamStepPlan::Value& v) const {
    static const std::string empty;
    if (v.variable == 0 || !definedSimVariables)
        return empty;
    const std::string& text = definedSimVariables->GetAt(v.variable)->GetText();
    return text == GenericVariableList::kEmptyMarker ? empty : text;
}

// The step's declarations as text: what the step trace and the error report
// show (and what an interpreted step computes with).
std::string CAMg::StepDeclarationText() const {
    if (!stepPlan)
        return {};
    std::string text;
    for (const CamStepPlan::Value& v : stepPlan->values) {
        switch (v.kind) {
        case CamStepPlan::Kind::TZero:
        case CamStepPlan::Kind::Phase:
            text += DeclareInt(static_cast<int>(StepValue(v)), v.name);
            break;
        case CamStepPlan::Kind::Time:
            text += "double " + v.name + " = " + CamRealText(StepValue(v)) + ";\n";
            break;
        case CamStepPlan::Kind::Clocked:
            // An int value is printed without decimals but still declared double, the type
            // CompileStepProgram gives it, for example "double N_CLOCKA_1 = 3;". The equations
            // thus see the same type in both texts.
            text += v.isInt ? CFormat("double %s = %d;\n", v.name.c_str(),
                                      static_cast<int>(StepValue(v)))
                            : "double " + v.name + " = " + CamRealText(StepValue(v)) + ";\n";
            break;
        case CamStepPlan::Kind::String:
            text += DeclareString(v.name, StepText(v));
            break;
        }
    }
    text += parameterDeclarations;
    text += CFormat("int NumberOfParameters = %d; \n", stepPlan->numberOfParameters);
    text += CFormat("int simulationRunCount = %u; \n", simulationRunCount);
    text += CFormat("//CAMg name =  %s; \n", UserVisibleInstanceName.c_str());
    return text;
}

const GenericVariableList& CAMg::GetSimInputVariables() const {
    if (stepPlan) {
        // Refreshes the list on request: the listing's copy brings the parameters, then the step's
        // values are written over their zeros. Without a plan the list is returned as it was last
        // left. The steps themselves do not need it.
        simInputVariables = stepPlan->listing->list;
        for (const CamStepPlan::Value& v : stepPlan->values) {
            if (v.kind == CamStepPlan::Kind::String)
                simInputVariables.SetText(v.name, StepText(v));
            else if (v.kind == CamStepPlan::Kind::Time ||
                     (v.kind == CamStepPlan::Kind::Clocked && !v.isInt))
                simInputVariables.SetDouble(v.name, StepValue(v));
            else
                simInputVariables.SetInt(v.name, static_cast<int>(StepValue(v)));
        }
    }
    return simInputVariables;
}

std::string CAMg::GetLastStepDeclarations() const {
    return StepDeclarationText();
}

std::string CAMg::GetStepProgramText() const {
    return stepPlan && stepPlan->program ? stepPlan->program->GetText() : std::string();
}

// ---- one step ----------------------------------------------------------------------

// The interpreted program of the run: the step's names declared without values
// (each is set before a run), the parameters, the counts and the equations,
// compiled once.
bool CAMg::CompileStepProgram() {
    // The names stay without values so that one compilation serves the whole run;
    // RunInterpretedStep sets them before each execution. The declarations have to stand in front
    // of the equations that use them.
    CamStepPlan& plan = *stepPlan;
    std::string text;
    for (const CamStepPlan::Value& v : plan.values) {
        switch (v.kind) {
        case CamStepPlan::Kind::TZero:
        case CamStepPlan::Kind::Phase:
            text += "int " + v.name + ";\n";
            break;
        case CamStepPlan::Kind::Time:
        case CamStepPlan::Kind::Clocked:
            text += "double " + v.name + ";\n";
            break;
        case CamStepPlan::Kind::String:
            text += "string " + v.name + ";\n";
            break;
        }
    }
    text += parameterDeclarations;
    text += CFormat("int NumberOfParameters = %d; \n", plan.numberOfParameters);
    text += "int simulationRunCount; \n";
    text += CFormat("//CAMg name =  %s; \n", UserVisibleInstanceName.c_str());
    text += simEquationsText;
    plan.program = std::make_unique<InterpretProgram>();
    if (!plan.program->Compile(text)) {
        // The program object is kept after a failure because SimulationStep takes the error text
        // from it. The flag stops later steps from compiling the same text again.
        plan.programFailed = true;
        return false;
    }
    // Looking the positions up once spares a search by name in every step. A negative position
    // means the program has no such name, and RunInterpretedStep then skips the value.
    for (CamStepPlan::Value& v : plan.values)
        v.global = plan.program->IndexOf(v.name);
    plan.runCountGlobal = plan.program->IndexOf("simulationRunCount");
    return true;
}

std::string CAMg::RunInterpretedStep() {
    CamStepPlan& plan = *stepPlan;
    // The program is compiled on the first interpreted step, which can also come later in the run
    // after the plan was rebuilt. The text "ERROR" is the failure mark that SimulationStep
    // compares with.
    if (!plan.program && !plan.programFailed && !CompileStepProgram())
        return "ERROR";
    if (plan.programFailed)
        return "ERROR";
    InterpretProgram& program = *plan.program;
    for (const CamStepPlan::Value& v : plan.values) {
        if (v.global < 0)
            continue;
        switch (v.kind) {
        case CamStepPlan::Kind::TZero:
        case CamStepPlan::Kind::Phase:
            program.SetInt(v.global, static_cast<int>(StepValue(v)));
            break;
        case CamStepPlan::Kind::Time:
        case CamStepPlan::Kind::Clocked:
            program.SetDouble(v.global, StepValue(v));
            break;
        case CamStepPlan::Kind::String:
            program.SetText(v.global, StepText(v));
            break;
        }
    }
    program.SetInt(plan.runCountGlobal, static_cast<int>(simulationRunCount));
    return program.Run();
}

std::string CAMg::RunCompiledStep(CamSimulationServices& services) {
    CamStepPlan& plan = *stepPlan;
    // Entries with a source of -1 are parameters and keep the value they got from the listing;
    // only the step's values are written again.
    for (std::size_t i = 0; i < plan.numeric.size(); ++i)
        if (const int v = plan.numericSource[i].value; v >= 0)
            plan.numeric[i].value = StepValue(plan.values[static_cast<std::size_t>(v)]);
    for (std::size_t i = 0; i < plan.texts.size(); ++i)
        if (const int v = plan.textSource[i].value; v >= 0)
            plan.texts[i].value = StepText(plan.values[static_cast<std::size_t>(v)]).c_str();
    return services.ExecuteModelValues(compiledModel, plan.numeric.data(), plan.numeric.size(),
                                       plan.texts.data(), plan.texts.size());
}

// The compiled model bound to the step's names through its library's numeric
// entry, once per run: the inputs in the order of the model's input lists (the
// parameters' values written here once), one output per numeric simulation
// variable. False when the library has none.
bool CAMg::BindNumericModel(CamSimulationServices& services) {
    CamStepPlan& plan = *stepPlan;
    // The binding is tried once per plan. Later steps get the remembered outcome, so a library
    // without the entry is not asked again at every step.
    if (plan.numericTried)
        return plan.numericModel != nullptr;
    plan.numericTried = true;
    // Must come first: the output names collected below are those of the results it creates.
    PlanNumericModel();
    std::vector<const char*> numericNames, textNames, outputNames;
    for (const CamNumericValue& v : plan.numeric)
        numericNames.push_back(v.name);
    for (const CamTextValue& v : plan.texts)
        textNames.push_back(v.name);
    for (const CamStepPlan::Result& r : plan.outputs)
        outputNames.push_back(r.name.c_str());
    plan.numericModel =
        services.BindNumericModel(compiledModel, numericNames, textNames, outputNames);
    if (!plan.numericModel) {
        ForgetNumericPlan();
        return false;
    }
    return true;
}

// The outputs of a numeric step (one per numeric simulation variable) and the model's input
// arrays with the values that each step refreshes.
void CAMg::PlanNumericModel() {
    CamStepPlan& plan = *stepPlan;
    // Result j, outputValues[j] and outputWritten[j] belong together, in the order of the defined
    // variables without the strings. The contact and the sets are looked up here once so that a
    // step needs no search by name.
    plan.outputs.clear();
    if (definedSimVariables)
        plan.outputs.reserve(static_cast<std::size_t>(definedSimVariables->GetCount()));
    if (definedSimVariables)
        for (int i = 1; i <= definedSimVariables->GetCount(); ++i) {
            const GenericVariable& variable = *definedSimVariables->GetAt(i);
            if (variable.GetType() == GenericVariable::kString)
                continue; // the compiled models return numbers only
            CamStepPlan::Result r;
            r.name = variable.GetName();
            r.variable = i;
            r.contact = FindContactBySimulationName(r.name);
            r.set = FindClockedVariableSet(r.name);
            if (r.contact && IsOutputGroup(r.contact->GetContactType()))
                r.output = r.contact->GetOutputSet();
            plan.outputs.push_back(std::move(r));
        }
    plan.numericValues.resize(plan.numeric.size());
    plan.numericSlots.clear();
    plan.numericSlots.reserve(plan.numeric.size());
    // Constants are copied now and stay. A slot pairs an input position with the value that
    // refreshes it: sources {0, 1, -1} give the slots (0, 0) and (1, 1), and the third input is
    // not touched by the steps.
    for (std::size_t i = 0; i < plan.numeric.size(); ++i) {
        plan.numericValues[i] = plan.numeric[i].value;
        if (const int v = plan.numericSource[i].value; v >= 0)
            plan.numericSlots.emplace_back(static_cast<int>(i), v);
    }
    plan.textValues.resize(plan.texts.size());
    plan.textSlots.clear();
    plan.textSlots.reserve(plan.texts.size());
    for (std::size_t i = 0; i < plan.texts.size(); ++i) {
        plan.textValues[i] = plan.texts[i].value;
        if (const int v = plan.textSource[i].value; v >= 0)
            plan.textSlots.emplace_back(static_cast<int>(i), v);
    }
    plan.outputValues.assign(plan.outputs.size(), 0.0);
    plan.outputWritten.assign(plan.outputs.size(), 0);
}

// No numeric model: the text contract serves the steps.
void CAMg::ForgetNumericPlan() {
    CamStepPlan& plan = *stepPlan;
    plan.outputs.clear();
    plan.numericSlots.clear();
    plan.textSlots.clear();
}

CamNumericModel::Status CAMg::RunNumericStep() {
    CamStepPlan& plan = *stepPlan;
    // Only the slots are refreshed. The text pointers are fetched anew as well, because storing a
    // string result can move the characters of a variable.
    for (const auto& [input, value] : plan.numericSlots)
        plan.numericValues[static_cast<std::size_t>(input)] =
            StepValue(plan.values[static_cast<std::size_t>(value)]);
    for (const auto& [input, value] : plan.textSlots)
        plan.textValues[static_cast<std::size_t>(input)] =
            StepText(plan.values[static_cast<std::size_t>(value)]).c_str();
    return plan.numericModel->Step(plan.numericValues.data(), plan.textValues.data(),
                                   plan.outputValues.data(), plan.outputWritten.data());
}

// The outputs of the last numeric step as the text contract writes them (for
// the step trace).
std::string CAMg::NumericResultText() const {
    // Writes name and value pairs separated by blanks, the form ApplySimulationResults reads: an
    // output Q of 0.5 gives "Q 0.5000000000". Outputs the model did not write are left out.
    std::string text;
    const CamStepPlan& plan = *stepPlan;
    for (std::size_t j = 0; j < plan.outputs.size(); ++j)
        if (plan.outputWritten[j]) {
            if (!text.empty())
                text += ' ';
            text += plan.outputs[j].name + " " + CFormat("%.10f", plan.outputValues[j]);
        }
    return text;
}

int CAMg::ApplyNumericResults(CamNumericModel::Status status) {
    CamStepPlan& plan = *stepPlan;
    // Tested before any output is stored, so a step that returned an unknown name changes no
    // variable or set.
    if (status == CamNumericModel::kUnknownOutput) {
        ShowMessageBox(CFormat("Simulation Error: Variable %s was returned from simulation "
                               "equations but is not defined\n",
                               plan.numericModel->UnknownOutput().c_str()),
                       nullptr, kMbOk);
        return 0;
    }
    for (std::size_t j = 0; j < plan.outputs.size(); ++j) {
        // A variable the equations did not assign in this step keeps its value, and its sets are
        // not advanced from here.
        if (!plan.outputWritten[j])
            continue;
        CamStepPlan::Result& target = plan.outputs[j];
        GenericVariable& variable = *definedSimVariables->GetAt(target.variable);
        const double value = plan.outputValues[j];
        if (variable.GetType() == GenericVariable::kDouble) {
            const double carried = CamTenDecimalValue(value);
            // The raw value picks the word for the error text. NaN has to be asked for first,
            // since every comparison with it is false and it would be called "-inf".
            if (!StoreDoubleResult(target, variable, carried, clockInUse,
                                   std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf")))
                return 0;
            continue;
        }
        // An int variable takes the whole part of the text's number, as atoi reads it.
        const double carried = CamTenDecimalValue(value);
        // Converting a double outside the int range is undefined in C++, so NaN, infinities and
        // magnitudes from 2147483648 up become 0. Within the range the fraction is cut: 2.9 gives
        // 2, 3e9 gives 0.
        const int v = std::isfinite(carried) && std::fabs(carried) < 2147483648.0
                          ? static_cast<int>(carried)
                          : 0;
        variable.GetType() == GenericVariable::kInt ? variable.SetInt(v) : variable.SetLong(v);
        if (target.set)
            for (int k = 0; k < 6; ++k)
                if (clockInUse[k])
                    target.set->SetClockValue(kFirstClock + k, v);
    }
    return 1;
}

// A returned double: the output contact, the variable and the clocked sets
// take it; a value that is not finite stops the run (false).
int CAMg::StoreDoubleResult(CamStepPlan::Result& target, GenericVariable& variable, double v,
                            const int clocks[6], const std::string& valueText) {
    // A value that is not finite would circulate through every later step: the
    // run stops here.
    if (!std::isfinite(v)) {
        // The display's answer is dropped here because SimulationStep clears the trace itself when
        // storing the results fails.
        int unusedTrace = 0;
        ReportSimulationError(
            CFormat("\n****************Simulation  Run Error**********\nThe CAM %s "
                    "returned %s for %s at step %u; the run is stopped.\n",
                    UserVisibleInstanceName.c_str(), valueText.c_str(), target.name.c_str(),
                    simulationRunCount),
            unusedTrace);
        return 0;
    }
    // A simulation variable need not have a contact of its name; then only the variable and its
    // sets take the value.
    if (target.contact)
        target.contact->SetSimulatedValue(v);
    variable.SetDouble(v);
    // Results go to the sets of all clocks in use, whereas SampleInput writes only for the clocks
    // that ticked in this step.
    for (int k = 0; k < 6; ++k) {
        if (!clocks[k])
            continue;
        if (target.set)
            target.set->SetClockValue(kFirstClock + k, v);
        // The output's own set follows, so that its earlier values are those of
        // the variable.
        if (target.output)
            target.output->SetClockValue(kFirstClock + k, v);
    }
    return 1;
}

// The order is fixed: count the step, mark the ticked clocks, sample the inputs, evaluate, show
// the trace, store the results. The evaluation reads the sets live, so sampling has to be done
// before it and storing after it. A result of 0 tells that the step failed.
int CAMg::SimulationStep(int isTimeZero, int& showTrace, double time) {
    CamSimulationServices& services = CamServices::Simulation();
    ++simulationRunCount;
    for (int& ticked : clockTickedThisStep)
        ticked = 0;
    // The first step is interpreted in any case, because the model is looked up during it; the
    // test also keeps a model left from an earlier run from being used. A step with the caller's
    // trace on goes to the interpreter as well.
    const bool compiled = compiledModel.IsCompiled() && simulationRunCount > 1 &&
                          !services.RunOnlyInterpreted() && showTrace == 0;
    const bool firstStep = simulationRunCount == 1;
    if (isTimeZero == 1)
        OnTimeZero();
    // A due counter marks its clock's slot, id 117 marking slot 1. The marks have to be set before
    // the inputs are sampled, since SampleInput writes only where it finds one.
    for (const ipClockDownCounter& counter : clockDownCounters) {
        const int k = counter.clockId - kFirstClock;
        if (k >= 0 && k < 6 && counter.due)
            clockTickedThisStep[k] = 1;
    }
    if (!StepListsCurrent())
        MakeStepLists();
    for (Contact* contact : sampledInputs)
        SampleInput(*contact, time);
    // The plan is built in the first step and serves the rest of the run. After that just the two
    // time fields change here; everything else is read through the plan's pointers and indexes.
    if (!stepPlan)
        BuildStepPlan();
    stepPlan->tzero = isTimeZero;
    stepPlan->time = time;

    std::string result;
    bool numeric = false;
    CamNumericModel::Status numericStatus = CamNumericModel::kNothing;
    if (compiled) {
        numeric = BindNumericModel(services);
        if (numeric)
            numericStatus = RunNumericStep();
        else
            result = RunCompiledStep(services);
    } else {
        // The lookup's answer stays in compiledModel and is used from the second step on.
        if (firstStep)
            compiledModel = services.LookupModel(*this);
        result = RunInterpretedStep();
    }

    // The CAM's own trace switch is read once per run (no dialog runs meanwhile).
    if (stepPlan->traceVariable < 0) {
        int traceVariable = 0;
        GetIntVariable("m_simulation_trace", traceVariable);
        stepPlan->traceVariable = traceVariable != 0 ? 1 : 0;
    }
    if (showTrace || stepPlan->traceVariable != 0) {
        // Put together before the results are stored: StepDeclarationText reads the live sets and
        // variables, and afterwards it would show other inputs than the step was computed with.
        const std::string text = "\n\n--------------------------\nEquations Plus return Data "
                                 "displayed:\n\nreturn Data:\n" +
                                 (numeric ? NumericResultText() : result) +
                                 "\n\n--------------------------\nInput equations:\n\n" +
                                 StepDeclarationText() + simEquationsText +
                                 "\n\n--------------------------\n";
        // A true answer ends the trace in three places: the caller's flag, the CAM's variable, and
        // the plan's copy, which is not read again during the run.
        if (services.DisplayStepText(text)) {
            showTrace = 0;
            SetIntVariable("m_simulation_trace", 0);
            stepPlan->traceVariable = 0;
        }
    }
    if (numeric) {
        if (!ApplyNumericResults(numericStatus)) {
            showTrace = 0;
            return 0;
        }
        // Reached only after all results of the step were stored; a failed step returns before it.
        OnSimulationResults();
        return 1;
    }
    if (result == "ERROR") {
        // The mark can also come back from a compiled step, when the plan may have no program to
        // ask for an error text; then the fixed sentence is used.
        const std::string error = stepPlan->program ? stepPlan->program->GetErrorText()
                                                    : std::string("The equations could not run.");
        ReportSimulationError("\n****************Simulation  Run Error**********\n" + error +
                                  StepDeclarationText() + simEquationsText,
                              showTrace);
        return 0;
    }
    if (!ApplySimulationResults(result, clockInUse)) {
        showTrace = 0;
        return 0;
    }
    OnSimulationResults();
    return 1;
}

// The target of a returned name, looked up once per run.
CamStepPlan::Result* CAMg::FindResultTarget(const std::string& name, std::size_t position) {
    // Needed when results are applied without a preceding step, as the targets are kept in the
    // plan.
    if (!stepPlan)
        BuildStepPlan();
    std::vector<CamStepPlan::Result>& results = stepPlan->results;
    // Results tend to come back in the same order, so the name's position in the text is tried
    // first, then a search, and only then the lookup among the variables. The name is compared
    // even at the expected position, because an equation may leave out an output in some steps.
    if (position < results.size() && results[position].name == name)
        return &results[position];
    for (CamStepPlan::Result& r : results)
        if (r.name == name)
            return &r;
    const int index = definedSimVariables ? definedSimVariables->IndexOf(name) : 0;
    // An undefined name is not remembered; the caller gets null and stops the run.
    if (index == 0)
        return nullptr;
    CamStepPlan::Result r;
    r.name = name;
    r.variable = index;
    r.contact = FindContactBySimulationName(name);
    r.set = FindClockedVariableSet(name);
    if (r.contact && IsOutputGroup(r.contact->GetContactType()))
        r.output = r.contact->GetOutputSet();
    // Adding an entry can move the others, so a returned pointer is good only until the next call.
    results.push_back(std::move(r));
    return &results.back();
}

int CAMg::ApplySimulationResults(const std::string& result, const int clocks[6]) {
    // Built on the first call and used again afterwards. Blank, tab and comma separate the tokens,
    // so "Q 1.5,N 3" is read as the pairs Q 1.5 and N 3.
    static ip_parse parser = [] {
        ip_parse p(nullptr, " \t,");
        p.Reserve(15000);
        return p;
    }();
    int position = 0;
    // The tokens' texts are kept from step to step (no allocation per step).
    static thread_local std::string name, value;
    auto token = [&](std::string& t) {
        parser.GetTokenString(result, position, t);
        // Names and values are cut to 199 characters, so a longer name is looked up by its first
        // 199. String results are not affected, since they are taken from the full text.
        if (t.size() > 199)
            t.resize(199);
    };
    int unusedTrace = 0;
    // Runs until no name is left; an empty result is therefore a success that changes nothing.
    // When a pair fails, the ones before it are already stored.
    for (std::size_t n = 0;; ++n) {
        token(name);
        if (name.empty())
            return 1;
        // A string result may contain blanks and so cannot be read as one token. Its search starts
        // again from here, and the value token already read is ignored.
        const int afterName = position;
        token(value);
        CamStepPlan::Result* target = FindResultTarget(name, n);
        if (!target) {
            ShowMessageBox(CFormat("Simulation Error: Variable %s was returned from simulation "
                                   "equations but is not defined\n",
                                   name.c_str()),
                           nullptr, kMbOk);
            return 0;
        }
        GenericVariable& variable = *definedSimVariables->GetAt(target->variable);
        switch (variable.GetType()) {
        case GenericVariable::kInt:
        case GenericVariable::kLong: {
            // atoi stops at the decimal point, so "3.7" gives 3, and a text that is no number
            // gives 0.
            const int v = std::atoi(value.c_str());
            variable.GetType() == GenericVariable::kInt ? variable.SetInt(v) : variable.SetLong(v);
            if (target->set)
                for (int k = 0; k < 6; ++k)
                    if (clocks[k])
                        target->set->SetClockValue(kFirstClock + k, v);
            break;
        }
        case GenericVariable::kDouble:
            if (!StoreDoubleResult(*target, variable, ReadReal(value), clocks, value))
                return 0;
            break;
        case GenericVariable::kString: {
            const std::size_t open =
                result.find("FORMULSTRING:", static_cast<std::size_t>(afterName));
            // 13 is the length of the opening mark. A missing opening mark is passed on as npos,
            // so the single test of close below covers either mark being absent.
            const std::size_t from = open == std::string::npos ? open : open + 13;
            const std::size_t close =
                from == std::string::npos ? from : result.find("FORMULSTRINGEND:", from);
            if (close == std::string::npos) {
                ReportSimulationError(
                    CFormat("\n****************Simulation  Run Error**********\nThe CAM %s "
                            "returned the string %s without its FORMULSTRING: ... "
                            "FORMULSTRINGEND: text.\n",
                            UserVisibleInstanceName.c_str(), name.c_str()),
                    unusedTrace);
                return 0;
            }
            // From "S FORMULSTRING: a b FORMULSTRINGEND: Q 1" the variable S takes "a b". Reading
            // goes on 16 characters after the start of the closing mark, its length, and so finds
            // Q as the next name.
            variable.SetText(TrimBlanks(result.substr(from, close - from)));
            position = static_cast<int>(close + 16);
            break;
        }
        default:
            break;
        }
    }
}

// An input's value at the time becomes the newest sample of its own set on
// every clock that ticked in this step.
ClockedVariableSet* CAMg::SampleInput(Contact& contact, double time) {
    ClockedVariableSet* set = contact.GetInputSet();
    if (!set)
        return nullptr;
    // Read once, so that all clocks ticking in this step get the same sample.
    const double value = contact.GetValueAt(time);
    for (int k = 0; k < 6; ++k)
        if (clockTickedThisStep[k])
            set->SetClockValue(kFirstClock + k, value);
    return set;
}

// Uses the ticks marked by the last SimulationStep and does not change them; if no clock ticked
// then, nothing is written. The lists are renewed first because sampledInputs holds plain pointers
// to contacts.
int CAMg::ResampleInputs(double time) {
    if (!StepListsCurrent())
        MakeStepLists();
    for (Contact* contact : sampledInputs)
        SampleInput(*contact, time);
    return 1;
}

// The simulation input check: a used output whose inputs are not all driven
// cannot be simulated.
int CAMg::CheckInputsDrivenForSimulation() {
    // Each used output is kept with the phrase that says what it drives, for the message below.
    // The contact types tested are a part of the two groups, so contacts of the other types
    // neither block a simulation nor appear in the message.
    std::vector<std::pair<std::string, const char*>> used;
    std::vector<std::string> undriven;
    int inputs = 0;
    for (const auto& contact : contactList) {
        const int type = contact->GetContactType();
        if (type == 11 || type == 16 || type == 27 || type == 28) {
            // A wire takes precedence over a probe, and a probe id counts only if the registry
            // still has its object.
            if (contact->GetCachedConnection())
                used.emplace_back(contact->GetName(), "is driving a wire ");
            else if (contact->GetScopeProbeId() != 0 && GetObjectById(contact->GetScopeProbeId()))
                used.emplace_back(contact->GetName(), "is driving an Oscilloscope Probe ");
        } else if (type == 2 || type == 3 || type == 6 || type == 7 || type == 20) {
            ++inputs;
            // An input counts as driven if it has a driving contact, a source probe or a linked
            // object; one of the three is enough.
            if (!contact->HasDrivingContact() && !contact->GetSourceProbe() &&
                !contact->GetLinkedObject())
                undriven.push_back(contact->GetName());
        }
    }
    // A CAM with no input driven and no output used is simply not taking part, and passes. With 3
    // inputs, 3 undriven and no used output the result is 1; with 1 undriven, or with a used
    // output, the message follows.
    if (undriven.empty() || (static_cast<int>(undriven.size()) == inputs && used.empty()))
        return 1;
    const chip* c = GetOwnerChip();
    const std::string chipName = c ? c->GetName() : std::string();
    const bool several = undriven.size() > 1;
    std::string text;
    if (!used.empty()) {
        std::string outputs;
        // The text is RTF: \b starts bold, \b0 ends it and \par ends a paragraph. The bold
        // quotation mark that opens the first name comes from the format below, which puts chip
        // and instance name in front.
        for (std::size_t i = 0; i < used.size(); ++i)
            outputs += (i ? " and " : "") +
                       CFormat("\\b%s\\b0\" %s", used[i].first.c_str(), used[i].second);
        text =
            CFormat("Output contact \\b \"%s/%s/%s%s while its input contact%s, ", chipName.c_str(),
                    UserVisibleInstanceName.c_str(), outputs.c_str(), "", several ? "s " : "");
    } else {
        text = CFormat("Input contact%s of \\b\"%s/%s\\b0\", ", several ? "s " : "",
                       chipName.c_str(), UserVisibleInstanceName.c_str());
    }
    for (std::size_t i = 0; i < undriven.size(); ++i)
        text += (i ? ", " : "") + CFormat(" \\b \"%s\" ", undriven[i].c_str());
    // The plural forms follow the number of undriven inputs, not the number of outputs named
    // before.
    text += CFormat("\\b0%s not connected to %sVoltage source%s or is ", several ? "are " : "is",
                    several ? "" : "a ", several ? "s " : "");
    text += "connected to a signal generator that does not have signal data from a valid "
            "file.\\par\n\\par\n";
    AppendMessageText(text);
    return 0;
}
