// The parameter dialog's model half: clocks, the page's rows and their limit
// test, reading the entries back, the instance name, accepting and the
// documentation look-up.
#include "cam/CamDialog.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "cam/CAMg.h"
#include "cam/CamHelp.h"
#include "cam/CamServices.h"
#include "cam/LutText.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace {

// Runs the parameter dialog without drawing it: the CAM holds the values, the page structs carry
// rows out and typed entries back, and an optional view shows them. Opening takes the chip's
// clocks, settles the instance name and runs the dialog equations. A later change goes through
// ApplyPageValues, which reads the entries, runs the equations and refreshes. shownValueTexts
// links building a page to reading it, since an entry counts as edited only when it differs from
// the text recorded there. Closing goes through ValidateAndClose, which asks about limits and chip
// resources. The clock tables share one index, 0 to 3 for clocks A to D.
const char* const kClockNames[4] = {"clocka", "clockb", "clockc", "clockd"};
const char* const kClockLabels[4] = {"ClockA", "ClockB", "ClockC", "ClockD"};
const char* const kFrequencyNames[4] = {"CAMa_ClockA", "CAMa_ClockB", "CAMa_ClockC", "CAMa_ClockD"};
constexpr int kFirstClockId = 116; // CLOCKA:

// The divisor and base (kHz) of chip clock i; a clock the chip lacks has divisor 0.
struct ChipClock {
    double base = 0.0;
    double divisor = 0.0;
    double Frequency() const {
        // A base of 16000 kHz with divisor 4 gives 4000 kHz. A zero, infinite or NaN divisor gives
        // 0, so a missing clock reads as stopped instead of spreading infinity into the equations.
        return divisor != 0.0 && std::isfinite(divisor) ? base / divisor : 0.0;
    }
};

ChipClock ChipClockOf(const chip* c, int i) {
    if (!c)
        return {};
    return {c->Clocks().ClockBaseFrequency(i), c->Clocks().ClockDivisor(i)};
}

// The divisor as the int variable keeps it (truncated; 0 for what is none).
int WholeDivisor(double divisor) {
    // Converting a double outside the int range is undefined in C++, so such values and NaN are
    // turned into 0 before the cast. A divisor of 2.9 is kept as 2.
    if (!std::isfinite(divisor) || std::fabs(divisor) > 2147483647.0)
        return 0;
    return static_cast<int>(std::trunc(divisor));
}

// The shortest text that reads back to the same double.
std::string RoundTripText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : CFormat("%.17g", value);
}

// A number as the user typed it: blanks around it allowed, nothing else.
bool ParseNumber(const std::string& text, double& value) {
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // std::from_chars accepts a minus sign but no leading plus, so the plus is skipped by hand.
    if (*begin == '+')
        ++begin;
    double parsed = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, parsed);
    // Requiring stop to equal end rejects trailing text such as "3.5k". The caller's value is
    // written only on success, so a refused entry leaves the stored number as it was.
    if (error != std::errc() || stop != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Escaping keeps a backslash or brace in a chip or CAM name from being read as RTF control text.
std::string Bold(const std::string& text) {
    return "\\b \"" + EscapeRtfText(text) + "\"\\b0 ";
}

// Compares whole path components, so /a/Libraries2 is not inside /a/Libraries, which a plain
// string prefix test would get wrong. The folder itself counts as inside. Both paths must already
// be canonical, because ".." and symbolic links are not resolved here.
bool IsInside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty())
            continue; // the trailing separator of a folder
        if (p == path.end() || *p != *f)
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- documentation

std::string CamDialogServices::LibrariesFolder() const {
    return librariesFolder.empty() ? Folders::LibrariesFolder() : librariesFolder;
}

CamDocumentationLookup FindCamDocumentation(const std::string& camPath,
                                            const std::string& librariesFolder) {
    // Starts as refused with the caller's path, and every early return hands back this result.
    CamDocumentationLookup lookup{CamDocumentationLookup::kRefused, camPath};
    std::error_code error;
    const fs::path libraries = fs::weakly_canonical(librariesFolder, error);
    if (error || librariesFolder.empty())
        return lookup;
    // A path of another machine (or of Windows) names its file below its own
    // Libraries folder: the same file below this one.
    std::string path = camPath;
    // D:\Work\Libraries\Filters\Low.cam becomes Filters/Low.cam below the local folder. The
    // backslashes must be changed because they are ordinary file name characters on systems other
    // than Windows. A path with neither marker is used as it stands.
    for (const char* marker : {"Libraries/", "Libraries\\"}) {
        if (const auto at = path.find(marker); at != std::string::npos) {
            std::string relative = path.substr(at + std::string(marker).size());
            for (char& ch : relative)
                if (ch == '\\')
                    ch = '/';
            path = (libraries / relative).string();
            break;
        }
    }
    const fs::path cam = fs::weakly_canonical(path, error);
    // The containment test runs on the canonical path, so a relative part that climbs out with
    // ".." is refused even though it was joined to the Libraries folder above.
    if (error || !HasCamExtension(cam.filename().string()) || !IsInside(cam, libraries) ||
        !fs::is_regular_file(cam, error))
        return lookup;
    for (const char* extension : {".html", ".pdf"}) {
        fs::path candidate = cam;
        candidate.replace_extension(extension);
        // The document is resolved and tested again on its own, since it may be a symbolic link
        // that leads out of the folder although the CAM file lies inside. HTML is tried first and
        // wins when both exist.
        const fs::path real = fs::weakly_canonical(candidate, error);
        if (!error && IsInside(real, libraries) && fs::is_regular_file(real, error))
            return {CamDocumentationLookup::kFound, real.string()};
    }
    fs::path sought = cam;
    sought.replace_extension(".html");
    return {CamDocumentationLookup::kMissing, sought.string()};
}

bool CAM_Dialog::ShowDocumentation() {
    CamDialogServices& services = Singleton<CamDialogServices>::Instance();
    const CamDocumentationLookup lookup =
        FindCamDocumentation(cam.GetOriginalCAMbPath(), services.LibrariesFolder());
    // Falls through to the message when the lookup fails, no opener is installed or the opener
    // reports failure. The path shown is then the one refused, sought or found.
    if (lookup.status == CamDocumentationLookup::kFound && services.documentOpener &&
        services.documentOpener->OpenDocument(lookup.path))
        return true;
    ShowMessageBox(std::string(kNoDocumentationText) + lookup.path, kCaption, kMbOk, Parent());
    return false;
}

bool CAM_Dialog::OnHelp() {
    return ShowCamHelp(kCamDialogHelpContext, Parent());
}

// ---------------------------------------------------------------- construction

CAM_Dialog::CAM_Dialog(CAMg& c) : cam(c) {}

CAM_Dialog::~CAM_Dialog() = default;

bool CAM_Dialog::IsIOCell() const {
    return cam.GetObjectType() == kObjectIOCell;
}

chip* CAM_Dialog::Chip() const {
    return cam.GetOwnerChip();
}

int CAM_Dialog::InitDialog() {
    TakeChipClocks();
    InitInstanceName();
    cam.runDialogEquations();
    // The flag is one-shot: the test clears it.
    if (!cam.TakeAcceptParametersSilently())
        return ValidateAndClose(true);
    return kStayOpen;
}

// ---------------------------------------------------------------- clocks

int CAM_Dialog::GetChipClockCount() const {
    // A CAM outside a chip lists the first family's clocks.
    const chip* c = Chip();
    return (c ? c->Clocks().Constants() : FamilyConstantsOf(ChipFamily::Zephan)).clockCount;
}

double CAM_Dialog::GetChipClockFrequency(int i) const {
    return ChipClockOf(Chip(), i).Frequency();
}

std::string CAM_Dialog::GetChipClockPhaseText(int i) const {
    const chip* c = Chip();
    if (!c || !c->Clocks().HasPhaseDelay(i))
        return {};
    const double divisor = c->Clocks().ClockDivisor(i);
    if (divisor == 0.0)
        return {};
    // The delay counts periods of the base clock: a delay of 1 with divisor 4 is a quarter of the
    // clock's own period and shows as 90.0 degrees.
    return CFormat(", %.1f\u00b0", c->Clocks().DelayPeriods(i) / divisor * 360.0);
}

std::vector<std::string> CAM_Dialog::GetClockSelectorLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < GetChipClockCount(); ++i)
        lines.push_back(CFormat("Clock%d   (%g kHz%s)", i, GetChipClockFrequency(i),
                                GetChipClockPhaseText(i).c_str()));
    return lines;
}

// More than a getter: it creates a missing assignment as chip clock 0 and rewrites the divisor
// variable on each call. An assignment outside the chip's clock count, or a CAM without a chip,
// yields divisor 0 and frequency 0. The result is in kHz; ClockFrequencyHz converts it.
double CAM_Dialog::GetCamClockFrequency(const std::string& clock) {
    int assignment = 0;
    if (!cam.GetIntVariable(clock + "_chipClock_assignment", assignment))
        cam.SetIntVariable(clock + "_chipClock_assignment", 0);
    // Only the chip's own clocks are looked up.
    const ChipClock chipClock = assignment >= 0 && assignment < GetChipClockCount()
                                    ? ChipClockOf(Chip(), assignment)
                                    : ChipClock{};
    cam.SetIntVariable(clock + "_systemClock_divisor", WholeDivisor(chipClock.divisor));
    return chipClock.Frequency();
}

double CAM_Dialog::ClockFrequencyHz(int k) {
    return GetCamClockFrequency(kClockNames[k]) * 1000.0;
}

void CAM_Dialog::UpdateClockFrequencies() {
    for (int k = 0; k < 4; ++k)
        cam.clockFrequencies[k] = ClockFrequencyHz(k);
    for (int k = 0; k < 4; ++k)
        cam.SetDoubleVariable(kFrequencyNames[k], cam.clockFrequencies[k]);
}

// Keeps reference frequencies in variables such as CAMa_ClockAold. Unforced, as on opening, it
// fills in only those that do not exist yet, so earlier references survive; OnOK forces it and
// makes the present frequencies the new reference.
void CAM_Dialog::RecordOldClockFrequencies(bool force) {
    for (int k = 0; k < 4; ++k)
        cam.clockFrequencies[k] = ClockFrequencyHz(k);
    for (int k = 0; k < 4; ++k) {
        const std::string old = std::string(kFrequencyNames[k]) + "old";
        double present = 0.0;
        if (force || !cam.GetDoubleVariable(old, present))
            cam.SetDoubleVariable(old, cam.clockFrequencies[k]);
    }
}

void CAM_Dialog::TakeChipClocks() {
    UpdateClockFrequencies();
    RecordOldClockFrequencies(false);
}

std::vector<CamClockRow> CAM_Dialog::GetClockRows() const {
    std::vector<CamClockRow> rows;
    for (int k = 0; k < 4; ++k) {
        CamClockRow row;
        row.clockId = kFirstClockId + k;
        row.name = kClockNames[k];
        row.label = kClockLabels[k];
        row.shown = cam.NetlistUsesClock(row.clockId);
        cam.GetIntVariable(row.name + "_chipClock_assignment", row.selection);
        rows.push_back(row);
    }
    return rows;
}

void CAM_Dialog::SelectClocks(const std::vector<int>& selections) {
    // A selection out of range leaves that clock's assignment alone, and a short list changes only
    // the clocks it covers.
    for (int k = 0; k < 4 && k < static_cast<int>(selections.size()); ++k)
        if (selections[k] >= 0 && selections[k] < GetChipClockCount())
            cam.SetIntVariable(std::string(kClockNames[k]) + "_chipClock_assignment",
                               selections[k]);
    // The frequencies are renewed before ApplyPageValues so that the equations it runs see the new
    // clocks.
    UpdateClockFrequencies();
    ApplyPageValues();
}

// ---------------------------------------------------------------- texts

std::string CAM_Dialog::GetTitleLine() const {
    if (IsIOCell())
        return cam.GetModuleName() + " " + cam.GetModuleVersion();
    return cam.GetLibraryName() + "\\" + cam.GetModuleId() + " " + cam.GetModuleVersion() + " (" +
           cam.GetModuleName() + ")";
}

std::string CAM_Dialog::GetNotesText() const {
    const CAMg::ipNote* note = cam.FindCurrentNote();
    if (!note)
        return kNoNotesText;
    std::string text;
    for (const std::string& line : note->lines)
        text += line;
    return text;
}

bool CAM_Dialog::HasLookupTable() const {
    return !cam.GetCurrentDialogItemList().lookupTables.empty();
}

// ---------------------------------------------------------------- instance name

bool CAM_Dialog::IsNameEditable() const {
    return !IsIOCell();
}

void CAM_Dialog::InitInstanceName() {
    if (IsNameEditable())
        cam.EnsureUniqueInstanceName();
}

bool CAM_Dialog::SetInstanceNameFromEdit(const std::string& text) {
    // Tested before anything is stored, so a refused text leaves the old name in place. The name
    // finally kept may differ from the text, as InitInstanceName makes it unique except for IO
    // cells.
    if (text.find_first_of(kForbiddenNameCharacters) != std::string::npos) {
        ShowMessageBox(kIllegalNameText, kCaption, kMbOk, Parent());
        return false;
    }
    cam.SetUserVisibleInstanceName(text);
    InitInstanceName();
    return true;
}

// ---------------------------------------------------------------- the page

bool CAM_Dialog::IsValueInLimits(const std::string& name) const {
    double value = 0.0;
    cam.GetDoubleVariable(name, value);
    // The infinite defaults let a value without limit variables pass on that side. Both bounds are
    // inclusive.
    double lower = -INFINITY, upper = INFINITY;
    cam.GetDoubleVariable(name + "_lower_limit", lower);
    cam.GetDoubleVariable(name + "_upper_limit", upper);
    return lower <= value && value <= upper; // false for a value that is no number
}

CamParameterPage CAM_Dialog::BuildParameterPage() {
    CamParameterPage page;
    const DialogItemList& items = cam.GetCurrentDialogItemList();
    std::string previousLabel;
    for (const Dialog_Radio& radio : items.radios) {
        CamPageRadioRow row;
        row.name = radio.name;
        const std::string label = radio.description + ":";
        // Neighbouring radio groups with the same description share one label: Gain, Gain, Mode
        // gives "Gain:", an empty label and "Mode:". Only the group directly before is compared.
        if (label != previousLabel)
            row.label = label;
        previousLabel = label;
        for (int i = 0; i < static_cast<int>(radio.choices.size()); ++i)
            row.choices.push_back(
                {radio.choices[i].text, i == radio.selectedIndex, radio.choices[i].grayed != 0});
        page.radios.push_back(row);
    }
    const Netlist* net = cam.GetCurrentNetlist();
    page.hasChopping = net && net->chopperClock >= 0 && net->chopperClock <= 3;
    if (page.hasChopping) {
        std::string reason;
        page.chopping.available = cam.CanChopFromChipClock(reason);
        page.chopping.on = page.chopping.available && cam.IsOpampChoppingOn();
        page.chopping.text = page.chopping.available ? "Enabled" : "Enabled (" + reason + ")";
    }
    page.showOptions = !page.radios.empty() || page.hasChopping;
    // Rebuilt with the page and filled for editable rows only. ReadPageValues and
    // HasChangedEntries compare against these texts, so the map must match what the fields really
    // display.
    shownValueTexts.clear();
    for (const Dialog_Value& value : items.values) {
        CamPageValueRow row;
        row.name = value.name;
        row.label = value.description + ":";
        row.readOnly = value.readOnly != 0;
        row.valueText = RoundTripText(value.value);
        row.inLimits = IsValueInLimits(value.name);
        if (!row.readOnly) {
            row.realizedText =
                value.realizedText.empty() ? "" : "(" + value.realizedText + " realized)";
            row.limitsText = "[" + value.limitsText + "]";
            shownValueTexts[value.name] = row.valueText;
        }
        page.values.push_back(row);
    }
    page.showParameters = !page.values.empty();
    return page;
}

// Copies the page into the CAM's current item list. Read-only values and values without an entry
// are skipped. The first text that is no number shows a message and ends the read, so chopping is
// set only after all values were accepted.
bool CAM_Dialog::ReadPageValues(const CamPageEntries& entries) {
    DialogItemList& items = cam.GetCurrentDialogItemList();
    for (std::size_t r = 0; r < items.radios.size() && r < entries.radioSelections.size(); ++r)
        items.radios[r].selectedIndex = entries.radioSelections[r];
    for (Dialog_Value& value : items.values) {
        if (value.readOnly)
            continue;
        const auto entry = entries.valueTexts.find(value.name);
        if (entry == entries.valueTexts.end())
            continue;
        const auto shown = shownValueTexts.find(value.name);
        if (shown != shownValueTexts.end() && shown->second == entry->second)
            continue; // untouched: the stored value stays exact
        if (!ParseNumber(entry->second, value.value)) {
            ShowMessageBox(kNotANumberText, kCaption, kMbOk | kMbIconExclamation, Parent());
            return false;
        }
    }
    if (cam.IsOpampChoppingAvailable())
        cam.SetOpampChopping(entries.chopping);
    return true;
}

bool CAM_Dialog::HasChangedEntries(const CamPageEntries& entries) const {
    for (const auto& [name, text] : entries.valueTexts) {
        // Texts are compared, not numbers, so "1.0" typed over "1" counts as a change. Names that
        // the page did not show as editable are ignored.
        const auto shown = shownValueTexts.find(name);
        if (shown != shownValueTexts.end() && shown->second != text)
            return true;
    }
    return false;
}

void CAM_Dialog::RunEquations() {
    // A result of 0 leads to one more run, and the second result is not examined, so there are at
    // most two runs per call.
    if (cam.runDialogEquations() == 0)
        cam.runDialogEquations();
}

CamParameterPage CAM_Dialog::RefreshPageValues(const CamPageEntries& entries, bool* readOk) {
    const bool ok = ReadPageValues(entries);
    if (readOk)
        *readOk = ok;
    // Equations run only on a complete read. After a refused entry the rows are still built from
    // the present values, and readOk tells the caller.
    if (ok)
        RunEquations();
    // The rows with their new colours and texts; the fields keep what they show.
    const std::map<std::string, std::string> shown = shownValueTexts;
    CamParameterPage page = BuildParameterPage();
    // BuildParameterPage has just recorded new texts, but the fields still show the old ones. If
    // an untouched field shows 3 and the equations moved the value to 2.5, the old map still says
    // "3", so the next read leaves 2.5 alone. With the new map, "3" would look like an edit and
    // overwrite it.
    shownValueTexts = shown;
    const DialogItemList& items = cam.GetCurrentDialogItemList();
    // Rows and values run in parallel because BuildParameterPage adds one row per value in list
    // order. Read-only rows take the realized text in place of the plain number.
    for (std::size_t i = 0; i < page.values.size() && i < items.values.size(); ++i)
        if (page.values[i].readOnly)
            page.values[i].valueText = items.values[i].realizedText;
    return page;
}

bool CAM_Dialog::ApplyPageValues() {
    // Without a view there is nothing to read, and the equations run on the stored values. With
    // one, a refused entry stops here, before equations or refresh, and the focus returns to the
    // page.
    if (view && !ReadPageValues(view->ReadPageEntries())) {
        view->FocusPage();
        return false;
    }
    RunEquations();
    if (view)
        view->RefreshAll(); // starts with UpdateClockFrequencies
    else
        UpdateClockFrequencies();
    return true;
}

// ---------------------------------------------------------------- look-up table

std::vector<CamLutEntry> CAM_Dialog::GetLookupTableEntries() const {
    std::string requested, realized;
    cam.GetStringVariable(cam.GetLookUpTableName(), requested);
    cam.GetStringVariable(cam.GetLookUpTableName() + "_Realized", realized);
    std::vector<CamLutEntry> entries;
    const int n = LutTextGetSize(requested);
    for (int i = 0; i < n; ++i)
        entries.push_back({i, LutTextGetValue(i, requested),
                           realized.empty() ? 0.0 : LutTextGetValue(i, realized)});
    return entries;
}

void CAM_Dialog::ApplyLookupTable(const std::vector<CamLutEntry>& entries) {
    std::string requested;
    // Starts from the present table text and sets single positions in it, so indexes missing from
    // the entries keep their values.
    cam.GetStringVariable(cam.GetLookUpTableName(), requested);
    for (const CamLutEntry& entry : entries)
        LutTextSetValue(entry.index, requested, entry.requested);
    cam.SetStringVariable(cam.GetLookUpTableName(), requested);
    ApplyPageValues();
}

// ---------------------------------------------------------------- closing

int CAM_Dialog::OnOK() {
    RecordOldClockFrequencies(true);
    return ValidateAndClose(false);
}

std::string CAM_Dialog::BuildChipFitQuestion(const std::string& chipName) const {
    const std::string& name = cam.GetUserVisibleInstanceName();
    return RtfHeader() + "Not enough resources available in chip " + Bold(chipName) +
           " to accomodate this configuration of CAM " + Bold(name) +
           ". If you want to keep these settings you must place CAM " + Bold(name) +
           " outside of chip " + Bold(chipName) +
           ".\\par\n\\par\n\\pard\\nowidctlpar\\qc \\fs20 Do you want to keep these "
           "settings?\n\\par }";
}

int CAM_Dialog::ValidateAndClose(bool silent) {
    if (!silent) {
        // The first value out of its limits raises the question, and the break after a
        // confirmation lets that one answer cover the rest. A silent call skips the limits but not
        // the chip test below.
        for (const Dialog_Value& value : cam.GetCurrentDialogItemList().values) {
            if (IsValueInLimits(value.name))
                continue;
            if (ShowMessageBox(kOutOfRangeText, kCaption, kMbOkCancel | kMbIconExclamation,
                               Parent()) != kIdOk)
                return kStayOpen;
            break;
        }
    }
    // A CAM whose owner is not a chip has no resources to run short of and is accepted here.
    chip* c = dynamic_cast<chip*>(cam.GetOwner());
    if (!c || cam.canChipAccomodateThisNetlist(c, false))
        return kCamDialogOk;
    const int answer = ShowRtfMessage(BuildChipFitQuestion(c->GetName()), Parent(), nullptr,
                                      kMbYesNo | kMbIconQuestion, true, "");
    // Yes accepts the settings under a result of its own, which lets the caller tell a CAM that
    // does not fit the chip from one that does.
    if (answer == kIdYes)
        return kCamDialogKeepUnfit;
    // Without a window there is nothing to go back to: the settings are not kept.
    return silent ? kCamDialogCancel : kStayOpen;
}
