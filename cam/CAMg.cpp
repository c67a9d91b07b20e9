/*
 * Holds the state of one CAM: its variables, the dialog, symbol and note picked by name, its
 * rectangle on the sheet, and the clock counters that drive it in a simulation. Declarations in
 * text form are parsed into a variable list, and ApplyVariablesToDialogItems passes the CAM's
 * values on to the current dialog. Moves run through MoveTo, which shifts the symbol rectangle
 * that hit tests and bounds are read from. In a run, TickClockDownCounters moves the clocked
 * variable sets on and says whether the CAM is to be evaluated. Without a view, sheet and device
 * coordinates count as the same.
 */
#include "cam/CAMg.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "cam/CAMManager.h"
#include "cam/CamText.h"
#include "cam/CamView.h"
#include "cam/LutText.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "foundation/Version.h"

std::string CamView::GetProgramVersion() const {
    return GetVersionTable(ProgramId::KD20).ProductVersion;
}

CAMg::CAMg(const std::string& name, CamView* view, int objectType) : ownerView(view) {
    m_name = name;
    m_objectType = objectType;
    Init();
}

// The CAM gives its chip resources back and leaves the registry (whose
// observers hear of it) before its parts go.
CAMg::~CAMg() {
    ResetSimulationState();
    deallocateAllChipResourcesThatI_Use();
    // Exists is asked first so that a CAM that dies late in the program's end does not call for a
    // registry that is gone.
    if (Singleton<CAMManager>::Exists()) {
        CAMManager& registry = Singleton<CAMManager>::Instance();
        // Remove throws for a CAM that is not registered, and an exception leaving a destructor
        // ends the program. DeleteCam and RemoveAll have taken the CAM out before they destroy it,
        // so on their path there is nothing left to remove here.
        if (registry.Contains(this))
            registry.Remove(this);
    }
    contactList.clear();
}

namespace {
// The default symbol as read from its text form: read once, copied into every CAM.
const kvbitmap& DefaultSymbolPicture() {
    static const kvbitmap picture = [] {
        kvbitmap p("DEFAULT");
        p.ReadTextFromLines(kvbitmap::DefaultBitmapText());
        return p;
    }();
    return picture;
}
} // namespace

void CAMg::Init() {
    SetPosition(DPoint(-10, -10));
    camParser = std::make_unique<ip_parse>();
    camReader = std::make_unique<cStdioFileArray>();
    defaultBitmap = std::make_unique<kvbitmap>(DefaultSymbolPicture());
    moduleTypeText = camParser->GetKeywordText(kw::TYPE_STANDARD);
    currentDialogItemList = DialogItemList(this, "A dialogitemlist");
    mcuCode = NewCamMcuCode();
}

std::string CAMg::GetModuleFolderPath(char separator) const {
    return GetLibraryName() + separator + GetModuleId();
}

void CAMg::SelectMcuGroup(const std::string& name) {
    myCurrentMcuGroup = name;
    mcuCode->SelectVariableList(name);
}

void CAMg::WriteDefaultSymbolBitmapText(LineArray& lines) {
    LineArray text = kvbitmap::DefaultBitmapText();
    lines.insert(lines.end(), text.begin(), text.end());
}

void CAMg::ResetReader() {
    camReader = std::make_unique<cStdioFileArray>();
}

std::string CAMg::TakeMessageText() {
    std::string text;
    text.swap(messageText);
    return text;
}

bool CAMg::SupportsChipType(const std::string& partName) const {
    return !partName.empty() && GetChipVersionsText().find(partName) != std::string::npos;
}

// True means the flag was clear. With the flag at 1 the first call returns false and resets it to
// 0, and the next call returns true, so a silent acceptance holds for one call.
bool CAMg::TakeAcceptParametersSilently() {
    bool wasClear = acceptParametersSilently == 0;
    acceptParametersSilently = 0;
    return wasClear;
}

// A CAM whose owner is not a chip gets the view's active chip, so the answer can change with the
// view. Without a view it is null, which callers have to test.
chip* CAMg::GetOwnerChip() const {
    if (chip* owner = dynamic_cast<chip*>(GetOwner()))
        return owner;
    return ownerView ? ownerView->GetActiveChip() : nullptr;
}

// ---------------------------------------------------------------- variables

void CAMg::ApplyVariablesToDialogItems() {
    for (const GenericVariable& v : CAMg_generic_variables) {
        if (!currentDialogItemList.HasItem(v.GetName()))
            continue;
        if (v.GetType() == GenericVariable::kInt)
            currentDialogItemList.SetRadioSelection(v.GetName(), v.GetInt());
        else if (v.GetType() == GenericVariable::kDouble)
            currentDialogItemList.SetRequestedValue(v.GetName(), v.GetDouble());
    }
}

namespace {

// What one declaration of a text sets: its kind (double, int or string), its name and value.
struct ParsedDeclaration {
    int id = 0;
    std::string name;
    double real = 0;
    int whole = 0;
    std::string text;
};

// declarations := { type name value [;] }   with "=" removed first
std::vector<ParsedDeclaration> ParseDeclarations(const std::string& text) {
    static const KeywordRecord table[] = {
        {";", 1, 0, ""},     {"double", 2, 2, ""},        {"int", 3, 2, ""},    {"long", 4, 2, ""},
        {"float", 5, 2, ""}, {"CString", 6, 2, ""},       {"string", 7, 2, ""}, {"BOOL", 8, 2, ""},
        {"bool", 9, 2, ""},  {"", kw::EndOfTable, 0, ""},
    };
    // Line ends become blanks (so that the last token of one line and the
    // first of the next stay two tokens); "=" signs are dropped.
    std::string flat(text.size(), ' ');
    // Each character read writes at most one, so the output cannot overrun the buffer, and resize
    // then cuts off the unused end. A dropped "=" leaves no blank behind, so name and value must
    // already stand apart: "a = 5" stays two tokens, while "a=5" becomes the single token "a5".
    char* out = flat.data();
    for (const char c : text)
        if (c != '=')
            *out++ = c == '\n' || c == '\r' ? ' ' : c;
    flat.resize(static_cast<std::size_t>(out - flat.data()));
    static const ip_parse parser(table); // its keyword index made once
    std::vector<ParsedDeclaration> parsed;
    int position = 0;
    std::string token;
    while (parser.NextToken(flat, position, token)) {
        int id = parser.GetKeywordId(token);
        // Only double, int and string are recorded; the other type names, semicolons and unknown
        // words are passed over one token at a time.
        if (id != 2 && id != 3 && id != 7)
            continue;
        ParsedDeclaration d;
        d.id = id;
        std::string value;
        // A text that ends inside a declaration loses that one and keeps those before it.
        if (!parser.NextToken(flat, position, d.name) || !parser.NextToken(flat, position, value))
            break;
        if (id == 2)
            d.real = CAtof(value);
        else if (id == 3)
            d.whole = std::atoi(value.c_str());
        else
            d.text = std::move(value);
        parsed.push_back(std::move(d));
    }
    return parsed;
}

// The declarations of the texts read most lately: the CAMs of one type declare the same
// parameters, and every run reads them again. A kept reading is taken only for the same text,
// byte for byte. The reference holds until the next call.
const std::vector<ParsedDeclaration>& KeptDeclarations(const std::string& text) {
    struct Kept {
        std::string text;
        std::vector<ParsedDeclaration> parsed;
    };
    constexpr std::size_t kKeptTexts = 64;
    thread_local std::vector<Kept> kept;
    for (std::size_t i = kept.size(); i-- > 0;)
        if (kept[i].text.size() == text.size() && kept[i].text == text)
            return kept[i].parsed;
    // A hit does not move its entry, so age counts from the parsing: with 64 texts kept, a new one
    // drops the one parsed first, even if that was used a moment ago.
    if (kept.size() >= kKeptTexts)
        kept.erase(kept.begin()); // the oldest goes
    kept.push_back({text, ParseDeclarations(text)});
    return kept.back().parsed;
}

} // namespace

void CAMg::ParseDeclarationsIntoVariables(const std::string& text, GenericVariableList& list) {
    // The loop runs over the kept vector itself, so nothing in it may parse another text, which
    // could move or free that vector. Declarations are applied in the order of the text.
    for (const ParsedDeclaration& d : KeptDeclarations(text)) {
        if (d.id == 2)
            list.SetDouble(d.name, d.real);
        else if (d.id == 3)
            list.SetInt(d.name, d.whole);
        else
            list.SetText(d.name, d.text);
    }
}

// ---------------------------------------------------------------- look-ups

Netlist* CAMg::FindNetlistByName(const std::string& name) const {
    for (const auto& net : netlistList)
        if (net->GetName() == name)
            return net.get();
    return nullptr;
}

const LineDrawing* CAMg::FindLineDrawingByName(const std::string& name) const {
    for (const auto& drawing : *lineDrawingList)
        if (drawing->GetName() == name)
            return drawing.get();
    return nullptr;
}

void CAMg::SetCurrentSymbolNames(const std::string& names) {
    myCurrentSymbolNames = names;
    compositeDrawing.reset(); // rebuilt for the new symbol on first use
}

// Takes the drawings in the order of the list, not of the names, and looks for each name as a
// substring: with "ArrowLeft" current, a drawing named "Arrow" is merged too. An empty name would
// match every time and is left out. The result is kept until SetCurrentSymbolNames drops it, which
// also ends the life of the returned reference.
const LineDrawing& CAMg::GetLineDrawing() {
    if (!compositeDrawing) {
        LineDrawing merged(this, "DefaultPolyLineName");
        for (const auto& drawing : *lineDrawingList)
            if (!drawing->GetName().empty() &&
                myCurrentSymbolNames.find(drawing->GetName()) != std::string::npos)
                merged = LineDrawing::MergeDrawings(merged, *drawing);
        compositeDrawing = std::make_unique<LineDrawing>(merged);
        compositeDrawing->SetName("DefaultPolyLineName");
    }
    return *compositeDrawing;
}

const CAMg::ipNote* CAMg::FindCurrentNote() const {
    if (myCurrentNotesName.empty())
        return nullptr;
    for (const ipNote& note : *noteList)
        if (note.name == myCurrentNotesName)
            return &note;
    return nullptr;
}

std::string CAMg::GetCurrentNoteText() const {
    std::string text;
    if (const ipNote* note = FindCurrentNote())
        for (const std::string& line : note->lines)
            text += WithoutLineEnd(line);
    return text;
}

DialogItemList* CAMg::SelectDialogItemList(const std::string& name) {
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string wanted = lower(name);
    for (const auto& list : *dialogItemLists)
        if (lower(list->GetName()) == wanted) {
            // The type's list is shared; the current one is this CAM's own.
            currentDialogItemList = *list;
            // The assignment replaced the whole list, so the owner is set after it, and values
            // entered in the former items are gone until ApplyVariablesToDialogItems writes the
            // variables in again.
            currentDialogItemList.SetOwner(this);
            myCurrentDialogName = list->GetName();
            return &currentDialogItemList;
        }
    return nullptr;
}

const Dialog_LookupTable* CAMg::GetFirstLookupTable() const {
    return currentDialogItemList.lookupTables.empty() ? nullptr
                                                      : &currentDialogItemList.lookupTables.front();
}

std::string CAMg::GetLookupTableDeclarations() const {
    if (LookUpTableName.empty())
        return {};
    std::string load;
    GetStringVariable(LookUpTableName + "_load", load);
    return DeclareString(LookUpTableName, GetClampedLookupTableText()) +
           DeclareString(LookUpTableName + "_load", load);
}

std::string CAMg::GetClampedLookupTableText() const {
    std::string requested;
    GetStringVariable(LookUpTableName, requested);
    // Only the first limits of the first table count, and they hold for every entry; a missing
    // limit leaves -10000 or 10000 in force. With limits -4 and 4, the entries 5.2, 1.5 and -7
    // become 4, 1.5 and -4. The work is done on a copy, so the stored variable keeps its requested
    // values.
    double lower = -10000.0, upper = 10000.0;
    if (const Dialog_LookupTable* first = GetFirstLookupTable()) {
        if (!first->lowerLimits.empty())
            lower = first->lowerLimits[0];
        if (!first->upperLimits.empty())
            upper = first->upperLimits[0];
    }
    const int size = LutTextGetSize(requested);
    for (int i = 0; i < size; ++i) {
        const double value = LutTextGetValue(i, requested);
        LutTextSetValue(i, requested, std::min(std::max(value, lower), upper));
    }
    return requested;
}

namespace {

// Revision entries carry three-digit CAM versions ("102") or program-style
// versions ("2.0.1"); both are ordered as numbers.
int CompareRevisionVersions(const std::string& a, const std::string& b) {
    // A result of -2 stands for not comparable. Plain numbers are then compared by value, so "102"
    // ranks above "99", which text order would reverse. When either one is not an integer, -2 goes
    // back to the caller.
    int result = CompareVersionStrings(a, b);
    if (result != -2)
        return result;
    int x = 0, y = 0;
    if (!StringToInt(a, x) || !StringToInt(b, y))
        return -2;
    return x > y ? 1 : (x < y ? -1 : 0);
}

} // namespace

void CAMg::InsertRevisionEntry(const ipRevisionHistoryEntry& entry) {
    std::vector<ipRevisionHistoryEntry>& history = revisionHistory.Edit();
    // Keeps the highest version first: 102 put into 103, 101 lands between them. An equal version,
    // or one that cannot be compared (-2), does not count as greater, so the walk goes on past it
    // and the entry may end up last. The insertion invalidates the iterator, hence the return.
    for (auto it = history.begin(); it != history.end(); ++it)
        if (CompareRevisionVersions(entry.version, it->version) > 0) {
            history.insert(it, entry);
            return;
        }
    history.push_back(entry);
}

// ---------------------------------------------------------------- geometry

DPoint CAMg::MoveTo(const DPoint& sheetPoint) {
    DPoint previous = GetPosition();
    SetPosition(ownerView ? ownerView->SnapToPixel(sheetPoint) : sheetPoint);
    // The symbol rectangle follows the corner (device units).
    DPoint deviceBefore = ownerView ? ownerView->WorldToDevice(previous, true) : previous;
    // Read back from GetPosition, since snapping can move the corner off the point asked for and
    // the rectangle has to follow the real corner.
    DPoint deviceAfter = ownerView ? ownerView->WorldToDevice(GetPosition(), true) : GetPosition();
    long dx = static_cast<long>(deviceAfter.x - deviceBefore.x);
    long dy = static_cast<long>(deviceAfter.y - deviceBefore.y);
    if (!symbolRect.IsRectEmpty())
        symbolRect = IRect{symbolRect.left + dx, symbolRect.top + dy, symbolRect.right + dx,
                           symbolRect.bottom + dy};
    if (contactsMade)
        PositionContacts();
    return previous;
}

DPoint CAMg::MoveBy(const DPoint& sheetOffset) {
    return MoveTo(GetPosition() + sheetOffset);
}

DPoint CAMg::MoveToDevicePoint(const DPoint& devicePoint) {
    return MoveTo(ownerView ? ownerView->DeviceToWorld(devicePoint, true) : devicePoint);
}

DPoint CAMg::MoveByDeviceOffset(const DPoint& deviceOffset) {
    // An offset is converted with false, where MoveToDevicePoint converts a point with true: a
    // difference between two points must not take in the view's origin.
    return MoveBy(ownerView ? ownerView->DeviceToWorld(deviceOffset, false) : deviceOffset);
}

DPoint CAMg::GetCenter() const {
    DPoint centre((symbolRect.left + symbolRect.right) / 2.0,
                  (symbolRect.top + symbolRect.bottom) / 2.0);
    return ownerView ? ownerView->DeviceToWorld(centre, true) : centre;
}

// Inside the symbol rectangle shrunk by 1% of its width and height on each
// side (whole device units); left and top edges inside, right and bottom outside.
int CAMg::ContainsPoint(int x, int y) {
    const long w = symbolRect.right - symbolRect.left;
    const long h = symbolRect.bottom - symbolRect.top;
    // Whole division: edges 100 and 350 give a band of 2, so x is inside from 102 to 347, and a
    // symbol less than 100 wide has no band. An empty rectangle contains no point.
    const long bandX = w / 100;
    const long bandY = h / 100;
    return (x >= symbolRect.left + bandX && x < symbolRect.right - bandX &&
            y >= symbolRect.top + bandY && y < symbolRect.bottom - bandY)
               ? 1
               : 0;
}

Drawable* CAMg::ObjectAtPoint(int x, int y) {
    if (ContainsPoint(x, y))
        return this;
    for (const auto& contact : contactList)
        if (contact->ContainsPoint(x, y))
            return contact.get();
    return nullptr;
}

DRect CAMg::GetBounds() const {
    DPoint a(symbolRect.left, symbolRect.top), b(symbolRect.right, symbolRect.bottom);
    if (ownerView) {
        a = ownerView->DeviceToWorld(a, true);
        b = ownerView->DeviceToWorld(b, true);
    }
    DRect bounds(a.x, a.y, b.x, b.y);
    // The conversion can swap the order of the corners, and the widening below needs left and top
    // to be the smaller values.
    bounds.NormalizeRect();
    bool widened[4] = {false, false, false, false}; // left, right, top, bottom
    for (const auto& contact : contactList) {
        // The first contact on a side widens it by one and a half times its extent, and later ones
        // there add nothing: a left edge at 10 with a contact 2 wide goes to 7. Any other
        // orientation text widens nothing.
        double w = 0, h = 0;
        contact->GetExtent(w, h);
        const std::string& side = contact->GetOrientation();
        if (side == "left" && !widened[0]) {
            bounds.left -= 1.5 * w;
            widened[0] = true;
        } else if (side == "right" && !widened[1]) {
            bounds.right += 1.5 * w;
            widened[1] = true;
        } else if (side == "top" && !widened[2]) {
            bounds.top -= 1.5 * h;
            widened[2] = true;
        } else if (side == "bottom" && !widened[3]) {
            bounds.bottom += 1.5 * h;
            widened[3] = true;
        }
    }
    return bounds;
}

void CAMg::Invalidate() {
    if (ownerView)
        ownerView->InvalidateSheetRect(GetBounds());
}

// ---------------------------------------------------------------- contacts

void CAMg::UnlockCab() {
    if (lockedInPresentCab) {
        if (chip* owner = GetOwnerChip()) {
            // The chip's count falls by one for the whole CAM, a cab's count by one for its entry
            // in cabList, so that list must still hold the cabs counted at locking. The flag
            // tested above is cleared at the end, which keeps a second call from taking the counts
            // down again.
            --owner->cabLockCount;
            for (int cab : cabList)
                if (CAB* record = owner->GetCab(cab))
                    --record->NumOfCamsLockedInPositionInCab;
        }
    }
    lockedInPresentCab = lockedInNwCab = lockedInNeCab = lockedInSwCab = lockedInSeCab = false;
}

// ---------------------------------------------------------------- clock counters

int CAMg::GetSmallestClockPeriod() const {
    // Both start value and upper bound: with no counters, or only longer periods, the result is
    // 100000.
    int smallest = 100000;
    for (const ipClockDownCounter& c : clockDownCounters)
        smallest = std::min(smallest, c.reloadCount);
    return smallest;
}

CAMg::ipClockDownCounter* CAMg::FindClockDownCounter(int clockId) {
    for (ipClockDownCounter& c : clockDownCounters)
        if (c.clockId == clockId)
            return &c;
    return nullptr;
}

namespace {

// Contact types whose clocked values follow the CAM's clocks.
bool FollowsCamClock(int type) {
    return (type >= 0 && type <= 7) || (type >= 10 && type <= 16) || type == 20 || type == 27 ||
           type == 28;
}

} // namespace

// The clocked sets that a tick moves on (the simulation variables', then each
// clocked contact's input and output sets) and the input contacts, once per run:
// the sets and contacts do not change while it runs.
void CAMg::MakeStepLists() {
    // The lists hold plain pointers to the sets and contacts and own nothing, so they are good
    // only as long as those objects live. Their order is the order in which sets are ticked.
    tickedSets.clear();
    sampledInputs.clear();
    for (const auto& set : simVariableSets)
        tickedSets.push_back(set.get());
    for (const auto& contact : contactList) {
        const int type = contact->GetContactType();
        // A null-input pin (type 21) follows the clock its pin line names.
        const bool clocked21 =
            type == 21 && contact->GetSampleClock() >= 0 && contact->GetSampleClock() <= 3;
        if (FollowsCamClock(type) || clocked21) {
            if (ClockedVariableSet* in = contact->GetInputSet())
                tickedSets.push_back(in);
            if (ClockedVariableSet* out = contact->GetOutputSet())
                tickedSets.push_back(out);
        }
        // Separate from the clock test above: a type 21 contact whose sample clock is outside 0 to
        // 3 is still sampled, though its sets do not tick.
        if ((type >= 0 && type <= 7) || type == 20 || type == 21)
            sampledInputs.push_back(contact.get());
    }
    stepListsReady = true;
    stepListsSets = simVariableSets.size();
    stepListsContacts = contactList.size();
}

bool CAMg::TickClockDownCounters() {
    if (!StepListsCurrent())
        MakeStepLists();
    bool evaluate = false;
    for (ipClockDownCounter& c : clockDownCounters)
        c.CountDown();
    // With several clocks due in one step, a set is ticked once for each of them, in the order of
    // the counters.
    for (const ipClockDownCounter& c : clockDownCounters) {
        if (!c.due)
            continue;
        // A due counter asks for evaluation only when the netlist lists its clock. This is noted
        // before the range check, so a clock outside the sets' range ticks nothing but can still
        // ask.
        if (c.listedByNetlist)
            evaluate = true;
        const int clock = c.clockId - ClockedVariableSet::kFirstClockId;
        if (clock < 0 || clock >= ClockedVariableSet::kClockCount)
            continue;
        for (ClockedVariableSet* set : tickedSets)
            set->Tick(clock);
    }
    return evaluate;
}

void CAMg::ReloadClockDownCounters() {
    for (ipClockDownCounter& c : clockDownCounters)
        c.Reload();
}

int CAMg::ScaleClockPeriods(int factor) {
    // Changes the reload values only; a count already running is not touched here. Periods of 1
    // and 4 with factor 2 become 2 and 8, and GetSmallestClockPeriod goes from 1 to 2.
    for (ipClockDownCounter& c : clockDownCounters)
        c.reloadCount *= factor;
    return 1;
}

// ---------------------------------------------------------------- comparison

bool CAMg::SameDefinition(const CAMg& o, std::string* why) const {
    // The comparison stops at the first difference and names it in why, which may be null and is
    // left untouched when the definitions agree. Position, contacts, cabs and clock counters have
    // no check of their own, so moving a CAM does not make it differ.
    auto fail = [&](const char* what) {
        if (why)
            *why = what;
        return false;
    };
    if (!(camType == o.camType))
        return fail("header record");
    if (moduleTypeText != o.moduleTypeText || requiredProgramVersion != o.requiredProgramVersion)
        return fail("module type or required version");
    // The counts come first because this form of std::equal reads as many elements from the second
    // range as the first one has.
    if (CAMg_generic_variables.GetCount() != o.CAMg_generic_variables.GetCount() ||
        !std::equal(CAMg_generic_variables.begin(), CAMg_generic_variables.end(),
                    o.CAMg_generic_variables.begin()))
        return fail("variables");
    if (mySimVariables.GetCount() != o.mySimVariables.GetCount() ||
        !std::equal(mySimVariables.begin(), mySimVariables.end(), o.mySimVariables.begin()))
        return fail("simulation variables");
    if (LookUpTableName != o.LookUpTableName)
        return fail("look-up-table name");
    if (dialogItemLists->size() != o.dialogItemLists->size())
        return fail("dialog item lists");
    for (std::size_t k = 0; k < dialogItemLists->size(); ++k)
        if (!(*dialogItemLists)[k]->SameItems(*(*o.dialogItemLists)[k]))
            return fail("dialog items");
    if (!currentDialogItemList.SameItems(o.currentDialogItemList))
        return fail("current dialog items");
    if (netlistList.size() != o.netlistList.size())
        return fail("netlists");
    for (std::size_t k = 0; k < netlistList.size(); ++k) {
        const Netlist& a = *netlistList[k];
        const Netlist& b = *o.netlistList[k];
        LineArray la, lb;
        Netlist::SplitLines(a.GetText(), la);
        Netlist::SplitLines(b.GetText(), lb);
        if (a.GetName() != b.GetName() || la != lb || a.inputs != b.inputs ||
            a.outputs != b.outputs || a.cells != b.cells || a.clocks != b.clocks)
            return fail("netlist content");
    }
    if (lineDrawingList->size() != o.lineDrawingList->size())
        return fail("line drawings");
    for (std::size_t k = 0; k < lineDrawingList->size(); ++k)
        if ((*lineDrawingList)[k]->GetName() != (*o.lineDrawingList)[k]->GetName() ||
            !(*lineDrawingList)[k]->SameItems(*(*o.lineDrawingList)[k]))
            return fail("line drawing content");
    if (bitmapList->size() != o.bitmapList->size())
        return fail("bitmaps");
    for (std::size_t k = 0; k < bitmapList->size(); ++k)
        if ((*bitmapList)[k]->GetName() != (*o.bitmapList)[k]->GetName() ||
            !(*bitmapList)[k]->SameImage(*(*o.bitmapList)[k]))
            return fail("bitmap content");
    // The dereference compares the notes themselves, so two CAMs with separate but equal lists
    // still match.
    if (*noteList != *o.noteList)
        return fail("notes");
    if (*revisionHistory != *o.revisionHistory)
        return fail("revision history");
    if (dialogEquationsText != o.dialogEquationsText)
        return fail("dialog equations");
    if (simEquationsText != o.simEquationsText)
        return fail("simulation equations");
    if (!(mcuProgrammable == o.mcuProgrammable) || GetMcuStateText() != o.GetMcuStateText() ||
        hasMcuState != o.hasMcuState)
        return fail("C code sections");
    if (minimumStepRequested != o.minimumStepRequested)
        return fail("step mode");
    return true;
}
