// ComponentManager: the resource bookkeeping of one placement.
//
// A CAM's netlist needs one shopping list per CAB it occupies. Allocate takes a
// list's resources from one CAB of a chip's ChipData:
//   - an entry named "clock1".."clock6" needs chip clock 0..5 in the CAB: a clock
//     the CAB already uses is shared; otherwise the clock must be available to
//     the CAB and the CAB must have a free clock slot;
//   - any other entry is taken from the CAB's own resources of that name, else
//     from the chip-level resources of that name; a name the chip does not have
//     at all never fits.
// Choice of CAB: the candidates are the CABs that can take the whole list (only
// the given CAB when one is given). List 1 goes to the lowest-numbered candidate;
// a later list to the CAB that took the previous list when it is a candidate,
// else to the lowest-numbered candidate.
//
// Made on the stack for each placement or fit test. When a list does not fit,
// GetShortageName() names the first resource that was short (the view shows
// "CABbus" as the routing switches).
#pragma once

#include <string>
#include <vector>

#include "circuit/ChipData.h"
#include "circuit/ComponentType.h"

class ComponentManager {
public:
    explicit ComponentManager(bool checkOnly = false) : m_checkOnly(checkOnly) {}

    // Allocates list number n (1-based) in the given CAB (1..4) or in any CAB (0).
    // Returns the CAB number, 0 when no CAB can take it (nothing changes), -1 in
    // check-only mode or for the CAB number -1 (nothing is allocated).
    int Allocate(ChipData& chip, const ShoppingList& list, int n, int cab = 0);
    // Gives the list's resources back to the CAB; true at once for -1. False,
    // with nothing changed, when the CAB does not hold them.
    bool Release(ChipData& chip, const ShoppingList& list, int cab);
    // Whether every list can be allocated in the chip (on a copy of its
    // resources). ownLists/ownCabs: lists that the CAM already holds in this chip
    // and their CABs; they count as free. Lists without CABs are not released.
    bool CanChipAccommodate(const ChipData& chip, const ShoppingListArray& lists,
                            const ShoppingListArray* ownLists = nullptr,
                            const std::vector<int>* ownCabs = nullptr);
    // Whether one CAB can take the list (sets the shortage name when not).
    bool CanCabTake(const ChipData& chip, int cab, const ShoppingList& list);

    bool IsCheckOnly() const { return m_checkOnly; }
    int GetLastCab() const { return m_lastCab; }
    const std::string& GetShortageName() const { return m_shortage; }

private:
    bool m_checkOnly;
    int m_lastCab = 1;
    std::string m_shortage;
};
