// The router text of a sub-netlist and the shopping list counted from it.
//
// Router lines of sub-netlist n, in this order (every line begins with "\n"
// or a blank and ends with "\n"):
//
//   "\nINPUT:  <input text>"        one per input, in the order of `inputs`
//   "\nOUTPUT:  <output text>"      one per output
//   "\nSUBNET:  \n"
//   " w1 w2 ... [values]\n"         one per line of the cell's block
//   "\nENDSUBNET:  \n"
//
// A block line is copied word by word; the words of the table in RouterLine
// are replaced or completed by the placed CAM's values.
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include "cam/CamVariableStore.h"
#include "cam/LutText.h"
#include "cam/Netlist.h"
#include "foundation/CFormat.h"
#include "foundation/ip_parse.h"

namespace {

// Words of the router text are at most 99 characters (longer ones are cut).
constexpr int kWordBuffer = 100;

// The value truncated toward zero, saturated to the int range (0 for NaN).
int TruncToInt(double value) {
    if (std::isnan(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole >= 2147483647.0)
        return 2147483647;
    if (whole <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(whole);
}

// The value appended as "%d" writes it.
void AppendInt(std::string& text, int value) {
    char digits[12];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The words of one line, read as the router text reads them: the shared
// tokenizer, blank and tab, words cut to 99 characters, "//" ends the line.
std::vector<std::string> WordsOf(const ip_parse& parser, const std::string& line) {
    std::vector<std::string> words;
    int position = 0;
    for (std::string word; parser.NextToken(line, position, word);)
        words.push_back(word.substr(0, kWordBuffer - 1));
    return words;
}

// The lines of a cell's text; a last piece without its line end is dropped.
std::vector<std::string> CellLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool IsIoCellWord(const std::string& w) {
    return w == "KV20inputCell" || w == "KV20outputCell" || w == "KV20inputMux" ||
           w == "KVx7Type1" || w == "KVx7Type2";
}

} // namespace

// Answers a build's questions to the owner (no owner: the fallbacks, an empty
// text) and notes each question with its answer when it has a list to note in.
class Netlist::OwnerReader {
public:
    OwnerReader(const CamVariableStore* o, std::vector<OwnerRead>* notes) : owner(o), reads(notes) {}

    int Int(const std::string& name, int fallback) {
        int value = fallback;
        if (owner)
            owner->GetIntVariable(name, value);
        if (reads)
            reads->push_back({OwnerRead::kInt, name, value, 0.0, {}, fallback, 0.0});
        return value;
    }
    double Double(const std::string& name, double fallback) {
        double value = fallback;
        if (owner)
            owner->GetDoubleVariable(name, value);
        if (reads)
            reads->push_back({OwnerRead::kDouble, name, 0, value, {}, 0, fallback});
        return value;
    }
    std::string Text(const std::string& name) {
        std::string text;
        if (owner)
            owner->GetStringVariable(name, text);
        Note(OwnerRead::kText, name, text);
        return text;
    }
    // Asked once per reader.
    const std::string& Instance() {
        if (!instance) {
            instance = owner ? owner->GetInstanceNameForNetlists() : std::string();
            Note(OwnerRead::kInstance, {}, *instance);
        }
        return *instance;
    }
    std::string TableName() {
        std::string text = owner ? owner->GetLookUpTableName() : std::string();
        Note(OwnerRead::kTableName, {}, text);
        return text;
    }

    // Whether the owner answers the noted question as noted.
    bool AnswersAsBefore(const OwnerRead& read) {
        switch (read.kind) {
        case OwnerRead::kInt:
            return Int(read.name, read.fallback) == read.intValue;
        case OwnerRead::kDouble: {
            // Bit for bit: a NaN answers as before only as the same NaN.
            const double now = Double(read.name, read.doubleFallback);
            return std::memcmp(&now, &read.doubleValue, sizeof now) == 0;
        }
        case OwnerRead::kText:
            return Text(read.name) == read.text;
        case OwnerRead::kInstance:
            return Instance() == read.text;
        case OwnerRead::kTableName:
            return TableName() == read.text;
        }
        return false;
    }

private:
    void Note(OwnerRead::Kind kind, const std::string& name, const std::string& text) {
        if (reads)
            reads->push_back({kind, name, 0, 0.0, text, 0, 0.0});
    }

    const CamVariableStore* owner;
    std::vector<OwnerRead>* reads;
    std::optional<std::string> instance;
};

Netlist::BuiltSubnet* Netlist::KeptBuild(int n) {
    if (builds)
        for (BuiltSubnet& kept : *builds)
            if (kept.n == n)
                return &kept;
    return nullptr;
}

bool Netlist::StillReadsTheSame(const BuiltSubnet& kept) const {
    if (kept.cellText != cells[kept.n - 1].text || kept.inputs != inputs ||
        kept.outputs != outputs)
        return false;
    OwnerReader asker(owner, nullptr);
    for (const OwnerRead& read : kept.reads)
        if (!asker.AnswersAsBefore(read))
            return false;
    return true;
}

int Netlist::BuildSubnetText(int n) {
    if (n < 1 || n > static_cast<int>(cells.size())) {
        OwnerReader reader(owner, nullptr);
        MakeSubnetText(n, reader);
        return 0;
    }
    // The same block, terminals and answers make the same lines: the kept ones.
    BuiltSubnet* kept = KeptBuild(n);
    if (kept && StillReadsTheSame(*kept)) {
        subnetLines = kept->lines;
        lutLoadValues = kept->lutLoadValues;
        return 1;
    }
    if (!kept) {
        if (!builds) // a netlist moved from
            builds = std::make_shared<std::vector<BuiltSubnet>>();
        kept = &builds->emplace_back();
    }
    kept->n = n;
    kept->cellText = cells[n - 1].text;
    kept->inputs = inputs;
    kept->outputs = outputs;
    kept->reads.clear();
    kept->shoppingList.reset();
    OwnerReader reader(owner, &kept->reads);
    MakeSubnetText(n, reader);
    kept->lines = subnetLines;
    kept->lutLoadValues = lutLoadValues;
    return 1;
}

void Netlist::MakeSubnetText(int n, OwnerReader& reader) {
    subnetLines.clear();
    lutLoadValues.reset();
    for (const Input& input : inputs)
        subnetLines.push_back("\nINPUT:  " + input.text);
    for (const Output& output : outputs)
        subnetLines.push_back("\nOUTPUT:  " + output.text);
    subnetLines.push_back("\nSUBNET:  \n");
    if (n < 1 || n > static_cast<int>(cells.size()))
        return;

    ip_parse parser;
    for (const std::string& source : CellLines(cells[n - 1].text)) {
        bool lut = false;
        subnetLines.push_back(RouterLine(parser, source, reader, lut));
        if (lut)
            LoadLutValues(reader);
    }
    subnetLines.push_back("\nENDSUBNET:  \n");
}

bool Netlist::BuildSubnetLine(int n, std::size_t k, std::string& line) const {
    line.clear();
    if (n < 1 || n > static_cast<int>(cells.size()))
        return false;
    const std::string& text = cells[n - 1].text;
    // Line k of the cell's text, as CellLines cuts it (a last piece without its line end is
    // no line).
    std::size_t start = 0, end = text.find('\n');
    for (std::size_t i = 0; i < k && end != std::string::npos; ++i) {
        start = end + 1;
        end = text.find('\n', start);
    }
    if (end == std::string::npos)
        return false;
    bool lut = false;
    OwnerReader reader(owner, nullptr);
    line = RouterLine(ip_parse(), text.substr(start, end - start), reader, lut);
    return true;
}

std::string Netlist::RouterLine(const ip_parse& parser, const std::string& source,
                                OwnerReader& reader, bool& lut) const {
    auto intVariable = [&](const std::string& name, int missing) {
        return reader.Int(name, missing);
    };
    auto doubleVariable = [&](const std::string& name, double missing) {
        return reader.Double(name, missing);
    };
    auto realizedNumber = [&](const std::string& name) {
        return TruncToInt(CAtof(reader.Text(name)));
    };
    const std::vector<std::string> words = WordsOf(parser, source);
    std::string line, capacitor, counter;
    bool counterMark = false, inputCell = false, outputCell = false;
    lut = false;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string& w = words[k];
        if (w == "LUT" || w == "reserveLUT") {
            line += " LUT";
            lut = true;
        } else if (w == "cap") {
            line += " cap";
            if (k + 1 < words.size()) {
                capacitor = words[++k];
                line += " " + capacitor;
            }
        } else if (w == "counter") {
            line += " counter";
            counterMark = true;
            counter = k + 1 < words.size() ? words[k + 1] : std::string();
        } else if (w.size() == 6 && w.compare(0, 5, "clock") == 0 && w[5] >= 'A' && w[5] <= 'F') {
            const char letter = static_cast<char>('a' + (w[5] - 'A'));
            line += " clock";
            AppendInt(line, intVariable(std::string("clock") + letter + "_chipClock_assignment", 0));
        } else if (IsIoCellWord(w)) {
            // The word, a blank, a blank and " <instance> ".
            line += w;
            line += "   ";
            line += reader.Instance().c_str(); // up to a NUL, as "%s" writes it
            line += ' ';
            if (w == "KV20inputCell")
                inputCell = true;
            else if (w == "KV20outputCell")
                outputCell = true;
            else if (w == "KVx7Type1" || w == "KVx7Type2")
                inputCell = false;
        } else {
            line += " " + w;
        }
    }
    if (!capacitor.empty()) {
        line += ' ';
        AppendInt(line, TruncToInt(doubleVariable(capacitor, -1.0)));
    }
    if (inputCell) {
        line += ' ';
        AppendInt(line, realizedNumber("G_realizedString"));
        line += ' ';
        AppendInt(line, realizedNumber("Faa_realizedString"));
    }
    if (outputCell) {
        line += ' ';
        AppendInt(line, realizedNumber("Faa_realizedString"));
        line += ' ';
    }
    if (counterMark) { // a counter without its variable counts 0
        line += ' ';
        AppendInt(line, intVariable(counter, 0));
        line += ' ';
    }
    line += '\n';
    return line;
}

int Netlist::LoadLutValues() {
    OwnerReader reader(owner, nullptr);
    return LoadLutValues(reader);
}

int Netlist::LoadLutValues(OwnerReader& reader) {
    const std::string text = reader.Text(reader.TableName() + "_load");
    std::vector<int> values;
    const int size = LutTextGetSize(text);
    values.reserve(size > 0 ? size : 0);
    for (int i = 0; i < size; ++i)
        values.push_back(TruncToInt(LutTextGetValue(i, text)));
    lutLoadValues = std::move(values);
    return 1;
}

int Netlist::KeepSubnetBody(LineArray& lines) {
    ip_parse parser(nullptr, " \t\r\n");
    LineArray kept;
    bool inBody = false;
    for (const std::string& line : lines) {
        const std::size_t first = line.find_first_not_of(" \t\r\n");
        const std::string trimmed = first == std::string::npos ? std::string() : line.substr(first);
        const std::string word = parser.GetFirstToken(trimmed);
        if (!inBody) {
            inBody = word == "SUBNET:";
            continue;
        }
        if (word == "ENDSUBNET:")
            break;
        kept.push_back(trimmed);
    }
    lines.swap(kept);
    return 1;
}

// Resource words of the router text (exact case):
//   opamp comp cap counter CABbus ComparatorBus choppercell LUT lut   1 each
//   SAR                      1 SAR, 1 cap, 1 cap, 1 comp
//   swapFromSAR swapFromLUT  1 swap
//   clock0 .. clock5         1 clock1 .. clock6, once per list, not after a
//                            look-up-table word of the same line
const ShoppingList* Netlist::GetShoppingList(int n) {
    const bool built = BuildSubnetText(n) == 1;
    BuiltSubnet* kept = built ? KeptBuild(n) : nullptr;
    if (kept && kept->shoppingList) {
        shoppingList = kept->shoppingList;
        return &*shoppingList;
    }
    shoppingList.emplace(ShoppingList::kDefaultName);
    ShoppingList& list = *shoppingList;
    static const std::set<std::string> kSingles = {"opamp", "comp",         "cap",        "counter",
                                                   "CABbus", "ComparatorBus", "choppercell"};
    ip_parse parser;
    std::set<std::string> countedClocks;
    for (const std::string& line : subnetLines) {
        bool lutMark = false;
        for (const std::string& w : WordsOf(parser, line)) {
            if (kSingles.count(w)) {
                list.AddComponent(w, 1);
            } else if (w == "LUT" || w == "lut") {
                list.AddComponent(w, 1);
                lutMark = true;
            } else if (w == "SAR") {
                list.AddComponent("SAR", 1);
                list.AddComponent("cap", 1);
                list.AddComponent("cap", 1);
                list.AddComponent("comp", 1);
            } else if (w == "swapFromSAR" || w == "swapFromLUT") {
                list.AddComponent("swap", 1);
            } else if (w.size() == 6 && w.compare(0, 5, "clock") == 0 && w[5] >= '0' &&
                       w[5] <= '5') {
                if (!lutMark && countedClocks.insert(w).second)
                    list.AddComponent(std::string("clock") + static_cast<char>(w[5] + 1), 1);
            }
        }
    }
    list.SortClocksFirst();
    if (kept)
        kept->shoppingList = list;
    return &list;
}
