/*
 * Walks a chip's CAMs over the bus, collects the clock types they follow and picks the lowest
 * divided clock missing from that set; a failed bus call leaves as Kd20Error.
 */
#include "automation/client/ChipClockUse.h"

std::set<int> ChipClocksInUse(const Kd20Object& chip,
                              const std::function<bool(const Kd20Object& cam)>& isOwn) {
    std::set<int> used;
    for (const Kd20Object& cam : chip.Ref("IChip", "Cams").Items("ICams")) {
        // An empty isOwn counts every CAM; calling it while empty would throw
        // std::bad_function_call.
        if (isOwn && isOwn(cam))
            continue;
        for (const Kd20Object& clock : cam.Ref("ICam", "Clocks").Items("ICamClocks"))
            used.insert(clock.Ref("ICamClock", "ChipClock").Get("IChipClock", "Type").toInt());
    }
    return used;
}

int LastDividedClock(const Kd20Object& chip) {
    const int type = chip.Get("IChip", "ChipType").toInt();
    return type >= 0 && type <= 8 ? 3 : 5;
}

int FreeChipClock(const Kd20Object& chip, const std::set<int>& used) {
    const int last = LastDividedClock(chip);
    // With last 3, a used set of {0, 1} gives 2 and {0, 1, 2, 3} gives -1.
    for (int c = 0; c <= last; ++c)
        if (!used.count(c))
            return c;
    return -1;
}

std::string ClockInUseQuestion(const std::string& chipName, int clock, const std::string& what) {
    return "Every clock of chip " + chipName +
           " already clocks other CAMs.\n\nChange the dividers of Clock " + std::to_string(clock) +
           " for this " + what + "?  The other CAMs on that clock change their frequencies with it.";
}
