// CAMg: a placed configurable analog module, one object on the schematic sheet.
//
// A CAMg carries the definition read from its .cam text (docs/file-formats.md,
// "CAM definition files (.cam)"): its header record (CamType), named
// variables, symbols (line drawings and bitmaps), netlists, dialog item lists,
// notes, revision history, the dialog and simulation equation texts and the
// C code sections. It is a Drawable owned by the CAMManager registry.
//
// Reading (CAMgReader.cpp): LoadCAMFromFile for a .cam file,
// loadCAMfromCStringArray for a module embedded in circuit text; both end in
// LoadCAMFromCStringSubArray. Every reader error is appended to the CAM's
// message text AND recorded with its line number in the line reader's error
// list, from which SaveReadLogFile writes a numbered report into the Log
// folder. A load is not transactional: what was read before an error stays.
//
// Writing (CAMgWriter.cpp): WriteCamText produces the module text;
// WriteCamFile writes a .cam file (compressed, scrambled, with a renewed
// approval mark of the module's own grade when the type is approved). The
// header keeps MODULE_SOURCE: as the module text had it.
//
// Dialog equations: CamEquations.cpp writes the declarations in front of the
// CAM's scripts (the interpreter keeps nothing between evaluations),
// CamDialogRun.cpp evaluates the DIALOGEQUATIONS: text through Interpret and
// reports failures (equation_error.txt in the Log folder, a message through
// the MessageSink, the error text through CamView::DisplayText),
// CamDialogReply.cpp applies the script's reply.
//
// In a chip (CamPlacement.cpp): PlaceMeInChip allocates the shopping lists
// of the current netlist (one per sub-netlist, NetlistRouterText.cpp) in the
// chip's CABs through ComponentManager and keeps the placement record
// (placedInChip, placedChipId, placedNetlistName, cabList and the lists
// held); the router reaches a placed CAM as a RoutableModule (sub-netlist
// lines, CABs, wire-interconnection lines, its netlist name and the CAB it
// was given). The contacts are made from the pin lines of the
// current netlist (CamContacts.cpp) and keep their object ids across a
// rebuild and a save and load (the "<pin>.unique_id" variables).
//
// The parameter dialog runs through CamDialogRunner (cam/CamServices.h);
// tests install a scripted one.
//
// The view is reached only through CamView (never included here). The CAM
// owns everything in its lists; the view is borrowed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cam/CamMcuCode.h"
#include "cam/CamServices.h"
#include "cam/CamStepPlan.h"
#include "cam/CamType.h"
#include "cam/CamVariableStore.h"
#include "cam/DialogItems.h"
#include "cam/DialogProgram.h"
#include "cam/LineDrawing.h"
#include "cam/McuProgrammable.h"
#include "cam/Netlist.h"
#include "cam/SharedPart.h"
#include "cam/kvbitmap.h"
#include "circuit/ChipRouting.h"
#include "circuit/ClockedVariableSet.h"
#include "circuit/ComponentType.h"
#include "circuit/Drawable.h"
#include "foundation/GenericVariable.h"
#include "foundation/Geometry.h"
#include "foundation/cStdioFileArray.h"
#include "foundation/ip_parse.h"

class CamView;
class Contact;
class chip;
struct CamDefinition;
class CamDefinitionCache;

// While one lives, the dialog-equation runs keep the reply of each program text they
// evaluated: the same text again gives that reply without being compiled and run (a program
// has no input but its text: its declarations carry every value). The set-up of the CAMs of
// a circuit being read holds one, for the many CAMs of one type and the same settings.
// Failed runs are not kept. Nested ones share the outermost one's replies.
class DialogReplyMemo {
public:
    DialogReplyMemo();
    ~DialogReplyMemo();
    DialogReplyMemo(const DialogReplyMemo&) = delete;
    DialogReplyMemo& operator=(const DialogReplyMemo&) = delete;
    // The reply kept for the text, or null (also when none lives).
    static const std::string* Find(const std::string& programText);
    static void Keep(const std::string& programText, const std::string& reply);

private:
    bool owner = false;
};

class CAMg : public Drawable, public CamVariableStore, public RoutableModule {
public:
    struct ipNote {
        std::string name;
        std::vector<std::string> lines; // raw lines, line ends kept
        bool operator==(const ipNote& other) const = default;
    };
    struct ipRevisionHistoryEntry {
        std::string version;
        std::vector<std::string> lines;
        bool operator==(const ipRevisionHistoryEntry& other) const = default;
    };
    struct ipClockDownCounter {
        int delayed = 0;
        int delayCount = 0;
        int reloadCount = 0;
        int count = 0;
        int due = 0;
        int phase1 = 0;
        int clockId = 0;
        int listedByNetlist = 0;
        ipClockDownCounter(int reload, int id, int listed)
            : reloadCount(reload), count(reload), clockId(id), listedByNetlist(listed) {}
        // One step: the count goes down; from 1 the phase toggles and the counter is due.
        void CountDown() {
            if (count == 1) {
                phase1 = phase1 ? 0 : 1;
                due = 1;
            }
            --count;
        }
        // A due counter takes its next count (after a delay, twice the delay first) and is
        // due no longer.
        void Reload() {
            if (!due)
                return;
            if (delayed) {
                count = 2 * delayCount;
                delayed = 0;
            } else {
                count = reloadCount;
            }
            due = 0;
        }
    };

    CAMg(const std::string& name, CamView* view, int objectType = kObjectCam);
    ~CAMg() override;

    // ---- Drawable operations -------------------------------------------------
    const char* GetRuntimeClass() const override { return "CAMg"; }
    void Invalidate() override;
    DPoint GetCenter() const override;
    void SetName(const std::string& name) override { m_name = name; }
    Drawable* ObjectAtPoint(int x, int y) override;
    int ContainsPoint(int x, int y) override;

    // ---- Reading (CAMgReader.cpp) ----------------------------------------------
    virtual int LoadCAMFromFile(const std::string& path);
    int CheckRequiredProgramVersion(const std::string& path, std::string& version);
    int LoadCAMFromCStringSubArray();
    int LoadCAMHeader();
    int LoadCAMSections();
    // A module embedded in other text (a circuit file): the lines numbered
    // line .. end-1 (1-based: line n is element n-1) under the reader name
    // "reload_circuit.kd2", read from line on. On success line becomes the
    // number of the line after the module; on failure it is unchanged. 0 or -1.
    int loadCAMfromCStringArray(const LineArray& lines, int& line, int end);
    // The same with the CAM types read before (cam/CamDefinitionCache.h): instanceLine is
    // the first line of the module's instance blocks (0: none). When the cache holds the
    // definition of the lines before it, the CAM takes a copy and reads only the rest; else
    // it reads them all and gives the cache what its definition lines left in it.
    int loadCAMfromCStringArray(const LineArray& lines, int& line, int end,
                                CamDefinitionCache* definitions, int instanceLine);
    std::string GetReadErrorText() const;
    // Writes the numbered error report to the Log folder under the name;
    // returns the full path ("" when the folder cannot be made or written).
    std::string SaveReadLogFile(const std::string& fileName) const;
    cStdioFileArray& GetReader() { return *camReader; }
    void ResetReader();

    // ---- Writing (CAMgWriter.cpp) ----------------------------------------------
    // Appends the module text: MODULE: .. ENDMODULE: with the caller's first
    // array after the header and its second array before the end.
    // Trims the trailing white space of the equation texts in place, as
    // the written form keeps them (the dialog equations keep one final line
    // end, as they read back).
    void WriteCamText(LineArray& out, const LineArray& afterHeader, const LineArray& beforeEnd);
    // The MCUSTATE: element ("MCUSTATE:\n", the state text, "ENDMCUSTATE:\n").
    void WriteMcuState(LineArray& lines) const;
    // The .cam file's lines as WriteCamFile writes them (before compression).
    LineArray BuildCamFileLines();
    // Makes the elements from `first` on one line each (a fragment without a
    // line end joins the next) and renews the module's approval mark there.
    void FinishModuleLines(LineArray& lines, int first);
    // Writes a .cam file (compressed and scrambled). Throws KvError with the
    // system's text when the file cannot be written.
    void WriteCamFile(const std::string& path);

    // ---- Messages ---------------------------------------------------------------
    void AppendMessageText(const std::string& text) { messageText += text; }
    std::string TakeMessageText();
    const std::string& GetMessageText() const { return messageText; }

    // ---- Module information -----------------------------------------------------
    std::string GetModuleName() const { return camType.GetModuleName(); }
    std::string GetModuleId() const { return camType.GetModuleId(); }
    std::string GetModuleVersion() const { return camType.GetModuleVersion(); }
    std::string GetChipVersionsText() const { return camType.GetChipVersionsText(); }
    // True when the part name occurs in the joined chip versions text.
    bool SupportsChipType(const std::string& partName) const;
    bool IsApproved() const { return camType.IsApproved() != 0; }
    CamType GetCamType() const { return camType; }
    void SetHeaderString(const std::string& type) { moduleTypeText = type; }
    const std::string& GetModuleTypeText() const { return moduleTypeText; }
    const std::string& GetRequiredProgramVersion() const { return requiredProgramVersion; }

    // ---- Variables ----------------------------------------------------------------
    // Copies int variables into radio selections and double variables into
    // requested values of the current dialog item list.
    void ApplyVariablesToDialogItems();
    const GenericVariableList& GetSimVariables() const { return mySimVariables; }
    // Reads a declaration text ("double g = 1.5; int n = 2; string s = x;")
    // into the list: double, int and string declarations are set, others passed over.
    static void ParseDeclarationsIntoVariables(const std::string& text, GenericVariableList& list);

    // ---- Look-ups -----------------------------------------------------------------
    Netlist* FindNetlistByName(const std::string& name) const;
    const LineDrawing* FindLineDrawingByName(const std::string& name) const;
    // The line drawings named in the current symbol names merged into one.
    const LineDrawing& GetLineDrawing();
    const ipNote* FindCurrentNote() const;
    std::string GetCurrentNoteText() const;
    DialogItemList* SelectDialogItemList(const std::string& name);
    DialogItemList& GetCurrentDialogItemList() { return currentDialogItemList; }
    const Dialog_LookupTable* GetFirstLookupTable() const;
    // What the CAM's look-up table adds to the script input of a dialog-equation
    // run: "string N = \"<text>\";\n" with the requested table (variable N,
    // N = LookUpTableName) clamped into the working limits of the first table
    // of the current dialog item list (-10000 to 10000 without one), then the
    // same for N_load with that variable's text. The variables stay as they
    // are. Empty when the CAM has no look-up table.
    std::string GetLookupTableDeclarations() const;
    // The requested table of those declarations (clamped as they write it).
    std::string GetClampedLookupTableText() const;
    void InsertRevisionEntry(const ipRevisionHistoryEntry& entry);

    // The symbols, dialog item lists, notes and revision history are the type's: the CAMs
    // read from one circuit's blocks of a type share them (cam/SharedPart.h).
    const std::vector<std::shared_ptr<const kvbitmap>>& GetBitmaps() const { return *bitmapList; }
    const std::vector<std::shared_ptr<const LineDrawing>>& GetLineDrawings() const {
        return *lineDrawingList;
    }
    const std::vector<std::unique_ptr<Netlist>>& GetNetlists() const { return netlistList; }
    const std::vector<std::shared_ptr<const DialogItemList>>& GetDialogItemLists() const {
        return *dialogItemLists;
    }
    const std::vector<ipNote>& GetNotes() const { return *noteList; }
    const std::vector<ipRevisionHistoryEntry>& GetRevisionHistory() const {
        return *revisionHistory;
    }
    const std::string& GetDialogEquationsText() const { return dialogEquationsText; }
    const std::string& GetSimEquationsText() const { return simEquationsText; }
    // The C code description (the CCODE: section) and the C code state (variable
    // lists and enable states, the MCUSTATE: block).
    const McuProgrammable& GetMcuProgrammable() const { return mcuProgrammable; }
    CamMcuCode& GetMcuCode() { return *mcuCode; }
    const CamMcuCode& GetMcuCode() const { return *mcuCode; }
    // The saved text of the enable states (between MCUSTATE: and ENDMCUSTATE:).
    std::string GetMcuStateText() const { return mcuCode->GetMethodState(false).Save(); }
    // Whether the CAM's text carried an MCUSTATE: block (a .cam file writes it back then).
    bool HasMcuState() const { return hasMcuState; }
    // The library name (GetLibraryName), the separator and the module id: with
    // "_" the key of the CAM's type in the C function bank, with a backslash in
    // the generated files.
    std::string GetModuleFolderPath(char separator) const;
    int GetMinimumStepRequested() const { return minimumStepRequested; }
    const kvbitmap& GetDefaultBitmap() const { return *defaultBitmap; }
    // The text form of the built-in default symbol bitmap.
    static void WriteDefaultSymbolBitmapText(LineArray& lines);

    // Names and accessors of the instance.
    const std::string& GetUserVisibleInstanceName() const { return UserVisibleInstanceName; }
    std::string GetInstanceNameForNetlists() const override { return UserVisibleInstanceName; }
    void SetUserVisibleInstanceName(const std::string& n) { UserVisibleInstanceName = n; }
    std::string GetCurrentNetlistName() const override { return myCurrentNetlistName; }
    void SetCurrentNetlistName(const std::string& n) { myCurrentNetlistName = n; }
    const std::string& GetCurrentSymbolNames() const { return myCurrentSymbolNames; }
    void SetCurrentSymbolNames(const std::string& n);
    const std::string& GetCurrentNotesName() const { return myCurrentNotesName; }
    void SetCurrentNotesName(const std::string& n) { myCurrentNotesName = n; }
    const std::string& GetCamFilePath() const { return camFilePath; }
    const std::string& GetOriginalCAMbPath() const { return OriginalCAMbPath; }
    const std::string& GetLibrary() const { return myLibrary; }
    void SetLibrary(const std::string& l) { myLibrary = l; }
    CamView* GetOwnerView() const { return ownerView; }
    void SetOwnerView(CamView* view) { ownerView = view; }
    // The owner chip (the Drawable owner), else the view's active chip.
    chip* GetOwnerChip() const;
    bool IsOpampChoppingOn() const { return opampChoppingRequested; }
    void SetOpampChopping(bool on) { opampChoppingRequested = on; }
    bool IsSimulated() const { return !simulationDisabled; }
    void SetSimulationDisabled(bool off) { simulationDisabled = off; }
    // Returns whether the flag was clear, and clears it.
    bool TakeAcceptParametersSilently();
    void SetAcceptParametersSilently(int on) { acceptParametersSilently = on; }

    // ---- Geometry -----------------------------------------------------------------
    // Top-left corner of the symbol in sheet units.
    DPoint GetTopLeft() const { return GetPosition(); }
    DPoint MoveTo(const DPoint& sheetPoint);
    DPoint MoveBy(const DPoint& sheetOffset);
    DPoint MoveToDevicePoint(const DPoint& devicePoint);
    DPoint MoveByDeviceOffset(const DPoint& deviceOffset);
    // Where the symbol was last laid out (device units).
    IRect GetSymbolExtent() const { return symbolRect; }
    void SetSymbolRect(const IRect& r) { symbolRect = r; }
    // The symbol rectangle in sheet units, widened for the contact sides.
    DRect GetBounds() const;

    // ---- Contacts (CamContacts.cpp) --------------------------------------------------
    const std::vector<std::unique_ptr<Contact>>& GetContacts() const { return contactList; }
    Contact* FindContactByName(const std::string& name) const;
    void AddContact(std::unique_ptr<Contact> contact);
    // Deletes every contact; their ids are remembered, so that the next rebuild
    // gives each pin its contact's id back (wires and probes refer to it).
    void DeleteContacts();
    // Passes the highlight state to every contact.
    void SetHighlight(int state);
    // Creates the contacts of the current netlist's pin lines (inputs, then
    // outputs), or re-places the existing ones. Nothing for a hidden CAM.
    virtual void SetUpContacts();
    // Creates or updates the contact of one pin line
    //   name flag1 flag2 side x y [clock ...]
    // (side "top", "bottom", "right", else left; x, y in symbol pixels), keeps
    // its id in the variable "<name>.unique_id" and places it on the symbol.
    void setUpContactFromIpString(const std::string& pinLine, double sizeFactor, int contactType);
    // Places every contact on the symbol's edge of its side.
    void PositionContacts();
    void PositionContact(Contact& contact);
    // Removes the "<pin>.unique_id" variables of the pins (of all netlists)
    // that the given netlist does not have.
    void PruneUniqueIdVariables(const Netlist* net);
    // The contact type of a pin line keyword of the current netlist (-1: keep
    // the type of the line before); IO cells map their own keywords.
    virtual int ContactTypeOfPinKeyword(int keywordId) const;
    // True when every contact is ready for a simulation step: driving contacts
    // (types 10..19, 27..32) always, an input when something drives it or a
    // signal source is linked to it.
    bool AreAllContactsReady() const;

    // ---- Symbol (CamContacts.cpp) -----------------------------------------------------
    // The bitmap of the current symbol names, else the default picture.
    const kvbitmap* GetSymbolBitmap();
    // Lays the symbol out at the zoom (-1: the view's): the prepared size is
    // the bitmap's size x zoom x symbol scale (rounded half away from zero),
    // the symbol rectangle is recorded at the CAM's position and the composite
    // line drawing rebuilt. Nothing when already laid out at that zoom and not
    // forced. The pixels are painted by the drawing code.
    void SetUpSymbol(int force, double zoom);
    int GetPreparedSymbolWidth() const { return preparedWidth; }
    int GetPreparedSymbolHeight() const { return preparedHeight; }
    // Deletes and rebuilds the contacts, then lays the symbol out again.
    void RebuildSymbolAndContacts();

    // ---- Placement in a chip (CamPlacement.cpp) --------------------------------------
    // Allocates the current netlist's shopping lists in the chip (check-only:
    // only asks; the placement record is left as it was). True when every
    // list found a CAB; a refusal leaves the CAM unplaced.
    virtual bool PlaceMeInChip(chip* c, bool checkOnly = false);
    // As PlaceMeInChip, list n into the n-th given CAB only (a saved placement).
    virtual bool PlaceAtCabs(chip* c, const std::vector<int>& cabs);
    // Whether the chip can take the current netlist (the CAM's own holdings in
    // this chip count as free).
    virtual bool canChipAccomodateThisNetlist(chip* c, bool checkOnly = false);
    virtual void deallocateAllChipResourcesThatI_Use();
    virtual bool IsPlacedInChip() const { return placedInChip != 0; }
    // Copies of the current netlist's shopping lists 1, 2, ... up to the first
    // missing or empty one.
    ShoppingListArray CollectShoppingLists();
    // The CAB of shopping list i (0-based); 0 without CABs or outside them.
    int GetCabOfShoppingList(int i) const;
    // The router cell numbers and CABs of the cells that hold the node;
    // returns the count. A cell without a router number is reported in the
    // message text and left out.
    int GetCellsOfNode(std::vector<int>& numbers, std::vector<int>& cabs, const std::string& node);
    // The wire-interconnection lines: each connected contact's net line, then
    // the nets between the CAM's own cells. Empty for a CAM that is not placed.
    LineArray getMyRoutes() override;
    void AddInternalRoutes(LineArray& lines);
    // The net line of a DC voltage source's contact: "0 0 vsource_<name> " and
    // the line without its first three tokens (the line itself when the first
    // sub-netlist has no "vsource" line).
    std::string MakeDcSourceRouteLine(const std::string& line);
    virtual void AddRouterCellNumber(int number) { routerCellNumbers.push_back(number); }
    virtual void ClearRouterCellNumbers() { routerCellNumbers.clear(); }

    // ---- The router's view (RoutableModule) -----------------------------------------
    Drawable& GetDrawable() override { return *this; }
    void ClearRouterIndices() override { ClearRouterCellNumbers(); }
    void AddRouterIndex(int index) override { AddRouterCellNumber(index); }
    bool GetChosenSubNetlist(int n, LineArray& lines, bool& hasLut,
                             std::vector<int>& lutValues) override;
    int GetCabOfSubNetlist(int n) const override { return GetCabOfShoppingList(n - 1); }
    void SetCAMCabNum(int cab) override { CAMCabNum = cab; }
    void SetCamHWLocation(int location) override { CamHWLocation = location; }

    // ---- Parameter dialog (CamPlacement.cpp) -----------------------------------------
    // Runs the parameter dialog through the installed CamDialogRunner: backup
    // first, the backup restored on cancel, the CAM placed again in its chip
    // and its symbol and contacts rebuilt. The dialog's result: 1 OK, 2 cancel,
    // 5 settings kept that do not fit the chip.
    int DoModal();
    void SaveDialogBackup();
    void RestoreFromDialogBackup();

    // Releases the CAB lock: when the CAM is locked in its present CAB, the
    // chip's lock count and that of every CAB in cabList fall by one; then
    // all five lock flags are cleared. The chip is the owner chip, else the
    // view's active chip.
    void UnlockCab();

    // ---- The CAM's own commands and texts (CamCommands.cpp) --------------------------
    // Command ids of the CAM's context menu ("CAM Context Menu").
    enum ContextCommand : int {
        kCmdSettings = 33086,
        kCmdCCodeFunctions = 33103,
        kCmdDocumentation = 33157,
        kCmdLockInPresentCab = 33161,
        kCmdNotLocked = 33169,
        kCmdLockInCab01 = 33171, // position 1 (north-west)
        kCmdLockInCab11 = 33175, // position 2 (north-east)
        kCmdLockInCab00 = 33176, // position 4 (south-west)
        kCmdLockInCab10 = 33177, // position 3 (south-east)
        kCmdChipSettings = 33027,
        kCmdCut = 33115,
        kCmdCopy = 33116,
        kCmdDelete = 33023,
        kCmdSaveToFile = 38017,
    };
    // The CAM's menu: its settings, C code functions, documentation, the CAB
    // locks (a plain CAM in a chip only, but the DC voltage source), the
    // chip's settings, Cut, Copy, Delete (greyed for IO cells) and "Save CAM
    // to File...". A command whose window the program did not install is
    // greyed. Returns 2, the index of the menu resource's CAM popup.
    int BuildContextMenu(ContextMenu* menu) override;
    // Runs one of the CAM's commands; true when it was the CAM's (Delete is
    // the selection's, but counts as the CAM's).
    bool OnContextCommand(int commandId) override;
    // The tool tip: design-rule issues, the name, the parameter summary, the
    // clocks in use, the developer diagnostics, the source and approval line.
    std::string GetInfoText() override;
    // "CAM Source: <source>, Approved: Yes" (grade 1), "Yes*" (grade 2) or "No".
    std::string GetSourceAndApprovalText() const;
    // Locks the CAM in its present CAB (counted once however often it is asked).
    void LockInPresentCab();
    // Locks the CAM's first CAB at the physical position (1 north-west, 2
    // north-east, 3 south-east, 4 south-west); false when the CAM holds no
    // CAB (it is then left unlocked).
    bool LockInPhysicalCab(int position);
    // Entry access to the CAM's look-up-table text: false (set) or -11314.0
    // (get) without a table name or for an index outside the table.
    bool SetLutValue(int index, double value);
    double GetLutValue(int index) const;

    // ---- Clock down-counters ------------------------------------------------------
    std::vector<ipClockDownCounter>& GetClockDownCounters() { return clockDownCounters; }
    int GetSmallestClockPeriod() const;
    ipClockDownCounter* FindClockDownCounter(int clockId);
    // One simulation step: counts every counter down; the clocked variable
    // sets of the CAM and of its contacts hear of each due counter's clock.
    // True when a due counter is listed by the netlist (the CAM must be
    // evaluated in this step).
    bool TickClockDownCounters();
    // The clocked simulation variables of a run (one set per int, long or
    // double simulation variable).
    std::vector<std::unique_ptr<ClockedVariableSet>>& GetSimVariableSets() {
        return simVariableSets;
    }
    void ReloadClockDownCounters();
    virtual int ScaleClockPeriods(int factor);

    // ---- Instance state (CamBlock.cpp) ------------------------------------------------
    // The instance keys (myName, vTopCoordinate, vLeftCoordinate, LookUpTableName,
    // OriginalCAMbPath, OwnerChipObjectid, myCurrentMcuGroup, myCurrentNotesName,
    // myCurrentDialogName, myCurrentSymbolNames, myCurrentNetlistName,
    // UserVisibleInstanceName, opampChoppingRequested, chip, xcenter, ycenter) set in
    // the list in this order; also sets "camObjectId" in the variables. A plain CAM
    // without an instance name gets a unique one first.
    void SaveInstanceState(GenericVariableList& state);
    // Takes the instance keys back (a missing key keeps its member, but for the
    // chopping flag and the instance name, which fall back to off and empty).
    void RestoreInstanceState(const GenericVariableList& state);
    // A plain CAM (object type 6) whose instance name is empty or taken by
    // another CAM of its chip gets the first free name made from it (a CAM
    // without a name is named after its module id).
    void EnsureUniqueInstanceName();

    // ---- The CAM block of the circuit file (CamBlock.cpp) ---------------------------
    // Appends the CAM's block: its whole definition text with the blocks
    // "library" after the header and "CAMg_generic_variables", the MCU state,
    // "stateVariables" and "mySimVariables" before ENDMODULE:, one line per
    // element, the approval mark renewed (docs/file-formats.md).
    void saveCircuitVariables(LineArray& lines) override;
    // cab0.. cabN-1, CAB_count, the five lock flags, CamHWLocation, CAMCabNum.
    void WriteCabLocationVariables(GenericVariableList& variables) const;
    // Places the CAM in the chip at its saved CABs and takes its saved locks.
    void ReadCabLocationVariables(chip* c);
    // After a read: the pins' stored contact ids are re-issued (claimed), then
    // the owner chip is resolved and the CAM placed at its saved CABs.
    void TranslateUniqueIdVariables() override;
    void UpdateReferenceIds() override;
    // The library name: "myLibrary", else the name of the folder of the
    // CAM's definition file (for an archived version, the library it was
    // archived from: LibraryNameFromCamPath, cam/CamLibraryIndex.h).
    std::string GetLibraryName() const;
    // The folder (ending in "/") of a .cam file of this module id and version
    // in the library or its archive, "" when there is none.
    std::string GetSameVersionFolder() const;
    // 0 when the CAM read from circuit text loaded, -1 when not.
    int GetLoadStatus() const { return loadStatus; }
    void SetLoadStatus(int status) { loadStatus = status; }

    // ---- Queries (CamQueries.cpp) -----------------------------------------------------
    // Sub-netlist n (1-based) of the current netlist: its router lines and the
    // CAM's hardware location; 0 (and nothing) when there is none.
    virtual int GetSubNetlist(int n, LineArray& lines, int& hardwareLocation);
    // The shopping list of sub-netlist n of the current netlist, or null.
    virtual const ShoppingList* GetShoppingList(int n);
    Netlist* GetCurrentNetlist() const { return FindNetlistByName(myCurrentNetlistName); }
    bool NetlistUsesClock(int clockId) const;
    // The CAB of the shopping list whose sub-netlist names the word; 0 when
    // the CAM has no chip with a router or no sub-netlist names it.
    int GetSubNetlistValueOfLine(const std::string& word);
    // Sets "<netlist>_available" for every netlist: 1 off any chip, else
    // whether the chip can take it. The current netlist stays.
    void SetNetlistAvailability();
    std::string GetDialogItemsText() const;
    // One double per requested value of the current dialog items (caller owns).
    std::unique_ptr<GenericVariableList> CollectRequestedValues() const;

    // ---- Clocks (CamClocks.cpp) -------------------------------------------------------
    // The chip clock of a CAM clock letter ("a".."f", either case) that the
    // current netlist uses; -1 for another letter or without an assignment.
    int GetChipClockAssignment(const std::string& letter);
    // The same of the letters A..D, each at its index (the netlist found once).
    void GetChipClockAssignments(int (&assignments)[4]);
    // Whether the letter's chip clock is fed from system clock 1 (2) of a
    // second-family chip ("clocka" .. "clockf"); false in the first family.
    bool ClockUsesSys1(const std::string& prefix);
    bool ClockUsesSys2(const std::string& prefix);
    // The CAM clock frequency (Hz) of a clock keyword id 116..121: the
    // "CAMa_ClockX" (previous: "CAMa_ClockXold") variable, 100.0 without the
    // letter's assignment or value.
    double GetClockFrequency(int clockId) const;
    double GetPreviousClockFrequency(int clockId) const;
    // Index 1..5 is B..F, any other index A.
    double GetClockFrequencyByIndex(int index) const;
    // "CLOCKA" .. "CLOCKF" for 116..121, else "".
    static std::string GetClockKeywordName(int clockId);
    // The clock down-counters of a run at the simulation rate (steps per
    // second): one per clock letter the CAM's netlists mark, its period in
    // steps from the chip clock and the letter's divisor, second-family start
    // delays included. A missing or zero divisor is reported in the message
    // text and never divided by.
    virtual void AssignClocks(double simulationRate);
    // One clocked set per int, long or double simulation variable (the state
    // list of the run gets each at 0; strings keep their text); 1.
    int BuildClockedVariableSets();

    // ---- Simulation step (CamSimulation.cpp) ------------------------------------------
    // Prepares a run: clocks at the rate, the contacts checked against the chip
    // (the given one, else the CAM's), the parameter declarations, the contacts'
    // simulation sets, the simulation variables. 1, or 0 when the CAM cannot be
    // simulated (the reasons in the message text).
    int PrepareSimulation(chip* c, void* simulator, double simulationRate);
    // One step at the time (seconds): the named values of the step handed to
    // the compiled model from the run's second step on when one exists (and the
    // options allow), else the declarations and the SIMEQUATIONS: text through
    // the interpreter; the results taken back. 1, or 0 on a run-time error
    // (reported in "simulation_error.txt" in the Log folder).
    int SimulationStep(int isTimeZero, int& showTrace, double time);
    // Takes the values that other CAMs produced later in the same step; 1.
    int ResampleInputs(double time);
    // The result text: name/value pairs (strings in FORMULSTRING: ...
    // FORMULSTRINGEND:). 0 when a name is not a simulation variable, a string
    // has no block, or a value is not finite.
    int ApplySimulationResults(const std::string& result, const int clocks[6]);
    void ResetSimulationState();
    ClockedVariableSet* FindClockedVariableSet(const std::string& name);
    int SetClockedIntValue(const std::string& name, int clockId, int value);
    int SetClockedDoubleValue(const std::string& name, int clockId, double value);
    int UpdateDirectPathFlag();
    int PrepareContactsForSimulation();
    int ReleaseContactSimulation();
    unsigned GetSimulationRunCount() const { return simulationRunCount; }
    // The named values of the last step as the compiled model saw them.
    const GenericVariableList& GetSimInputVariables() const;
    const GenericVariableList* GetDefinedSimVariables() const { return definedSimVariables.get(); }
    const CamCompiledModel& GetCompiledModel() const { return compiledModel; }
    bool IsSimulatedWithCompiledCode() const { return compiledModel.id >= 0; }
    // The declarations of the last step as text (the step trace shows them).
    std::string GetLastStepDeclarations() const;
    // The program text that the run's interpreted steps compiled once (the
    // names declared without values, the parameters, the equations); empty
    // before the first interpreted step of a run.
    std::string GetStepProgramText() const;
    int stepDone = 0;

    // ---- Simulation hooks (CamSimulation.cpp) --------------------------------------
    // Appends the CAM's own simulation declarations to the parameter
    // declarations of a run and counts them (IO cells declare their sample rate).
    virtual void AddSimulationDeclarations(std::string& declarations, int& count) {}
    // Checks every contact against the chip; a failing contact's check text is
    // appended to the message text. 1 when all pass.
    virtual int CheckContacts(chip* c);
    // Whether the inputs that the used outputs depend on are driven: 1 when no
    // input is undriven, or when every input is undriven and no output is
    // used (a wire or an oscilloscope probe on it); otherwise 0 with a
    // rich-text paragraph naming them in the message text.
    int CheckInputsDrivenForSimulation();
    // Sets the run count to 0 (the Begin Simulation command).
    void ResetRunCount() { simulationRunCount = 0; }
    // The run the CAM is prepared for (its own count of preparations), 0 outside a run: what
    // its netlists and equations give stays as it is until the run ends.
    std::uint64_t GetPreparedRun() const { return simulationContext ? preparedRuns : 0; }
    // The name under which a pin's values enter a step and its results come back: the
    // contact's own name for a CAM. An IO cell gives its single pins the names of the pins of
    // its cell model (io_cells.h). contactType is the type the pin's keyword gives.
    virtual std::string SimulationPinName(const std::string& contactName, int contactType) const {
        return contactName;
    }
    // The current contact whose simulation name that is; none when no contact has it.
    Contact* FindContactBySimulationName(const std::string& name) const;
    // Called after a step's results are taken (an IO cell sets the pins that its model drives
    // as a pair).
    virtual void OnSimulationResults() {}
    // The simulator marks the objects it simulates (IO cells keep the mark).
    virtual void SetSimulationMark(int mark) {}
    // Called on the first time point of a run, before the step's declarations.
    virtual void OnTimeZero() {}
    // The run's simulation rate (steps per second) given to PrepareSimulation.
    double GetSimulationRate() const { return simulationRate; }

    // ---- Hooks that derived classes (IO cells) replace ------------------------------
    virtual void SaveDerivedState(GenericVariableList& state, GenericVariableList& variables) {}
    virtual void RestoreDerivedState(const GenericVariableList& state,
                                     GenericVariableList& variables) {}
    virtual std::string GetExtraDeclarations() { return " "; }
    // The orientation text of an IO cell ("left", ...); a CAM has none.
    virtual std::string GetOrientationText() const { return {}; }

    // ---- Equation declarations (CamEquations.cpp) -----------------------------------
    // Every script text handed to the interpreter carries its own declarations
    // (nothing survives from one evaluation to the next). The forms:
    //   DeclareDouble  "double N = V;\n", V with "%0.<d>f", d = 6 - trunc(log10 V)
    //                  (not below 0) for V > 0, else 6
    //   DeclareInt     "int N = V;\n"
    //   DeclareString  "string N = \"V\";\n", V in the script's own escapes
    // The *Into forms also record the value in the list (recordOnly: only there).
    static std::string DeclareDouble(double value, const std::string& name);
    static std::string DeclareInt(int value, const std::string& name);
    static std::string DeclareString(const std::string& name, const std::string& value);
    static void DeclareDoubleInto(double value, const std::string& name, std::string& text,
                                  GenericVariableList& list, bool recordOnly);
    static void DeclareIntInto(int value, const std::string& name, std::string& text,
                               GenericVariableList& list, bool recordOnly);
    static void DeclareStringInto(const std::string& name, const std::string& value,
                                  std::string& text, GenericVariableList& list, bool recordOnly);
    // The declarations in front of the dialog equations (clocks, GBW_MHz,
    // firstTime, coreChoppingOn, the dialog items of every list, the look-up
    // table, the netlist flags), headed by "int NumberOfParameters = n; \n".
    // Sets firstTime, coreChoppingOn, the current items' variables and their
    // ".used_at_least_once" marks. requested: the clamped requested values.
    std::string BuildDialogDeclarations(const GenericVariableList& requested);
    // The declarations of a simulation run; sets parameterDeclarationCount. The text is the
    // CAM's own (parameterDeclarations) until the next call.
    const std::string& BuildParameterDeclarations();
    // Each appends its part of the declarations to text.
    void DeclareCapacitors(std::string& text);
    void DeclareDialogItems(std::string& text);
    void DeclareCounters(std::string& text);
    void DeclareNetlistNodes(std::string& text);
    int GetParameterDeclarationCount() const { return parameterDeclarationCount; }
    // "\n\nCaps:" and the capacitors of the current netlist, four to a line.
    std::string GetCapacitorListText() const;
    // Whether op-amp chopping can run from the current netlist's chopping
    // clock; the reason is appended to message when it cannot.
    bool CanChopFromChipClock(std::string& message) const;
    bool IsOpampChoppingAvailable() const {
        std::string reason;
        return CanChopFromChipClock(reason);
    }

    // ---- Dialog-equation run (CamDialogRun.cpp) ---------------------------------------
    // Runs the dialog equations, and again while that brings the requested
    // values of the current dialog into their limits (at most five runs nested
    // in the process). Returns 0.
    int runDialogEquations();
    // One evaluation: declarations + DIALOGEQUATIONS: text through Interpret,
    // failures reported (equation_error.txt in the Log folder, the message
    // box, the view's text window), the reply applied. 1 when the reply was
    // "ERROR", else 0.
    int SetupAndExecuteDialogEquations(const GenericVariableList& requested);
    // Each value item of the current list clamped into its limit variables
    // (values[N]); the excess of each item outside them (violations[N]).
    int ClampRequestedValues(GenericVariableList& values, GenericVariableList& violations) const;
    // v held to the limit variables of item name (above the upper one: the
    // upper one; else below the lower one: the lower one); true when it moved.
    bool HoldInLimits(const std::string& name, double& v) const;
    double GetClampedRequestedValue(const std::string& name) const;
    // Where the equation traffic of a CAM goes: its "traffic_dump_file_name"
    // taken as a bare file name in the Log folder; "" (no dump) for a name with a
    // folder in it, "." or "..".
    static std::string TrafficDumpPath(const std::string& name);
    // Appends the text (wrapped at 80 columns) to the file of that name in the
    // Log folder; returns the full path.
    std::string AppendToLogFile(const std::string& fileName, const std::string& text) const;
    const std::string& GetDialogDeclarationsText() const { return dialogDeclarationsText; }
    const std::string& GetDialogProgramText() const { return dialogProgramText; }
    // What each declaration of the last run's program text declares, for its compiled form.
    const DialogProgramInputs& GetDialogProgramInputs() const { return dialogInputs; }

    // ---- Dialog-equation reply (CamDialogReply.cpp) -----------------------------------
    // Applies the reply: dialog item list, values, limits, capacitors,
    // counters, look-up tables, symbol, netlist, notes, code group,
    // substitutions, the simulation flag. Keywords are removed from the
    // reply as they are applied.
    void ParseDialogEquationReply(std::string& reply);
    static std::string ReadSubstituteToken(std::string& reply, int position);
    // The look-up-table text at the start of a reply's rest: from its first ";"
    // as long as its count and width say, cut at the end of the text (complete
    // then tells false).
    static std::string ReadLookupTableText(const std::string& text, bool* complete = nullptr);
    // The same, a cut-off table reported in the message text.
    std::string ReadReplyTable(const std::string& text);
    const std::vector<std::string>& GetSubstitutionList() const { return substitutionList; }
    const std::string& GetCurrentDialogName() const { return myCurrentDialogName; }
    const std::string& GetCurrentMcuGroup() const { return myCurrentMcuGroup; }
    // Keeps the code group name and makes its variable list the current one (the
    // dialog equations' CODEGROUP: reply, and a circuit being restored).
    void SelectMcuGroup(const std::string& name);

    // Equality of the definition content (variables, items, netlists,
    // symbols, notes, revision history, raw sections); for round-trip checks.
    bool SameDefinition(const CAMg& other, std::string* difference = nullptr) const;

    // Placement record (kept and saved with the CAM; filled by the placement).
    bool lockedInPresentCab = false, lockedInNwCab = false, lockedInNeCab = false,
         lockedInSwCab = false, lockedInSeCab = false;
    int CamHWLocation = 0;
    int CAMCabNum = -1;
    bool positionFromCentre = false;
    std::vector<int> cabList;
    ShoppingListArray allocatedShoppingLists; // parallel to cabList
    std::vector<int> routerCellNumbers;
    std::string placedNetlistName;
    int placedInChip = 0;
    int placedChipId = 0;
    int cabRestoreDone = 0;
    int CamVariablesCorrupted = 0;
    int loadStatus = 0;
    int directPathFlag = 1;
    double clockFrequencies[4] = {1000000.0, 1000000.0, 1000000.0, 1000000.0};
    int clockInUse[6] = {0, 0, 0, 0, 0, 0};

private:
    // The run's flat layout takes a compiled CAM's values over between its steps.
    friend class SimulationLayout;
    void Init();
    void RecordError(const std::string& message);
    std::string PathForMessages() const { return sourcePathForMessages; }
    bool ReadNextLine(std::string& line);
    int FindNulLine();
    int ReadNextKeywordLine(std::string& line, std::string& token);
    using BlockHandler = std::function<int(int id, const std::string& name)>;
    int ReadBlockSection(int closingId, const BlockHandler& block, const char* takes);
    void DeclareDoubleParameter(const std::string& name, std::string& text);
    void DeclareIntParameter(const std::string& name, int offset, std::string& text);
    int CAMParseSymbol();
    int CAMParseBitmap(const std::string& name);
    int CAMParseCircuit();
    int CAMParseDialogItems();
    int CAMParseNotes();
    int CAMParseRevisionHistory();
    int ReadRawSection(const std::string& closing, bool& found, int& endLine);
    enum class RawReport { LastToken, KeywordOnly };
    bool ReadRawSectionReporting(const char* closing, RawReport report, int& first, int& endLine);
    int CAMParseDialogEquations(ip_parse& parser);
    int CAMParseSimEquations(ip_parse& parser);
    int CAMParseMcuProgrammable(ip_parse& parser);
    int CAMParseMcuState(ip_parse& parser);
    int CAMParseNoteText(const std::string& name);
    int CAMParseRevisionEntry(const std::string& version);
    int CAMParseSimStep(const std::string& line);
    int CAMParseSimVariables();
    int ReadSavedVariablesSection();
    // The definition as this CAM holds it now, and taking one (the owners of its
    // netlists, dialog items and drawings made this CAM).
    std::unique_ptr<CamDefinition> MakeDefinition() const;
    void TakeDefinition(const CamDefinition& definition);
    // Before each section of a read that may give its definition to the cache.
    void OfferDefinition(int sectionsRead);
    std::string JoinLines(int first, int endExclusive) const;
    // Whether a line of the range holds a keyword of the module's approval mark.
    bool HoldsApprovalKeyword(int first, int endExclusive) const;
    void WriteNotesAndHistory(LineArray& out, bool notes) const;
    // The required version as its KDVERSION: line writes it (quoted when it is no plain word).
    std::string VersionToken() const;

    std::string moduleTypeText;
    std::string UserVisibleInstanceName;
    std::string requiredProgramVersion;
    std::string myCurrentSymbolNames;
    std::string myCurrentNetlistName;
    std::string myCurrentNotesName;
    std::string myCurrentMcuGroup;
    std::string camFilePath;
    std::string myLibrary;
    std::string messageText;
    std::string lastRawToken; // last token of the raw-section reader
    // A read sharing the definitions of a circuit (loadCAMfromCStringArray): the cache, the
    // definition taken from it, the relative line where the instance blocks begin, whether
    // the read so far can be shared (no instance block, no second C code section).
    CamDefinitionCache* definitionCache = nullptr;
    const CamDefinition* sharedDefinition = nullptr;
    int instanceBlocksLine = 0;
    bool definitionShareable = false;
    int cCodeSectionsRead = 0;
    bool opampChoppingRequested = false;
    bool simulationDisabled = false;
    int acceptParametersSilently = 0;
    std::unique_ptr<ip_parse> camParser;
    std::unique_ptr<cStdioFileArray> camReader;
    std::string sourcePathForMessages;
    std::string OriginalCAMbPath;
    // The type's parts, shared with the other CAMs of its type (a netlist is each CAM's own:
    // the dialog equations' reply parses it again and the placement builds its router text).
    SharedPart<std::vector<std::shared_ptr<const kvbitmap>>> bitmapList;
    SharedPart<std::vector<std::shared_ptr<const LineDrawing>>> lineDrawingList;
    std::vector<std::unique_ptr<Netlist>> netlistList;
    SharedPart<std::vector<std::shared_ptr<const DialogItemList>>> dialogItemLists;
    SharedPart<std::vector<ipNote>> noteList;
    SharedPart<std::vector<ipRevisionHistoryEntry>> revisionHistory;
    std::vector<std::unique_ptr<Contact>> contactList;
    std::unique_ptr<LineDrawing> compositeDrawing;
    GenericVariableList mySimVariables;
    DialogItemList currentDialogItemList;
    std::string myCurrentDialogName;
    std::string dialogEquationsText;
    std::string simEquationsText;
    // The C code sections.
    McuProgrammable mcuProgrammable;
    std::unique_ptr<CamMcuCode> mcuCode;
    bool hasMcuState = false;
    std::unique_ptr<kvbitmap> defaultBitmap;
    IRect symbolRect{};
    int preparedWidth = 0, preparedHeight = 0;
    bool symbolPrepared = false;
    double symbolZoom = 1.0;
    double symbolScale = 1.0;
    std::vector<int> releasedContactIds; // ids of the contacts DeleteContacts removed
    GenericVariableList dialogBackupVariables;
    GenericVariableList dialogBackupState;
    int contactsMade = 0;
    int highlightState = 0;
    std::vector<ipClockDownCounter> clockDownCounters;
    // What the steps of a run go through, found at its first step: the clocked
    // sets that a clock tick moves on and the input contacts that are sampled.
    std::vector<ClockedVariableSet*> tickedSets;
    std::vector<Contact*> sampledInputs;
    bool stepListsReady = false;
    std::size_t stepListsSets = 0, stepListsContacts = 0; // what they were made of
    void MakeStepLists();
    bool StepListsCurrent() const {
        return stepListsReady && stepListsSets == simVariableSets.size() &&
               stepListsContacts == contactList.size();
    }
    std::vector<std::unique_ptr<ClockedVariableSet>> simVariableSets;
    int minimumStepRequested = 0;
    CamView* ownerView = nullptr;
    CamType camType;
    std::string dialogDeclarationsText;        // of the last dialog-equation run
    std::string dialogProgramText;             // declarations + script of that run
    DialogProgramInputs dialogInputs;          // its declarations as values
    std::vector<std::string> substitutionList; // SUBSTITUTE: pairs (from, to)
    std::string parameterDeclarations;
    int parameterDeclarationCount = 0;
    double simulationRate = 0.0;
    // The run (CamSimulation.cpp).
    unsigned simulationRunCount = 0;
    mutable GenericVariableList simInputVariables; // filled from the plan when asked
    std::unique_ptr<GenericVariableList> definedSimVariables;
    std::vector<std::string> stringSimVariableNames;
    int clockTickedThisStep[6] = {0, 0, 0, 0, 0, 0};
    CamCompiledModel compiledModel;
    void* simulationContext = nullptr;
    std::uint64_t preparedRuns = 0; // the runs this CAM was prepared for
    std::unique_ptr<CamStepPlan> stepPlan; // the names of a run's steps, from its first step
    // The plan of the last run, cleared, taken again by the next (its lists keep their room).
    std::unique_ptr<CamStepPlan> sparePlan;
    std::vector<CamStepPlan::Value> offeredValues; // BuildStepPlan's list, kept for its room
    std::vector<CamStepPlan::Value> spareValues;   // the last plan's values, kept for their room
    void ReleaseStepPlan();
    void BuildStepPlan();
    double StepValue(const CamStepPlan::Value& value) const;
    const std::string& StepText(const CamStepPlan::Value& value) const;
    std::string StepDeclarationText() const;
    bool CompileStepProgram();
    std::string RunInterpretedStep();
    std::string RunCompiledStep(CamSimulationServices& services);
    bool BindNumericModel(CamSimulationServices& services);
    void PlanNumericModel();
    void ForgetNumericPlan();
    CamNumericModel::Status RunNumericStep();
    std::string NumericResultText() const;
    int ApplyNumericResults(CamNumericModel::Status status);
    int StoreDoubleResult(CamStepPlan::Result& target, GenericVariable& variable, double value,
                          const int clocks[6], const std::string& valueText);
    CamStepPlan::Result* FindResultTarget(const std::string& name, std::size_t position);
    void ReportSimulationError(const std::string& text, int& showTrace);
    ClockedVariableSet* SampleInput(Contact& contact, double time);
};
