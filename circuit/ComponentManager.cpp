/*
 * Places shopping lists into the CABs of a chip by testing a whole list first and changing the
 * counts only once it fits. Allocate picks a CAB through CanCabTake and then books the entries;
 * Release does the reverse, also after a full check. CanChipAccommodate plays both through on a
 * copy of the chip. Clocks are counted as users per CAB, other resources as free units in the
 * record that RecordFor finds.
 */
#include "circuit/ComponentManager.h"

namespace {

// Chip clock index 0..5 of a "clock1".."clock6" entry, -1 for other names.
int ClockIndexOf(const std::string& name) {
    // Only the exact six-character names match; clock7 or clock10 gives -1 and is looked up as an
    // ordinary resource.
    if (name.size() != 6 || name.compare(0, 5, "clock") != 0)
        return -1;
    char d = name[5];
    return d >= '1' && d <= '6' ? d - '1' : -1;
}

// The record an entry draws on: the CAB's own, else the chip's; nullptr when none.
ComponentType* RecordFor(ChipData& chip, CAB& cab, const std::string& name) {
    // A CAB's own record hides the chip's record of the same name even when it has no free units
    // left; the two are not added together.
    auto it = cab.components.find(name);
    if (it != cab.components.end())
        return &it->second;
    auto ct = chip.GetChipComponents().find(name);
    return ct != chip.GetChipComponents().end() ? &ct->second : nullptr;
}

} // namespace

bool ComponentManager::CanCabTake(const ChipData& chipIn, int cabNumber, const ShoppingList& list) {
    ChipData& chip = const_cast<ChipData&>(chipIn); // only read below
    CAB* cab = chip.GetCab(cabNumber);
    if (!cab)
        return false;
    int newClocks = 0;
    for (const ComponentType& e : list.GetEntries()) {
        int k = ClockIndexOf(e.GetName());
        if (k >= 0) {
            // A negative clockUse bars the clock from this CAB, 0 means available but unused, and
            // a positive number counts its users.
            if (k >= static_cast<int>(cab->clockUse.size()) || cab->clockUse[k] < 0) {
                m_shortage = e.GetName();
                return false;
            }
            // Only a clock not yet in use costs a slot, and newClocks adds up those this list
            // would start. With 1 of 2 slots used, the first new clock fits (2) and a second fails
            // (3 > 2).
            if (cab->clockUse[k] == 0 && cab->UsedClockSlots() + ++newClocks > cab->clockSlots) {
                m_shortage = e.GetName();
                return false;
            }
            continue;
        }
        const ComponentType* rec = RecordFor(chip, *cab, e.GetName());
        if (!rec || rec->GetFree() < e.GetCount()) {
            m_shortage = e.GetName();
            return false;
        }
    }
    return true;
}

int ComponentManager::Allocate(ChipData& chip, const ShoppingList& list, int n, int cab) {
    if (m_checkOnly || cab == -1)
        return -1;
    int chosen = 0;
    if (cab > 0) {
        if (CanCabTake(chip, cab, list))
            chosen = cab;
    } else if (cab == 0) {
        // A later list tries the CAB of the previous one first, so the lists of one CAM stay
        // together where they can.
        if (n > 1 && CanCabTake(chip, m_lastCab, list))
            chosen = m_lastCab;
        // Each CAB that fails overwrites m_shortage, so the first reason found in the scan is kept
        // and put back if none fits.
        std::string firstShortage; // report what the lowest CAB lacked
        for (int c = 1; chosen == 0 && c <= chip.GetCabCount(); ++c) {
            if (CanCabTake(chip, c, list))
                chosen = c;
            else if (firstShortage.empty())
                firstShortage = m_shortage;
        }
        if (chosen == 0)
            m_shortage = firstShortage;
    }
    if (chosen == 0)
        return 0;
    CAB& target = *chip.GetCab(chosen);
    // The test above has passed for this CAB, so the entries can be booked without a way back. A
    // clock entry adds one user whatever its count.
    for (const ComponentType& e : list.GetEntries()) {
        int k = ClockIndexOf(e.GetName());
        if (k >= 0)
            ++target.clockUse[k];
        else if (ComponentType* rec = RecordFor(chip, target, e.GetName()))
            rec->ClampUsed(rec->GetFree() - e.GetCount());
    }
    m_lastCab = chosen;
    return chosen;
}

bool ComponentManager::Release(ChipData& chip, const ShoppingList& list, int cabNumber) {
    if (cabNumber == -1)
        return true;
    CAB* cab = chip.GetCab(cabNumber);
    if (!cab)
        return false;
    // Check first, so a failed release changes nothing.
    for (const ComponentType& e : list.GetEntries()) {
        int k = ClockIndexOf(e.GetName());
        if (k >= 0) {
            if (k >= static_cast<int>(cab->clockUse.size()) || cab->clockUse[k] <= 0)
                return false;
            continue;
        }
        ComponentType* rec = RecordFor(chip, *cab, e.GetName());
        // Giving back more than was taken is refused: with count 10 and 8 free, returning 3 makes
        // 11. The sum is made in long long so that it cannot overflow.
        if (!rec || static_cast<long long>(rec->GetFree()) + e.GetCount() > rec->GetCount())
            return false;
    }
    for (const ComponentType& e : list.GetEntries()) {
        int k = ClockIndexOf(e.GetName());
        if (k >= 0)
            --cab->clockUse[k];
        else if (ComponentType* rec = RecordFor(chip, *cab, e.GetName()))
            rec->ClampUsed(rec->GetFree() + e.GetCount());
    }
    return true;
}

bool ComponentManager::CanChipAccommodate(const ChipData& chip, const ShoppingListArray& lists,
                                          const ShoppingListArray* ownLists,
                                          const std::vector<int>* ownCabs) {
    ChipData copy = chip;
    // This helper is never check-only, so its allocations really reduce the copy and each list
    // sees what the earlier ones took.
    ComponentManager work(false);
    // Own lists are released before anything is placed, so a CAM is not refused for resources it
    // holds itself.
    if (ownLists && ownCabs)
        for (std::size_t i = 0; i < ownLists->size() && i < ownCabs->size(); ++i)
            work.Release(copy, (*ownLists)[i], (*ownCabs)[i]);
    m_shortage.clear();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (work.Allocate(copy, lists[i], static_cast<int>(i) + 1, 0) == 0) {
            m_shortage = work.GetShortageName();
            return false;
        }
    }
    return true;
}
