/*
 * Keeps a netlist as source text and derives lists of clocks, terminals, cells, ratios and
 * dependences from it. Reading a definition cuts the block out of the file, stores it and parses
 * it; the parse tokenizes a substituted copy of the text and hands each keyword to a small reader
 * for that item. The readers share one token stream and one look-ahead token, which each leaves on
 * the first token it has not used. Messages collect in the netlist's error text and -1 travels
 * back up the calls. The finder methods at the end work on the parsed lists, so they answer for
 * the last parse and not for text set since.
 */
#include "cam/Netlist.h"

#include <cstdlib>

#include "cam/CamVariableStore.h"
#include "foundation/CFormat.h"
#include "foundation/ip_parse.h"

bool netkw::IsInput(int id) {
    using namespace kw;
    switch (id) {
    case INPUT:
    case NULL_INPUT:
    case COMP1_INPUT:
    case COMP2_INPUT:
    case SAR_INPUT:
    case COMPBUS_INPUT:
    case IOCELL_INPUT:
    case DIGITALBUS_INPUT:
    case CHIP_INPUT:
        return true;
    default:
        return false;
    }
}

bool netkw::IsOutput(int id) {
    using namespace kw;
    switch (id) {
    case OUTPUT:
    case SAR_OUTPUT:
    case VDC_OUTPUT:
    case COMP_OUTPUT:
    case COMPA_OUTPUT:
    case CHIP_OUTPUT:
    case DIGITAL_OUTPUT:
        return true;
    default:
        return false;
    }
}

namespace {

// The range test needs the ids CLOCKA to CLOCKF to stay consecutive in the keyword table.
bool IsClock(int id) {
    return id >= kw::CLOCKA && id <= kw::CLOCKF;
}
bool IsChopper(int id) {
    return id >= kw::CHOPFROMCLOCKA && id <= kw::CHOPFROMCLOCKD;
}

// The tokens that may follow an input or output item.
bool MayFollowTerminal(int id) {
    // ENDSUBNET: is not in this list, so it is refused straight after a terminal, although the
    // main loop steps over it elsewhere.
    return id == kw::ENDNETLIST || id == kw::SUBNET || netkw::IsInput(id) || netkw::IsOutput(id) ||
           IsClock(id) || IsChopper(id) || id == kw::CLOCKRATIO || id == kw::DEPENDENCE;
}

} // namespace

// The token stream over the "net.list" lines of one parse.
struct Netlist::Stream {
    cStdioFileArray lines;
    ip_parse parser;
    // A reference to the netlist's own error text, so that what the tokenizer reports lands there
    // without being copied back.
    std::string& errorText;
    bool atEnd = false;

    explicit Stream(std::string& e) : errorText(e) {}
    std::string Next() {
        std::string token;
        if (!parser.NextStreamToken(token, lines, errorText))
            atEnd = true;
        return token;
    }
    // Gives a negative id both for a plain word and at the end of the text. Loops that collect
    // words therefore test atEnd as well, or they would not stop when the text runs out.
    int Id(const std::string& token) const { return atEnd ? -1 : parser.GetKeywordId(token); }
};

Netlist::Netlist(const std::string& n, CamVariableStore* o)
    : name(n), owner(o), builds(std::make_shared<std::vector<BuiltSubnet>>()) {
    if (owner)
        owner->SetIntVariable(name + "_available", 1);
}

// Drops what a parse or a router build made, but leaves the text, the error text, the owner,
// lastParse and the kept builds. Parse relies on this: it clears first and then copies from
// lastParse.
void Netlist::Clear() {
    clocks.clear();
    cells.clear();
    inputs.clear();
    outputs.clear();
    clockRatios.clear();
    dependences.clear();
    chopperClock = 4;
    subnetLines.clear();
    lutLoadValues.reset();
    shoppingList.reset();
}

// Every "\r" at the end of a line goes, not only the last one: the text written
// is split again when it is read back, and must then stay as it is.
void Netlist::SplitLines(const std::string& source, LineArray& lines) {
    // For example "a\r\r\n\nb" gives "a\n" and "b\n". A "\r" inside a line stays, since only those
    // at the end of a fragment are removed.
    std::string fragment;
    auto end = [&] {
        while (!fragment.empty() && fragment.back() == '\r')
            fragment.pop_back();
        if (!fragment.empty())
            lines.push_back(fragment + "\n");
        fragment.clear();
    };
    for (const char c : source) {
        if (c == '\n')
            end();
        else
            fragment += c;
    }
    // Takes the last fragment when the source does not end in a newline; after a final newline the
    // fragment is empty and nothing is added.
    end();
}

// The stored text runs from the line after NETLIST: to the first ENDNETLIST:
// token (a comment or a longer word that holds the characters does not end it).
int Netlist::Read(cStdioFileArray& file) {
    // Must be taken before the first token is read, because reading moves the reader's current
    // line on.
    const int netlistLine = file.GetRelativeLineNumber();
    ip_parse parser;
    std::string token;
    bool found = false;
    std::string body;
    while (parser.NextStreamToken(token, file, errorText)) {
        if (token == "ENDNETLIST:") {
            found = true;
            break;
        }
    }
    if (found) {
        const int endLine = file.GetRelativeLineNumber();
        for (int n = netlistLine + 1; n < endLine; ++n)
            body += file.GetLine(n);
        // The closing line is stored only up to the tokenizer's position, so text after the end
        // keyword on that line does not become part of the netlist.
        body += parser.GetPendingLine().substr(
            0, static_cast<std::size_t>(parser.GetPendingPosition()));
        body += "\n";
    } else {
        // Without an end keyword the rest of the file is stored, and the parse below returns -1
        // because it succeeds only on ENDNETLIST:.
        body = file.JoinLinesFrom(netlistLine + 1);
    }
    text = body;
    return Parse();
}

// Records the message both in the netlist's error text and in the stream's own error list.
// Returning -1 lets a reader report and leave in one statement.
int Netlist::Fail(Stream& in, const std::string& message) {
    errorText += message;
    in.lines.AddError(message, -1);
    return -1;
}

std::string Netlist::FirstItemMessage() const {
    return CFormat("%s %s  is not correctly formatted, expecting tokens %s, %s, %s, %s, %s, %s, "
                   "%s, %s, %s,%s, %s, %s, %s or %s at this point\n",
                   "NETLIST:", name.c_str(), "ENDNETLIST:", "SUBNET:", "INPUT:", "IOCELL_INPUT:",
                   "OUTPUT:", "CHIP_OUTPUT:", "NULL_INPUT:", "SAR_OUTPUT:", "VDC_OUTPUT:",
                   "COMP_OUTPUT:", "COMPA_OUTPUT:", "COMP1_INPUT:", "COMP2_INPUT:", "SAR_INPUT:");
}

// blockEnd changes only the wording, "is not a correctly formatted" instead of "is not correctly
// formatted"; it is set after an input item.
std::string Netlist::ItemMessage(bool blockEnd) const {
    return CFormat("%s %s  is not %scorrectly formatted, expecting tokens %s, %s, %s, %s, %s, "
                   "%s,%s, %s, %s, %s, %s or %s at this point\n",
                   "NETLIST:", name.c_str(), blockEnd ? "a " : "",
                   "ENDNETLIST:", "SUBNET:", "INPUT:", "NULL_INPUT:", "COMP1_INPUT:",
                   "COMP2_INPUT:", "SAR_INPUT:", "COMPBUS_INPUT:", "CHIP_INPUT:",
                   "DIGITALBUS_INPUT:", "DIGITAL_OUTPUT:", "OUTPUT:");
}

// The items of a parse that read without a message, with what it read them from.
struct Netlist::ParsedItems {
    // The text and the substitutions together are the key under which the items may be used again.
    // The struct is held through a pointer to const, so no copy of the netlist can alter the items
    // another one shares.
    std::string text;
    std::vector<std::string> substitutions;
    std::vector<std::string> clockWords; // set to 0 in the owner, in this order
    std::vector<int> clocks;
    std::vector<Cell> cells;
    std::vector<Input> inputs;
    std::vector<Output> outputs;
    std::vector<ClockRatio> clockRatios;
    std::vector<Dependence> dependences;
    int chopperClock = 4;
};

namespace {

// The items a parse gives, from a netlist into what it keeps of its parse or back.
template <class From, class To>
void CopyParsedItems(const From& from, To& to) {
    // Serves both directions because the two types name these members alike. A new kind of item
    // has to be added here, in ParsedItems and in Clear, or a reused parse would lose it or keep
    // an old one.
    to.clocks = from.clocks;
    to.cells = from.cells;
    to.inputs = from.inputs;
    to.outputs = from.outputs;
    to.clockRatios = from.clockRatios;
    to.dependences = from.dependences;
    to.chopperClock = from.chopperClock;
}

} // namespace

// The same text with the same substitutions gives the same items and sets the
// same clock variables: a parse like the last one that read cleanly takes its
// items (copies of a netlist share them).
int Netlist::Parse(const std::vector<std::string>& substitutions) {
    if (lastParse && lastParse->text == text && lastParse->substitutions == substitutions) {
        Clear();
        const ParsedItems& kept = *lastParse;
        CopyParsedItems(kept, *this);
        // The variables are set again even though nothing is parsed, since the owner may have been
        // replaced or may have changed them. The words are needed for this, as clocks holds only
        // ids.
        if (owner)
            for (const std::string& word : kept.clockWords)
                owner->SetIntVariable(word, 0);
        return 0;
    }
    // Dropped before parsing, so a failed parse leaves nothing to reuse and the same text is
    // parsed, and its errors reported, again next time.
    lastParse.reset();
    // The error text is never emptied, so its length before and after shows whether this parse
    // added a message. A result of 0 that came with a message is not kept, because reusing it
    // would leave the message out.
    const std::size_t messages = errorText.size();
    std::vector<std::string> clockWords;
    const int result = ParseItems(substitutions, clockWords);
    if (result == 0 && errorText.size() == messages) {
        auto kept = std::make_shared<ParsedItems>();
        kept->text = text;
        kept->substitutions = substitutions;
        kept->clockWords = std::move(clockWords);
        CopyParsedItems(*this, *kept);
        lastParse = std::move(kept);
    }
    return result;
}

// netlist := item { item } ENDNETLIST:   (the first item is no CLOCKRATIO: and no ENDSUBNET:)
int Netlist::ParseItems(const std::vector<std::string>& substitutions,
                        std::vector<std::string>& clockWords) {
    Clear();
    std::string source = text;
    // Pairs apply in order, each to the result of the one before: A to B, then B to C, turns "A"
    // into "C". Matches are substrings, not whole words, so replacing "C1" also changes "C12". A
    // last element without a partner is ignored, and the stored text itself stays unchanged.
    for (std::size_t k = 0; k + 1 < substitutions.size(); k += 2) {
        const std::string& from = substitutions[k];
        const std::string& to = substitutions[k + 1];
        // An empty search string would match at the same position for ever, as start would not
        // advance.
        if (from.empty())
            continue;
        std::string replaced;
        std::size_t start = 0;
        // The search goes on behind the match in the unreplaced source, so a replacement that
        // contains its own search string, such as "a" to "aa", still ends.
        for (std::size_t hit; (hit = source.find(from, start)) != std::string::npos;
             start = hit + from.size())
            replaced += source.substr(start, hit - start) + to;
        replaced += source.substr(start);
        source = replaced;
    }
    LineArray lines;
    SplitLines(source, lines);

    Stream in(errorText);
    in.lines.LoadFromLines("net.list", lines, 1, 10000000);
    std::string token = in.Next();
    int id = in.Id(token);
    if (!(id == kw::ENDNETLIST || id == kw::SUBNET || netkw::IsInput(id) || netkw::IsOutput(id) ||
          IsClock(id) || IsChopper(id) || id == kw::DEPENDENCE))
        return Fail(in, FirstItemMessage()); // an empty text as well

    // On each pass token holds the next item's keyword, and the branch taken must move it on, or
    // the loop would meet the same item again. Items read before an error stay in the lists.
    for (;;) {
        if (in.atEnd)
            return -1; // the tokenizer has reported the premature end
        id = in.Id(token);
        int result = 0;
        if (id == kw::ENDNETLIST) {
            return 0;
        } else if (id == kw::ENDSUBNET) {
            // ReadSubnet stops with its closing keyword still in token; this branch steps over it.
            token = in.Next();
        } else if (netkw::IsInput(id) || netkw::IsOutput(id)) {
            result = ReadTerminalItem(in, id, token);
        } else if (IsClock(id)) {
            clocks.push_back(id);
            if (owner)
                owner->SetIntVariable(token, 0);
            clockWords.push_back(token);
            token = in.Next();
        } else if (IsChopper(id)) {
            // Gives 0 to 3 for CHOPFROMCLOCKA to CHOPFROMCLOCKD; the 4 set by Clear remains when
            // the text names none. The last one in the text wins.
            chopperClock = id - kw::CHOPFROMCLOCKA;
            token = in.Next();
        } else if (id == kw::CLOCKRATIO) {
            result = ReadClockRatio(in, token);
        } else if (id == kw::DEPENDENCE) {
            result = ReadDependence(in, token);
        } else if (id == kw::SUBNET) {
            result = ReadSubnet(in, token);
        } else {
            return Fail(in, ItemMessage(false));
        }
        if (result < 0)
            return -1;
    }
}

// terminal := input-or-output-keyword { word }
int Netlist::ReadTerminalItem(Stream& in, int type, std::string& token) {
    // Collects words up to the next keyword: "INPUT: Vin 1 0 left 0 20" is stored as "Vin 1 0 left
    // 0 20 ". The words are not checked here, only the keyword that follows them.
    std::string words;
    for (token = in.Next(); !in.atEnd && in.Id(token) < 0; token = in.Next())
        words += token + " ";
    if (netkw::IsInput(type))
        inputs.insert(inputs.begin(), Input{type, words});
    else
        outputs.insert(outputs.begin(), Output{words, type});
    if (!MayFollowTerminal(in.Id(token)))
        return Fail(in, ItemMessage(netkw::IsInput(type)));
    return 0;
}

// ratio := CLOCKRATIO: clock clock number      (number >= 1)
int Netlist::ReadClockRatio(Stream& in, std::string& token) {
    ClockRatio ratio;
    int ids[2];
    for (int& clock : ids) {
        // At the end of the text Id gives -1, so a missing clock fails the same test as a wrong
        // one.
        clock = in.Id(in.Next());
        if (!IsClock(clock))
            return Fail(in, CFormat("%s %s  is not correctly formatted, expecting tokens %s, %s, "
                                    "%s or %s at this point\n",
                                    "NETLIST:", name.c_str(),
                                    "CLOCKA:", "CLOCKB:", "CLOCKC:", "CLOCKD:"));
    }
    std::string number = in.Next();
    ratio.firstClock = ids[0];
    ratio.secondClock = ids[1];
    ratio.ratio = CAtof(number);
    if (in.atEnd || ratio.ratio < 1.0)
        return Fail(in, CFormat("%s %s  is not correctly formatted, Clock Ratio Must be  >= 1\n",
                                "NETLIST:", name.c_str()));
    // Inserted at the front to give the last-in-text-first order, as for inputs and outputs.
    clockRatios.insert(clockRatios.begin(), ratio);
    token = in.Next();
    return 0;
}

// dependence := DEPENDENCE: { word }
int Netlist::ReadDependence(Stream& in, std::string& token) {
    // The position of a word is its Dependence value, so this order must match the enum: "CLOCKA
    // POWER" gives 0 and 4. The words have no colon; "CLOCKA:" is a keyword and ends the list.
    // Unknown words are passed over without a message.
    static const char* const words[] = {"CLOCKA", "CLOCKB", "CLOCKC", "CLOCKD", "POWER", "NONE"};
    for (token = in.Next(); !in.atEnd && in.Id(token) < 0; token = in.Next())
        for (int k = 0; k < 6; ++k)
            if (token == words[k])
                dependences.push_back(static_cast<Dependence>(k));
    return 0;
}

// subnet := SUBNET: { line } ENDSUBNET:   (each keyword on a line of its own)
int Netlist::ReadSubnet(Stream& in, std::string& token) {
    token = in.Next();
    // The block starts at the line of the first token after SUBNET:, which is why that keyword
    // needs its own line. In an empty block this token is already ENDSUBNET:, both line numbers
    // agree, and a cell with empty text is added, which still counts in the numbering of
    // sub-netlists.
    const int firstLine = in.lines.GetRelativeLineNumber();
    while (!in.atEnd && token != "ENDSUBNET:")
        token = in.Next();
    if (in.atEnd)
        return Fail(in, CFormat("%s %s  is not correctly formatted, expecting token  %s at this "
                                "point\n",
                                "NETLIST:", name.c_str(), "ENDSUBNET:"));
    Cell cell;
    const int endLine = in.lines.GetRelativeLineNumber();
    // Copies whole lines rather than tokens, so the cell keeps its line structure; the line of
    // ENDSUBNET: is left out.
    for (int n = firstLine; n < endLine; ++n)
        cell.text += in.lines.GetLine(n);
    cell.ReadTerminals();
    cells.push_back(cell);
    return 0;
}

// Rebuilds both name lists from the cell's text alone, with one pass over the lines per marker, so
// it can be called again after the text changes.
void Netlist::Cell::ReadTerminals() {
    subnetInputs.clear();
    subnetOutputs.clear();
    ip_parse parser;
    LineArray lines = cStdioFileArray::SplitIntoLines(text);
    for (const char* marker : {"SUBNETINPUT:", "SUBNETOUTPUT:"}) {
        auto& names = std::string(marker) == "SUBNETINPUT:" ? subnetInputs : subnetOutputs;
        for (const std::string& line : lines) {
            std::vector<std::string> tokens = parser.Tokenize(line);
            for (std::size_t k = 0; k < tokens.size(); ++k)
                if (tokens[k] == marker) {
                    // The name must stand on the marker's own line. A marker that ends its line
                    // still adds an entry, an empty name.
                    names.push_back(k + 1 < tokens.size() ? tokens[k + 1] : std::string());
                    ++k; // the name is not searched again
                }
        }
    }
}

void Netlist::WriteCircuitText(LineArray& lines) const {
    const char* separator = "//----------------------------------------------------\n";
    lines.push_back(separator);
    lines.push_back(CFormat("\n%s \n", "CIRCUIT:"));
    lines.push_back(CFormat("%s  \"%s\"\n", "NETLIST:", name.c_str()));
    // The stored text begins after the NETLIST: line, so that line is written above, while
    // ENDNETLIST: comes out of the text itself.
    SplitLines(text, lines);
    lines.push_back(CFormat("\n%s \n", "ENDCIRCUIT:"));
    lines.push_back(separator);
}

// The name is the first token of an item's stored words and is compared exactly, so case matters.
bool Netlist::HasTerminal(const std::string& terminal) const {
    ip_parse parser;
    for (const Input& input : inputs)
        if (parser.GetFirstToken(input.text) == terminal)
            return true;
    for (const Output& output : outputs)
        if (parser.GetFirstToken(output.text) == terminal)
            return true;
    return false;
}

namespace {

// Appends to positions without clearing it and returns only the number added. A cell that lists
// the node twice appears twice and counts twice.
int FindInNames(const std::vector<Netlist::Cell>& cells, const std::string& node,
                std::vector<int>& positions, bool outputs) {
    int found = 0;
    for (std::size_t k = 0; k < cells.size(); ++k)
        for (const std::string& n : outputs ? cells[k].subnetOutputs : cells[k].subnetInputs)
            if (n == node) {
                positions.push_back(static_cast<int>(k));
                ++found;
            }
    return found;
}

// Names come in cell order with repeats kept; the caller's list is extended, not replaced.
int AppendNames(const std::vector<Netlist::Cell>& cells, std::vector<std::string>& names,
                bool outputs) {
    int added = 0;
    for (const Netlist::Cell& cell : cells)
        for (const std::string& n : outputs ? cell.subnetOutputs : cell.subnetInputs) {
            names.push_back(n);
            ++added;
        }
    return added;
}

} // namespace

int Netlist::FindCellsBySubnetOutput(const std::string& node, std::vector<int>& positions) const {
    return FindInNames(cells, node, positions, true);
}

int Netlist::FindCellsBySubnetInput(const std::string& node, std::vector<int>& positions) const {
    return FindInNames(cells, node, positions, false);
}

// Compares whole words between white space: in "opamp OA1 nodeIn", "OA1" is found and "OA" is not.
// Unlike the two searches by node, a cell is reported at most once.
int Netlist::FindCellsContaining(const std::string& word, std::vector<int>& positions) const {
    int found = 0;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::string& t = cells[k].text;
        bool hit = false;
        std::size_t start = 0;
        while (!hit && start <= t.size()) {
            std::size_t end = t.find_first_of(" \t\r\n", start);
            if (end == std::string::npos)
                end = t.size();
            // Adjacent separators give an empty piece, which end > start rules out, so an empty
            // word finds nothing.
            hit = t.compare(start, end - start, word) == 0 && end > start;
            // After the last word end equals the text size, so start passes it and the loop stops.
            start = end + 1;
        }
        if (hit) {
            positions.push_back(static_cast<int>(k));
            ++found;
        }
    }
    return found;
}

int Netlist::CollectSubnetInputNames(std::vector<std::string>& names) const {
    return AppendNames(cells, names, false);
}

int Netlist::CollectSubnetOutputNames(std::vector<std::string>& names) const {
    return AppendNames(cells, names, true);
}
