// The instance state of a CAM as the circuit file and the parameter dialog's
// backup keep it, the uniqueness of instance names within a chip, and the
// CAM block of the circuit file: writing it, finding and reading the next
// one, and carrying the stored object ids across a save and a load.
#include "cam/CamBlock.h"

#include <cmath>
#include <string_view>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamDefinitionCache.h"
#include "cam/CamLibraryIndex.h"
#include "cam/CamText.h"
#include "cam/CamView.h"
#include "cam/IOCellFactory.h"
#include "cam/io_cells.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/Keywords.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "platform/StoredPaths.h"

namespace {

// A null owner and an owner that is not a chip both fail the cast and give an empty name, so CAMs
// that sit on no chip are compared with one another under the empty chip name in
// EnsureUniqueInstanceName.
std::string ChipNameOf(const Drawable* owner) {
    const chip* c = dynamic_cast<const chip*>(owner);
    return c ? c->GetName() : std::string();
}

// The libraries folder a module's path is kept relative to: the IO cells'
// folder for an IO cell, the CAM library's for a CAM (in the programs both
// are the one libraries folder).
std::string ModuleLibrariesFolder(const CAMg& cam) {
    return cam.GetObjectType() == kObjectCam
               ? Singleton<CamLibraryIndex>::Instance().GetLibrariesFolder()
               : Singleton<IOCellFactory>::Instance().GetLibrariesFolder();
}

} // namespace

// Fills the list that RestoreInstanceState reads back; the key texts are the format, so a key
// changed here must change there too. The object id goes into the CAM's own variables instead of
// the list, so those variables have to be written out after this call, as saveCircuitVariables
// does.
void CAMg::SaveInstanceState(GenericVariableList& state) {
    if (UserVisibleInstanceName.empty())
        EnsureUniqueInstanceName();
    const DPoint corner = GetPosition();
    const DPoint centre = GetCenter();
    state.SetText("myName", m_name);
    state.SetDouble("vTopCoordinate", corner.y);
    state.SetDouble("vLeftCoordinate", corner.x);
    state.SetText("LookUpTableName", LookUpTableName);
    // The path goes in as the CAM holds it; saveCircuitVariables sets the same key again with the
    // form meant for the file.
    state.SetText("OriginalCAMbPath", OriginalCAMbPath);
    state.SetInt("OwnerChipObjectid", GetOwnerId());
    state.SetText("myCurrentMcuGroup", myCurrentMcuGroup);
    state.SetText("myCurrentNotesName", myCurrentNotesName);
    state.SetText("myCurrentDialogName", myCurrentDialogName);
    state.SetText("myCurrentSymbolNames", myCurrentSymbolNames);
    state.SetText("myCurrentNetlistName", myCurrentNetlistName);
    state.SetText("UserVisibleInstanceName", UserVisibleInstanceName);
    state.SetInt("opampChoppingRequested", opampChoppingRequested ? 1 : 0);
    // The owner id stands under two keys; the restore asks for OwnerChipObjectid first and falls
    // back to this one.
    state.SetInt("chip", GetOwnerId());
    state.SetDouble("xcenter", centre.x);
    state.SetDouble("ycenter", centre.y);
    SetIntVariable("camObjectId", GetObjectId());
}

// Takes the stored names first and selects the MCU group and the dialog list by them at the end.
// The CAM's own variables must already be loaded, since the object id and the clock frequencies
// come from them and not from the list.
void CAMg::RestoreInstanceState(const GenericVariableList& state) {
    state.GetText("myName", m_name);
    state.GetText("LookUpTableName", LookUpTableName);
    // A library module's path is kept relative to the libraries folder (or to
    // the circuit's folder) in a saved circuit; the CAM holds it absolute.
    if (state.GetText("OriginalCAMbPath", OriginalCAMbPath))
        OriginalCAMbPath =
            StoredPaths::LibraryModuleFromFile(OriginalCAMbPath, ModuleLibrariesFolder(*this));
    if (std::string group; state.GetText("myCurrentMcuGroup", group))
        myCurrentMcuGroup = group;
    state.GetText("myCurrentNotesName", myCurrentNotesName);
    state.GetText("myCurrentDialogName", myCurrentDialogName);
    if (std::string symbols; state.GetText("myCurrentSymbolNames", symbols))
        SetCurrentSymbolNames(symbols);
    state.GetText("myCurrentNetlistName", myCurrentNetlistName);
    int chopping = 0;
    state.GetInt("opampChoppingRequested", chopping);
    opampChoppingRequested = chopping != 0;
    int storedId = 0;
    // The id in the variables is that of the saved object. It is first mapped to this object, so
    // that references by the old number can be followed, and then replaced by the present id. With
    // 17 stored and 42 as the new id, 17 leads to 42 and the variable then holds 42.
    if (GetIntVariable("camObjectId", storedId)) {
        MapOldIdToThis(storedId);
        SetIntVariable("camObjectId", GetObjectId());
    }
    // Cleared first, so that a name the object had before cannot outlast a state that has none.
    UserVisibleInstanceName.clear();
    state.GetText("UserVisibleInstanceName", UserVisibleInstanceName);
    int owner = 0;
    // The id is handed over in the saved numbering; turning saved ids into present ones is left to
    // UpdateReferenceIds.
    if (state.GetInt("OwnerChipObjectid", owner) || state.GetInt("chip", owner))
        SetStoredOwnerId(owner);
    double top = 0, left = 0;
    // The corner needs both coordinates. Without them the stored centre is put in as the position,
    // and positionFromCentre records that the point is a centre and not a corner.
    if (state.GetDouble("vTopCoordinate", top) && state.GetDouble("vLeftCoordinate", left)) {
        SetPosition(DPoint(left, top));
    } else {
        double x = 0, y = 0;
        state.GetDouble("xcenter", x);
        state.GetDouble("ycenter", y);
        SetPosition(DPoint(x, y));
        positionFromCentre = true;
    }
    // Applies to either kind of point: (10, 20) in the file at a scale of 2 becomes (20, 40). A
    // CAM without a view keeps the stored numbers.
    const double scale = ownerView ? ownerView->GetFileCoordinateScale() : 1.0;
    SetPosition(DPoint(GetPosition().x * scale, GetPosition().y * scale));
    SetIntVariable("circuit_restore", 1);
    // The clocks A to D that the dialog equations last computed for, which the CAM's
    // variables keep: the equations that run again once the circuit is read compute for
    // them, not for the CAM's default clock.
    static const char* const frequencies[4] = {"CAMa_ClockA", "CAMa_ClockB", "CAMa_ClockC",
                                               "CAMa_ClockD"};
    // A zero, negative or non-finite frequency leaves the clock as it is; NaN already fails the
    // comparison with zero.
    for (int k = 0; k < 4; ++k)
        if (double hz = 0; GetDoubleVariable(frequencies[k], hz) && hz > 0 && std::isfinite(hz))
            clockFrequencies[k] = hz;
    SelectMcuGroup(myCurrentMcuGroup);
    // When the stored dialog name matches no list, the first list is selected instead.
    if (!SelectDialogItemList(myCurrentDialogName) && !dialogItemLists->empty())
        SelectDialogItemList(dialogItemLists->front()->GetName());
}

void CAMg::EnsureUniqueInstanceName() {
    if (GetObjectType() != kObjectCam)
        return; // IO cells keep their names
    // The whole registry is collected with the chip name of each CAM; the object ids go along so
    // that an entry can be recognised as the CAM being tested.
    std::vector<CamNameEntry> cams;
    const CAMManager& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        cams.push_back({(*it)->GetObjectId(), ChipNameOf((*it)->GetOwner()),
                        (*it)->GetUserVisibleInstanceName()});
    const std::optional<std::string> ownChip = ChipNameOf(GetOwnerChip());
    auto isFree = [&](const std::string& candidate, int id) {
        return IsCamInstanceNameFree(candidate, id, ownChip, cams);
    };
    // A name that is already free is kept, so repeated saves do not rename the CAM.
    // MakeUniqueObjectName below gets the same test, so both agree on what counts as taken.
    if (!UserVisibleInstanceName.empty() && isFree(UserVisibleInstanceName, GetObjectId()))
        return;
    // A CAM without a name is named after its module.
    const std::string base =
        UserVisibleInstanceName.empty() ? GetModuleId() : UserVisibleInstanceName;
    UserVisibleInstanceName = MakeUniqueObjectName(base, GetObjectId(), isFree);
}

// ---------------------------------------------------------------- the CAM block

std::string CAMg::GetLibraryName() const {
    // A library set on the CAM wins. Otherwise the name is derived from camFilePath, or from
    // OriginalCAMbPath when that is empty.
    if (!myLibrary.empty())
        return myLibrary;
    return LibraryNameFromCamPath(camFilePath.empty() ? OriginalCAMbPath : camFilePath,
                                  GetModuleId());
}

std::string CAMg::GetSameVersionFolder() const {
    return Singleton<CamLibraryIndex>::Instance().GetSameVersionFolder(
        GetLibraryName(), GetModuleId(), GetCamType().GetModuleVersion());
}

void CAMg::WriteCabLocationVariables(GenericVariableList& variables) const {
    // CABs 5 and 7 give cab0 = 5, cab1 = 7 and CAB_count = 2. Entries left from a longer list are
    // not removed here, so a reader must go by CAB_count and not by which cab keys exist.
    for (std::size_t k = 0; k < cabList.size(); ++k)
        variables.SetInt("cab" + std::to_string(k), cabList[k]);
    variables.SetInt("CAB_count", static_cast<int>(cabList.size()));
    variables.SetInt("CamLockedInPhysicalCAB", lockedInPresentCab ? 1 : 0);
    variables.SetInt("CamLockedInUserSelectedNWcab", lockedInNwCab ? 1 : 0);
    variables.SetInt("CamLockedInUserSelectedNEcab", lockedInNeCab ? 1 : 0);
    variables.SetInt("CamLockedInUserSelectedSWcab", lockedInSwCab ? 1 : 0);
    variables.SetInt("CamLockedInUserSelectedSEcab", lockedInSeCab ? 1 : 0);
    variables.SetInt("CamHWLocation", CamHWLocation);
    variables.SetInt("CAMCabNum", CAMCabNum);
}

// Counterpart of WriteCabLocationVariables, reading from the CAM's own variables. Without a chip
// or a CAB_count nothing changes, neither the placement nor the locks.
void CAMg::ReadCabLocationVariables(chip* c) {
    int count = 0;
    if (!c || !GetIntVariable("CAB_count", count))
        return;
    // More CABs than the current netlist has sub-netlists are never used; a
    // damaged count reads no more than that.
    const Netlist* net = GetCurrentNetlist();
    const int cells = net ? net->GetCellCount() : 0;
    if (count < 0)
        count = 0;
    // With three sub-netlists at most four entries are read, and without a current netlist at most
    // one.
    if (count > cells + 1)
        count = cells + 1;
    std::vector<int> cabs;
    for (int k = 0; k < count; ++k) {
        int cab = 0;
        GetIntVariable("cab" + std::to_string(k), cab);
        cabs.push_back(cab);
    }
    PlaceAtCabs(c, cabs);
    int flag = 0;
    // The locks and the two location numbers are restored after the placement, so the stored
    // values are the ones that remain. When the first key is absent the others are not looked at.
    if (GetIntVariable("CamLockedInPhysicalCAB", flag)) {
        lockedInPresentCab = flag != 0;
        auto lock = [&](const char* name) {
            int value = 0;
            GetIntVariable(name, value);
            return value != 0;
        };
        lockedInNwCab = lock("CamLockedInUserSelectedNWcab");
        lockedInNeCab = lock("CamLockedInUserSelectedNEcab");
        lockedInSwCab = lock("CamLockedInUserSelectedSWcab");
        lockedInSeCab = lock("CamLockedInUserSelectedSEcab");
        GetIntVariable("CamHWLocation", CamHWLocation);
        GetIntVariable("CAMCabNum", CAMCabNum);
    }
}

// Appends the CAM's whole block to the lines. The steps that set or receive the CAM's variables
// (CAB entries, instance state, derived state) run before the variables are written out; otherwise
// the block would carry their earlier values.
void CAMg::saveCircuitVariables(LineArray& lines) {
    // The lines may already hold other blocks; FinishModuleLines works from this index on and
    // leaves the earlier ones alone.
    const int first = static_cast<int>(lines.size());
    // Two CAMs of one chip never keep one name in a saved circuit.
    EnsureUniqueInstanceName();
    WriteCabLocationVariables(CAMg_generic_variables);
    GenericVariableList state;
    SaveInstanceState(state);
    // Replaces the path that SaveInstanceState put in; RestoreInstanceState turns it back with
    // LibraryModuleFromFile and the same folder.
    state.SetText("OriginalCAMbPath", StoredPaths::LibraryModuleForFile(
                                          OriginalCAMbPath, ModuleLibrariesFolder(*this)));
    SaveDerivedState(state, CAMg_generic_variables);
    GenericVariableList library;
    library.SetText("myLibrary", GetLibraryName());
    LineArray afterHeader, beforeEnd;
    library.Write(afterHeader, "library");
    CAMg_generic_variables.Write(beforeEnd, "CAMg_generic_variables");
    WriteMcuState(beforeEnd);
    state.Write(beforeEnd, "stateVariables");
    mySimVariables.Write(beforeEnd, "mySimVariables");
    WriteCamText(lines, afterHeader, beforeEnd);
    FinishModuleLines(lines, first);
}

// The id of a pin whose text starts with OUT1 is kept in the variable OUT1.unique_id. Each stored
// id is replaced by the one claimed for it; a second run would take the new ids for old ones, so
// this must run once per load.
void CAMg::TranslateUniqueIdVariables() {
    const Netlist* net = GetCurrentNetlist();
    if (!net)
        return;
    auto translate = [&](const std::string& pinText) {
        const std::string name = camParser->GetFirstToken(pinText).substr(0, 99) + ".unique_id";
        long stored = 0;
        if (GetLongVariable(name, stored))
            SetLongVariable(name, ClaimIdForOldId(static_cast<int>(stored)));
    };
    for (const Netlist::Input& input : net->inputs)
        translate(input.text);
    for (const Netlist::Output& output : net->outputs)
        translate(output.text);
}

// A CAM that was not created during a read only has its owner id translated. One that was created
// during a read takes its owner from a variable, and its CABs can be placed only now, when the
// chip can be looked up.
void CAMg::UpdateReferenceIds() {
    if (!WasCreatedDuringRead()) {
        SetOwnerById(TranslateObjectId(GetOwnerId()));
        return;
    }
    int restored = 0;
    if (!GetIntVariable("RestoredOwnerChipObjectid", restored))
        return;
    // The owner is set before the CABs are read. If the id does not lead to a chip, the cast gives
    // null and ReadCabLocationVariables returns at once; the flag is set all the same, so the
    // placement is not tried again.
    if (!cabRestoreDone) {
        const int id = TranslateObjectId(restored);
        SetOwnerById(id);
        ReadCabLocationVariables(dynamic_cast<chip*>(GetObjectById(id)));
        cabRestoreDone = 1;
    }
    // With the variable gone, a later call returns early and does not translate the same id twice.
    RemoveVariable("RestoredOwnerChipObjectid");
}

// ---------------------------------------------------------------- reading blocks

namespace {

enum class BlockClass { Cam, IoCell, AuxCell, NimbCell };

} // namespace

CAMg* GetNextCAMaFromStringArray(const LineArray& lines, int& line, CamView* view,
                                 CamDefinitionCache* definitions) {
    ip_parse parser;
    const int count = static_cast<int>(lines.size());
    // Line numbers here are 1-based, hence n - 1. The size counts like a text buffer with its end
    // mark: 100 keeps at most 99 characters.
    auto firstToken = [&](int n, std::size_t size) {
        return parser.GetFirstToken(lines[static_cast<std::size_t>(n - 1)]).substr(0, size - 1);
    };
    int start = line < 1 ? 1 : line;
    // The cheap FirstTokenMayBe test comes first, so that most lines need no tokenizing while the
    // search runs.
    while (start <= count &&
           !(FirstTokenMayBe(lines[static_cast<std::size_t>(start - 1)], "MODULE:") &&
             firstToken(start, 100) == "MODULE:"))
        ++start;
    if (start > count)
        return nullptr;
    // module := MODULE: header-lines ... ENDMODULE:
    int typeId = -1;
    std::string moduleId;
    bool inHeader = true;
    int end = start + 1;
    for (; end <= count; ++end) {
        const std::string& text = lines[static_cast<std::size_t>(end - 1)];
        // Past the header only the closing line matters: a line whose first token cannot be
        // its keyword is not tokenized.
        if (!inHeader && !FirstTokenMayBe(std::string_view(text).substr(0, 2000), "ENDMODULE:"))
            continue;
        const std::vector<std::string> t = parser.Tokenize(text.substr(0, 2000));
        if (t.empty())
            continue;
        if (t[0] == "ENDMODULE:")
            break;
        const int id = parser.GetKeywordId(t[0]);
        // The header ends at the first line that starts with a known keyword which is not a header
        // keyword. Blank lines and lines with an unknown first word do not end it.
        if (id >= 0 && !IsModuleHeaderKeyword(id))
            inHeader = false;
        if (!inHeader)
            continue;
        // The first recognised type and the first non-empty id count; later lines of the same kind
        // are ignored.
        if (id == kw::MODULE_TYPE && t.size() > 1 && typeId < 0)
            typeId = parser.GetKeywordId(t[1]);
        else if (id == kw::MODULE_ID && t.size() > 1 && moduleId.empty())
            moduleId = t[1];
    }
    if (end > count)
        return nullptr;
    BlockClass kind = BlockClass::Cam;
    if (typeId == kw::TYPE_IOCELL)
        kind =
            io_cells_aux::IsAuxiliaryModuleId(moduleId) ? BlockClass::AuxCell : BlockClass::IoCell;
    else if (typeId == kw::TYPE_IOCELL_NIMB)
        kind = BlockClass::NimbCell;

    const std::string name = "CAMg_" + std::to_string(line);
    CAMg* cam = nullptr;
    switch (kind) {
    case BlockClass::IoCell:
        cam = new io_cells(name, view);
        break;
    case BlockClass::AuxCell:
        cam = new io_cells_aux(name, view);
        break;
    case BlockClass::NimbCell:
        cam = new io_cells_nimb(name, view);
        break;
    case BlockClass::Cam:
        cam = new CAMg(name, view, kObjectCam);
        break;
    }
    // The loader advances this copy, so the caller's line moves only when the load succeeds.
    int from = start;
    const int status = cam->loadCAMfromCStringArray(
        lines, from, end + 2, definitions, definitions ? FindInstanceBlocks(lines, start, end) : 0);
    cam->SetLoadStatus(status);
    if (status == 0) {
        line = from;
        cam->ResetReader();
    }
    return cam;
}

CAMg* GetFirstCAMFromStringArray(const LineArray& lines, int& line, CamView* view,
                                 CamDefinitionCache* definitions) {
    line = 1;
    return GetNextCAMaFromStringArray(lines, line, view, definitions);
}
