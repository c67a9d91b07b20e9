// The declarations that a CAM writes in front of its scripts: the dialog
// equations' program text, the parameter declarations of a simulation run,
// the capacitor listing, and the chopping test they read.
#include "cam/CamEquations.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

#include "cam/CAMg.h"
#include "cam/DialogProgram.h"
#include "circuit/ClockedVariableSet.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"

// ---------------------------------------------------------------- text services

void AppendEscapedScriptString(std::string& out, std::string_view text) {
    // The runs without an escape are copied whole.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const unsigned char u = static_cast<unsigned char>(c);
        if (c != '\\' && c != '"' && (u >= 0x20 || c == '\t') && u != 0x7F)
            continue;
        out.append(text.data() + from, i - from);
        from = i + 1;
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        }
        }
    }
    out.append(text.data() + from, text.size() - from);
}

std::string EscapeScriptString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendEscapedScriptString(out, text);
    return out;
}

std::string WrapTextAtColumn(const std::string& text, int column) {
    std::string out;
    out.reserve(text.size() + text.size() / 64);
    int count = 0;
    for (char c : text) {
        if (c == '\n') {
            out += c;
            count = 0;
            continue;
        }
        ++count;
        if (count > column && std::isspace(static_cast<unsigned char>(c))) {
            out += '\n';
            count = 1;
        }
        out += c;
    }
    return out;
}

bool AppendTextToFile(const std::string& path, const std::string& text) {
    if (path.empty())
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::app);
    if (!file)
        return false;
    file << WrapTextAtColumn(text, 80);
    return static_cast<bool>(file);
}

namespace {

constexpr double kPowersOfTen[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0,
                                   10000000.0, 100000000.0, 1000000000.0};

// The value's digits when it is exactly a whole number of units of the last decimal (the
// values of most parameters: whole capacitor units, halves, a few decimals): the product is
// exact and whole, so the value's decimal expansion ends within the decimals and printf's
// digits are those of the whole number. False for any other value.
bool AppendExactFixedText(std::string& text, double value, int decimals) {
    if (decimals < 0 || decimals >= static_cast<int>(std::size(kPowersOfTen)))
        return false;
    const double scale = kPowersOfTen[decimals];
    const double units = value * scale;
    // Below 2^53 every whole number is a double, and the product's rounding error is exactly
    // representable: it is 0 only for an exact product.
    if (!(std::fabs(units) < 9007199254740992.0) || std::trunc(units) != units ||
        std::fma(value, scale, -units) != 0.0)
        return false;
    char digits[24];
    const auto whole = static_cast<unsigned long long>(std::fabs(units));
    char* end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
    auto length = static_cast<std::size_t>(end - digits);
    if (std::signbit(value))
        text += '-';
    const auto places = static_cast<std::size_t>(decimals);
    if (length <= places) {
        // "0." and the zeros in front of the digits.
        text += '0';
        if (places > 0) {
            text += '.';
            text.append(places - length, '0');
        }
        text.append(digits, length);
        return true;
    }
    text.append(digits, length - places);
    if (places > 0) {
        text += '.';
        text.append(digits + length - places, places);
    }
    return true;
}

} // namespace

void AppendFixedText(std::string& text, double value, int decimals) {
    if (AppendExactFixedText(text, value, decimals))
        return;
    // to_chars' fixed form gives printf's digits without its formatting machinery;
    // infinities and NaNs go through printf itself.
    if (std::isfinite(value)) {
        char buffer[400];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                     std::chars_format::fixed, decimals);
        if (r.ec == std::errc()) {
            text.append(buffer, r.ptr);
            return;
        }
    }
    text += CFormat("%.*f", decimals, value);
}

void AppendIntText(std::string& text, int value) {
    char buffer[16];
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// ---------------------------------------------------------------- declaration forms

namespace {

// "<type> <name> = <value>;\n", the value given by `write`.
template <typename Write>
std::string Declaration(const char* type, std::string_view name, Write write) {
    std::string text;
    text.reserve(name.size() + 32);
    text += type;
    text += ' ';
    text += name;
    text += " = ";
    write(text);
    text += ";\n";
    return text;
}

// The value as DeclareDouble writes it: "%0.<d>f", d = 6 - trunc(log10 v) (not below 0)
// for v > 0, else 6.
std::string DoubleLiteral(double value) {
    int decimals = 6;
    if (value > 0.0) {
        const double l = std::log10(value);
        if (std::isfinite(l)) {
            decimals = 6 - static_cast<int>(std::trunc(l));
            if (decimals < 0)
                decimals = 0;
        }
    }
    std::string text;
    AppendFixedText(text, value, decimals);
    return text;
}

} // namespace

std::string CAMg::DeclareDouble(double value, const std::string& name) {
    return "double " + name + " = " + DoubleLiteral(value) + ";\n";
}

std::string CAMg::DeclareInt(int value, const std::string& name) {
    return Declaration("int", name, [value](std::string& t) { AppendIntText(t, value); });
}

std::string CAMg::DeclareString(const std::string& name, const std::string& value) {
    return CFormat("string %s = \"", name.c_str()) + EscapeScriptString(value) + "\";\n";
}

void CAMg::DeclareDoubleInto(double value, const std::string& name, std::string& text,
                             GenericVariableList& list, bool recordOnly) {
    if (!recordOnly)
        text += DeclareDouble(value, name);
    list.SetDouble(name, value);
}

void CAMg::DeclareIntInto(int value, const std::string& name, std::string& text,
                          GenericVariableList& list, bool recordOnly) {
    if (!recordOnly)
        text += DeclareInt(value, name);
    list.SetInt(name, value);
}

void CAMg::DeclareStringInto(const std::string& name, const std::string& value, std::string& text,
                             GenericVariableList& list, bool recordOnly) {
    if (!recordOnly)
        text += DeclareString(name, value);
    list.SetText(name, value);
}

// ---------------------------------------------------------------- chopping

bool CAMg::CanChopFromChipClock(std::string& message) const {
    const Netlist* net = FindNetlistByName(myCurrentNetlistName);
    if (!net)
        return false;
    if (net->chopperClock < 0 || net->chopperClock > 3) {
        message = "Not available in the CAM netlist";
        return false;
    }
    static const char* const prefixes[] = {"clocka", "clockb", "clockc", "clockd"};
    int assignment = 0;
    GetIntVariable(std::string(prefixes[net->chopperClock]) + "_chipClock_assignment", assignment);
    if (assignment < 0 || assignment > 3) {
        message += "Only available for chip clocks 0 - 3";
        return false;
    }
    // Without a chip there is no divisor to judge by.
    const chip* c = GetOwnerChip();
    if (!c)
        return false;
    const double divisor = c->Clocks().ClockDivisor(assignment);
    if (std::fmod(divisor, 4.0) != 0.0) {
        message += "The chip clock divisor must be divisible by 4";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- dialog equations

namespace {

// The object type of the IO cells (circuit/), which derive from CAMg.
constexpr int kIoCellObjectType = 11;

bool HasVariable(const CAMg& cam, const std::string& name) {
    return cam.GetVariables().IndexOf(name) != 0;
}

// The declaration text of a dialog program and, beside it, what each line declares.
struct DeclarationWriter {
    std::string& text;
    DialogProgramInputs& inputs;

    void Int(const std::string& name, int value, const char* lead = "") {
        text += lead;
        text += CAMg::DeclareInt(value, name);
        inputs.AddInt(name, value);
    }
    void Double(const std::string& name, double value) { Double(name, DoubleLiteral(value), ""); }
    void Double(const std::string& name, const std::string& literal, const char* lead) {
        text += lead;
        text += "double " + name + " = " + literal + ";\n";
        inputs.AddDouble(name, literal);
    }
    void String(const std::string& name, const std::string& value) {
        text += CAMg::DeclareString(name, value);
        inputs.AddString(name, value);
    }
};

} // namespace

// Declarations of the dialog-equation program, in this order: clocks, GBW,
// (IO cells) orientation, firstTime, coreChoppingOn, radios of the other lists,
// radios of the current list, values of the other lists, values of the
// current list, the look-up table, the netlist flags; the count of them heads
// the text. "declared" keeps the names already written, so an item that
// several lists share is declared once.
std::string CAMg::BuildDialogDeclarations(const GenericVariableList& requested) {
    dialogProgramText.clear();
    dialogInputs.Clear();
    std::string text;
    DeclarationWriter out{text, dialogInputs};
    int count = 0;
    GenericVariableList declared;
    if (GetObjectType() == kObjectCam) {
        static const char* const names[] = {"clocka", "clockb", "clockc", "clockd"};
        for (int k = 0; k < 4; ++k)
            out.Double(names[k], clockFrequencies[k]);
        count = 4;
    }
    double gbw = 0.0;
    GetDoubleVariable("GBW_MHz", gbw);
    out.Double("GBW_MHz", CFormat("%f", gbw), "");
    ++count;
    if (GetObjectType() == kIoCellObjectType) {
        out.String("Orientation", GetOrientationText());
        ++count;
    }
    int firstTime = 0;
    if (GetIntVariable("firstTime", firstTime)) {
        out.Int("firstTime", 0, " ");
    } else {
        out.Int("firstTime", 1, " ");
        SetIntVariable("firstTime", 0);
    }
    ++count;
    declared.SetInt("firstTime", 0);

    std::string reason;
    const int chopping = CanChopFromChipClock(reason) && opampChoppingRequested ? 1 : 0;
    out.Int("coreChoppingOn", chopping, " ");
    SetIntVariable("coreChoppingOn", chopping);
    declared.SetInt("coreChoppingOn", chopping);

    int known = 0;
    double knownDouble = 0.0;
    for (const auto& list : *dialogItemLists)
        for (const Dialog_Radio& radio : list->radios) {
            if (currentDialogItemList.HasItem(radio.name))
                continue;
            int value = radio.selectedIndex;
            if (HasVariable(*this, radio.name + ".used_at_least_once"))
                GetIntVariable(radio.name, value);
            if (!declared.GetInt(radio.name, known)) {
                ++count;
                out.Int(radio.name, value + 1);
                declared.SetInt(radio.name, radio.selectedIndex);
            }
        }
    for (const Dialog_Radio& radio : currentDialogItemList.radios) {
        ++count;
        out.Int(radio.name, radio.selectedIndex + 1);
        declared.SetInt(radio.name, radio.selectedIndex);
        SetIntVariable(radio.name, radio.selectedIndex);
        SetIntVariable(radio.name + ".used_at_least_once", 1);
    }
    for (const auto& list : *dialogItemLists)
        for (const Dialog_Value& item : list->values) {
            if (currentDialogItemList.HasItem(item.name))
                continue;
            double v = item.value;
            if (HasVariable(*this, item.name + ".used_at_least_once"))
                GetDoubleVariable(item.name, v);
            double upper = 0.0, lower = 0.0;
            const bool hasUpper = GetDoubleVariable(item.name + "_upper_limit", upper);
            const bool hasLower = GetDoubleVariable(item.name + "_lower_limit", lower);
            // A range narrower than this is a fixed value, never a limit.
            if (!(hasUpper && hasLower && upper - lower <= 1e-05)) {
                if (hasUpper && item.value > upper)
                    v = upper;
                else if (hasLower && item.value < lower)
                    v = lower;
            }
            if (!declared.GetDouble(item.name, knownDouble)) {
                ++count;
                out.Double(item.name, v);
                declared.SetDouble(item.name, item.value);
            }
        }
    for (const Dialog_Value& item : currentDialogItemList.values) {
        // The equations compute with the value they realise: a variable set
        // from outside the dialog (automation, a circuit file, the tools)
        // without the dialog's limit test is held to the item's limits, as the
        // requested values are.
        double v = item.value;
        if (HasVariable(*this, item.name + ".used_at_least_once")) {
            GetDoubleVariable(item.name, v);
            HoldInLimits(item.name, v);
        } else {
            requested.GetDouble(item.name, v);
        }
        if (!declared.GetDouble(item.name, knownDouble)) {
            ++count;
            out.Double(item.name, v);
            declared.SetDouble(item.name, item.value);
            SetDoubleVariable(item.name, item.value);
            SetIntVariable(item.name + ".used_at_least_once", 1);
        }
    }
    if (!LookUpTableName.empty()) {
        std::string load;
        GetStringVariable(LookUpTableName + "_load", load);
        out.String(LookUpTableName, GetClampedLookupTableText());
        out.String(LookUpTableName + "_load", load);
        count += 2;
        declared.SetInt(LookUpTableName, 1);
    }
    for (const auto& net : netlistList) {
        int available = 0;
        GetIntVariable(net->GetName() + "_available", available);
        out.Int(net->GetName() + "_available", available);
        ++count;
    }
    dialogDeclarationsText = CFormat("int NumberOfParameters = %d; \n", count) + text;
    dialogInputs.PrependInt("NumberOfParameters", count);
    return dialogDeclarationsText;
}

// ---------------------------------------------------------------- simulation declarations

namespace {

// The text without its "//" comment.
std::string StripLineComment(const std::string& line) {
    const std::size_t p = line.find("//");
    return p == std::string::npos ? line : line.substr(0, p);
}

// The names that follow each occurrence of word in the netlist lines: every
// occurrence is deleted and the blank- or tab-separated token after it (at
// most 99 characters) is taken, in order, duplicates included.
std::vector<std::string> NamesAfterWord(const std::string& netlistText, const std::string& word) {
    std::vector<std::string> names;
    std::optional<ip_parse> parser; // made for the first line that holds the word
    // The lines as Netlist::SplitLines gives them (without their carriage returns, the empty
    // ones left out, each ended by its line break); only a line that holds the word is copied.
    // The word is looked for in the whole text at once; each line that holds it is cut out.
    const std::string_view text(netlistText);
    if (word.empty())
        return names;
    for (std::size_t hit = text.find(word); hit != std::string_view::npos;) {
        const std::size_t before = text.rfind('\n', hit);
        const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
        std::size_t end = text.find('\n', hit);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view fragment = text.substr(start, end - start);
        hit = end < text.size() ? text.find(word, end + 1) : std::string_view::npos;
        while (!fragment.empty() && fragment.back() == '\r')
            fragment.remove_suffix(1);
        if (fragment.find(word) == std::string_view::npos)
            continue;
        std::string line = StripLineComment(std::string(fragment) + "\n");
        for (std::size_t p = line.find(word); p != std::string::npos; p = line.find(word)) {
            line.erase(p, word.size());
            int position = static_cast<int>(p);
            char buffer[100];
            if (!parser)
                parser.emplace();
            parser->GetToken(line, position, buffer, sizeof buffer);
            names.push_back(buffer);
        }
    }
    return names;
}

// The names after word in netlistText, as NamesAfterWord finds them, kept for the texts asked
// most lately: the CAMs of one type share their netlists' texts, and every run asks for them
// again. A kept answer is taken only for the same word and the same text, byte for byte. The
// reference holds until the next call.
const std::vector<std::string>& KeptNamesAfterWord(const std::string& netlistText,
                                                   const std::string& word) {
    struct Kept {
        std::string word;
        std::string text;
        std::vector<std::string> names;
    };
    constexpr std::size_t kKeptTexts = 128;
    thread_local std::vector<Kept> kept;
    for (std::size_t i = kept.size(); i-- > 0;) {
        const Kept& k = kept[i];
        if (k.text.size() == netlistText.size() && k.word == word && k.text == netlistText)
            return k.names;
    }
    if (kept.size() >= kKeptTexts)
        kept.erase(kept.begin()); // the oldest goes
    kept.push_back({word, netlistText, NamesAfterWord(netlistText, word)});
    return kept.back().names;
}

// True when name is not in seen yet (it is then added). A CAM declares a few dozen names at
// most: a list searched from its start costs less than a tree of them.
template <typename Name>
bool FirstTime(std::vector<Name>& seen, const Name& name) {
    if (std::find(seen.begin(), seen.end(), name) != seen.end())
        return false;
    seen.push_back(name);
    return true;
}

// "<type> <name> = " for a declaration whose value follows; the name ends at its first NUL, as
// the scripts read it.
void AppendDeclarationHead(std::string& text, const char* type, const std::string& name) {
    text += type;
    text += ' ';
    text += name.c_str();
    text += " = ";
}

} // namespace

// One parameter declaration of a simulation run, from the CAM's variable of
// that name (0 when it has none); counted in parameterDeclarationCount.
void CAMg::DeclareDoubleParameter(const std::string& name, std::string& text) {
    double value = 0.0;
    GetDoubleVariable(name, value);
    ++parameterDeclarationCount;
    AppendDeclarationHead(text, "double", name);
    AppendFixedText(text, value, 6);
    text += ";\n";
}

// As DeclareDoubleParameter; `offset` is added to the value (a radio button
// group's script value counts from 1).
void CAMg::DeclareIntParameter(const std::string& name, int offset, std::string& text) {
    int value = 0;
    GetIntVariable(name, value);
    ++parameterDeclarationCount;
    AppendDeclarationHead(text, "int", name);
    AppendIntText(text, value + offset);
    text += ";\n";
}

void CAMg::DeclareCapacitors(std::string& text) {
    std::vector<std::string> seen;
    seen.reserve(32);
    for (const auto& net : netlistList)
        for (const std::string& name : KeptNamesAfterWord(net->GetText(), "cap")) {
            if (FirstTime(seen, name))
                DeclareDoubleParameter(name, text);
        }
}

// A value item is declared as the dialog equations realise it: a variable set
// from outside the dialog beyond the item's limits is held to them, as for the
// dialog equations (BuildDialogDeclarations).
void CAMg::DeclareDialogItems(std::string& text) {
    // The names stay in the dialog's lists while they are declared.
    std::vector<std::string_view> radios, values;
    radios.reserve(16);
    values.reserve(32);
    for (const auto& list : *dialogItemLists) {
        for (const Dialog_Radio& radio : list->radios) {
            if (FirstTime(radios, std::string_view(radio.name)))
                DeclareIntParameter(radio.name, 1, text);
        }
        for (const Dialog_Value& item : list->values) {
            if (!FirstTime(values, std::string_view(item.name)))
                continue;
            double value = 0.0;
            GetDoubleVariable(item.name, value);
            HoldInLimits(item.name, value);
            ++parameterDeclarationCount;
            AppendDeclarationHead(text, "double", item.name);
            AppendFixedText(text, value, 6);
            text += ";\n";
        }
    }
}

void CAMg::DeclareCounters(std::string& text) {
    std::vector<std::string> seen;
    const std::string word = camParser->GetKeywordText(kw::COUNTER_WORD);
    for (const auto& net : netlistList)
        for (const std::string& name : KeptNamesAfterWord(net->GetText(), word)) {
            if (FirstTime(seen, name))
                DeclareIntParameter(name, 0, text);
        }
}

void CAMg::DeclareNetlistNodes(std::string& text) {
    // The pins of every netlist by their simulation names, in order; whether a name is an
    // input of some netlist.
    std::vector<std::string> nodes, inputs;
    nodes.reserve(16);
    inputs.reserve(16);
    auto collect = [&](const std::string& itemText, int keyword) {
        std::string node =
            SimulationPinName(camParser->GetFirstToken(itemText), ContactTypeOfPinKeyword(keyword));
        FirstTime(nodes, node);
        return node;
    };
    for (const auto& net : netlistList) {
        for (const Netlist::Input& in : net->inputs)
            FirstTime(inputs, collect(in.text, in.type));
        for (const Netlist::Output& out : net->outputs)
            collect(out.text, out.type);
    }
    // The nodes of the other netlists are declared 0. An output contact's and a simulation
    // variable's values 1 and 2 are the step's own: where another netlist has an input of
    // that name (an IO cell's pin is the chip's input in one direction and its output in the
    // other), only its value 0 is declared here.
    const auto isOutput = [](int type) {
        return (type >= 10 && type <= 16) || type == 27 || type == 28;
    };
    for (const std::string& node : nodes) {
        const Contact* contact = FindContactBySimulationName(node);
        const bool ownValues =
            contact ? isOutput(contact->GetContactType()) : mySimVariables.IndexOf(node) != 0;
        if (!contact && !ownValues)
            ClockedVariableSet(node, 0.0).WriteDeclarations(text, clockInUse, 0, 3);
        else if (ownValues && std::find(inputs.begin(), inputs.end(), node) != inputs.end())
            ClockedVariableSet(node, 0.0).WriteDeclarations(text, clockInUse, 0, 1);
    }
}

// The parts in their order: the capacitors, the dialog items, the counters, the netlist's
// name, the nodes of the other netlists, the module, loafvar0, the extra declarations and the
// look-up table's load. They are written into the CAM's text in place (it keeps its capacity
// from run to run).
const std::string& CAMg::BuildParameterDeclarations() {
    parameterDeclarationCount = 0;
    std::string& text = parameterDeclarations;
    text.clear();
    DeclareCapacitors(text);
    DeclareDialogItems(text);
    DeclareCounters(text);
    text += " string netlist = \"";
    AppendEscapedScriptString(text, myCurrentNetlistName);
    text += "\";\n";
    DeclareNetlistNodes(text);
    text += " string who_I_am  = \"";
    AppendEscapedScriptString(text, GetModuleId() + " " + GetModuleVersion() + " " +
                                        GetModuleName());
    text += "\";\n";
    parameterDeclarationCount += 2;
    text += "int loafvar0 = 100.00000000;\n";
    ++parameterDeclarationCount;
    text += GetExtraDeclarations();
    if (!LookUpTableName.empty()) {
        GenericVariableList recorded;
        std::string load;
        GetStringVariable(LookUpTableName + "_load", load);
        DeclareStringInto(LookUpTableName + "_load", load, text, recorded, false);
        ++parameterDeclarationCount;
    }
    return parameterDeclarations;
}

// ---------------------------------------------------------------- capacitor listing

std::string CAMg::GetCapacitorListText() const {
    std::string text = "\n\nCaps:";
    const Netlist* net = FindNetlistByName(myCurrentNetlistName);
    if (!net)
        return text;
    std::set<std::string> listed;
    int counter = 0;
    for (const std::string& name : NamesAfterWord(net->GetText(), "cap")) {
        if (name == "CompPreCharge" || !listed.insert(name).second)
            continue;
        if (counter == 0) {
            text += "\n     ";
            counter = 3;
        } else {
            --counter;
        }
        double value = 0.0;
        GetDoubleVariable(name, value);
        // Truncated toward zero; a value beyond the int range is shown at its end.
        const double whole = std::trunc(std::isfinite(value) ? value : 0.0);
        const int shown = whole >= 2147483647.0    ? 2147483647
                          : whole <= -2147483648.0 ? -2147483647 - 1
                                                   : static_cast<int>(whole);
        text += CFormat("%s = %d   ", name.c_str(), shown);
    }
    return text;
}
