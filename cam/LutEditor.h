// LutEditor: the look-up table editor's model, the rules behind the modal
// "Lookup Table" window (cam/ui/CLUTDlg.h), which only shows what this class
// gives and hands the user's actions back.
//
// The editor works one tab of the table at a time on the caller's entries
// (one per table entry, in index order; the parameter dialog makes them from
// the CAM's look-up-table texts and owns them). Its rows are the entries of
// the current tab, each with three texts: the requested value ("%5.3f", the
// column the user edits), the realized value ("%5.3f") and the entry's label.
//
// Apply writes every entry's requested value into the CAM's table text N
// (N = the CAM's look-up-table name), has the owner apply its page (which
// re-runs the dialog equations) and takes the realized values back from
// N_Realized. OK reads the rows back into the entries for the caller.
//
// The CAM variables it keeps (M = the item's name):
//   M_tab                 int     the tab shown (read at opening, written on OK)
//   M_filename_<tab>      string  the file name last loaded or saved for a tab
//   N_lowerLimit/N_upperLimit  double  the limits of the tab shown
//
// CSV files (docs/file-formats.md, "Look-up table CSV files"): either one
// requested value per line ("%5.3f"), or a header line
//   "%15s,%15s,%15s" with Index (Vin for a SARLUT: table), Requested, Realized
// and one line per entry "%15s,%15.3f,%15.3f" (label, requested, realized).
// Loading splits every line into fields at commas and trims each field; blank
// lines are passed over. A first line with a field "Requested" names the value
// column and the values start below it; otherwise each line's first field is
// the value. A value that is not a number asks whether to go on with 0.
//
// Questions and errors go through the MessageSink (foundation/RtfMessage.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cam/CamDialog.h"

class CamVariableStore;
class Dialog_LookupTable;

class LutEditor {
public:
    // Runs the dialog equations through the owner's page (the parameter
    // dialog's ApplyPageValues).
    using ApplyPage = std::function<void()>;

    struct Row {
        int entry = 0;             // position in the entries
        std::string requestedText; // column 0, as shown and edited
        std::string realizedText;  // column 1
        std::string label;         // column 2
    };

    // The texts of the editor.
    static constexpr const char* kNoEntriesText = "There are no LUT entries available for editing.";
    static constexpr const char* kCsvFilter =
        "Comma Delimited File (*.csv)|*.csv|All Files (*.*)|*.*||";
    static constexpr const char* kSaveTitle = "Save Lookup Table";
    static constexpr const char* kSaveRequestedOnlyText = "Save Requested Values Only";
    // The program profile value of the save dialog's check box (a profile file
    // has no unnamed section, so it has one of its own).
    static constexpr const char* kSaveRequestedOnlySection = "LookupTable";
    static constexpr const char* kSaveRequestedOnlyKey = "SaveRequestedOnlyInLUT";
    // The bound of a loaded file.
    static constexpr std::size_t kMaxCsvBytes = 16 * 1024 * 1024;

    // The variables live in the store (the CAM); the item is the first
    // look-up table of the CAM's current dialog item list (its working
    // limits, element 0 of its limit arrays, follow the tab shown).
    LutEditor(CamVariableStore& cam, std::vector<CamLutEntry>& entries, std::string title,
              Dialog_LookupTable& item, ApplyPage applyPage);

    // The opening: the current tab from M_tab (0 when missing or not a tab),
    // its labels, limits and rows; nothing modified.
    void Open();

    // "Lookup Table - " + title.
    std::string GetCaption() const;
    int GetTabCount() const;
    // The tab's name; an unnamed tab is named by the table's title (one tab)
    // or "Tab <n>" (n from 1).
    std::string GetTabName(int tab) const;
    int GetCurrentTab() const { return currentTab; }
    // The tab control is shown only for more than one tab.
    bool ShowsTabs() const { return GetTabCount() > 1; }
    // 3 columns for LUT: and SARLUT: tables, else 2.
    int GetColumnCount() const;
    // 0 "Requested (<range>)", 1 "Realized", 2 "Index" (LUT:) or "Vin" (SARLUT:).
    std::string GetColumnHeader(int column) const;

    const std::vector<Row>& GetRows() const { return rows; }
    bool IsAscending() const { return ascending; }
    // A click on a column header: the label column switches the order
    // between ascending and descending index; true when it did.
    bool ClickHeader(int column);

    double GetLowerLimit() const { return lowerLimit; }
    double GetUpperLimit() const { return upperLimit; }
    // Whether the row's requested text lies outside the tab's limits (drawn on red).
    bool IsOutOfRange(int row) const;

    // The end of editing a row's requested value: a non-empty text becomes
    // its value as "%5.3f" and the editor is modified; an empty text
    // (editing cancelled) changes nothing. Returns the row to select next
    // (-1 for none).
    int EndEdit(int row, const std::string& text);
    // Whether a key starts editing (digits, ".", "-").
    static bool StartsEdit(char key);

    bool IsModified() const { return modified; }
    // The rows' requested texts into the entries.
    void ReadBack();
    // Read back, write the table text, the owner's page applied, the realized
    // values taken back, the rows and limits refreshed; not modified.
    void Apply();
    // The questions of a tab change and of saving while modified.
    std::string GetTabChangeQuestion() const;
    std::string GetSaveQuestion() const;
    // A new tab: while modified the user is asked whether to apply first
    // (Yes applies, No drops the typed values). The rows are built anew.
    void ChangeTab(int tab);
    // OK: read back, M_tab stored.
    void Ok();

    // The file name last loaded or saved for the current tab ("" when none).
    std::string GetLastFileName() const;
    // Loads the CSV file into the rows of the current tab. False when nothing
    // changed (the file could not be read, the user cancelled at a bad line,
    // or it held no values); the reason was shown.
    bool Load(const std::string& path);
    // Asks to apply first while modified (Yes applies); the save then goes on either way.
    void AskApplyBeforeSave();
    // The bytes of the current tab's file from the entries.
    std::string FormatCsv(bool requestedOnly) const;
    // Writes FormatCsv to the path (replacing the file); the file name kept
    // for the tab. False with the error shown when it could not be written.
    bool Save(const std::string& path, bool requestedOnly);

    // The labels of a tab: "%3d" of the entry's position in its tab (LUT:),
    // or the input ranges of a SARLUT: tab.
    static std::vector<std::string> MakeLabels(const Dialog_LookupTable& item, int tab);
    // The first entry of the tab and its size.
    static int TabStart(const Dialog_LookupTable& item, int tab);
    static int TabSize(const Dialog_LookupTable& item, int tab);

    // The owner window of the message boxes (opaque; null: none).
    void SetMessageParent(const void* parent) { messageParent = parent; }

private:
    std::string FileNameVariable() const;
    std::string TableName() const;
    void TakeTabLimits();
    void FillRows();
    void SortRows();
    std::vector<int> TabEntries() const; // positions in the entries, index order

    CamVariableStore& cam;
    std::vector<CamLutEntry>& entries;
    std::string title;
    Dialog_LookupTable& item;
    ApplyPage applyPage;
    std::vector<std::string> labels; // of the current tab, in index order
    std::vector<Row> rows;
    int currentTab = 0;
    double lowerLimit = 0.0, upperLimit = 0.0;
    bool ascending = true;
    bool modified = false;
    const void* messageParent = nullptr;
};
