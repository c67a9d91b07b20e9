// The reply of a CAM's dialog equations: keywords and their operands, in any
// order among other text, applied to the CAM in a fixed order. Keywords are
// found by plain substring search in the reply as the earlier steps left it;
// each one applied is removed from the reply, so the next search finds the
// next occurrence. Operands are the blank- or tab-separated tokens after the
// keyword's position (a double-quoted text is one token, at most 255 characters).
#include <cstdlib>

#include "cam/CAMg.h"
#include "cam/CamText.h"
#include "foundation/RtfMessage.h"

namespace {

class ReplyReader {
public:
    explicit ReplyReader(std::string& reply) : reply_(reply) {}

    // Finds the keyword, removes it and leaves the operand position there.
    bool Take(const std::string& keyword) {
        const std::size_t p = reply_.find(keyword);
        if (p == std::string::npos)
            return false;
        reply_.erase(p, keyword.size());
        position_ = static_cast<int>(p);
        return true;
    }
    bool Contains(const std::string& keyword) const {
        return reply_.find(keyword) != std::string::npos;
    }
    std::string Token() {
        char buffer[256];
        parser_.GetToken(reply_, position_, buffer, sizeof buffer);
        return buffer;
    }
    bool IsKeyword(const std::string& token) const { return parser_.GetKeywordId(token) >= 0; }
    std::string KeywordText(int id) const { return parser_.GetKeywordText(id); }
    int Position() const { return position_; }
    void SetPosition(int p) { position_ = p; }
    std::string& Reply() { return reply_; }

private:
    std::string& reply_;
    ip_parse parser_;
    int position_ = 0;
};

} // namespace

// reply := { any text | keyword operands }
void CAMg::ParseDialogEquationReply(std::string& reply) {
    ReplyReader in(reply);

    // 1. The dialog item list (once; every occurrence is removed).
    const std::size_t dialogAt = reply.find("DIALOGITEMS:");
    if (dialogAt != std::string::npos) {
        const std::string oldName = currentDialogItemList.GetName();
        for (std::size_t p = reply.find("DIALOGITEMS:"); p != std::string::npos;
             p = reply.find("DIALOGITEMS:"))
            reply.erase(p, 12);
        in.SetPosition(static_cast<int>(dialogAt));
        const std::string name = in.Token();
        if (name != oldName) {
            const std::string oldDialogName = myCurrentDialogName;
            if (SelectDialogItemList(name)) {
                myCurrentDialogName = name;
            } else {
                // A wrong list name is a fault of the module's script: the CAM
                // keeps its list, and the rest of the reply is not applied
                // when the user stops here or the old list is gone too.
                const int answer = ShowMessageBox(
                    CFormat("Probable Dialog equation error: Can't Find DIALOGITEMLIST: %s. "
                            "Do you wish to continue?",
                            name.c_str()),
                    nullptr, kMbYesNo | kMbIconExclamation);
                if (answer != kIdYes)
                    return;
                const bool restored = SelectDialogItemList(oldName) != nullptr;
                myCurrentDialogName = oldDialogName;
                if (!restored) {
                    ShowMessageBox("Unable to switch to old dialog box. Aborting", nullptr, kMbOk);
                    return;
                }
            }
        }
    }

    // 2. The items follow the CAM's variables.
    for (Dialog_Radio& radio : currentDialogItemList.radios)
        GetIntVariable(radio.name, radio.selectedIndex);
    for (Dialog_Value& item : currentDialogItemList.values)
        GetDoubleVariable(item.name, item.value);

    // 3. Requested values, until an operand is a keyword.
    while (in.Take("REQUESTEDVALUE:")) {
        const std::string name = in.Token();
        if (in.IsKeyword(name))
            break;
        const std::string value = in.Token();
        if (in.IsKeyword(value))
            break;
        const double v = CAtof(value);
        SetDoubleVariable(name, v);
        currentDialogItemList.SetRequestedValue(name, v);
    }

    // 4. One counter.
    if (in.Take(in.KeywordText(kw::COUNTER))) {
        const std::string name = in.Token();
        const std::string value = in.Token();
        SetIntVariable(name, std::atoi(value.c_str()));
    }

    // 5, 6. The realized and the loaded look-up table (once each).
    if (in.Take(in.KeywordText(kw::LUT_VALUE))) {
        const int at = in.Position();
        in.Token();
        SetStringVariable(LookUpTableName + "_Realized", ReadReplyTable(reply.substr(at)));
    }
    if (in.Take(in.KeywordText(kw::LUT_LOAD))) {
        const int at = in.Position();
        in.Token();
        SetStringVariable(LookUpTableName + "_load", ReadReplyTable(reply.substr(at)));
    }

    // 7. Realized texts of value items.
    while (in.Take("VALUE:")) {
        const std::string name = in.Token();
        const std::string text = in.Token();
        currentDialogItemList.SetRealizedText(name, text);
        SetStringVariable(name + "_realizedString", text);
    }

    // 8. Limits of value items.
    while (in.Take("PLIMITS:")) {
        const std::string name = in.Token();
        const std::string lower = in.Token();
        const std::string upper = in.Token();
        SetDoubleVariable(name + "_lower_limit", CAtof(lower));
        SetDoubleVariable(name + "_upper_limit", CAtof(upper));
        const std::string limits = lower + " To " + upper;
        if (HoldsQuote(limits)) // the item list writes its limits text quoted
            ShowMessageBox(CFormat("Limits %s of %s were returned from dialog equations but "
                                   "hold a double quote, which a CAM cannot save",
                                   limits.c_str(), name.c_str()),
                           nullptr, kMbOk);
        else
            currentDialogItemList.SetLimitsText(name, limits);
    }

    // 9. Capacitor values.
    while (in.Take("CAPACITOR:")) {
        const std::string name = in.Token();
        const std::string value = in.Token();
        SetDoubleVariable(name, CAtof(value));
    }

    // 10. The symbol: the names up to the next keyword.
    if (in.Take("SYMBOL:")) {
        std::string names;
        for (std::string token = in.Token(); !token.empty() && !in.IsKeyword(token);
             token = in.Token())
            names += " " + token;
        SetCurrentSymbolNames(names); // the composite drawing is built anew
    }

    // 11, 12. The netlist, else the first one.
    if (in.Take("CIRCUIT:")) {
        const std::string name = in.Token();
        if (FindNetlistByName(name))
            myCurrentNetlistName = name;
        else
            ShowMessageBox(CFormat("Netlist Name %s was returned from dialog equations but is "
                                   "not found in the CAM",
                                   name.c_str()),
                           nullptr, kMbOk);
    }
    if ((myCurrentNetlistName.empty() || !FindNetlistByName(myCurrentNetlistName)) &&
        !netlistList.empty()) {
        myCurrentNetlistName = netlistList.front()->GetName();
        ShowMessageBox("Illegal or non existent netlist specfification.  Choosing default.",
                       nullptr, kMbOk);
    }

    // 13, 14. The note and the C code group.
    if (in.Take("NOTES:"))
        myCurrentNotesName = in.Token();
    if (in.Take("CODEGROUP:") || in.Take("MCUGROUP:"))
        SelectMcuGroup(in.Token());

    // 15. Netlist substitutions; the current netlist is read again with them.
    substitutionList.clear();
    while (in.Take("SUBSTITUTE:")) {
        const int at = in.Position();
        std::string from = ReadSubstituteToken(reply, at);
        std::string to = ReadSubstituteToken(reply, at);
        substitutionList.push_back(std::move(from));
        substitutionList.push_back(std::move(to));
    }
    if (Netlist* net = FindNetlistByName(myCurrentNetlistName))
        net->Parse(substitutionList);

    // 16. Simulation off for this CAM.
    simulationDisabled = false;
    if (in.Take("DONOTSIMULATE:"))
        simulationDisabled = true;
}

// token := blanks ( "'" text "'" | text up to a blank or the end )
std::string CAMg::ReadSubstituteToken(std::string& reply, int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= reply.size())
        return {};
    std::size_t p = reply.find_first_not_of(' ', static_cast<std::size_t>(position));
    if (p == std::string::npos)
        return {};
    const bool quoted = reply[p] == '\'';
    const std::size_t start = quoted ? p + 1 : p;
    std::size_t end = reply.find(quoted ? '\'' : ' ', start);
    // A token that runs to the end of the reply keeps its last character.
    if (end == std::string::npos)
        end = reply.size();
    std::string token = reply.substr(start, end - start);
    const std::size_t removeEnd = quoted && end < reply.size() ? end + 1 : end;
    reply.erase(p, removeEnd - p);
    return token;
}

// lut := ";" count(3) ";" "2" ";" width(2) ";" "," count * width characters
std::string CAMg::ReadReplyTable(const std::string& text) {
    bool complete = true;
    std::string table = ReadLookupTableText(text, &complete);
    if (!complete)
        AppendMessageText(CFormat("The look-up table text returned by the dialog equations of "
                                  "%s holds fewer entries than its count; it is kept as "
                                  "returned.\n",
                                  UserVisibleInstanceName.c_str()));
    return table;
}

std::string CAMg::ReadLookupTableText(const std::string& text, bool* complete) {
    if (complete)
        *complete = true;
    const std::size_t first = text.find(';');
    if (first == std::string::npos)
        return {};
    const int count = std::atoi(text.substr(first + 1, 3).c_str());
    std::size_t third = first;
    for (int k = 0; k < 2 && third != std::string::npos; ++k)
        third = text.find(';', third + 1);
    if (third == std::string::npos)
        return {};
    const int width = std::atoi(text.substr(third + 1, 2).c_str());
    if (count < 0 || width < 0)
        return {};
    // The text may be shorter than its header says: never read past it.
    const std::size_t length = static_cast<std::size_t>(count) * width + 11;
    if (complete && first + length > text.size())
        *complete = false;
    return text.substr(first, length);
}
