// What the C code generator asks of the circuit beyond the operations of the
// chips and CAMs themselves: where a CAM's resource lies in the routed chip's
// configuration memory, the lower memory bank of its first CAB and the chip
// clock of each of its clocks. Each query has a default over the real objects;
// a test may install its own answers (Singleton<McuCircuitAccess>).
#pragma once

#include <functional>
#include <string>

class CAMg;

// Where a resource of a CAM went (the router's component location): kind 0-7
// capacitors C1-C8 (8 bits), 8-15 lower switches, 16-23 upper switches (16
// bits), 24-25 feedback switches (8), 26 the comparator (16, 24 on the second
// family), 28 not found. Bank 0-23, bit address 0-255, the switch's phase text.
struct McuResourceLocation {
    int kind = 28;
    int bank = 0;
    int bitAddress = 0;
    int width = 0;
    std::string phase;
};

struct McuCircuitAccess {
    std::function<McuResourceLocation(const CAMg&, const std::string& name)> resourceLocation;
    std::function<int(const CAMg&)> lowerRamBank;
    // letter 'a' to 'd'; -1 when the CAM assigns no chip clock to it.
    std::function<int(const CAMg&, char letter)> chipClockAssignment;
};

McuResourceLocation GetCamResourceLocation(const CAMg& cam, const std::string& name);
int GetCamLowerRamBank(const CAMg& cam);
int GetCamChipClockAssignment(const CAMg& cam, char letter);
