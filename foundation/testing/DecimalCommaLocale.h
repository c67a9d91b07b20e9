// A locale with a decimal comma for LC_NUMERIC, for the tests that check that a text or a file
// does not change with the user's locale (the programs run in it; their files and texts have a
// "." before the decimals all the same).
//
// An installed locale is taken (de_DE.UTF-8, fr_FR.UTF-8); else one is made once per process with
// localedef from the locale sources (Debian package "locales", in scripts/packages.txt) into the
// test's temporary folder and found through LOCPATH. So the tests run on a machine that has no
// such locale generated, as a fresh one has not.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace kvtest {

// Switches LC_NUMERIC to such a locale; false when there is none and none can be made. The
// caller sets "C" again before it asserts (DecimalCommaLocale does it on leaving).
inline bool UseDecimalCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_NUMERIC, name))
            return true;
    // Without the sources localedef cannot make one; do not even start it.
    if (!std::getenv("I18NPATH") && access("/usr/share/i18n/locales/de_DE", R_OK) != 0)
        return false;
    const std::string dir = ::testing::TempDir() + "locales-" + std::to_string(::getpid());
    const std::string command = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

// The locale for the life of the object (`active` false when there is none); "C" after it.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() : active(UseDecimalCommaLocale()) {}
    ~DecimalCommaLocale() { std::setlocale(LC_NUMERIC, "C"); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    const bool active;
};

} // namespace kvtest
