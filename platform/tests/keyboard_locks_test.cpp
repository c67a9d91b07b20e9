// The lock keys' states from a folder laid out as /sys/class/leds.
#include "platform/KeyboardLocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(KeyboardLocks, ReadFromTheKeyboardLeds) {
    const fs::path leds = fs::path(::testing::TempDir()) / ("leds_" + std::to_string(::getpid()));
    fs::remove_all(leds);
    auto led = [&](const std::string& name, int brightness) {
        fs::create_directories(leds / name);
        std::ofstream(leds / name / "brightness") << brightness << "\n";
    };
    EXPECT_FALSE(ReadKeyboardLocks(leds.string()).capsLock) << "no folder: off";
    led("input3::capslock", 1);
    led("input3::numlock", 0);
    led("input3::scrolllock", 1);
    led("input3::kana", 1);    // another lamp
    led("phy0-led", 1);        // not a keyboard lamp
    KeyboardLocks locks = ReadKeyboardLocks(leds.string());
    EXPECT_TRUE(locks.capsLock);
    EXPECT_FALSE(locks.numLock);
    EXPECT_TRUE(locks.scrollLock);
    // A second keyboard with its Num Lock lit.
    led("input7::numlock", 255);
    locks = ReadKeyboardLocks(leds.string());
    EXPECT_TRUE(locks.capsLock && locks.numLock && locks.scrollLock);
    fs::remove_all(leds);
}
