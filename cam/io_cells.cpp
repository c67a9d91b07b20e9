/*
 * Gives an I/O cell its placement, its router text and its part in a simulation. Placement records
 * the chip and the chosen netlist but enters no CABs, and the router text is the base class's text
 * cut down to its body. For a simulation, ReadsModelPins first decides whether the equations use
 * the cell model's pin names or the contacts' own. SimulationPinName and AddSimulationDeclarations
 * both follow that answer, so names and declarations agree. After a run, OnSimulationResults turns
 * the model's output pair into one level for the chip output contacts.
 */
#include "cam/io_cells.h"

#include <algorithm>

#include "cam/CamEquations.h"
#include "cam/Netlist.h"
#include "circuit/ClockedVariableSet.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"
#include "foundation/ip_parse.h"

io_cells::io_cells(const std::string& name, CamView* view) : io_cells(name, view, "IOCELL") {}

// Takes the module type as an argument so that a derived class can set its own header string, as
// io_cells_nimb does.
io_cells::io_cells(const std::string& name, CamView* view, const char* moduleType)
    : CAMg(name, view, kObjectIOCell) {
    SetHeaderString(moduleType);
}

io_cells::~io_cells() = default;

int io_cells::LoadCAMFromFile(const std::string& path) {
    const int result = CAMg::LoadCAMFromFile(path);
    // A nonzero result from the base class causes the read log to be written; the result itself is
    // passed on unchanged.
    if (result != 0)
        SaveReadLogFile(kLogFileName);
    return result;
}

// The key must stay the one RestoreDerivedState reads, or a saved orientation would not come back.
void io_cells::SaveDerivedState(GenericVariableList& state, GenericVariableList&) {
    state.SetText("Orientation", orientation);
}

void io_cells::RestoreDerivedState(const GenericVariableList& state, GenericVariableList&) {
    state.GetText("Orientation", orientation);
}

// Sub-netlist 1 is the only one answered; another number clears both outputs and returns 0.
int io_cells::GetSubNetlist(int n, LineArray& lines, int& hardwareLocation) {
    if (n != 1) {
        lines.clear();
        hardwareLocation = 0;
        return 0;
    }
    if (!CAMg::GetSubNetlist(1, lines, hardwareLocation))
        return 0;
    // Drops the INPUT:, OUTPUT:, SUBNET: and ENDSUBNET: lines and leading blanks, so callers get
    // just the block's lines.
    Netlist::KeepSubnetBody(lines);
    return 1;
}

// Reports no look-up table whatever the lines contain, and drops the hardware location.
bool io_cells::GetChosenSubNetlist(int n, LineArray& lines, bool& hasLut,
                                   std::vector<int>& lutValues) {
    int hardwareLocation = 0;
    hasLut = false;
    lutValues.clear();
    return GetSubNetlist(n, lines, hardwareLocation) != 0;
}

bool io_cells::PlaceMeInChip(chip* c, bool checkOnly) {
    if (!c)
        return false;
    // A check must return before the members below change, so that asking leaves an existing
    // placement as it was.
    if (checkOnly)
        return true;
    cabList.clear();
    allocatedShoppingLists.clear();
    placedInChip = 1;
    // Keeps the chip's id rather than the pointer; deallocateAllChipResourcesThatI_Use sets it
    // back to 0.
    placedChipId = c->GetObjectId();
    placedNetlistName = GetCurrentNetlistName();
    return true;
}

// The CAB list is ignored, since placing the cell needs only the chip.
bool io_cells::PlaceAtCabs(chip* c, const std::vector<int>&) {
    return PlaceMeInChip(c, false);
}

bool io_cells::canChipAccomodateThisNetlist(chip* c, bool) {
    return c != nullptr;
}

void io_cells::deallocateAllChipResourcesThatI_Use() {
    placedInChip = 0;
    placedChipId = 0;
}

// Chip pins (outside the chip), then the cell's in-chip side.
int io_cells::ContactTypeOfPinKeyword(int id) const {
    switch (id) {
    case kw::CHIP_INPUT:
        return 20; // INPUT_IOCELL_OUTSIDECHIP_INPUT_CONTACT
    case kw::NULL_INPUT:
        return 21; // NULL_INPUT_IOCELL_OUTSIDECHIP_INPUT_CONTACT
    case kw::CHIP_OUTPUT:
        return 27; // OUTPUT_IOCELL_OUTSIDECHIP_OUTPUT_CONTACT
    case kw::OUTPUT:
        return 11; // INPUT_IOCELL_INCHIP_OUTPUT_CONTACT
    case kw::IOCELL_INPUT:
        return 2; // OUTPUT_IOCELL_INCHIP_INPUT_CONTACT
    case kw::INPUT:
        return 3; // INPUT_IOCELL_INCHIP_INPUT_CONTACT
    case kw::COMPBUS_INPUT:
        return 6; // IOCELL_INCHIP_COMPBUS_CONTACT
    case kw::DIGITALBUS_INPUT:
        return 7; // IOCELL_INCHIP_DIGITALBUS_INPUT_CONTACT
    case kw::SAR_INPUT:
        return 5; // IOCELL_SAR_INPUT_CONTACT
    default:
        // Keywords without an I/O cell meaning keep the base class's contact type.
        return CAMg::ContactTypeOfPinKeyword(id);
    }
}

namespace {

// Must equal what ContactTypeOfPinKeyword returns for CHIP_INPUT, because the declarations compare
// its result with this constant to find the chip input pins.
constexpr int kChipInputPin = 20; // CHIP_INPUT:
constexpr int kChipOutputPin = io_cells::kChipOutputPinType;
constexpr int kInChipOutput = 11; // OUTPUT:
constexpr int kInChipInput = 2;   // IOCELL_INPUT:

bool Has(const std::vector<std::string>& words, const char* word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// 1 + the chopper gain in dB / 10 for the gain tokens "0", "10" .. "60"; else 1.
int ChopperGainOption(const std::vector<std::string>& words, std::size_t index) {
    // The index in this table plus one is the option: "30" stands at index 3 and gives 4. A word
    // not in the table, or an index past the end, gives 1, the same as "0".
    static const char* const kGains[] = {"0", "10", "20", "30", "40", "50", "60"};
    if (index < words.size())
        for (int k = 0; k < 7; ++k)
            if (words[index] == kGains[k])
                return k + 1;
    return 1;
}

std::string FirstWordOf(const std::string& text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    // If no blank follows the word, find_first_of returns npos and substr takes the rest of the
    // text. For "  Vpin 3" start is 2 and the blank is at 6, so four characters are taken.
    return text.substr(start, text.find_first_of(" \t", start) - start);
}

// The family of the cell's chip; a cell outside a chip has the first family's levels.
const FamilyConstants& FamilyOf(const chip* c) {
    return c ? c->Clocks().Constants() : FamilyConstantsOf(ChipFamily::Zephan);
}

} // namespace

// The first word selects the cell type and the words after it select the options; `input` matters
// only when there are no words. Where several words compete, the one tested first wins:
// "KV20inputCell amp filter" gives chop 2, filt 2, diff 1, and adding "chopper" raises chop to 3.
// A type or direction not handled here gives an empty list, so no options are declared.
std::vector<std::pair<std::string, int>> IoCellModelOptions(const std::vector<std::string>& words,
                                                            bool input) {
    const std::string type = words.empty() ? std::string() : words.front();
    if (type == "KV20inputCell")
        return {{"chop", Has(words, "chopper") ? 3
                         : Has(words, "amp")   ? 2
                                               : 1},
                {"filt", Has(words, "filter") ? 2 : 1},
                {"diff", Has(words, "single") ? 2 : 1}};
    if (type == "KV20inputMux") {
        int mux = 0;
        // The first single-letter word A to D after the type picks the channel, so "C" gives 3.
        // Without one, mux stays 0 and becomes 4 below, the same as "D".
        for (std::size_t k = 1; k < words.size() && mux == 0; ++k)
            for (int c = 0; c < 4; ++c)
                if (words[k] == std::string(1, static_cast<char>('A' + c)))
                    mux = c + 1;
        return {{"mux", mux == 0 ? 4 : mux},
                {"pin", Has(words, "flip") ? 2 : 1},
                {"diff", 1},
                {"chop", 1},
                {"filt", 1}};
    }
    if (type == "KV20outputCell")
        return {{"mode", Has(words, "filter") ? 2 : Has(words, "digital") ? 3 : 1}};
    const bool two = type == "KVx7Type2";
    if (type == "KVx7Type1" || two) {
        // Must be tested before the plain input case, since a chopper line contains "input" too.
        // The gain word is found by position, counted with the type as word 0: word 5 for
        // KVx7Type2, word 6 for KVx7Type1.
        if (Has(words, "input") && Has(words, "choppercell"))
            return {{"mode", two ? 4 : 5},
                    {"type", 1},
                    {"chopgain", ChopperGainOption(words, two ? 5 : 6)}};
        if (Has(words, "input"))
            return {{"mode", 2},
                    {"type", !two && (Has(words, "filter") || Has(words, "buffer")) ? 3 : 1},
                    {"chopgain", 1}};
        if (Has(words, "output"))
            return {{"mode", 3},
                    {"type", Has(words, "VMRout")            ? 3
                             : !two && Has(words, "digital") ? 4
                                                             : 1},
                    {"chopgain", 1}};
    }
    if (words.empty())
        return {{"mode", input ? 2 : 3}, {"type", 1}, {"chopgain", 1}};
    return {};
}

// Appends C declarations for the simulation and raises count by one for each, so the two must
// change together.
void io_cells::AddSimulationDeclarations(std::string& declarations, int& count) {
    declarations += "double sample_rate = ";
    AppendFixedText(declarations, GetSimulationRate(), 6);
    declarations += ";\n";
    ++count;
    // Equations written with the contacts' own pin names get the sample rate only; the pins and
    // options below belong to the cell model.
    if (!ReadsModelPins())
        return;
    const chip* c = GetOwnerChip();
    const bool nimb = c && c->IsNimb();
    const double midLevel = FamilyOf(c).midLevelVolts;
    // The negative pin of each chip input pin's pair (of every netlist: the equations of a
    // cell used as an output read it too), at the mid-level, on the cell's clocks.
    std::vector<std::string> held;
    for (const auto& net : GetNetlists())
        for (const Netlist::Input& in : net->inputs) {
            if (ContactTypeOfPinKeyword(in.type) != kChipInputPin)
                continue;
            std::string name = SimulationPinName(FirstWordOf(in.text), kChipInputPin);
            // The length test comes first because size() - 4 would wrap for a shorter name. A name
            // that does not end in "_pos" has no partner to hold.
            if (name.size() < 4 || name.compare(name.size() - 4, 4, "_pos") != 0)
                continue;
            name.replace(name.size() - 4, 4, "_neg");
            // Several netlists can name the same pin, and declaring one variable twice would not
            // compile.
            if (std::find(held.begin(), held.end(), name) == held.end())
                held.push_back(name);
        }
    for (const std::string& name : held)
        for (const ipClockDownCounter& counter : GetClockDownCounters()) {
            // Turns the clock id into a letter, 0 to 5 becoming A to F; other ids are skipped. Pin
            // "Vpin" on the first clock becomes "In_pos", then "In_neg", and is declared as
            // In_neg_CLOCKA_0.
            const int k = counter.clockId - ClockedVariableSet::kFirstClockId;
            if (k < 0 || k >= 6)
                continue;
            declarations += "double ";
            declarations += name.c_str();
            declarations += "_CLOCK";
            declarations += static_cast<char>('A' + k);
            declarations += "_0 = ";
            AppendFixedText(declarations, midLevel, 6);
            declarations += ";\n";
            ++count;
        }
    bool input = false;
    for (const auto& contact : GetContacts())
        input = input || contact->GetContactType() == kChipInputPin;
    // The model's options from the configuration line (the second family's cell without
    // a line is a plain input or output).
    // Only the first line of the router text's body is read: it is made alone.
    LineArray lines;
    std::vector<std::string> words;
    std::string first;
    if (const Netlist* net = GetCurrentNetlist(); net && net->BuildSubnetLine(1, 0, first)) {
        // KeepSubnetBody discards everything up to a SUBNET: line, so the header is put in front
        // of the single line to let it through.
        lines = {"\nSUBNET:  \n", first};
        Netlist::KeepSubnetBody(lines);
    }
    if (!lines.empty()) {
        ip_parse parser(nullptr, " \t\r\n");
        int position = 0;
        for (std::string word; parser.NextToken(lines.front(), position, word);)
            words.push_back(word);
    }
    // On other chips, or with no chip, a cell without configuration words declares no options.
    if (words.empty() && !nimb)
        return;
    for (const auto& [name, value] : IoCellModelOptions(words, input)) {
        declarations += "int ";
        declarations += name.c_str();
        declarations += " = ";
        AppendIntText(declarations, value);
        declarations += ";\n";
        ++count;
    }
}

bool io_cells::ReadsModelPins() const {
    // Equations that read a pin of any netlist by the contact's own name ("Vpin_CLOCKA_0")
    // were written for the contacts (a cell saved in a circuit before its module selected a
    // cell model); they keep them. A run asks for every pin of the cell as it prepares, so
    // the answer is kept with the pins' names and the equations it was found for, and the
    // text is searched again only when one of them has changed; within a run, whose CAMs do
    // not change, the answer holds once found.
    const std::uint64_t run = GetPreparedRun();
    // Run 0 does not take this shortcut, so outside a prepared run the names and equations are
    // compared on each call.
    if (run != 0 && readsModelPinsKnown && readsModelPinsRun == run)
        return readsModelPins;
    std::string& names = pinNamesScratch;
    names.clear();
    for (const auto& net : GetNetlists()) {
        // The NUL after each name keeps the boundaries, so "ab" and "c" do not compare equal to
        // "a" and "bc", and the search below can split the names again.
        for (const Netlist::Input& in : net->inputs)
            (names += FirstWordOf(in.text)) += '\0';
        for (const Netlist::Output& out : net->outputs)
            (names += FirstWordOf(out.text)) += '\0';
    }
    const std::string& equations = GetSimEquationsText();
    if (!readsModelPinsKnown || names != readsModelPinsNames ||
        equations != readsModelPinsEquations) {
        // One pin name followed by "_CLOCK" in the equations is enough to make the answer false.
        // With no pins at all it stays true.
        bool reads = true;
        for (std::size_t start = 0, end; reads && start < names.size(); start = end + 1) {
            end = names.find('\0', start);
            const std::string needle = names.substr(start, end - start) + "_CLOCK";
            reads = equations.find(needle) == std::string::npos;
        }
        readsModelPins = reads;
        readsModelPinsNames = names;
        readsModelPinsEquations = equations;
        readsModelPinsKnown = true;
    }
    // Set even when the old answer was reused, so that later calls in this run return at the top.
    readsModelPinsRun = run;
    return readsModelPins;
}

std::string io_cells::SimulationPinName(const std::string& name, int type) const {
    if (!ReadsModelPins())
        return name;
    switch (type) {
    case kChipInputPin:
        // "Vpin" is the positive pin of the cell's pair; "VinA" .. "VinD" those of the
        // channels.
        if (name == "Vpin")
            return "In_pos";
        // The fourth character is carried over as the channel, so "VinB" becomes "In_B_pos".
        if (name.size() == 4 && name.compare(0, 3, "Vin") == 0)
            return "In_" + name.substr(3) + "_pos";
        return name;
    // The contact's name is ignored here and in the next case, so all contacts of one of these
    // types share one model pin.
    case kInChipOutput:
        return "Out";
    case kInChipInput:
        return "In";
    default:
        return name;
    }
}

double io_cells::OutputPinTop() const {
    const chip* c = GetOwnerChip();
    return FamilyOf(c).supplyVolts;
}

void io_cells::OnSimulationResults() {
    const GenericVariableList* results = GetDefinedSimVariables();
    double pos = 0, neg = 0;
    // Without both halves of the pair no level can be formed, and the contacts keep the values
    // they had.
    if (!results || !results->GetDouble("Out_pos", pos) || !results->GetDouble("Out_neg", neg))
        return;
    const double level = OutputPinLevel(pos, neg, OutputPinTop());
    for (const auto& contact : GetContacts()) {
        if (contact->GetContactType() != kChipOutputPin)
            continue;
        contact->SetSimulatedValue(level);
        // The level is also written for each of the cell's clocks, so that the output set agrees
        // with the contact's own value.
        if (ClockedVariableSet* set = contact->GetOutputSet())
            for (const ipClockDownCounter& counter : GetClockDownCounters())
                set->SetClockValue(counter.clockId, level);
    }
}

// ---------------------------------------------------------------- subclasses

io_cells_aux::io_cells_aux(const std::string& name, CamView* view) : io_cells(name, view) {}

// Matches whole ids in exact case; a prefix or a longer id is not accepted.
bool io_cells_aux::IsAuxiliaryModuleId(const std::string& id) {
    return id == "KVx42_AUXILIARY" || id == "KVx41_AUXILIARY" || id == "KV54x_AUXILIARY" ||
           id == "KV64x_AUXILIARY";
}

io_cells_nimb::io_cells_nimb(const std::string& name, CamView* view)
    : io_cells(name, view, "IOCELL_NIMB") {}
