// Netlist: one way of realising a CAM with chip resources, read from a
// NETLIST: block of the CAM definition's CIRCUIT: section.
//
// Text form (a token stream; "//" comments; only SUBNET: blocks are taken
// line by line):
//
//   NETLIST: "lowpass"
//   INPUT: Vin 1 0 left 0 20          // terminal name, two 0/1 flags, side, x, y
//   OUTPUT: Vout 1 0 right 60 20
//   CLOCKA:                           // CAM clock used
//   CHOPFROMCLOCKA:                   // chopper clock
//   CLOCKRATIO: CLOCKA: CLOCKB: 4     // ratio >= 1
//   DEPENDENCE: CLOCKA POWER
//   SUBNET:
//     opamp OA1 nodeIn nodeOut
//     SUBNETINPUT: nodeIn
//     SUBNETOUTPUT: nodeOut
//   ENDSUBNET:
//   ENDNETLIST:
//
// The netlist keeps its source text (`Netlist::Read`) and rebuilds its items
// from it on every `Netlist::Parse`, optionally with text substitutions. Inputs,
// outputs and clock ratios are listed last-in-text first (the router text is
// made in that order); cells, clocks and dependences in text order.
//
// Errors: every message is appended to the netlist's error text (never
// cleared); the readers return -1.
//
// Router text (NetlistRouterText.cpp): BuildSubnetText(n) makes the lines that
// the chip's router receives for sub-netlist n, with the placed CAM's values
// filled in (chip clocks, capacitor and counter values, realised IO-cell values,
// the instance name); GetShoppingList(n) counts the resources named in those
// lines. The netlist owns the lines, the look-up-table load values and the
// shopping list made last; each build replaces them, Clear() drops them.
// A build keeps what it read (the sub-netlist's block, the terminals and every
// value it asked its owner for) with the lines it made: the next build of the
// same sub-netlist that reads the same gives those lines (and their shopping
// list) without making them again. What is kept is checked against what the
// build would read, so it outlives Clear() and a Parse(), and the copies of a
// netlist share it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circuit/ComponentType.h"
#include "foundation/Keywords.h"
#include "foundation/cStdioFileArray.h"

class CamVariableStore;
class ip_parse;

// Input and output item keywords of the netlist text (ids of foundation/Keywords.h).
namespace netkw {
bool IsInput(int id);
bool IsOutput(int id);
} // namespace netkw

class Netlist {
public:
    struct Input {
        int type = 0;
        std::string text; // the tokens after the keyword, each followed by one blank
        bool operator==(const Input& other) const = default;
    };
    struct Output {
        std::string text;
        int type = 0;
        bool operator==(const Output& other) const = default;
    };
    struct Cell {
        std::string text;                       // the block's lines, each ending "\n"
        std::vector<std::string> subnetInputs;  // words after SUBNETINPUT:
        std::vector<std::string> subnetOutputs; // words after SUBNETOUTPUT:
        void ReadTerminals();
        bool operator==(const Cell& other) const = default;
    };
    struct ClockRatio {
        int firstClock = 0;
        int secondClock = 0;
        double ratio = 1.0;
        bool operator==(const ClockRatio& other) const = default;
    };
    enum Dependence { CLOCKA = 0, CLOCKB = 1, CLOCKC = 2, CLOCKD = 3, POWER = 4, NONE = 5 };

    // An empty netlist; sets the owner's int "<name>_available" to 1.
    Netlist(const std::string& name, CamVariableStore* owner);
    void Clear();

    // Reads the netlist; the reader stands on the NETLIST: line and is left on
    // the line of the closing ENDNETLIST: (or at the end). 0 or -1.
    int Read(cStdioFileArray& file);
    // Rebuilds every item from the stored text after the substitutions
    // (pairs: element 0 replaced by element 1, 2 by 3, ...). 0 or -1.
    int Parse(const std::vector<std::string>& substitutions = {});
    // Appends the netlist in a CIRCUIT: section of its own.
    void WriteCircuitText(LineArray& lines) const;
    // Cut at each "\n"; the "\r"s that end a fragment dropped ("\r\n" becomes "\n"),
    // then empty fragments dropped; each fragment appended with "\n".
    static void SplitLines(const std::string& text, LineArray& lines);

    const std::string& GetName() const { return name; }
    const std::string& GetErrorText() const { return errorText; }
    const std::string& GetText() const { return text; }
    void SetText(const std::string& t) { text = t; }
    CamVariableStore* GetOwner() const { return owner; }
    void SetOwner(CamVariableStore* o) { owner = o; }

    // ---- router text and shopping lists (NetlistRouterText.cpp) ----
    // Builds the router lines of sub-netlist n (1-based, text order): the
    // "INPUT:" and "OUTPUT:" lines of the terminals, "SUBNET:", the block's
    // component lines rewritten, "ENDSUBNET:". 0 (only the header lines kept)
    // when there is no sub-netlist n. The look-up-table load values are dropped
    // first and made anew when a line uses a look-up table.
    int BuildSubnetText(int n);
    // Line k (from 0) of sub-netlist n's component lines as BuildSubnetText writes it, made
    // alone (nothing of the netlist changes, the look-up table's values are not loaded); false
    // when there is no such line.
    bool BuildSubnetLine(int n, std::size_t k, std::string& line) const;
    // The load values of the owner's look-up table ("<table>_load"); 1.
    int LoadLutValues();
    // Keeps the lines strictly between the first "SUBNET:" and the next
    // "ENDSUBNET:" (each without its leading white space); 1.
    static int KeepSubnetBody(LineArray& lines);
    // The resources that sub-netlist n needs, counted in its router text. Owned
    // by the netlist until the next call or Clear().
    const ShoppingList* GetShoppingList(int n);
    const LineArray& GetSubnetLines() const { return subnetLines; }
    // The load values of the last build; none when no line used a table.
    const std::optional<std::vector<int>>& GetLutLoadValues() const { return lutLoadValues; }
    int GetCellCount() const { return static_cast<int>(cells.size()); }

    bool HasTerminal(const std::string& terminal) const;
    int FindCellsBySubnetOutput(const std::string& node, std::vector<int>& positions) const;
    int FindCellsBySubnetInput(const std::string& node, std::vector<int>& positions) const;
    int FindCellsContaining(const std::string& word, std::vector<int>& positions) const;
    int CollectSubnetInputNames(std::vector<std::string>& names) const;
    int CollectSubnetOutputNames(std::vector<std::string>& names) const;

    std::vector<int> clocks;
    std::vector<Cell> cells;
    std::vector<Input> inputs;
    std::vector<Output> outputs;
    std::vector<ClockRatio> clockRatios;
    std::vector<Dependence> dependences;
    int chopperClock = 4;

private:
    struct Stream;
    int Fail(Stream& in, const std::string& message);
    std::string FirstItemMessage() const;
    std::string ItemMessage(bool blockEnd) const;
    int ReadTerminalItem(Stream& in, int type, std::string& token);
    int ReadClockRatio(Stream& in, std::string& token);
    int ReadDependence(Stream& in, std::string& token);
    int ReadSubnet(Stream& in, std::string& token);
    int ParseItems(const std::vector<std::string>& substitutions,
                   std::vector<std::string>& clockWords);
    struct ParsedItems;

    // One value a build asked the owner for, and the answer (NetlistRouterText.cpp).
    struct OwnerRead {
        enum Kind : unsigned char { kInt, kDouble, kText, kInstance, kTableName };
        Kind kind = kInt;
        std::string name;
        int intValue = 0;       // kInt: the answer (the fallback when unanswered)
        double doubleValue = 0; // kDouble: the answer (the fallback when unanswered)
        std::string text;       // kText, kInstance, kTableName: the answer
        int fallback = 0;       // kInt: the value when the owner has none
        double doubleFallback = 0;
    };
    class OwnerReader;
    // One component line of the router text from the cell's line `source` (with its line
    // end), with the values the reader answers; lut: the line uses the look-up table.
    std::string RouterLine(const ip_parse& parser, const std::string& source,
                           OwnerReader& reader, bool& lut) const;
    // What one build of sub-netlist n read and made.
    struct BuiltSubnet {
        int n = 0;
        std::string cellText;
        std::vector<Input> inputs;
        std::vector<Output> outputs;
        std::vector<OwnerRead> reads; // in the order asked
        LineArray lines;
        std::optional<std::vector<int>> lutLoadValues;
        std::optional<ShoppingList> shoppingList; // counted from the lines once asked
    };
    BuiltSubnet* KeptBuild(int n);
    bool StillReadsTheSame(const BuiltSubnet& kept) const;
    void MakeSubnetText(int n, OwnerReader& reader);
    int LoadLutValues(OwnerReader& reader);

    std::string name;
    std::string errorText;
    CamVariableStore* owner = nullptr;
    std::string text;
    LineArray subnetLines;
    std::optional<std::vector<int>> lutLoadValues;
    std::optional<ShoppingList> shoppingList;
    // The last build of each sub-netlist asked for, made with the netlist and
    // shared by its copies (the CAMs of a type): a build is kept for whichever
    // owner reads the same.
    std::shared_ptr<std::vector<BuiltSubnet>> builds;
    std::shared_ptr<const ParsedItems> lastParse;
};
