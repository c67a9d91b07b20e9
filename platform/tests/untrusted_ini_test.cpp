// An ini file may be edited by hand or truncated: whatever it holds, reading
// gives values or defaults and writing keeps the lines it does not change.
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <random>

TEST(UntrustedIni, AnyTextReadsAndWritesBack) {
    std::mt19937 rng(4242);
    std::string alphabet = "[]=;ab AB\t\r\n\xEF\xBB\xBF\xFF";
    alphabet.push_back('\0');
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 200);
    for (int i = 0; i < 500; ++i) {
        std::string text(length(rng), ' ');
        for (char& c : text)
            c = alphabet[pick(rng)];
        IniFile ini;
        ini.SetAutoSave(false);
        ini.FromText(text);
        ini.GetString("a", "b", "ERROR");
        ini.GetInt("A", "B", 3);
        ini.GetKeys("a");
        ini.GetSections();
        ASSERT_TRUE(ini.WriteString("Settings", "Key", "value"));
        EXPECT_EQ(ini.GetString("settings", "key", "ERROR"), "value");
        // Writing again finds the same line rather than adding one.
        const std::string once = ini.ToText();
        ASSERT_TRUE(ini.WriteString("Settings", "Key", "value"));
        EXPECT_EQ(ini.ToText(), once);
    }
}
