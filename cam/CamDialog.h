// CAM_Dialog: the parameter dialog "Set CAM Parameters" of one CAM or IO cell,
// its model half. The window (cam/ui/CamDialogWindow.h) shows what this class
// gives and hands the user's entries back; every rule lives here, so that the
// window, a test and the other subsystems get the same answers.
//
// Without a window a CAM_Dialog serves the rest of the program:
//   UpdateClockFrequencies   recomputes the CAM's clock frequencies from its
//                            chip (the chip settings, a restored circuit, a
//                            clock given another chip clock)
//   ShowDocumentation        opens the CAM's documentation beside its .cam
// With a window it runs modally through DoModal (CAMg::DoModal reaches it
// through the CamDialogRunner that the program installs). Every change the
// user makes is applied to the CAM at once: the entries go into the current
// dialog item list, the dialog equations run and the window is rebuilt.
//
// Clocks: the CAM clocks A..D ("clocka".."clockd") each take one chip clock
// (0..3 in the first family, 0..5 in the second), kept in the CAM variables
//   <clock>_chipClock_assignment   int     the chip clock (created with 0)
//   <clock>_systemClock_divisor    int     that chip clock's divisor
//   CAMa_ClockA..D                 double  the CAM clock's frequency, Hz
//   CAMa_ClockAold..Dold           double  its frequency when last accepted
// Frequencies are kHz inside the dialog, Hz in the variables. A chip clock
// whose divisor is 0 (or that does not exist) runs at 0 kHz; a CAM without a
// chip has every clock at 0.
//
// Documentation: "<id>.html", else "<id>.pdf", beside the CAM's .cam file
// inside the Libraries folder; only such a file is opened, through the
// desktop's handler that the program installs (CamDocumentOpener). Help:
// the dialog's page of the program's help, through the same opener
// (cam/CamHelp.h).
//
// Messages go through the MessageSink (foundation/RtfMessage.h) captioned
// "KorvaneDesigner2". The dialog does not own the CAM.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cam/CamServices.h"

class CAMg;
class chip;

// Opens a file with the desktop's handler for its type (the program installs
// one over the desktop services, never a shell; an HTML page the desktop has
// no handler for is shown in the program's own help window); true when it
// opened.
class CamDocumentOpener {
public:
    virtual ~CamDocumentOpener() = default;
    virtual bool OpenDocument(const std::string& path) = 0;
    // A page of the program's help at an anchor ("" the page's top); by
    // default the document "path#anchor".
    virtual bool OpenHelpPage(const std::string& path, const std::string& anchor) {
        return OpenDocument(anchor.empty() ? path : path + "#" + anchor);
    }
};

// Singleton<CamDialogServices>: what the dialogs of CAMs use of the program.
struct CamDialogServices {
    // None installed: no documentation opens (the user is told so).
    std::unique_ptr<CamDocumentOpener> documentOpener;
    // The Libraries folder; empty: Folders::LibrariesFolder().
    std::string librariesFolder;
    std::string LibrariesFolder() const;
};

// Where a CAM's documentation lies.
struct CamDocumentationLookup {
    enum Status {
        kFound,   // path: an existing .html or .pdf file beside the .cam
        kMissing, // path: the .html file looked for
        kRefused, // the .cam is not a file inside the Libraries folder; path: as given
    };
    Status status = kMissing;
    std::string path;
};

// The documentation of the CAM made from camPath (its original .cam path). A
// path that holds "Libraries/" (or "Libraries\", a circuit from another
// machine) is taken relative to this installation's libraries folder;
// another path must lie inside it already. The .cam file must exist there,
// and the documentation found must be a regular file inside the folder (no
// way out through ".." or a link).
CamDocumentationLookup FindCamDocumentation(const std::string& camPath,
                                            const std::string& librariesFolder);

// One CAM clock row of the dialog.
struct CamClockRow {
    int clockId = 0;    // keyword id of CLOCKA: .. CLOCKD: (116..119)
    std::string name;   // "clocka" .. "clockd"
    std::string label;  // "ClockA" .. "ClockD"
    bool shown = false; // the current netlist uses the clock
    int selection = 0;  // the chip clock assigned (the selector's line)
};

// A look-up table entry as the table editor shows it.
struct CamLutEntry {
    int index = 0;
    double requested = 0.0;
    double realized = 0.0; // 0.0 when the CAM has no realized table
};

// The parameter page as the window builds it, from the current dialog item
// list; order and texts as shown.
struct CamPageChoice {
    std::string text;
    bool checked = false;
    bool grayed = false; // shown gray, cannot be chosen
};
struct CamPageRadioRow {
    std::string name;  // the radio's name
    std::string label; // description + ":", empty when the row above had the same
    std::vector<CamPageChoice> choices;
};
struct CamPageChoppingRow {
    bool available = false; // when not, the box is unticked and disabled
    bool on = false;
    std::string text; // "Enabled", or "Enabled (<reason>)" when not available
};
struct CamPageValueRow {
    std::string name;
    std::string label; // description + ":"
    bool readOnly = false;
    // The value with the digits that read back to the same double; for a
    // read-only value after a refresh in place, its realized text.
    std::string valueText;
    bool inLimits = true;     // otherwise the field is shown in kOutOfRangeColour
    std::string realizedText; // "(<realized> realized)" or empty (editable values)
    std::string limitsText;   // "[<limits>]" (editable values)
};
struct CamParameterPage {
    bool showOptions = false; // the "Options" group (radios, chopping)
    std::vector<CamPageRadioRow> radios;
    bool hasChopping = false; // the current netlist has a chopper clock (A..D)
    CamPageChoppingRow chopping;
    bool showParameters = false; // the "Parameters" group
    std::vector<CamPageValueRow> values;
};

// What the user has on the page when it is read back.
struct CamPageEntries {
    std::vector<int> radioSelections;              // per radio in list order; -1: none
    std::map<std::string, std::string> valueTexts; // editable value name -> field text
    bool chopping = false;                         // the chopping box
};

// What the model asks of the dialog's window.
class CamDialogView {
public:
    virtual ~CamDialogView() = default;
    // The page's current entries.
    virtual CamPageEntries ReadPageEntries() = 0;
    // Everything shown again from the CAM (clock rows, page, notes, symbol,
    // the "Lookup Table" button).
    virtual void RefreshAll() = 0;
    // The keyboard focus to the page (after a bad number).
    virtual void FocusPage() {}
    // The owner window of the message boxes (opaque).
    virtual const void* MessageParent() const { return nullptr; }
};

class CAM_Dialog {
public:
    // A dialog result, or kStayOpen when the dialog is to go on.
    static constexpr int kStayOpen = 0;

    // Colours of the page.
    static constexpr const char* kOutOfRangeColour = "#FF7575";
    static constexpr const char* kInRangeColour = "#FFFFFF";
    static constexpr const char* kRuleColour = "#0066FF";
    static constexpr const char* kLabelColour = "dimgray";
    static constexpr const char* kGrayedColour = "gray";
    static constexpr const char* kReadOnlyColour = "black";

    // The texts of the dialog.
    static constexpr const char* kCaption = "KorvaneDesigner2";
    static constexpr const char* kIllegalNameText =
        " The following characters are illegal in the CAM name:\n.\"/\\[]:;=,*";
    static constexpr const char* kOutOfRangeText =
        "Out of range values have been detected. Realized values may be \n"
        "substantially different from your requested values. \n\nContinue and save?";
    static constexpr const char* kNotANumberText = "Please enter a number.";
    static constexpr const char* kNoDocumentationText =
        "Documentation for this CAM is not available:  \n";
    static constexpr const char* kNoNotesText = "(No notes)";

    // Creates no window.
    explicit CAM_Dialog(CAMg& cam);
    ~CAM_Dialog();
    CAM_Dialog(const CAM_Dialog&) = delete;
    CAM_Dialog& operator=(const CAM_Dialog&) = delete;

    CAMg& GetCam() const { return cam; }
    bool IsIOCell() const;

    // 1 while a CAM_Dialog runs modally (the main view repaints from its last
    // drawing meanwhile).
    static inline unsigned char s_dialogOpen = 0;

    // Runs the dialog: s_dialogOpen set, InitDialog, then, unless that ended
    // the dialog, showWindow (which shows the window and returns its result
    // when it closed); s_dialogOpen cleared. Returns kCamDialogOk,
    // kCamDialogCancel or kCamDialogKeepUnfit (cam/CamServices.h).
    template <class ShowWindow> int DoModal(ShowWindow&& showWindow) {
        struct OpenFlag {
            OpenFlag() { s_dialogOpen = 1; }
            ~OpenFlag() { s_dialogOpen = 0; }
        } flag;
        const int ended = InitDialog();
        return ended != kStayOpen ? ended : showWindow();
    }
    // Before the window shows: clock frequencies, the first recorded old
    // frequencies, the instance name, one run of the dialog equations. When
    // the CAM's acceptParametersSilently flag was set it is cleared and the
    // parameters are accepted at once: the result (the window never shows).
    // Otherwise kStayOpen.
    int InitDialog();

    // ---- Clocks ----------------------------------------------------------------
    // The number of chip clocks of the CAM's chip (6 second family, else 4).
    int GetChipClockCount() const;
    // Chip clock i in kHz (0 for a divisor of 0 or a clock the chip lacks).
    double GetChipClockFrequency(int i) const;
    // ", <phase>°" of chip clock 4 or 5 of a second-family chip, else "".
    std::string GetChipClockPhaseText(int i) const;
    // The lines of a clock selector: "Clock<i>   (<kHz> kHz<phase>)" per chip clock.
    std::vector<std::string> GetClockSelectorLines() const;
    // The CAM clock ("clocka".."clockd") in kHz; sets its divisor variable and
    // creates its assignment variable with 0 when missing.
    double GetCamClockFrequency(const std::string& clock);
    // Recomputes the four CAM clock frequencies into the CAM (cached values
    // and CAMa_ClockA..D).
    void UpdateClockFrequencies();
    // The same into the cached values only; then each CAMa_ClockXold that is
    // missing (or every one when forced) takes its clock's frequency.
    void RecordOldClockFrequencies(bool force);
    // The clocks the dialog opens with: UpdateClockFrequencies, then the old
    // frequencies recorded where none are (every dialog run, with or without
    // a window, before its dialog equations).
    void TakeChipClocks();
    // The four rows, A..D.
    std::vector<CamClockRow> GetClockRows() const;
    // A clock selector changed: the assignments of the four clocks (-1: that
    // row is hidden and keeps its assignment; a line the chip lacks is not
    // taken), the frequencies and ApplyPageValues.
    void SelectClocks(const std::vector<int>& selections);

    // ---- Texts -----------------------------------------------------------------
    // "<module name> <version>" for an IO cell, else
    // "<library>\<module id> <version> (<module name>)".
    std::string GetTitleLine() const;
    // The CAM's current note with "\n" line ends, or "(No notes)".
    std::string GetNotesText() const;
    // Whether the current dialog item list has a look-up table.
    bool HasLookupTable() const;

    // ---- Instance name -----------------------------------------------------------
    // IO cells keep their fixed names (the name cannot be edited).
    bool IsNameEditable() const;
    // A CAM whose name is empty or taken in its chip gets a free one.
    void InitInstanceName();
    // The edited name: refused with kIllegalNameText when it holds one of
    // .\"/\\[]:;=,* (the CAM keeps its name), else taken and made free.
    // Returns false when refused.
    bool SetInstanceNameFromEdit(const std::string& text);

    // ---- The parameter page --------------------------------------------------------
    // The page of the current state; remembers the value texts shown, so that
    // a field the user did not change is not read back.
    CamParameterPage BuildParameterPage();
    // The page after the equations ran, for a refresh in place: colours,
    // realized and limit texts (the fields' texts, radios and box stay).
    CamParameterPage RefreshPageValues(const CamPageEntries& entries, bool* readOk = nullptr);
    // The entries into the current dialog item list and the chopping flag. A
    // field is taken only when its text differs from what the page showed; a
    // text that is not a number shows "Please enter a number." and stops
    // there (false; fields read before keep their new values).
    bool ReadPageValues(const CamPageEntries& entries);
    // Whether a field holds a text other than the page showed (an entry not
    // applied yet).
    bool HasChangedEntries(const CamPageEntries& entries) const;
    // Reads the window's entries, runs the dialog equations and refreshes the
    // window. False (nothing run) after a bad number. Without a window: the
    // equations and the clock frequencies only.
    bool ApplyPageValues();
    // The value variable within its limit variables (inclusive); a missing
    // limit does not bound.
    bool IsValueInLimits(const std::string& name) const;

    // ---- Look-up table -----------------------------------------------------------
    // The entries of the CAM's look-up table (requested and realized).
    std::vector<CamLutEntry> GetLookupTableEntries() const;
    // The editor's requested values written into the table, then ApplyPageValues.
    void ApplyLookupTable(const std::vector<CamLutEntry>& entries);

    // ---- Closing -------------------------------------------------------------------
    // OK: the old frequencies recorded, then ValidateAndClose(false).
    int OnOK();
    // The checks of accepting: out-of-range values (asked unless silent), then
    // whether the chip holds the configuration (asked). The result, or
    // kStayOpen when the user chose to go on editing. Silent acceptance never
    // stays open: a "No" to the chip question cancels.
    int ValidateAndClose(bool silent);
    // The rich text of the chip question.
    std::string BuildChipFitQuestion(const std::string& chipName) const;

    // ---- Documentation and help ---------------------------------------------------------
    // Opens the CAM's documentation; tells the user when there is none.
    // True when it opened.
    bool ShowDocumentation();
    // The Help button: the dialog's page of the program's help (cam/CamHelp.h).
    bool OnHelp();

    // The window while it runs (not owned); none for a windowless dialog.
    void SetView(CamDialogView* v) { view = v; }
    CamDialogView* GetView() const { return view; }

private:
    chip* Chip() const;
    const void* Parent() const { return view ? view->MessageParent() : nullptr; }
    void RunEquations();
    double ClockFrequencyHz(int k);

    CAMg& cam;
    CamDialogView* view = nullptr;
    std::map<std::string, std::string> shownValueTexts; // the page's field texts
};
