// The toggle states of the keyboard's lock keys, read from the keyboard LEDs
// that the kernel shows under /sys/class/leds ("input3::capslock",
// "input3::numlock", "input3::scrolllock", ...). A lock key counts as on when
// one of its LEDs is lit; without such an LED (no keyboard, a container) it
// counts as off.
#pragma once

#include <string>

struct KeyboardLocks {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};

// The states from the LED folder (tests pass their own folder).
KeyboardLocks ReadKeyboardLocks(const std::string& ledFolder = "/sys/class/leds");
