#include "cam/LutEditor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cam/CamText.h"
#include "cam/CamVariableStore.h"
#include "cam/DialogItems.h"
#include "cam/LutText.h"
#include "foundation/FileRead.h"
#include "foundation/RtfMessage.h"
#include "foundation/TextHelpers.h"
#include "platform/AtomicFile.h"

namespace {

constexpr double kLargestSingle = 3.4028235e38;

std::string ValueText(double value) {
    return CFormat("%5.3f", value);
}

std::string FileNameOnly(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The lines of a text without their line ends ("\n" or "\r\n").
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(WithoutLineEnd(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// A CSV line's fields: split at commas, each trimmed.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(TrimBlanks(line.substr(start, comma - start)));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

} // namespace

LutEditor::LutEditor(CamVariableStore& store, std::vector<CamLutEntry>& list, std::string caption,
                     Dialog_LookupTable& table, ApplyPage apply)
    : cam(store), entries(list), title(std::move(caption)), item(table),
      applyPage(std::move(apply)) {}

// ---- tabs and labels ------------------------------------------------------------------------

int LutEditor::TabStart(const Dialog_LookupTable& table, int tab) {
    int start = 0;
    for (int t = 0; t < tab && t < table.TabCount(); ++t)
        start += table.tableSizes[static_cast<std::size_t>(t)];
    return start;
}

int LutEditor::TabSize(const Dialog_LookupTable& table, int tab) {
    if (tab < 0 || tab >= table.TabCount())
        return 0;
    return std::max(0, table.tableSizes[static_cast<std::size_t>(tab)]);
}

// SARLUT: the tab's s entries cover the input from its high value h down to
// its low value l: below h, then s - 2 steps of (l - h) / (s - 2), then above
// the last bound. A tab of one or two entries has no step.
std::vector<std::string> LutEditor::MakeLabels(const Dialog_LookupTable& table, int tab) {
    std::vector<std::string> result;
    const int size = TabSize(table, tab);
    const std::size_t t = static_cast<std::size_t>(tab);
    if (table.kind != Dialog_LookupTable::kSarLut) {
        for (int i = 0; i < size; ++i)
            result.push_back(CFormat("%3d", i));
        return result;
    }
    const double high = t < table.highValues.size() ? table.highValues[t] : 0.0;
    const double low = t < table.lowValues.size() ? table.lowValues[t] : 0.0;
    if (size < 1)
        return result;
    result.push_back(CFormat(" X < %1.3f", high));
    double bound = high;
    if (size > 2) {
        const double step = (low - high) / (size - 2);
        for (int i = 1; i <= size - 2; ++i) {
            result.push_back(CFormat("%1.3f < X < %1.3f", bound, bound + step));
            bound += step;
        }
    }
    if (size > 1)
        result.push_back(CFormat("%1.3f < X ", bound));
    return result;
}

int LutEditor::GetTabCount() const {
    return item.TabCount();
}

std::string LutEditor::GetTabName(int tab) const {
    const std::size_t t = static_cast<std::size_t>(tab);
    if (tab >= 0 && t < item.tabNames.size() && !item.tabNames[t].empty())
        return item.tabNames[t];
    if (GetTabCount() <= 1)
        return title;
    return "Tab " + std::to_string(tab + 1);
}

std::string LutEditor::GetCaption() const {
    return "Lookup Table - " + title;
}

int LutEditor::GetColumnCount() const {
    return item.kind == Dialog_LookupTable::kLut || item.kind == Dialog_LookupTable::kSarLut ? 3
                                                                                             : 2;
}

std::string LutEditor::GetColumnHeader(int column) const {
    switch (column) {
    case 0: {
        const std::size_t t = static_cast<std::size_t>(currentTab);
        const std::string range = t < item.limitsText.size() ? item.limitsText[t] : std::string();
        return ("Requested (" + range + ")").substr(0, 255);
    }
    case 1:
        return "Realized";
    case 2:
        if (item.kind == Dialog_LookupTable::kLut)
            return "Index";
        if (item.kind == Dialog_LookupTable::kSarLut)
            return "Vin";
        return {};
    default:
        return {};
    }
}

std::string LutEditor::TableName() const {
    return cam.GetLookUpTableName();
}

std::string LutEditor::FileNameVariable() const {
    return CFormat("%s_filename_%d", item.name.c_str(), currentTab);
}

std::string LutEditor::GetLastFileName() const {
    std::string name;
    cam.GetStringVariable(FileNameVariable(), name);
    return name;
}

std::vector<int> LutEditor::TabEntries() const {
    const int start = TabStart(item, currentTab);
    const int end = start + TabSize(item, currentTab);
    std::vector<int> positions;
    for (std::size_t p = 0; p < entries.size(); ++p)
        if (entries[p].index >= start && entries[p].index < end)
            positions.push_back(static_cast<int>(p));
    std::stable_sort(positions.begin(), positions.end(), [this](int a, int b) {
        return entries[static_cast<std::size_t>(a)].index <
               entries[static_cast<std::size_t>(b)].index;
    });
    return positions;
}

// ---- opening, limits and rows --------------------------------------------------------------

void LutEditor::Open() {
    int tab = 0;
    if (!cam.GetIntVariable(item.name + "_tab", tab) || tab < 0 || tab >= GetTabCount())
        tab = 0;
    currentTab = tab;
    rows.clear();
    labels = MakeLabels(item, currentTab);
    TakeTabLimits();
    FillRows();
}

// The range text's first and third tokens are the tab's limits; element 0 of
// the item's limits is the table's working limit (the dialog equations clamp
// the table into it).
void LutEditor::TakeTabLimits() {
    const std::size_t t = static_cast<std::size_t>(currentTab);
    const std::string range = t < item.limitsText.size() ? item.limitsText[t] : std::string();
    ParseLimitsText(range, lowerLimit, upperLimit);
    const std::string table = TableName();
    cam.SetDoubleVariable(table + "_lowerLimit", lowerLimit);
    cam.SetDoubleVariable(table + "_upperLimit", upperLimit);
    if (item.lowerLimits.empty())
        item.lowerLimits.push_back(lowerLimit);
    else
        item.lowerLimits[0] = lowerLimit;
    if (item.upperLimits.empty())
        item.upperLimits.push_back(upperLimit);
    else
        item.upperLimits[0] = upperLimit;
}

void LutEditor::FillRows() {
    if (rows.empty()) {
        const std::vector<int> positions = TabEntries();
        for (std::size_t k = 0; k < positions.size(); ++k) {
            Row row;
            row.entry = positions[k];
            row.label = k < labels.size() ? labels[k] : std::string();
            rows.push_back(row);
        }
    }
    for (Row& row : rows) {
        const CamLutEntry& e = entries[static_cast<std::size_t>(row.entry)];
        row.requestedText = ValueText(e.requested);
        row.realizedText = ValueText(e.realized);
    }
    modified = false;
    SortRows();
}

void LutEditor::SortRows() {
    std::stable_sort(rows.begin(), rows.end(), [this](const Row& a, const Row& b) {
        const int x = entries[static_cast<std::size_t>(a.entry)].index;
        const int y = entries[static_cast<std::size_t>(b.entry)].index;
        return ascending ? x < y : x > y;
    });
}

bool LutEditor::ClickHeader(int column) {
    if (column != 2)
        return false;
    ascending = !ascending;
    SortRows();
    return true;
}

bool LutEditor::IsOutOfRange(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return false;
    const double value = CAtof(rows[static_cast<std::size_t>(row)].requestedText);
    return value < lowerLimit || value > upperLimit;
}

// ---- editing ---------------------------------------------------------------------------------

bool LutEditor::StartsEdit(char key) {
    return (key >= '0' && key <= '9') || key == '.' || key == '-';
}

int LutEditor::EndEdit(int row, const std::string& text) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || text.empty())
        return -1;
    rows[static_cast<std::size_t>(row)].requestedText = ValueText(CAtof(text));
    modified = true;
    return static_cast<std::size_t>(row) + 1 < rows.size() ? row + 1 : -1;
}

void LutEditor::ReadBack() {
    for (const Row& row : rows)
        entries[static_cast<std::size_t>(row.entry)].requested = CAtof(row.requestedText);
    SortRows();
}

void LutEditor::Apply() {
    ReadBack();
    const std::string table = TableName();
    if (!table.empty()) {
        std::string text;
        cam.GetStringVariable(table, text);
        for (const CamLutEntry& e : entries)
            LutTextSetValue(e.index, text, e.requested);
        cam.SetStringVariable(table, text);
    }
    if (applyPage)
        applyPage();
    std::string realized;
    if (!table.empty())
        cam.GetStringVariable(table + "_Realized", realized);
    for (CamLutEntry& e : entries)
        e.realized = realized.empty() ? 0.0 : LutTextGetValue(e.index, realized);
    FillRows();
    TakeTabLimits();
}

std::string LutEditor::GetTabChangeQuestion() const {
    return CFormat("Do you wish to apply your changes to \"%s\"?", GetTabName(currentTab).c_str());
}

std::string LutEditor::GetSaveQuestion() const {
    return CFormat("Do you wish to apply your changes to \"%s\" before saving?",
                   GetTabName(currentTab).c_str());
}

void LutEditor::ChangeTab(int tab) {
    if (tab < 0 || tab >= GetTabCount() || tab == currentTab)
        return;
    if (modified && ShowMessageBox(GetTabChangeQuestion(), nullptr, kMbYesNo | kMbIconExclamation,
                                   messageParent) == kIdYes)
        Apply();
    currentTab = tab;
    rows.clear();
    labels = MakeLabels(item, currentTab);
    TakeTabLimits();
    FillRows();
}

void LutEditor::Ok() {
    ReadBack();
    cam.SetIntVariable(item.name + "_tab", currentTab);
}

// ---- CSV files -------------------------------------------------------------------------------

bool LutEditor::Load(const std::string& path) {
    const FileReadResult file = ReadRegularFile(path, kMaxCsvBytes);
    if (file.status != FileReadResult::Status::Ok) {
        std::string text;
        if (file.status == FileReadResult::Status::CannotOpen && file.error == ENOENT)
            text = "Warning:   " + CFormat("Cannot find file:  %s \n", path.c_str());
        else if (file.status == FileReadResult::Status::TooLarge)
            text = CFormat("The file %s is too large for a look-up table.\n", path.c_str());
        else
            text = CFormat("Can't open file %s error code = %s\n", path.c_str(),
                           std::strerror(file.error ? file.error : EINVAL));
        ShowMessageBox(text, nullptr, kMbOk | kMbIconExclamation, messageParent);
        return false;
    }
    const std::vector<std::string> lines = SplitLines(file.data);
    // The values go into the rows in index order, whatever order is shown.
    std::vector<std::size_t> order(rows.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return entries[static_cast<std::size_t>(rows[a].entry)].index <
               entries[static_cast<std::size_t>(rows[b].entry)].index;
    });
    std::vector<double> values;
    std::size_t column = 0;
    bool first = true;
    for (std::size_t n = 0; n < lines.size() && values.size() < rows.size(); ++n) {
        if (TrimBlanks(lines[n]).empty())
            continue; // a blank line holds no value
        const std::vector<std::string> fields = SplitFields(lines[n]);
        if (first) {
            first = false;
            auto header = std::find(fields.begin(), fields.end(), "Requested");
            if (header != fields.end()) {
                column = static_cast<std::size_t>(header - fields.begin());
                continue;
            }
        }
        const std::string field = column < fields.size() ? fields[column] : std::string();
        if (IsRealInRange(field, -kLargestSingle, kLargestSingle, false)) {
            values.push_back(CAtof(field));
            continue;
        }
        const std::string question = CFormat("Line %d is not correctly formatted (0.0 used):\n%s\n",
                                             static_cast<int>(n + 1), lines[n].c_str());
        if (ShowMessageBox(question, nullptr, kMbOkCancel | kMbIconExclamation, messageParent) !=
            kIdOk)
            return false;
        values.push_back(0.0);
    }
    if (values.empty()) {
        ShowMessageBox(CFormat("The file %s holds no look-up table values.\n", path.c_str()),
                       nullptr, kMbOk | kMbIconExclamation, messageParent);
        return false;
    }
    for (std::size_t k = 0; k < values.size(); ++k)
        rows[order[k]].requestedText = ValueText(values[k]);
    cam.SetStringVariable(FileNameVariable(), FileNameOnly(path));
    modified = true;
    return true;
}

void LutEditor::AskApplyBeforeSave() {
    if (modified && ShowMessageBox(GetSaveQuestion(), nullptr, kMbYesNo | kMbIconExclamation,
                                   messageParent) == kIdYes)
        Apply();
}

std::string LutEditor::FormatCsv(bool requestedOnly) const {
    CLocaleScope cLocale;
    std::string text;
    const std::vector<int> positions = TabEntries();
    if (requestedOnly) {
        for (int p : positions)
            text += CFormat("%5.3f\n", entries[static_cast<std::size_t>(p)].requested);
        return text;
    }
    text += CFormat("%15s,%15s,%15s\n", item.kind == Dialog_LookupTable::kLut ? "Index" : "Vin",
                    "Requested", "Realized");
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const CamLutEntry& e = entries[static_cast<std::size_t>(positions[k])];
        const std::string label = k < labels.size() ? TrimBlanks(labels[k]) : std::string();
        text += CFormat("%15s,%15.3f,%15.3f\n", label.c_str(), e.requested, e.realized);
    }
    return text;
}

bool LutEditor::Save(const std::string& path, bool requestedOnly) {
    const FileResult written = WriteFileAtomically(path, FormatCsv(requestedOnly));
    if (!written) {
        const std::string reason =
            written.errorNumber ? std::strerror(written.errorNumber) : written.error;
        ShowMessageBox(CFormat("Error in writing file '%s'\n\n%s", path.c_str(), reason.c_str()),
                       nullptr, kMbOk, messageParent);
        return false;
    }
    cam.SetStringVariable(FileNameVariable(), FileNameOnly(path));
    return true;
}
