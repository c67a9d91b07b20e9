// Which divided clocks of a chip the CAMs already there follow, for a tool that
// builds its CAMs onto a chip that may hold others: a divided clock that
// another CAM uses is not re-divided behind its back (its CAMs would change
// their frequencies), and the master and system clocks, which every divided
// clock follows, are kept as they are while any other CAM is on the chip.
//
//   const std::set<int> used = ChipClocksInUse(chip, isMine);
//   int clock = used.count(0) ? FreeChipClock(chip, used) : 0; // -1: ask
//   if (clock < 0) ShowMessageBox(ClockInUseQuestion(name, 0, "filter"),
//                                 kChipClockInUseCaption, kMbYesNo | kMbIconQuestion);
#pragma once

#include "automation/client/Kd20Client.h"

#include <functional>
#include <set>
#include <string>

inline constexpr const char* kChipClockInUseCaption = "Chip Clock in Use";

// The chip clock types (0 Clock 0 ... 5 Clock 5) that clock the chip's CAMs for
// which isOwn is false (IO cells, which all follow Clock 0, are not counted).
std::set<int> ChipClocksInUse(const Kd20Object& chip,
                              const std::function<bool(const Kd20Object& cam)>& isOwn);

// The highest divided clock of the chip's family: Clock 3 on the first family's
// chips, Clock 5 on the others.
int LastDividedClock(const Kd20Object& chip);

// The lowest divided clock of the chip that is not in used; -1 when every one is.
int FreeChipClock(const Kd20Object& chip, const std::set<int>& used);

// The question put when every divided clock already clocks other CAMs and the
// tool would re-divide `clock` for its `what` ("filter", "controller").
std::string ClockInUseQuestion(const std::string& chipName, int clock, const std::string& what);
