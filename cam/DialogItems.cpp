/*
 * Reads, writes and answers queries about the dialog items of a CAM: radios, values and look-up
 * tables. ReadItems takes tokens from a Stream and hands each item to the reader for its keyword,
 * which stores the item in the list and publishes its start values as named variables in the
 * owner, if there is one. The item readers share one rule: each reads one token past its item, and
 * ReadItems picks that token up as the next keyword. WriteText produces text in the same format,
 * and the setters and queries work on the stored items by name or index.
 */
#include "cam/DialogItems.h"

#include <cstdlib>

#include "cam/CamText.h"
#include "cam/CamVariableStore.h"
#include "cam/LutText.h"
#include "foundation/TextHelpers.h"
#include "foundation/ip_parse.h"

namespace {

// The largest finite float. Limits beyond it are not published as variables by ReadValue.
constexpr double kLargestFloat = 3.4028235e38;

bool IsItemKeyword(const std::string& token) {
    return token == "VALUE:" || token == "RADIO:" || token == "LUT:" || token == "SARLUT:";
}

// The first item of that name, or null.
template <class Item> Item* FindNamed(std::vector<Item>& items, const std::string& name) {
    // With duplicate names the first item wins. The pointer goes into the vector, so it must not
    // be kept across a change to the vector's size.
    for (Item& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

} // namespace

// The token stream of one list: the tokenizer's stream over the line reader,
// with the list's error text receiving the premature-end messages. `atEnd`
// tells that a read went past the last line (the token is then empty).
struct DialogItemList::Stream {
    // The reader and the error text are references to objects of the caller, so a Stream must not
    // outlive the call that made it.
    cStdioFileArray& reader;
    ip_parse parser;
    std::string& errorText;
    // Once set it stays set, so a caller can read several tokens and test it afterwards.
    bool atEnd = false;

    Stream(cStdioFileArray& r, std::string& e) : reader(r), errorText(e) {}

    std::string Next() {
        std::string token;
        if (!parser.NextStreamToken(token, reader, errorText))
            atEnd = true;
        return token;
    }
    // The item readers use this to notice a missing parameter: the keyword of the next item then
    // stands where a name or a number should be.
    bool IsKeyword(const std::string& token) const { return parser.GetKeywordId(token) >= 0; }
};

// ---------------------------------------------------------------- items

bool Dialog_Value::operator==(const Dialog_Value& other) const {
    // listName is not compared, so a copied value, whose listName is cleared, still equals the one
    // it came from.
    return name == other.name && description == other.description && value == other.value &&
           limitsText == other.limitsText && readOnly == other.readOnly &&
           realizedText == other.realizedText;
}

int Dialog_LookupTable::TotalSize() const {
    int total = 0;
    for (int size : tableSizes)
        total += size;
    return total;
}

// Writes the groups in the token order that ReadLookupTable expects: range, size, then the
// interval for a LUT or high and low for a SARLUT. A table T with one named tab becomes LUT:  "T"
// "Text" "-1 to 1" 8 1 "Tab". The interval of a SARLUT is not written, as the reader sets it to 1.
std::string Dialog_LookupTable::WriteText() const {
    const bool sar = kind == kSarLut;
    auto group = [&](std::size_t t) {
        if (sar)
            return CFormat("\"%s\" %d %s %s", limitsText[t].c_str(), tableSizes[t],
                           CamRealText(highValues[t]).c_str(), CamRealText(lowValues[t]).c_str());
        return CFormat("\"%s\" %d %d", limitsText[t].c_str(), tableSizes[t], intervals[t]);
    };
    std::string text =
        CFormat("%s  \"%s\"  \"%s\" ", sar ? "SARLUT:" : "LUT:", name.c_str(), description.c_str());
    if (tableSizes.empty())
        return text + "\n";
    text += group(0);
    // A one-tab table keeps its tab name when it has one, so that a save and a
    // load do not drop it.
    if (tableSizes.size() > 1 || !tabNames[0].empty())
        text += CFormat(" \"%s\"", tabNames[0].c_str());
    // Further tabs write their name even when it is empty, because the reader accepts several tabs
    // just as complete groups of four or five tokens.
    for (std::size_t t = 1; t < tableSizes.size(); ++t)
        text += " " + group(t) + CFormat(" \"%s\"", tabNames[t].c_str());
    return text + "\n";
}

// ---------------------------------------------------------------- list

DialogItemList::DialogItemList(CamVariableStore* o, const std::string& n) : name(n), owner(o) {}

// Goes through the assignment operator so that both ways of copying clear listName.
DialogItemList::DialogItemList(const DialogItemList& other) {
    *this = other;
}

DialogItemList& DialogItemList::operator=(const DialogItemList& other) {
    if (this != &other) {
        name = other.name;
        errorText = other.errorText;
        // The pointer is copied, not the store: both lists then work with the same owner.
        owner = other.owner;
        radios = other.radios;
        values = other.values;
        for (Dialog_Value& value : values)
            value.listName.clear(); // a copy belongs to no list that read it
        lookupTables = other.lookupTables;
    }
    return *this;
}

// The name, the owner and the collected error text stay.
void DialogItemList::Clear() {
    radios.clear();
    values.clear();
    lookupTables.clear();
}

// The owner and the error text do not count, so lists of two different CAMs can be the same.
bool DialogItemList::SameItems(const DialogItemList& other) const {
    return name == other.name && radios == other.radios && values == other.values &&
           lookupTables == other.lookupTables;
}

// The message goes both to the list's own error text, which grows over several failures, and to
// the reader's errors. The result is -1 so that a reader can fail with a single return statement.
int DialogItemList::Fail(cStdioFileArray& reader, const std::string& message) {
    errorText += message;
    reader.AddError(message, -1);
    return -1;
}

// list := { RADIO: item | VALUE: item | LUT: item | SARLUT: item } ENDDIALOGITEMLIST:
// and the first item is RADIO: or VALUE:.
int DialogItemList::ReadItems(cStdioFileArray& reader) {
    // Returns 0 once ENDDIALOGITEMLIST: has been read and -1 on the first error. Items completed
    // before an error stay in the list, and their variables stay in the owner.
    Stream in(reader, errorText);
    std::string token = in.Next();
    if (in.atEnd || !(token == "RADIO:" || token == "VALUE:" || token == "ENDDIALOGITEMLIST:"))
        return Fail(reader, CFormat("%s %s  is not correctly formatted, expecting tokens %s, %s "
                                    "or %s at this point\n",
                                    "DIALOGITEMLIST:", name.c_str(),
                                    "RADIO:", "VALUE:", "ENDDIALOGITEMLIST:"));
    for (;;) {
        if (in.atEnd) {
            // The item was completed with empty tokens; what remains is the
            // token actually read last. An item keyword there would read the
            // same item again without end.
            token = in.parser.GetLastToken();
            if (IsItemKeyword(token))
                return Fail(reader, CFormat("%s %s  is not correctly formatted, the text ends "
                                            "after %s without %s\n",
                                            "DIALOGITEMLIST:", name.c_str(), token.c_str(),
                                            "ENDDIALOGITEMLIST:"));
        }
        // The atEnd tests below keep a token left over at the end of the text from being taken for
        // a new keyword. A list that ends without its end keyword therefore fails, even when its
        // last item was complete.
        int result;
        if (token == "ENDDIALOGITEMLIST:" && !in.atEnd)
            return 0;
        if (token == "VALUE:" && !in.atEnd)
            result = ReadValue(in);
        else if (token == "RADIO:" && !in.atEnd)
            result = ReadRadio(in);
        else if (token == "LUT:" && !in.atEnd)
            result = ReadLookupTable(in, false);
        else if (token == "SARLUT:" && !in.atEnd)
            result = ReadLookupTable(in, true);
        else
            return Fail(reader, CFormat("%s %s  is not a correctly formatted command, expecting "
                                        "tokens %s, %s or %s at this point, actually saw %s\n",
                                        "DIALOGITEMLIST:", name.c_str(),
                                        "RADIO:", "VALUE:", "ENDDIALOGITEMLIST:", token.c_str()));
        if (result < 0)
            return -1;
        // The item reader has already read the token after its item, so it is fetched from the
        // parser; reading another one here would skip a keyword.
        token = in.parser.GetLastToken();
    }
}

// value := VALUE: name description value limits [READONLY:]
int DialogItemList::ReadValue(Stream& in) {
    // The item is built locally and stored at the very end, so a failed read leaves no half-filled
    // value in the list.
    Dialog_Value item;
    std::string tokens[4];
    // All four parameters are mandatory. In VALUE: "Gain" "Gain of stage" RADIO: the keyword turns
    // up as the third token and is refused.
    for (auto& t : tokens) {
        t = in.Next();
        if (in.IsKeyword(t))
            return Fail(in.reader, CFormat("%s %s  incorrect token. Correct format is %s \"Name\" "
                                           "\"Description\" value \"limits\"",
                                           "VALUE:", name.c_str(), "VALUE:"));
    }
    item.name = TrimBlanks(tokens[0]);
    item.description = TrimBlanks(tokens[1]);
    item.value = CAtof(tokens[2]);
    item.limitsText = tokens[3];
    item.listName = name;
    // WriteText puts these three texts between quotes, so a quote inside one would make the saved
    // text unreadable.
    for (const std::string* text : {&item.name, &item.description, &item.limitsText})
        if (HoldsQuote(*text))
            return Fail(in.reader, QuotedTextMessage(in.reader.GetSourceText(), *text));

    // The limits become variables when the text splits into three tokens with numbers at both
    // ends: "-5 to 5" for an item Gain sets Gain_lower_limit to -5 and Gain_upper_limit to 5. The
    // middle token is not checked, and any other text is kept without setting the two variables or
    // failing the item.
    std::vector<std::string> limits = in.parser.Tokenize(item.limitsText);
    if (limits.size() == 3 && IsRealInRange(limits[0], -kLargestFloat, kLargestFloat, true) &&
        IsRealInRange(limits[2], -kLargestFloat, kLargestFloat, true) && owner) {
        owner->SetDoubleVariable(item.name + "_lower_limit", CAtof(limits[0]));
        owner->SetDoubleVariable(item.name + "_upper_limit", CAtof(limits[2]));
    }

    // READONLY: is optional, so the following token has to be read to find out whether it is
    // there.
    std::string next = in.Next();
    if (next == "READONLY:" && !in.atEnd) {
        item.readOnly = 1;
        // Moves on to the token after READONLY:, which ReadItems expects to find as the parser's
        // last token.
        in.Next();
    }
    // Without an owner the item still goes into the list; just the variables are left out.
    if (owner) {
        owner->SetDoubleVariable(item.name, item.value);
        owner->SetIntVariable(item.name + "_Readonly", item.readOnly);
        owner->SetStringVariable(item.name + "_description", item.description);
    }
    values.push_back(item);
    return 0;
}

// radio := RADIO: name description { [GRAY:] choice }
int DialogItemList::ReadRadio(Stream& in) {
    Dialog_Radio item;
    item.name = in.Next();
    if (HoldsQuote(item.name))
        return Fail(in.reader, QuotedTextMessage(in.reader.GetSourceText(), item.name));
    // The variable is made before the description is read, so it exists in the owner even when the
    // rest of the item is then refused.
    if (!in.IsKeyword(item.name) && owner)
        owner->SetIntVariable(item.name, 0);
    item.description = in.Next(); // both parameters are read before they are checked
    if (in.IsKeyword(item.name) || in.IsKeyword(item.description))
        return Fail(in.reader, CFormat("%s %s  incorrect token. Correct format is %s \"Name\" "
                                       "\"Description\" Choice1 \"Choice2\"...\"Choicen\"",
                                       "RADIO:", name.c_str(), "RADIO:"));
    if (HoldsQuote(item.description))
        return Fail(in.reader, QuotedTextMessage(in.reader.GetSourceText(), item.description));
    std::string token = in.Next();
    // Choices run up to the next keyword, with GRAY: as the exception since it belongs to the
    // choice behind it. RADIO: "Mode" "Text" "Low" GRAY: "High" VALUE: gives two choices, the
    // second one grayed, and leaves VALUE: as the last token.
    while (!in.atEnd && (!in.IsKeyword(token) || token == "GRAY:")) {
        Dialog_Radio_choice choice;
        if (token == "GRAY:") {
            choice.grayed = 1;
            token = in.Next();
            if (in.IsKeyword(token))
                return Fail(in.reader, CFormat("%s %s  incorrect token.  Expected Radio Choice "
                                               "description, token was %s which is a reserved "
                                               "word",
                                               "RADIO:", name.c_str(), token.c_str()));
            // A GRAY: at the very end of the text has no choice behind it, so none is added.
            if (in.atEnd)
                break;
        }
        choice.text = token;
        if (HoldsQuote(choice.text))
            return Fail(in.reader, QuotedTextMessage(in.reader.GetSourceText(), choice.text));
        item.choices.push_back(choice);
        token = in.Next();
    }
    // The first choice is selected, in step with the variable that was set to 0 above.
    item.selectedIndex = 0;
    radios.push_back(item);
    return 0;
}

// lut    := LUT: name description group { group }     group := range size interval tabname
// sarlut := SARLUT: name description group { group }  group := range size high low tabname
// The tab name of a one-tab item may be left out.
int DialogItemList::ReadLookupTable(Stream& in, bool sar) {
    const char* keyword = sar ? "SARLUT:" : "LUT:";
    // Builds the message for the form being read and returns the -1 of Fail, so that each check
    // below is one return.
    auto formatError = [&]() {
        if (sar)
            return Fail(in.reader,
                        CFormat("%s %s  incorrect token. Correct format is %s \"Name\" "
                                "\"Description\" \"-lim to +lim\" table_size high low [\"Tab "
                                "Name\" [\"-lim to +lim\" table_size high low \"Tab Name\"]...]",
                                keyword, name.c_str(), keyword));
        return Fail(in.reader,
                    CFormat("%s %s  incorrect token. Correct format is %s \"Name\" "
                            "\"Description\" \"-lim to +lim\" table_size interval [\"Tab Name\" "
                            "[\"-lim to +lim\" table_size interval \"Tab Name\"] ... ]",
                            keyword, name.c_str(), keyword));
    };

    Dialog_LookupTable item;
    item.kind = sar ? Dialog_LookupTable::kSarLut : Dialog_LookupTable::kLut;
    item.name = in.Next();
    if (in.IsKeyword(item.name))
        return formatError();
    item.description = in.Next();
    if (in.IsKeyword(item.description))
        return formatError();

    std::vector<std::string> params;
    // The number of tabs is not written in the text, so the tokens up to the next keyword are
    // gathered first and their count decides. The loop leaves that keyword as the parser's last
    // token for ReadItems.
    for (std::string token = in.Next(); !in.atEnd && !in.IsKeyword(token); token = in.Next())
        params.push_back(token);
    // Names, descriptions, ranges and tab names are written quoted; the numbers are not.
    for (const std::string* text : {&item.name, &item.description})
        if (HoldsQuote(*text))
            return Fail(in.reader, QuotedTextMessage(in.reader.GetSourceText(), *text));

    // Only complete groups are accepted (the tab name of a single group may be
    // missing): later code indexes the per-tab arrays together.
    const std::size_t groupSize = sar ? 5 : 4;
    const std::size_t n = params.size();
    // For a LUT three tokens are one tab without a name, four are one named tab and eight are two
    // tabs; seven are refused, because the second tab would lack its name. A SARLUT takes four,
    // five, ten and so on.
    if (!(n == groupSize - 1 || (n > 0 && n % groupSize == 0)))
        return formatError();
    for (std::size_t t = 0; t * groupSize < n; ++t) {
        const std::string* g = &params[t * groupSize];
        double lower, upper;
        ParseLimitsText(g[0], lower, upper);
        item.limitsText.push_back(g[0]);
        item.lowerLimits.push_back(lower);
        item.upperLimits.push_back(upper);
        item.tableSizes.push_back(std::atoi(g[1].c_str()));
        if (sar) {
            // The interval is filled for a SARLUT too, so that intervals has one element per tab
            // in both kinds. highValues and lowValues stay empty for a LUT.
            item.intervals.push_back(1);
            item.highValues.push_back(CAtof(g[2]));
            item.lowValues.push_back(CAtof(g[3]));
        } else {
            item.intervals.push_back(std::atoi(g[2].c_str()));
        }
        // The name is the last token of its group. With three LUT tokens its index would be 3,
        // past the end, and the tab gets an empty name.
        item.tabNames.push_back(t * groupSize + groupSize - 1 < n ? g[groupSize - 1] : "");
        for (const std::string* text : {&item.limitsText.back(), &item.tabNames.back()})
            if (HoldsQuote(*text))
                return Fail(in.reader, QuotedTextMessage(in.reader.GetSourceText(), *text));
    }
    int total = 0;
    for (int size : item.tableSizes) {
        // A negative size has to be refused before it is added, as it could hide an oversized tab
        // in the total.
        if (size < 0)
            return formatError();
        total += size;
    }
    if (total > kLutMaxEntries)
        return formatError(); // the three-digit count cannot state it

    // All entries of a tab start at the middle of its range.
    std::string text = FormatIndexList(total, kLutEntryWidth, 0.0);
    // entry runs on across the tabs: with sizes 4 and 8 the first tab fills entries 0 to 3 and the
    // second 4 to 11. A range from -1 to 3 starts its entries at 1.
    int entry = 0;
    for (std::size_t t = 0; t < item.tableSizes.size(); ++t)
        for (int k = 0; k < item.tableSizes[t]; ++k, ++entry)
            if (!LutTextSetValue(entry, text, (item.lowerLimits[t] + item.upperLimits[t]) * 0.5))
                return formatError();
    if (owner) {
        // The owner holds one table name, so with several tables in the list the last one read
        // gives it. The three variables below start with the same text.
        owner->SetLookUpTableName(item.name);
        owner->SetStringVariable(item.name, text);
        owner->SetStringVariable(item.name + "_Realized", text);
        owner->SetStringVariable(item.name + "_load", text);
    }
    lookupTables.push_back(item);
    return 0;
}

// ---------------------------------------------------------------- writer

void DialogItemList::WriteText(LineArray& lines) const {
    // Some elements carry a line break in front as well as at the end, so one element can stand
    // for more than one line of the text.
    lines.push_back(CFormat("\n%s \n", "DIALOGITEMS:"));
    lines.push_back("//----------------------------------------------------\n");
    lines.push_back(CFormat("%s  \"%s\"\n", "DIALOGITEMLIST:", name.c_str()));
    // Radios and values go before the tables because ReadItems refuses a list whose first item is
    // a table. The selected index is not written, so a list read back starts with its first
    // choices selected.
    for (const Dialog_Radio& radio : radios) {
        std::string element =
            CFormat("%s  \"%s\" \"%s\"", "RADIO:", radio.name.c_str(), radio.description.c_str());
        for (const Dialog_Radio_choice& choice : radio.choices)
            element += CFormat(" %s \"%s\" ", choice.grayed ? "GRAY:" : " ", choice.text.c_str());
        lines.push_back(element + "\n");
    }
    for (const Dialog_Value& value : values)
        lines.push_back(CFormat("%s  \"%s\"  \"%s\" %s \"%s\" %s\n", "VALUE:", value.name.c_str(),
                                value.description.c_str(), CamRealText(value.value).c_str(),
                                value.limitsText.c_str(), value.readOnly ? "READONLY:" : ""));
    for (const Dialog_LookupTable& table : lookupTables)
        lines.push_back(table.WriteText());
    lines.push_back(CFormat("\n%s \n", "ENDDIALOGITEMLIST:"));
    lines.push_back(CFormat("\n%s \n", "ENDDIALOGITEMS:"));
    lines.push_back("\n//----------------------------------------------------\n");
}

// ---------------------------------------------------------------- queries

std::string DialogItemList::GetParameterSummary() const {
    std::string text;
    if (!radios.empty()) {
        text += "Options:\n";
        // A selection outside the choices leaves the radio out of the summary; the heading is
        // still written.
        for (const Dialog_Radio& radio : radios)
            if (radio.selectedIndex >= 0 &&
                static_cast<std::size_t>(radio.selectedIndex) < radio.choices.size())
                text += CFormat(
                    "   %s: %s\n", radio.description.c_str(),
                    radio.choices[static_cast<std::size_t>(radio.selectedIndex)].text.c_str());
    }
    if (!values.empty()) {
        text += "Parameters:\n";
        // GetValueItem is not const because it may fill an empty realizedText from the owner, so
        // this query can change the stored items.
        DialogItemList& self = const_cast<DialogItemList&>(*this);
        for (std::size_t k = 0; k < values.size(); ++k) {
            std::string itemName, realized;
            self.GetValueItem(static_cast<int>(k), itemName, realized);
            text += CFormat("   %s: %s\n", values[k].description.c_str(), realized.c_str());
        }
    }
    return text;
}

// Looks at radios and values; the name of a look-up table gives 0.
int DialogItemList::HasItem(const std::string& itemName) const {
    for (const Dialog_Radio& radio : radios)
        if (radio.name == itemName)
            return 1;
    for (const Dialog_Value& value : values)
        if (value.name == itemName)
            return 1;
    return 0;
}

// Changes the item alone. The variable of the same name in the owner keeps its value until someone
// sets it.
int DialogItemList::SetRequestedValue(const std::string& itemName, double value) {
    if (Dialog_Value* item = FindNamed(values, itemName)) {
        item->value = value;
        return 0;
    }
    return -1;
}

// The index is stored as given, without a comparison with the number of choices.
int DialogItemList::SetRadioSelection(const std::string& itemName, int index) {
    if (Dialog_Radio* item = FindNamed(radios, itemName)) {
        item->selectedIndex = index;
        return 0;
    }
    return -1;
}

// A text that is not empty takes precedence over the owner's "_realizedString" variable in
// GetValueItem; an empty one makes that variable count again.
int DialogItemList::SetRealizedText(const std::string& itemName, const std::string& text) {
    if (Dialog_Value* item = FindNamed(values, itemName)) {
        item->realizedText = text;
        return 0;
    }
    return -1;
}

// Returns 1 when limits of a look-up table were changed, 0 for a value item and -1 when nothing
// was. The first table is searched before the values, so it wins when both have the name.
int DialogItemList::SetLimitsText(const std::string& itemName, const std::string& text) {
    if (HoldsQuote(text))
        return -1; // it could not be written back
    if (!lookupTables.empty()) {
        Dialog_LookupTable& table = lookupTables.front();
        // With several tabs the name sought is a tab's name, while a table with one tab answers to
        // its own name.
        if (table.TabCount() > 1) {
            for (std::size_t t = 0; t < table.tabNames.size(); ++t)
                if (table.tabNames[t] == itemName) {
                    table.limitsText[t] = text;
                    return 1;
                }
        } else if (table.TabCount() == 1 && table.name == itemName) {
            table.limitsText[0] = text;
            return 1;
        }
    }
    if (Dialog_Value* item = FindNamed(values, itemName)) {
        item->limitsText = text;
        return 0;
    }
    return -1;
}

// An index outside the values returns false and leaves both outputs as they were.
bool DialogItemList::GetValueItem(int k, std::string& itemName, std::string& realizedText) {
    if (k < 0 || static_cast<std::size_t>(k) >= values.size())
        return false;
    Dialog_Value& item = values[static_cast<std::size_t>(k)];
    // The realized text is fetched on first use and then kept in the item, so a later change of
    // the owner's variable does not show while the kept text is not empty.
    if (item.realizedText.empty() && owner) {
        std::string stored;
        if (owner->GetStringVariable(item.name + "_realizedString", stored))
            item.realizedText = stored;
    }
    itemName = item.name;
    realizedText = item.realizedText;
    return true;
}

std::string DialogItemList::GetFirstLookupTableDescription() const {
    return lookupTables.empty() ? std::string() : lookupTables.front().description;
}
