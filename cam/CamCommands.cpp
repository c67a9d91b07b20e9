// The CAM's own commands on the sheet (its context menu), its information
// text and the entry access to its look-up table.
#include "cam/CAMg.h"

#include "cam/CamDialog.h"
#include "cam/CamView.h"
#include "cam/LutText.h"
#include "circuit/ChipData.h"
#include "circuit/ChipRouting.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"
#include "foundation/ContextMenu.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"

namespace {

constexpr const char* kDcVoltageSource = "DC Voltage Source";
constexpr const char* kLockPopup = "Lock CAM Location";
// GetLutValue returns this when there is no table or the index is out of range, so a caller must
// compare with it before using the number.
constexpr double kNoLutValue = -11314.0;
constexpr int kClockA = 116; // keyword ids of CLOCKA: .. CLOCKF:
constexpr int kClockF = 121;

// The position commands with the physical position each locks to.
struct PositionCommand {
    int id;
    int position;
    const char* text;
};
// The menu items, the greying and the command dispatch all run from this table, so a position
// needs its id and location paired correctly only here. Its order is the order in the submenu.
constexpr PositionCommand kPositionCommands[] = {
    {CAMg::kCmdLockInCab01, kCabLocNW, "Lock CAM in Physical CAB 01"},
    {CAMg::kCmdLockInCab11, kCabLocNE, "Lock CAM in Physical CAB 11"},
    {CAMg::kCmdLockInCab00, kCabLocSW, "Lock CAM in Physical CAB 00"},
    {CAMg::kCmdLockInCab10, kCabLocSE, "Lock CAM in Physical CAB 10"},
};

// Returns 0 when the location is none of the four, and the menu code tests for that before it
// greys anything.
int PositionCommandOf(int position) {
    for (const PositionCommand& c : kPositionCommands)
        if (c.position == position)
            return c.id;
    return 0;
}

void GreyPositionCommands(ContextMenu& menu, bool greyed) {
    for (const PositionCommand& c : kPositionCommands)
        menu.Grey(c.id, greyed);
}

} // namespace

// ---- the context menu ------------------------------------------------------------------------

int CAMg::BuildContextMenu(ContextMenu* menu) {
    // Adds every item first and then removes, greys or checks by id. Later calls override earlier
    // ones, so the order of the steps below decides the final state.
    if (!menu)
        return -1;
    ContextMenu& m = *menu;
    m.title = "CAM Context Menu";
    m.AddItem(kCmdSettings, "CAM &Settings");
    m.AddItem(kCmdCCodeFunctions, "&C Code Functions");
    m.AddItem(kCmdDocumentation, "CAM Documentation");
    m.AddSeparator();
    ContextMenu lock;
    lock.AddItem(kCmdLockInPresentCab, "Lock CAM in Present Physical CAB");
    lock.AddItem(kCmdNotLocked, "CAM Not Locked to Physical CAB");
    for (const PositionCommand& c : kPositionCommands)
        lock.AddItem(c.id, c.text);
    m.AddPopup(kLockPopup, lock);
    m.AddItem(kCmdChipSettings, "Chip Settings");
    m.AddSeparator();
    m.AddItem(kCmdCut, "Cu&t\tCtrl+X");
    m.AddItem(kCmdCopy, "&Copy\tCtrl+C");
    m.AddItem(kCmdDelete, "&Delete CAM\tDel");

    if (GetObjectType() == kObjectIOCell)
        for (int id : {kCmdDelete, kCmdCut, kCmdCopy})
            m.Grey(id, true);
    chip* owner = dynamic_cast<chip*>(GetOwner());
    // The lock submenu is kept only for a real CAM placed on a chip; IO cells, the DC voltage
    // source and CAMs with another owner lose it.
    if (!owner || GetObjectType() != kObjectCam || GetModuleName() == kDcVoltageSource) {
        m.RemoveByText(kLockPopup);
    } else {
        chip* c = GetOwnerChip();
        const std::vector<CAB>& cabs = c->GetChipData().GetCabs();
        for (std::size_t k = 0; k < cabs.size() && k < kCabsPerChip; ++k) {
            const CAB& record = cabs[k];
            if (record.NumOfCamsLockedInPositionInCab < 1)
                continue;
            // In the CAM's own CAB, a count of 1 with this CAM locked is its own lock, so it may
            // still choose a position. A higher count, or any count while this CAM is unlocked,
            // means another CAM holds the CAB: only the position the CAB already has stays
            // selectable.
            if (!cabList.empty() && record.number == cabList.front()) {
                if (record.NumOfCamsLockedInPositionInCab > 1 || !lockedInPresentCab) {
                    GreyPositionCommands(m, true);
                    if (const int own = PositionCommandOf(record.CAB_HW_Loc))
                        m.Grey(own, false);
                }
            } else if (const int taken = PositionCommandOf(record.CAB_HW_Loc)) {
                // Another CAB with a lock occupies its physical position, so this CAM cannot be
                // sent there.
                m.Grey(taken, true);
            }
        }
        // A CAM over several CABs (or none) cannot take one physical position.
        if (cabList.size() != 1)
            GreyPositionCommands(m, true);
        // LockInPhysicalCab sets lockedInPresentCab as well as its position flag, so the general
        // flag alone does not tell the two kinds of lock apart.
        const bool positioned = lockedInNwCab || lockedInNeCab || lockedInSwCab || lockedInSeCab;
        if (lockedInPresentCab && !positioned) {
            m.Check(kCmdLockInPresentCab, true);
        } else if (positioned) {
            m.Grey(kCmdLockInPresentCab, true);
            const int id = lockedInNwCab   ? kCmdLockInCab01
                           : lockedInNeCab ? kCmdLockInCab11
                           : lockedInSwCab ? kCmdLockInCab00
                                           : kCmdLockInCab10;
            // Undoes any greying from the steps above, so that the position the CAM is locked to
            // is shown enabled and checked.
            m.Grey(id, false);
            m.Check(id, true);
        } else {
            m.Check(kCmdNotLocked, true);
        }
    }
    m.AddSeparator();
    m.AddItem(kCmdSaveToFile, "Save CAM to File...");

    // Commands whose window the program has not installed are greyed.
    if (!CamServices::HasDialogRunner())
        m.Grey(kCmdSettings, true);
    if (!CamServices::CommandWindows()) {
        m.Grey(kCmdCCodeFunctions, true);
        m.Grey(kCmdSaveToFile, true);
    }
    return 2;
}

// ---- the locks -------------------------------------------------------------------------------

void CAMg::LockInPresentCab() {
    // Counts are raised only on the change from unlocked to locked; repeating the command would
    // otherwise count the CAM twice. A CAM over three CABs adds 1 to the chip's count and 1 to
    // each of the three CABs.
    if (!lockedInPresentCab) {
        if (chip* owner = GetOwnerChip()) {
            ++owner->cabLockCount;
            for (int cab : cabList)
                if (CAB* record = owner->GetCab(cab))
                    ++record->NumOfCamsLockedInPositionInCab;
        }
    }
    lockedInPresentCab = true;
    // Going from a physical lock to the present-CAB lock only clears the position flags. The
    // counts stay, because the physical lock already raised them.
    lockedInNwCab = lockedInNeCab = lockedInSwCab = lockedInSeCab = false;
}

// Picks the flag that belongs to the position; any value other than the four locations returns
// false and changes nothing.
bool CAMg::LockInPhysicalCab(int position) {
    bool* flag = position == kCabLocNW   ? &lockedInNwCab
                 : position == kCabLocNE ? &lockedInNeCab
                 : position == kCabLocSE ? &lockedInSeCab
                 : position == kCabLocSW ? &lockedInSwCab
                                         : nullptr;
    if (!flag)
        return false;
    // Already locked there: returning early keeps the counts from rising again.
    if (*flag)
        return true;
    // The old lock goes before the new one is counted, so one CAM never holds two. It follows that
    // a failure below also costs the CAM the lock it had.
    UnlockCab();
    chip* owner = GetOwnerChip();
    CAB* record = owner && !cabList.empty() ? owner->GetCab(cabList.front()) : nullptr;
    if (!record)
        return false; // no CAB to lock: the CAM stays unlocked
    ++owner->cabLockCount;
    ++record->NumOfCamsLockedInPositionInCab;
    // BuildContextMenu reads this location to decide which positions other CAMs may still take, so
    // it has to be set together with the count.
    record->CAB_HW_Loc = position;
    lockedInPresentCab = true;
    *flag = true;
    return true;
}

// ---- the commands ----------------------------------------------------------------------------

bool CAMg::OnContextCommand(int commandId) {
    // True means the command was dealt with, not that it succeeded: a cancelled file choice and a
    // failed save return true as well. False is for an id not handled here or a window that is not
    // installed.
    switch (commandId) {
    case kCmdSettings: {
        if (!CamServices::HasDialogRunner())
            return false;
        // The dialog has closed by the time the view is told, and the view gets the dialog's
        // result whatever it was.
        const int result = DoModal();
        if (ownerView)
            ownerView->OnCamSettingsClosed(*this, result);
        return true;
    }
    case kCmdCCodeFunctions:
        if (CamCommandWindows* windows = CamServices::CommandWindows()) {
            windows->RunCCodeFunctions(*this);
            return true;
        }
        return false;
    case kCmdDocumentation: {
        CAM_Dialog dialog(*this);
        dialog.ShowDocumentation();
        return true;
    }
    case kCmdSaveToFile: {
        CamCommandWindows* windows = CamServices::CommandWindows();
        if (!windows)
            return false;
        const std::string path = windows->AskCamFileName(GetModuleId() + ".cam");
        // An empty path means no file was chosen, so nothing is written.
        if (path.empty())
            return true;
        // A KvError from writing ends here as a message box; exceptions of other types pass on to
        // the caller.
        try {
            WriteCamFile(path);
        } catch (const KvError& error) {
            ShowMessageBox("There was an error saving the CAM file:\n\n" +
                               std::string(error.what()),
                           "KorvaneDesigner2", kMbOk | kMbIconStop);
        }
        return true;
    }
    case kCmdLockInPresentCab:
    case kCmdNotLocked:
    case kCmdLockInCab01:
    case kCmdLockInCab11:
    case kCmdLockInCab00:
    case kCmdLockInCab10:
        if (commandId == kCmdLockInPresentCab)
            LockInPresentCab();
        else if (commandId == kCmdNotLocked)
            UnlockCab();
        else
            for (const PositionCommand& c : kPositionCommands)
                if (c.id == commandId)
                    LockInPhysicalCab(c.position);
        // Runs after each of the six lock commands, even when LockInPhysicalCab returned false,
        // since that call may already have removed an earlier lock.
        if (chip* owner = dynamic_cast<chip*>(GetOwner()))
            if (ChipResourcePanel* panel = owner->GetResourcePanel())
                panel->SetDirty();
        Invalidate();
        return true;
    case kCmdDelete:
        return true;
    // Cut, copy and chip settings are offered in the menu but have no case here, so they return
    // false.
    default:
        return false;
    }
}

// ---- the information text --------------------------------------------------------------------

std::string CAMg::GetSourceAndApprovalText() const {
    const int grade = camType.IsApproved();
    return "CAM Source: " + camType.GetModuleSource() + ", Approved: " +
           (grade == 1   ? "Yes"
            : grade == 2 ? "Yes*"
                         : "No");
}

std::string CAMg::GetInfoText() {
    std::string text;
    if (ownerView) {
        const std::string issues = ownerView->GetIssueText(*this);
        if (!issues.empty())
            text += "\"?\" - " + issues + "\n\n";
    }
    text += "Name: " + UserVisibleInstanceName + "\n\n";
    text += currentDialogItemList.GetParameterSummary();
    std::string clocks;
    // Goes through the ids of the clocks A to F; the heading is added later only if at least one
    // is listed by the netlist.
    for (int id = kClockA; id <= kClockF; ++id) {
        if (!NetlistUsesClock(id))
            continue;
        // Id 118 gives 'C', and the lower-case form 'c' is what is passed to
        // GetChipClockAssignment.
        const char letter = static_cast<char>('A' + (id - kClockA));
        const std::string lower(1, static_cast<char>(letter - 'A' + 'a'));
        // The stored frequency is in Hz, so 250000 is shown as 250.000 kHz. A clock without an
        // assignment shows the default of 0.100 kHz and chip clock -1.
        clocks += CFormat("   Clock%c: %2.3f kHz (Chip clock %d)\n", letter,
                          GetClockFrequency(id) * 0.001, GetChipClockAssignment(lower));
    }
    if (!clocks.empty())
        text += "Clocks:\n" + clocks;
    if (ownerView && ownerView->IsDiagnosticSwitchOn()) {
        if (chip* owner = dynamic_cast<chip*>(GetOwner())) {
            text += GetCapacitorListText();
            // With the diagnostic switch on, asking for this text really routes the chip. It has
            // to come before the router and the cell numbers are read, so that the report
            // describes this run.
            owner->RouteChip();
            if (const ChipRouter* router = owner->GetRouter())
                for (std::size_t i = 0; i < cabList.size() && i < routerCellNumbers.size(); ++i)
                    text += router->ReportPlacementFailure(routerCellNumbers[i]);
        }
        // Added for any owner, while the capacitor and routing reports need a chip.
        text += "\n\nFile = " + GetModuleId();
    }
    text += "\n" + GetSourceAndApprovalText();
    return text;
}

// ---- the look-up table's entries -------------------------------------------------------------

bool CAMg::SetLutValue(int index, double value) {
    // The table is one text held in a string variable, so setting an entry reads the whole text,
    // edits the copy and stores it back. An empty table name means the CAM has no table.
    if (LookUpTableName.empty())
        return false;
    std::string text;
    GetStringVariable(LookUpTableName, text);
    // The index test comes first, so the edit is tried only for an existing entry: a table of 256
    // takes 0 to 255 and cannot grow this way. If the edit fails, the stored text stays as it was.
    if (index < 0 || index >= LutTextGetSize(text) || !LutTextSetValue(index, text, value))
        return false;
    SetStringVariable(LookUpTableName, text);
    return true;
}

double CAMg::GetLutValue(int index) const {
    if (LookUpTableName.empty())
        return kNoLutValue;
    std::string text;
    GetStringVariable(LookUpTableName, text);
    // An empty text is covered here too if its size is 0, since no index is then in range.
    if (index < 0 || index >= LutTextGetSize(text))
        return kNoLutValue;
    return LutTextGetValue(index, text);
}
