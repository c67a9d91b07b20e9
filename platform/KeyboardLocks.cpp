/*
 * Scans a folder of LED entries once and turns the lit lock LEDs into three flags. A folder that
 * cannot be opened ends the loop at once and leaves all flags false.
 */
#include "platform/KeyboardLocks.h"

#include <filesystem>
#include <fstream>

KeyboardLocks ReadKeyboardLocks(const std::string& ledFolder) {
    KeyboardLocks locks;
    std::error_code error;
    std::filesystem::directory_iterator it(ledFolder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::size_t colon = name.rfind("::");
        if (colon == std::string::npos)
            continue;
        const std::string function = name.substr(colon + 2);
        bool* state = function == "capslock"     ? &locks.capsLock
                      : function == "numlock"    ? &locks.numLock
                      : function == "scrolllock" ? &locks.scrollLock
                                                 : nullptr;
        if (!state)
            continue;
        int brightness = 0;
        std::ifstream in(it->path() / "brightness");
        // The flag is only ever set, so an unlit LED on a second keyboard does not clear it. An
        // unreadable or non-numeric brightness counts as unlit.
        if (in >> brightness && brightness > 0)
            *state = true;
    }
    return locks;
}
