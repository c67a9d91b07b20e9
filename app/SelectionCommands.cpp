// The selection's context menu and the commands offered to the selection:
// Delete of the selected objects, a wire started from a contact or a wire,
// every other command for each selected object; a paste abandoned.
#include "app/SelectionManager.h"

#include <algorithm>

#include "app/ClipboardManager.h"
#include "app/ViewState.h"
#include "app/WireState.h"
#include "document/DeleteState.h"
#include "document/SchematicSheet.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamServices.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/ContextMenu.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireMeshManager.h"

namespace {

// Command ids of the menus (the view's command table has the same; those the
// edit state posts too are SelectionManager's).
constexpr int kCmdChipSettings = SelectionManager::kCmdChipSettings;
constexpr int kCmdCamSettings = SelectionManager::kCmdCamSettings;
constexpr int kCmdOscilloscope = SelectionManager::kCmdOscilloscope;
constexpr int kCmdGeneratorSettings = SelectionManager::kCmdGeneratorSettings;
enum : int {
    kCmdInsertNewCam = 33022,
    kCmdWriteConfigSerial = 33028,
    kCmdPreferences = 33035,
    kCmdCreateGenerator = 33046,
    kCmdCreateScopeProbe = 33048,
    kCmdCamCCode = 33103,
    kCmdPaste = 33114,
    kCmdCut = 33115,
    kCmdCopy = 33116,
    kCmdSelectAll = 33120,
    kCmdWriteConfigSelected = 33148,
    kCmdCamDocumentation = 33157,
    kCmdLockInPresentCab = 33161,
    kCmdChipTypeFirst = 37100,
    kCmdHelpMeChoose = 1476,
};

// The popup "Wire Settings" (0: a separator).
struct WireCommand {
    // No real command can have the id 0: besides marking a separator here, 0 is what
    // ShowContextMenu takes from RunContextMenu as nothing chosen.
    int id;
    const char* text;
};
constexpr WireCommand kWireCommands[] = {
    {38003, "&Straight Line"},
    {38001, "&Horizontal Start"},
    {38002, "&Vertical Start"},
    {0, nullptr},
    {38016, "Yellow"},
    {38004, "Green"},
    {38006, "Blue"},
    {38009, "Other..."},
    {0, nullptr},
    {38013, "&Toggle Wire Label Display"},
    {38007, "Re&route"},
};

// The popup "Change Signal Generator ..." of several objects: the output mode,
// then the waveform types.
constexpr int kCmdToggleOutputMode = 36001;
// The table serves twice: BuildDynamicMenu fills the popup from it, and UpdateGeneratorPopup uses
// its ids to match the popup's items with those of each probe's own menu.
constexpr WireCommand kGeneratorCommands[] = {
    {kCmdToggleOutputMode, "Differential"},
    {0, nullptr},
    {36002, "Sine"},
    {36006, "Square"},
    {36005, "Triangle"},
    {36004, "Sawtooth"},
    {36007, "Pulse"},
    {36003, "Data File"},
};

// The popup "Insert New Chip": one command per part number and "Help me choose...".
ContextMenu ChipTypeMenu() {
    ContextMenu types;
    // The id carries the type's index: i = 2 gives 37100 + 2 = 37102, and the id less
    // kCmdChipTypeFirst gives the index back. The ids stay below the first wire command, 38001,
    // while kChipTypeCount is at most 901.
    for (int i = 0; i < kChipTypeCount; ++i)
        types.AddItem(kCmdChipTypeFirst + i, GetChipTypeName(i));
    types.AddItem(kCmdHelpMeChoose, "Help me choose...");
    return types;
}

// A chip's own menu.
void BuildChipMenu(ContextMenu& menu) {
    // Stands in for a chip whose BuildContextMenu returns a negative number, both for a selected
    // chip and for one that merely lies under the pointer.
    menu.title = "Chip Context Menu";
    menu.AddItem(kCmdChipSettings, "Chip &Settings");
    menu.AddItem(kCmdInsertNewCam, "Insert New CA&M\tM");
    menu.AddSeparator();
    menu.AddItem(kCmdWriteConfigSerial, "&Write Configuration Data to Serial Port\tCtrl+W");
    menu.AddSeparator();
    menu.AddItem(SelectionManager::kCmdDelete, "&Delete Chip\tDel");
}

// A contact's menu: a wire drawn from it.
void BuildContactMenu(ContextMenu& menu) {
    menu.title = "Contact Context Menu";
    menu.AddItem(SelectionManager::kCmdConnectWire, "Connect &Wire");
}

// The menu of several selected objects, before it is trimmed.
void BuildDynamicMenu(ContextMenu& menu) {
    // Everything a mixed selection could need is added first, and ShowContextMenu then takes out
    // what does not fit. It finds those items by their text, ampersands included, so a text
    // changed here must be changed in the same way there, or the item is no longer removed.
    menu.title = "Dynamic Context Menu";
    menu.AddItem(kCmdCut, "Cu&t\tCtrl+X");
    menu.AddItem(kCmdCopy, "&Copy\tCtrl+C");
    menu.AddItem(SelectionManager::kCmdDelete, "&Delete\tDel");
    menu.AddSeparator();
    menu.AddItem(kCmdCamSettings, "&CAM Settings");
    menu.AddItem(kCmdCamCCode, "CAM C Code &Functions");
    menu.AddItem(kCmdCamDocumentation, "CAM Documentation");
    ContextMenu lock;
    lock.AddItem(kCmdLockInPresentCab, "Lock CAM in Present Physical CAB");
    lock.AddItem(SelectionManager::kCmdCamNotLocked, "CAM Not Locked to Physical CAB");
    menu.AddPopup("Lock CAM Location", lock);
    menu.AddSeparator();
    ContextMenu wire;
    for (const WireCommand& command : kWireCommands) {
        if (command.id == 0)
            wire.AddSeparator();
        else
            wire.AddItem(command.id, command.text);
    }
    menu.AddPopup("&Wire Settings", wire);
    menu.AddItem(kCmdChipSettings, "&Chip Settings");
    menu.AddItem(kCmdWriteConfigSelected,
                 "&Write Configuration Data to Serial Port (selected chips only)");
    menu.AddSeparator();
    menu.AddItem(kCmdOscilloscope, "&Oscilloscope");
    ContextMenu generator;
    for (const WireCommand& command : kGeneratorCommands) {
        if (command.id == 0)
            generator.AddSeparator();
        else
            generator.AddItem(command.id, command.text);
    }
    menu.AddPopup("Change Signal &Generator ...", generator);
    menu.AddItem(kCmdGeneratorSettings, "Signal Generator &Settings");
}

// The selected generator probes bring the popup "Change Signal Generator ..."
// in line with their own menus, one after the other: an item that a probe
// greys is greyed, and the mode item takes the probe's text.
void UpdateGeneratorPopup(ContextMenu& menu, const std::vector<Drawable*>& selection) {
    for (Drawable* obj : selection) {
        if (obj->GetObjectType() != kObjectGeneratorProbe)
            continue;
        ContextMenu own;
        obj->BuildContextMenu(&own);
        for (const WireCommand& command : kGeneratorCommands) {
            // The probe's own menu is built only to be read and is never shown. An item that is
            // missing from either menu is left as it is.
            const ContextMenuItem* item = own.Find(command.id);
            ContextMenuItem* shown = menu.Find(command.id);
            if (!item || !shown)
                continue;
            // Greying adds up, so one probe is enough to grey an item for the whole selection, and
            // no later probe clears it. The text of the mode item is overwritten instead: with two
            // generators selected, the second one's text stands.
            if (item->greyed)
                shown->greyed = true;
            if (command.id == kCmdToggleOutputMode)
                shown->text = item->text;
        }
    }
}

} // namespace

// The menu of the empty sheet.
void SelectionManager::BuildGeneralMenu(ContextMenu& menu) {
    menu.title = "General Context Menu";
    menu.AddPopup("Insert New Chip", ChipTypeMenu());
    menu.AddItem(kCmdInsertNewCam, "InsertNew CA&M\tM");
    menu.AddSeparator();
    menu.AddItem(kCmdCreateGenerator, "Create Signal &Generator\tG");
    menu.AddItem(kCmdCreateScopeProbe, "Create Oscilloscope &Probe\tP");
    menu.AddSeparator();
    menu.AddItem(kCmdPaste, "&Paste\tCtrl+V");
    menu.AddItem(kCmdSelectAll, "Select &All\tCtrl+A");
    menu.AddSeparator();
    menu.AddItem(kCmdWriteConfigSerial, "&Write Configuration Data to Serial Port\tCtrl+W");
    menu.AddItem(kCmdPreferences, "&Preferences...");
}

namespace {

// HandleCommand treats both ids alike: each runs the delete loop over the whole selection and
// clears the selection afterwards.
bool IsDeleteCommand(int id) {
    return id == SelectionManager::kCmdDelete || id == SelectionManager::kCmdDeleteWires;
}

} // namespace

void SelectionManager::ShowContextMenu(int x, int y) {
    SchematicSheet* sheet = GetSheet();
    if (!sheet || !m_view)
        return;
    // A menu opened earlier may have left the flag set, so each menu starts without it. It is set
    // again only when nothing is selected and a chip lies under the pointer.
    m_implicitChip = false;
    m_menuPoint = IPoint{x, y};
    // StartWiringFromSelection starts a wire at this point when a compound wire is selected, so
    // "Connect Wire" begins where the menu was opened.
    m_lastPoint = m_menuPoint;
    ContextMenu menu;
    int popup = -1;
    if (GetCount() == 1) {
        Drawable* obj = GetAt(0);
        // A negative result means that the object offers no menu of its own. Chips and contacts
        // then get a standard one; for other kinds popup stays negative and no menu is shown.
        popup = obj->BuildContextMenu(&menu);
        if (popup < 0 && obj->GetObjectType() == kObjectChip) {
            BuildChipMenu(menu);
            popup = 0;
        } else if (popup < 0 && obj->GetObjectType() == kObjectContact) {
            BuildContactMenu(menu);
            popup = 0;
        }
    } else if (GetCount() > 1) {
        BuildDynamicMenu(menu);
        popup = 0;
        auto removeUnless = [&](bool keep, const char* text) {
            if (!keep)
                menu.RemoveByText(text);
        };
        removeUnless(GetTypeCount(kObjectScopeProbe) > 0, "&Oscilloscope");
        removeUnless(GetTypeCount(kObjectGeneratorProbe) > 0, "Change Signal &Generator ...");
        UpdateGeneratorPopup(menu, m_selection);
        removeUnless(GetTypeCount(kObjectGeneratorProbe) == 1, "Signal Generator &Settings");
        removeUnless(GetTypeCount(kObjectCompoundWire) > 0, "&Wire Settings");
        removeUnless(GetTypeCount(kObjectChip) > 0,
                     "&Write Configuration Data to Serial Port (selected chips only)");
        ViewState* state = m_view->GetState();
        // This depends on the pointer and not on the selection: the item stays only when a chip
        // lies under the point of the menu.
        removeUnless(state && state->ChipAt(x, y, 0), "&Chip Settings");
        removeUnless(IsSingleCamInChip() && GetTypeCount(kObjectIOCell) == 0, "Lock CAM Location");
        // CAMs and IO cells are counted together because the three items below serve a single
        // object. One CAM and no IO cell gives 1 and keeps them; one CAM and one IO cell gives 2
        // and removes them.
        const bool oneCam = GetTypeCount(kObjectCam) + GetTypeCount(kObjectIOCell) == 1;
        removeUnless(oneCam, "&CAM Settings");
        removeUnless(oneCam, "CAM C Code &Functions");
        removeUnless(oneCam, "CAM Documentation");
    } else {
        ViewState* state = m_view->GetState();
        if (chip* c = state ? state->ChipAt(x, y, 0) : nullptr) {
            popup = c->BuildContextMenu(&menu);
            if (popup < 0) {
                BuildChipMenu(menu);
                popup = 0;
            }
            // The chip is not selected here. The flag makes HandleCommand put the active chip into
            // the empty selection for the length of one command.
            m_implicitChip = true;
        } else {
            BuildGeneralMenu(menu);
            popup = 0;
        }
    }
    if (popup < 0)
        return;
    GreyUnavailable(menu);
    const int chosen = m_view->RunContextMenu(menu, x, y);
    // The command is posted and reaches HandleCommand later, so this path returns with
    // m_implicitChip still set. Resetting it here would leave the command without an object.
    if (chosen) {
        m_view->PostViewCommand(chosen);
        return;
    }
    // Nothing was chosen, so no command will follow to use up the flag. A lone IO cell or contact
    // does not stay selected after its menu is dismissed, while other kinds do.
    m_implicitChip = false;
    if (GetCount() == 1) {
        const int type = GetAt(0)->GetObjectType();
        if (type == kObjectIOCell || type == kObjectContact)
            Clear();
    }
}

void SelectionManager::GreyUnavailable(ContextMenu& menu) {
    SchematicSheet* sheet = GetSheet();
    if (!sheet)
        return;
    if (!sheet->GetActiveChip(true))
        for (int id : {kCmdInsertNewCam, kCmdCreateGenerator, kCmdCreateScopeProbe, kCmdSelectAll,
                       kCmdWriteConfigSerial})
            menu.Grey(id, true);
    // Whether a channel is free is found out by taking one: 0 means that none was left. A channel
    // that was taken must be given back at once, or each opening of a menu would use one up.
    const int channel = sheet->TakeScopeChannel();
    if (channel == 0)
        menu.Grey(kCmdCreateScopeProbe, true);
    else
        sheet->FreeScopeChannel(channel);
    if (!Singleton<ClipboardManager>::Instance().IsFormatAvailable())
        menu.Grey(kCmdPaste, true);
    // A CAM's settings and C code functions need the program's windows.
    if (!CamServices::HasDialogRunner())
        menu.Grey(kCmdCamSettings, true);
    if (!CamServices::CommandWindows())
        menu.Grey(kCmdCamCCode, true);
}

// Deletes one selected object of a kind that Delete removes; false for the
// others. A chip asks first (unless a paste is being placed): any answer but
// Yes sets stop.
bool SelectionManager::DeleteOne(Drawable* obj, bool& stop) {
    SchematicSheet& sheet = *GetSheet();
    DeleteState remover(sheet);
    // Shared by chips, wires and CAMs, whose removal can affect the routing. The probe case below
    // marks the sheet modified and the traces stale itself, without asking for a reroute.
    auto changed = [&sheet] {
        sheet.m_rerouteOnDraw = true;
        sheet.SetModified();
        sheet.SetTracesStale();
    };
    switch (obj->GetObjectType()) {
    case kObjectChip: {
        auto* c = static_cast<chip*>(obj);
        // The count is taken before anything is deleted. It chooses the wording of the question
        // and decides below whether the CAMs go too: with two chips the question names the chip,
        // with one it warns about all CAMs.
        const int count = Singleton<ChipManager>::Instance().GetCount();
        if (!Singleton<ClipboardManager>::Instance().IsPasting()) {
            const std::string question =
                count > 1 ? "Are you sure you want to delete " + c->GetName() + "?"
                          : "Are you sure you want to delete the selected chip\nalong with all CAMs?";
            if (ShowMessageBox(question, "Warning", kMbYesNo | kMbIconExclamation) != kIdYes) {
                stop = true;
                return false;
            }
        }
        // The loop runs over a copy of the registry's range, because deleting a CAM changes the
        // registry while it is being walked. The type test leaves the IO cells to DeleteChip.
        if (count <= 1) {
            if (m_view)
                m_view->InvalidateAll();
            // The CAMs outside the chip go with the last one; the chip takes
            // its IO cells and the wires that broke with them.
            for (CAMg* cam : std::vector<CAMg*>(Singleton<CAMManager>::Instance().Begin(),
                                                Singleton<CAMManager>::Instance().End()))
                if (cam->GetObjectType() == kObjectCam)
                    remover.DeleteCam(cam);
        }
        remover.DeleteChip(c);
        sheet.m_objects.push_back(nullptr);
        sheet.InvalidateDeviceRect(IRect{}, true);
        changed();
        return true;
    }
    case kObjectWire:
    case kObjectCompoundWire: {
        auto* w = static_cast<CompoundWire*>(obj);
        // The net's index and the owner are read before RemoveWire, since the wire must not be
        // used afterwards.
        const int net = w->GetMeshIndex();
        sheet.m_objects.push_back(w->GetOwner());
        remover.RemoveWire(w);
        remover.TidyWireNodes(false);
        auto& nets = Singleton<WireMeshManager>::Instance();
        // The net may have gone with its last wire, so its label is updated only if the index is
        // still valid and the entry is not free.
        if (nets.IsValidIndex(net) && !nets.GetEntry(net).free)
            nets.UpdateMeshNameLabel(net, true);
        changed();
        return true;
    }
    case kObjectCam: {
        auto* cam = static_cast<CAMg*>(obj);
        // The owner is noted while the CAM still exists. Probes and broken wires are cleared up
        // after the deletion, because only then have they lost what they were attached to.
        sheet.m_objects.push_back(cam->GetOwner());
        remover.DeleteCam(cam);
        remover.RemoveDanglingProbes();
        remover.RemoveBrokenWires();
        sheet.InvalidateDeviceRect(IRect{}, true);
        changed();
        return true;
    }
    case kObjectGeneratorProbe:
    case kObjectScopeProbe:
        // A sheet without live probes, or a probe that the lists do not hold, gives false, so the
        // delete loop goes on to the next object.
        if (SheetProbes* probes = sheet.GetLiveProbes(); probes && probes->Remove(obj)) {
            sheet.SetModified();
            sheet.SetTracesStale();
            return true;
        }
        return false;
    default:
        return false; // contacts, nodes, sources, labels, IO cells, meters stay
    }
}

bool SelectionManager::HandleCommand(int id) {
    SchematicSheet* sheet = GetSheet();
    if (!sheet)
        return false;
    // A command from the menu of an unselected chip works on a temporary selection. The object
    // list, the type list and the count per type describe the same selection, so all three are
    // extended together.
    if (IsEmpty() && m_implicitChip)
        if (chip* active = sheet->GetActiveChip(true)) {
            m_selection.push_back(active);
            m_selectionTypes.push_back(kObjectChip);
            ++m_typeCounts[kObjectChip];
        }
    bool handled = false;
    if (IsDeleteCommand(id)) {
        bool stop = false;
        // The search starts again from the front after each deletion, as one deletion can take
        // other selected objects with it and shift the positions. With a contact, a wire and a CAM
        // selected, the contact is refused, the wire goes, the contact is refused again, the CAM
        // goes, and the loop ends at i = 1. It relies on a true result meaning that the selection
        // has shrunk.
        for (int i = 0; i < GetCount() && !stop;) {
            if (DeleteOne(GetAt(i), stop)) {
                handled = true;
                i = 0; // the deleted object left the selection
            } else {
                ++i;
            }
        }
    } else if (id == kCmdConnectWire) {
        handled = StartWiringFromSelection();
    } else {
        // The loop walks a copy because a command may change m_selection, and ContainsAny skips an
        // object that is no longer selected. Each remaining object is offered the command, even
        // after another has handled it.
        for (Drawable* obj : std::vector<Drawable*>(m_selection))
            if (ContainsAny(obj) && obj->OnContextCommand(id))
                handled = true;
    }
    // The temporary selection ends with the command, whether or not it was handled, so that the
    // chip does not stay selected.
    if (m_implicitChip) {
        if (chip* active = sheet->GetActiveChip(false))
            Deselect(active, false);
        m_implicitChip = false;
    } else if (GetCount() == 1 && GetAt(0)->GetObjectType() == kObjectIOCell) {
        Clear();
    }
    // This also runs when the question about a chip was not answered with Yes: the objects that
    // were kept are then no longer selected.
    if (IsDeleteCommand(id))
        Clear();
    return handled;
}

// "Connect Wire": the wiring state starts at the selected contact's centre,
// or at the point of the last click or menu on a selected wire.
bool SelectionManager::StartWiringFromSelection() {
    if (!m_view)
        return false;
    // The first contact or compound wire in selection order decides. A contact that already has a
    // wire ends the search with false, even if a compound wire follows it.
    for (Drawable* obj : m_selection) {
        const int type = obj->GetObjectType();
        if (type == kObjectContact) {
            auto* contact = static_cast<Contact*>(obj);
            int l = 0, t = 0, r = 0, b = 0;
            contact->GetDeviceRect(l, t, r, b);
            if (contact->GetCachedConnection())
                return false; // a contact holds one wire
            // The centre is worked out in whole device units: edges at 10 and 21 give 31 / 2 = 15.
            StartWiring(*m_view, IPoint{(l + r) / 2, (t + b) / 2});
            return true;
        }
        if (type == kObjectCompoundWire) {
            StartWiring(*m_view, m_lastPoint);
            return true;
        }
    }
    return false;
}

void SelectionManager::CancelPaste() {
    auto& clipboard = Singleton<ClipboardManager>::Instance();
    if (!clipboard.IsPasting())
        return;
    // The delete must come before SetPasting(false): while a paste is under way DeleteOne removes
    // chips without asking. In the other order a question would appear for a pasted chip, and any
    // answer but Yes would leave it on the sheet.
    HandleCommand(kCmdDelete);
    clipboard.SetPasting(false);
    Changed();
}
