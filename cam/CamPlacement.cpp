// A CAM in a chip: the allocation of its shopping lists in the chip's CABs,
// the re-placement at saved CABs, the fit test, the release; what the router
// is handed (sub-netlist lines, wire-interconnection lines); and the calling
// contract of the parameter dialog with its backup and cancel.
//
// Placement record: placedInChip, placedChipId, placedNetlistName, and the
// parallel arrays cabList (1-based CAB of shopping list n) and
// allocatedShoppingLists (the copies held). A refused placement leaves the
// CAM unplaced with nothing allocated.
#include <algorithm>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamDialog.h"
#include "cam/CamServices.h"
#include "cam/CamView.h"
#include "circuit/ComponentManager.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"
#include "foundation/DebugTimer.h"
#include "foundation/Singleton.h"

namespace {

// The cast gives null for a null lookup and for an id that belongs to some other kind of object,
// so callers have one case to test.
chip* ChipOfId(int id) {
    return dynamic_cast<chip*>(GetObjectById(id));
}

// The CAB record keeps the ids of the CAMs placed in it.
void NoteCamInCab(chip& c, int cab, int camId, bool placed) {
    // The record gets one entry per shopping list, not per CAM: a CAM with two lists in the same
    // CAB has its id there twice.
    CAB* record = c.GetCab(cab);
    if (!record)
        return;
    auto& ids = record->camIds;
    if (placed) {
        ids.push_back(camId);
    } else if (auto it = std::find(ids.begin(), ids.end(), camId); it != ids.end()) {
        // Removes a single entry, which balances the single entry made for one list. Erasing every
        // match would drop the CAM from a CAB where another of its lists is still allocated.
        ids.erase(it);
    }
}

void MarkMeterDirty(chip& c) {
    if (ChipResourcePanel* panel = c.GetResourcePanel())
        panel->SetDirty();
}

} // namespace

// ---------------------------------------------------------------- services

int SilentCamDialogRunner::RunModal(CAMg& cam) {
    // The clocks are taken before the equations run, so that the equations work with the clocks of
    // the chip.
    if (cam.GetOwnerChip())
        CAM_Dialog(cam).TakeChipClocks();
    cam.runDialogEquations();
    return kCamDialogOk;
}

CamDialogRunner& CamServices::DialogRunner() {
    static SilentCamDialogRunner silent;
    // The slot is read at every call, so a runner installed later is used from the next call on;
    // the static fallback lives until the program ends.
    CamServices& services = Singleton<CamServices>::Instance();
    return services.dialogRunner ? *services.dialogRunner : silent;
}

bool CamServices::HasDialogRunner() {
    return Singleton<CamServices>::Instance().dialogRunner != nullptr;
}

CamCommandWindows* CamServices::CommandWindows() {
    return Singleton<CamServices>::Instance().commandWindows.get();
}

std::string CamSimulationServices::ExecuteModelValues(const CamCompiledModel& model,
                                                      const CamNumericValue* numeric,
                                                      std::size_t numericCount,
                                                      const CamTextValue* texts,
                                                      std::size_t textCount) {
    // The list is built afresh for each step, so no value of an earlier step can linger in it. A
    // null text is passed on as an empty one.
    GenericVariableList values;
    for (std::size_t i = 0; i < numericCount; ++i)
        values.SetDouble(numeric[i].name, numeric[i].value);
    for (std::size_t i = 0; i < textCount; ++i)
        values.SetText(texts[i].name, texts[i].value ? texts[i].value : "");
    return ExecuteModel(model, values);
}

CamSimulationServices& CamServices::Simulation() {
    static InterpretedOnlySimulationServices interpreted;
    CamServices& services = Singleton<CamServices>::Instance();
    return services.simulation ? *services.simulation : interpreted;
}

// ---------------------------------------------------------------- placement

ShoppingListArray CAMg::CollectShoppingLists() {
    // Copies the lists up to the first missing or empty one, so entry k holds shopping list k + 1.
    // With lists 1 and 2 filled, 3 empty and 4 filled, the result has two entries. The placement
    // loops below stop at the same point, which keeps the fit test and the allocation in
    // agreement.
    ShoppingListArray lists;
    for (int n = 1;; ++n) {
        const ShoppingList* list = GetShoppingList(n);
        if (!list || list->IsEmpty())
            break;
        lists.push_back(*list);
    }
    return lists;
}

// Allocates list after list and leaves either a complete placement or none. The old placement is
// given up before the new one is tried and does not come back when the new one is refused.
bool CAMg::PlaceMeInChip(chip* c, bool checkOnly) {
    if (!c)
        return false;
    // Asking only: the placement record stays as it is.
    if (checkOnly)
        return canChipAccomodateThisNetlist(c, false);
    // Only the chip and the netlist name are compared. A caller that changed the shopping lists
    // under the same netlist name must release the CAM first, as DoModal does, or this returns
    // without allocating anew.
    if (placedInChip && placedChipId == c->GetObjectId() &&
        placedNetlistName == myCurrentNetlistName)
        return true;
    // Released first, so that the resources this CAM held itself are free again for its new lists.
    deallocateAllChipResourcesThatI_Use();
    Kv_timer_Object timer("PlaceMeInChip(chip *pRequestingChip) {\t");
    ComponentManager manager(false);
    for (int n = 1;; ++n) {
        const ShoppingList* found = GetShoppingList(n);
        if (!found || found->IsEmpty())
            break;
        // The pointer leads into the netlist. The copy is what gets recorded, so that the later
        // release gives back exactly what was allocated, even if the netlist's list has changed by
        // then.
        const ShoppingList list = *found;
        // The last argument 0 names no particular CAB, where PlaceAtCabs passes the wanted one.
        // The answer is the CAB used, counted from 1, or 0 for a refusal.
        const int cab = manager.Allocate(c->GetChipData(), list, n, 0);
        if (cab == 0) {
            // The release does nothing unless placedInChip is set, and it finds the chip by
            // placedChipId. Both are therefore set just to undo the lists allocated so far: if
            // list 3 is refused with cabList {2, 1}, CABs 2 and 1 are released and the record ends
            // empty.
            placedInChip = 1;
            placedChipId = c->GetObjectId();
            deallocateAllChipResourcesThatI_Use();
            MarkMeterDirty(*c);
            return false;
        }
        // Both arrays grow together, since the release pairs them by index.
        cabList.push_back(cab);
        allocatedShoppingLists.push_back(list);
        NoteCamInCab(*c, cab, GetObjectId(), true);
    }
    // A CAM whose netlist has no shopping list also arrives here: it counts as placed, with an
    // empty cabList.
    placedInChip = 1;
    placedChipId = c->GetObjectId();
    placedNetlistName = myCurrentNetlistName;
    MarkMeterDirty(*c);
    return true;
}

// Places list n in cabs[n - 1], or refuses as a whole; unlike PlaceMeInChip it never looks for
// another CAB. Entries beyond the last shopping list are ignored.
bool CAMg::PlaceAtCabs(chip* c, const std::vector<int>& cabs) {
    if (!c)
        return false;
    // A CAM already in this chip stays where it is; its CABs are not compared with the given ones.
    if (placedInChip && placedChipId == c->GetObjectId())
        return true;
    deallocateAllChipResourcesThatI_Use();
    ComponentManager manager(false);
    // Every refusal goes through here: the record is marked as placed so that the release undoes
    // the lists allocated before the failing one, as in PlaceMeInChip.
    auto refuse = [&](const std::string& why) {
        AppendMessageText(why);
        placedInChip = 1;
        placedChipId = c->GetObjectId();
        deallocateAllChipResourcesThatI_Use();
        MarkMeterDirty(*c);
        return false;
    };
    int n = 1;
    for (;; ++n) {
        const ShoppingList* found = GetShoppingList(n);
        if (!found || found->IsEmpty())
            break;
        // A saved CAB that no longer exists (or a damaged key) refuses the
        // placement like a CAB that cannot take the list.
        if (n > static_cast<int>(cabs.size()))
            return refuse(CFormat("The CAM %s needs more CABs than its saved placement names.\n",
                                  UserVisibleInstanceName.c_str()));
        // The range is checked before the allocation because 0 would not be taken as a CAB there
        // but as a free choice. In a chip of 4 CABs, 1 to 4 pass, while 0 and 5 are refused.
        const int wanted = cabs[n - 1];
        if (wanted < 1 || wanted > c->GetChipData().GetCabCount())
            return refuse(CFormat("The saved CAB %d of the CAM %s is not a CAB of its chip.\n",
                                  wanted, UserVisibleInstanceName.c_str()));
        const ShoppingList list = *found;
        if (manager.Allocate(c->GetChipData(), list, n, wanted) == 0)
            return refuse(CFormat("The CAM %s no longer fits its saved CAB %d.\n",
                                  UserVisibleInstanceName.c_str(), wanted));
        cabList.push_back(wanted);
        allocatedShoppingLists.push_back(list);
        NoteCamInCab(*c, wanted, GetObjectId(), true);
    }
    placedInChip = 1;
    placedChipId = c->GetObjectId();
    placedNetlistName = myCurrentNetlistName;
    MarkMeterDirty(*c);
    return true;
}

// Tests the current netlist, whichever one myCurrentNetlistName selects at the moment;
// SetNetlistAvailability relies on this. A netlist without shopping lists needs nothing and fits
// any chip.
bool CAMg::canChipAccomodateThisNetlist(chip* c, bool checkOnly) {
    if (!c)
        return false;
    const ShoppingListArray lists = CollectShoppingLists();
    if (lists.empty())
        return true;
    Kv_timer_Object timer("canChipAccomodateThisNetlist(chip *pRequestingChip)");
    ComponentManager manager(checkOnly);
    // A CAM already in this chip hands over the lists and CABs it holds as well, so that the test
    // can tell its own resources from those of others.
    if (placedInChip && placedChipId == c->GetObjectId()) {
        // Placed here but holding no CAB: this arises when a netlist without shopping lists was
        // placed and one with lists has been selected since.
        if (cabList.empty()) {
            if (!checkOnly)
                return false;
            return manager.CanChipAccommodate(c->GetChipData(), lists);
        }
        return manager.CanChipAccommodate(c->GetChipData(), lists, &allocatedShoppingLists,
                                          &cabList);
    }
    return manager.CanChipAccommodate(c->GetChipData(), lists);
}

// May be called at any time, as an unplaced CAM returns at once. It works from the recorded
// copies, not from the current netlist, which may be a different one by now.
void CAMg::deallocateAllChipResourcesThatI_Use() {
    if (!placedInChip)
        return;
    Kv_timer_Object timer("deallocateAllChipResourcesThatI_Use() {\t");
    // A chip that is gone took its resources with it: only the record is cleared.
    if (chip* c = ChipOfId(placedChipId)) {
        ComponentManager manager(false);
        for (std::size_t i = 0; i < cabList.size() && i < allocatedShoppingLists.size(); ++i) {
            manager.Release(c->GetChipData(), allocatedShoppingLists[i], cabList[i]);
            NoteCamInCab(*c, cabList[i], GetObjectId(), false);
        }
        MarkMeterDirty(*c);
    }
    // placedNetlistName keeps its old value; this does no harm, because PlaceMeInChip reads it
    // only while placedInChip is set.
    cabList.clear();
    allocatedShoppingLists.clear();
    placedChipId = 0;
    placedInChip = 0;
}

// The index counts from 0 while shopping lists count from 1, so list n is asked for as n - 1. As
// CABs start at 1, the answer 0 means that there is none.
int CAMg::GetCabOfShoppingList(int i) const {
    if (i < 0 || i >= static_cast<int>(cabList.size()))
        return 0;
    return cabList[i];
}

// ---------------------------------------------------------------- router

int CAMg::GetCellsOfNode(std::vector<int>& numbers, std::vector<int>& cabs,
                         const std::string& node) {
    // Appends to both arrays without clearing them, so entries from earlier calls stay; the return
    // value counts only the pairs added now.
    const Netlist* net = GetCurrentNetlist();
    if (!net)
        return 0;
    std::vector<int> cells;
    net->FindCellsBySubnetOutput(node, cells);
    net->FindCellsBySubnetInput(node, cells);
    // The wider search is a fallback for a node that is neither output nor input of any cell.
    if (cells.empty())
        net->FindCellsContaining(node, cells);
    int count = 0;
    for (int cell : cells) {
        // Cells count from 0 here and from 1 in the message. A cell without a router number is
        // reported and left out, and the others still count.
        if (cell < 0 || cell >= static_cast<int>(routerCellNumbers.size())) {
            AppendMessageText(CFormat("The CAM %s has no router cell number for cell %d of its "
                                      "netlist %s.\n",
                                      UserVisibleInstanceName.c_str(), cell + 1,
                                      myCurrentNetlistName.c_str()));
            continue;
        }
        numbers.push_back(routerCellNumbers[cell]);
        // Cell index c belongs to shopping list c + 1, so it indexes cabList directly.
        cabs.push_back(cabList.empty() ? 0 : GetCabOfShoppingList(cell));
        ++count;
    }
    return count;
}

// An unplaced CAM has no routes. The contacts' lines come first, then the nets inside the CAM.
LineArray CAMg::getMyRoutes() {
    Kv_timer_Object timer("CAMg:getMyRoutes");
    LineArray lines;
    if (!IsPlacedInChip())
        return lines;
    for (const auto& contact : contactList) {
        std::string line;
        if (contact->getEquiPotentialContactConnectionsForRouter(line))
            lines.push_back(line);
    }
    AddInternalRoutes(lines);
    return lines;
}

// The nets between the CAM's own cells: one line per subnet output that is
// not a contact of the CAM, " cab router name " for the driving cell, then
// the same triple for every cell that reads the net.
void CAMg::AddInternalRoutes(LineArray& lines) {
    const Netlist* net = GetCurrentNetlist();
    if (!net)
        return;
    struct Node {
        std::string name;
        int cell;
    };
    auto collect = [&](bool outputs) {
        std::vector<Node> nodes;
        for (std::size_t c = 0; c < net->cells.size(); ++c)
            for (const std::string& name :
                 outputs ? net->cells[c].subnetOutputs : net->cells[c].subnetInputs)
                nodes.push_back({name, static_cast<int>(c)});
        // Sorts by net name in descending order; being stable, it keeps the cells of one net in
        // cell order, so the lines come out in the same order each time.
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](const Node& a, const Node& b) { return a.name > b.name; });
        return nodes;
    };
    const std::vector<Node> outputs = collect(true);
    const std::vector<Node> inputs = collect(false);
    // The triple of a cell; false (reported) when the router numbered no such cell.
    auto triple = [&](const Node& node, std::string& text) {
        if (node.cell >= static_cast<int>(routerCellNumbers.size())) {
            AppendMessageText(CFormat("The CAM %s has no router cell number for cell %d of its "
                                      "netlist %s.\n",
                                      UserVisibleInstanceName.c_str(), node.cell + 1,
                                      myCurrentNetlistName.c_str()));
            return false;
        }
        // With cell 0 in CAB 2 under router number 7 driving n1, and cell 1 in CAB 3 under number
        // 8 reading it, the line becomes " 2 7 n1  3 8 n1 ".
        text += CFormat(" %d %d %s ", cabList.empty() ? 0 : GetCabOfShoppingList(node.cell),
                        routerCellNumbers[node.cell], node.name.c_str());
        return true;
    };
    for (const Node& out : outputs) {
        if (FindContactByName(out.name))
            continue; // a net of a contact comes with the contact's own line
        std::string line;
        if (!triple(out, line))
            continue;
        bool complete = true;
        // triple stands before && so that it runs even after a failure: every unnumbered cell gets
        // its message. One such cell is enough to drop the whole line.
        for (const Node& in : inputs)
            if (in.name == out.name)
                complete = triple(in, line) && complete;
        if (complete)
            lines.push_back(line);
    }
}

// Looks for a vsource line in the first cell only and returns the given line unchanged when there
// is none.
std::string CAMg::MakeDcSourceRouteLine(const std::string& line) {
    const Netlist* net = GetCurrentNetlist();
    if (!net || net->cells.empty())
        return line;
    ip_parse parser;
    for (const std::string& cellLine : cStdioFileArray::SplitIntoLines(net->cells[0].text)) {
        const std::vector<std::string> t = parser.Tokenize(cellLine);
        if (t.empty() || t[0] != "vsource")
            continue;
        const std::vector<std::string> given = parser.Tokenize(line);
        std::string rest;
        // Skips the first three words, the driver's triple, which the source's name replaces. With
        // a cell line starting "vsource 5", the line " 2 7 n1  3 8 n1 " becomes "0 0 vsource_5 3 8
        // n1".
        for (std::size_t k = 3; k < given.size(); ++k)
            rest += (rest.empty() ? "" : " ") + given[k];
        return "0 0 " + t[0] + "_" + (t.size() > 1 ? t[1] : std::string()) + " " + rest;
    }
    return line;
}

bool CAMg::GetChosenSubNetlist(int n, LineArray& lines, bool& hasLut,
                               std::vector<int>& lutValues) {
    int hardwareLocation = 0;
    lines.clear();
    hasLut = false;
    lutValues.clear();
    if (!GetSubNetlist(n, lines, hardwareLocation))
        return false;
    // The LUT values are those of the whole netlist, not of sub-netlist n. They are copied, so the
    // caller's vector does not depend on the netlist afterwards.
    if (const Netlist* net = GetCurrentNetlist(); net && net->GetLutLoadValues()) {
        hasLut = true;
        lutValues = *net->GetLutLoadValues();
    }
    return true;
}

// ---------------------------------------------------------------- parameter dialog

void CAMg::SaveDialogBackup() {
    // The state is emptied first so that nothing from an earlier dialog remains in it. The
    // variables are copied last and so include what saving the state sets in the CAM.
    dialogBackupState.RemoveAll();
    SaveInstanceState(dialogBackupState);
    dialogBackupVariables.CopyFrom(CAMg_generic_variables);
}

// Undoes a cancelled dialog. Variables and state come back before the placement, because the
// netlist to place depends on them; the dialog items are filled last, from the restored variables.
void CAMg::RestoreFromDialogBackup() {
    CAMg_generic_variables.CopyFrom(dialogBackupVariables);
    RestoreInstanceState(dialogBackupState);
    SetOwnerById(GetOwnerId());
    // An owner that is not a chip gives null here, and the placement then does nothing.
    PlaceMeInChip(dynamic_cast<chip*>(GetOwner()), false);
    // Falls back to the first item list when none has the restored dialog name.
    if (!SelectDialogItemList(myCurrentDialogName) && !dialogItemLists->empty())
        SelectDialogItemList(dialogItemLists->front()->GetName());
    ApplyVariablesToDialogItems();
}

int CAMg::DoModal() {
    Kv_timer_Object timer("ENTER int CAMg::DoModal() {\t\t");
    if (myCurrentNetlistName.empty() && !netlistList.empty())
        myCurrentNetlistName = netlistList.front()->GetName();
    // Done before the dialog runs, so that it can already see which netlists fit the chip.
    SetNetlistAvailability();
    CamDialogRunner& runner = CamServices::DialogRunner();
    if (runner.MayCancel()) {
        SaveDialogBackup();
    } else {
        // What taking the backup leaves in the CAM: its instance name and id.
        if (UserVisibleInstanceName.empty())
            EnsureUniqueInstanceName();
        SetIntVariable("camObjectId", GetObjectId());
    }
    const int result = runner.RunModal(*this);
    if (result == kCamDialogCancel)
        RestoreFromDialogBackup();
    if (chip* owner = dynamic_cast<chip*>(GetOwner())) {
        // The dialog may have changed the shopping lists while chip and netlist name stayed the
        // same, in which case PlaceMeInChip would return at once. If the new lists do not fit, the
        // CAM stays unplaced and the result is returned all the same.
        deallocateAllChipResourcesThatI_Use();
        PlaceMeInChip(owner, false);
    }
    DeleteContacts();
    SetUpSymbol(1, -1.0);
    SetUpContacts();
    if (ownerView)
        ownerView->OnCamDialogClosed(result);
    return result;
}
