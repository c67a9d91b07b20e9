// The dialog items of a CAM definition: named lists of numeric values
// (VALUE:), multiple choices (RADIO:) and look-up tables (LUT:, SARLUT:).
//
// Text form, inside a DIALOGITEMS: section (tokens may be split over lines or
// share lines freely; "//" starts a comment):
//
//   DIALOGITEMLIST: "default"
//   RADIO: "Mode" "Filter mode" "Low pass" GRAY: "High pass" "Band pass"
//   VALUE: "Gain" "Gain (V/V)" 2.0 "0.5 to 10" [READONLY:]
//   LUT: "Table" "Wave table" "-2 to 2" 64 1 ["Tab 1" ["0 to 5" 32 1 "Tab 2"] ...]
//   SARLUT: "Thr" "Thresholds" "0 to 3" 16 3.0 0.0 ["Tab 1" [...]]
//   ENDDIALOGITEMLIST:
//
// Numbers are written so that they read back to the same double (CamRealText):
// "%f" where six decimals hold the value, else the shortest "%g" form.
//
// A list must begin with RADIO: or VALUE:. Items keep their text order in
// every list (read, copy and write), so a list survives any number of saves
// and loads unchanged.
//
// Reading an item creates variables of the owning CAM (CamVariableStore):
//   value N : double N, int N_Readonly, string N_description, and double
//             N_lower_limit / N_upper_limit when the limits text is "lo to hi"
//   radio N : int N = 0
//   table N : strings N, N_Realized, N_load (look-up-table texts), and the
//             CAM's look-up-table name becomes N
//
// Errors: every reader message is appended to the list's error text and
// recorded in the line reader's error list at its current line; the reader
// returns -1 at the first error. Items read before it stay in the list.
#pragma once

#include <string>
#include <vector>

#include "foundation/Keywords.h"
#include "foundation/cStdioFileArray.h"

class CamVariableStore;
class ip_parse;

class Dialog_Value {
public:
    std::string name;
    std::string description;
    double value = 0.0;
    std::string limitsText;
    int readOnly = 0;
    std::string realizedText;
    std::string listName; // list that read the item; not copied

    bool operator==(const Dialog_Value& other) const;
};

class Dialog_Radio_choice {
public:
    int grayed = 0;
    std::string text;
    bool operator==(const Dialog_Radio_choice& other) const = default;
};

class Dialog_Radio {
public:
    int selectedIndex = 0;
    std::string name;
    std::string description;
    std::vector<Dialog_Radio_choice> choices;
    bool operator==(const Dialog_Radio& other) const = default;
};

class Dialog_LookupTable {
public:
    static constexpr int kLut = 137;    // keyword id of LUT:
    static constexpr int kSarLut = 138; // keyword id of SARLUT:

    std::string name;
    std::string description;
    int kind = kLut;
    std::vector<std::string> limitsText; // per tab
    std::vector<int> tableSizes;         // per tab; its count is the number of tabs
    std::vector<int> intervals;          // per tab (1 for SARLUT:)
    std::vector<double> lowValues;       // per tab (SARLUT: only)
    std::vector<double> highValues;      // per tab (SARLUT: only)
    std::vector<double> upperLimits;     // per tab; element 0 doubles as the working limit
    std::vector<double> lowerLimits;
    std::vector<std::string> tabNames;

    int TabCount() const { return static_cast<int>(tableSizes.size()); }
    int TotalSize() const;
    // The element of the dialog item list's text (LUT: or SARLUT: line).
    std::string WriteText() const;
    bool operator==(const Dialog_LookupTable& other) const = default;
};

class DialogItemList {
public:
    std::vector<Dialog_Value> values;
    std::vector<Dialog_Radio> radios;
    std::vector<Dialog_LookupTable> lookupTables;

    DialogItemList(CamVariableStore* owner = nullptr, const std::string& name = std::string());
    DialogItemList(const DialogItemList& other);
    DialogItemList& operator=(const DialogItemList& other);

    // Reads the items of one list up to ENDDIALOGITEMLIST: (the reader stands
    // after the DIALOGITEMLIST: line). 0 on success, -1 on the first error.
    int ReadItems(cStdioFileArray& reader);
    // Appends the list's text as a DIALOGITEMS: block of its own.
    void WriteText(LineArray& lines) const;
    // "Options:" and "Parameters:" summary for the information texts.
    std::string GetParameterSummary() const;

    // 1 when a radio or a value of exactly that name exists (radios first).
    int HasItem(const std::string& name) const;
    int SetRequestedValue(const std::string& name, double value);          // 0 or -1
    int SetRadioSelection(const std::string& name, int index);             // 0 or -1
    int SetRealizedText(const std::string& name, const std::string& text); // 0 or -1
    // 1 a table tab or one-tab table got the text, 0 a value item got it, -1 none (also for
    // a text holding a double quote, which the list could not write: HoldsQuote).
    int SetLimitsText(const std::string& name, const std::string& text);
    // Name and realized text of the k-th value item (0-based); an empty
    // realized text is first filled from the owner's "<name>_realizedString".
    // false when k is out of range.
    bool GetValueItem(int k, std::string& name, std::string& realizedText);
    std::string GetFirstLookupTableDescription() const;

    const std::string& GetName() const { return name; }
    void SetName(const std::string& n) { name = n; }
    const std::string& GetErrorText() const { return errorText; }
    CamVariableStore* GetOwner() const { return owner; }
    void SetOwner(CamVariableStore* o) { owner = o; }
    void Clear();

    // Same items, names and texts (owner and error text not compared).
    bool SameItems(const DialogItemList& other) const;

private:
    struct Stream;
    int ReadValue(Stream& in);
    int ReadRadio(Stream& in);
    int ReadLookupTable(Stream& in, bool sar);
    int Fail(cStdioFileArray& reader, const std::string& message);

    std::string name;
    std::string errorText;
    CamVariableStore* owner = nullptr;
};
