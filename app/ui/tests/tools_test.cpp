// The Tools menu: its keys in KD20.ini and their defaults, the entries' parsing, the
// menu built from the registered tools, and a chosen tool started with the process id.
#include "app/ui/tests/ShellFixture.h"

#include "app/ui/KD20Commands.h"
#include "app/ui/ToolsMenu.h"

#include "foundation/ui/CommandTable.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QMenu>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace kd20;

namespace {

// Keys count from 0, so Key(0) is "ToolsMenuItem0" and names the first entry.
std::string Key(int i) {
    return "ToolsMenuItem" + std::to_string(i);
}

// The texts keep the menu's order, so comparing the whole vector also fails on an extra or
// misplaced entry.
std::vector<std::string> MenuTexts(QMenu* menu) {
    std::vector<std::string> texts;
    for (QAction* a : menu->actions())
        texts.push_back(a->text().toStdString());
    return texts;
}

} // namespace

// The text ends at the first comma; after it come the executable and at most one argument, parted
// by a space or a comma. "PID Tool, pid.exe /kd2 /x" thus gives "pid.exe" and "/kd2", and "/x" is
// dropped. The word "unused" has no special meaning to the parser, and only an empty value yields
// no entry.
TEST(ToolEntry, MenuTextExecutableAndOneArgument) {
    struct Case {
        std::string value, text, executable, argument;
    } cases[] = {
        {"Filter,Filter.exe", "Filter", "Filter.exe", ""},
        {"PID Tool, pid.exe /kd2 /x", "PID Tool", "pid.exe", "/kd2"},
        {"KorvanePID, KorvanePID.exe /kd2", "KorvanePID", "KorvanePID.exe", "/kd2"},
        {"A,b.exe,arg", "A", "b.exe", "arg"},
        {"Only text", "Only text", "", ""},
        {"Text,", "Text", "", ""},
        {"unused", "unused", "", ""},
    };
    for (const Case& c : cases) {
        const std::optional<ToolEntry> e = ParseToolEntry(c.value);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(e) << c.value;
        EXPECT_EQ(e->menuText, c.text) << c.value;
        EXPECT_EQ(e->executable, c.executable) << c.value;
        EXPECT_EQ(e->argument, c.argument) << c.value;
    }
    EXPECT_FALSE(ParseToolEntry(""));
}

// One unused key among the first two is enough: item 0 holds a usable tool here, yet it is
// replaced along with item 1.
TEST_F(ShellTest, ToolDefaultsAreWrittenWhenAFirstKeyIsMissingOrUnused) {
    {
        IniFile ini(Folders::KD20IniPath());
        ini.WriteString(kToolsSection, Key(0), "Mine, mine.exe");
        ini.WriteString(kToolsSection, Key(1), "unused");
        ini.WriteString(kToolsSection, Key(5), "Other, other.exe");
    }
    ASSERT_TRUE(Start({}));
    IniFile ini(Folders::KD20IniPath());
    EXPECT_EQ(ini.GetString(kToolsSection, Key(0), ""), "KorvaneFilter, KorvaneFilter.exe");
    EXPECT_EQ(ini.GetString(kToolsSection, Key(1), ""), "KorvanePID, KorvanePID.exe /kd2");
    // This range takes in item 5, so the custom "Other" entry is overwritten with "unused" as
    // well.
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(ini.GetString(kToolsSection, Key(i), ""), "unused") << i;
    // The preferences were written with them.
    EXPECT_TRUE(ini.HasKey("Settings", "Chip"));
    EXPECT_TRUE(ini.HasKey("Settings", "Wire"));
}

TEST_F(ShellTest, ToolsMenuHoldsTheRegisteredToolsAndSaysWhatItCannotRead) {
    const std::string tool = Path("tool.sh");
    {
        IniFile ini(Folders::KD20IniPath());
        // Each item takes a different path: 0 is registered, 1 has no registered path, 2 is empty
        // and 3 is left out. Item 4 names the registered fake.exe, so only the stop at 3 can keep
        // it off the menu.
        ini.WriteString(kToolsSection, Key(0), "Fake Tool, fake.exe /kd2 /x");
        ini.WriteString(kToolsSection, Key(1), "Missing, missing.exe");
        ini.WriteString(kToolsSection, Key(2), "");
        ini.WriteString(kToolsSection, Key(4), "Later, fake.exe");
        ini.WriteString(kAppPathsSection, "fake.exe", tool);
    }
    ASSERT_TRUE(Start({}));
    // The test creates no file at the tool's path, so the registered path alone is enough for an
    // entry.
    EXPECT_EQ(MenuTexts(m_app->MainFrame()->ToolsMenu()), std::vector<std::string>{"Fake Tool"});
    const std::vector<std::string> boxes = Boxes();
    const std::string ini = Folders::KD20IniPath();
    EXPECT_TRUE(Contains(boxes, "box info|0|Tools menu error in \"" + ini +
                                    "\".  Tools menu item 2."));
    // Key 3 is missing: the build stops there, item 4 is never read.
    EXPECT_TRUE(Contains(boxes, "box info|0|Could not load tools from \"" + ini + "\"."));
    EXPECT_EQ(m_app->Tools().ToolPath(0), tool);
    EXPECT_EQ(m_app->Tools().ToolArgument(0), "/kd2");
    EXPECT_EQ(m_app->Tools().ToolPath(1), "");
    EXPECT_EQ(m_app->Tools().ToolPath(4), "");
}

TEST_F(ShellTest, AToolStartsDetachedWithItsArgumentAndTheProcessId) {
    const std::string tool = Path("tool.sh");
    const std::string out = Path("arguments.txt");
    {
        std::ofstream script(tool);
        // printf repeats its format for each argument, giving one line apiece. The output is
        // written under a temporary name and then renamed, so once the awaited file exists it is
        // complete.
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << out << ".part'\nmv '" << out
               << ".part' '" << out << "'\n";
    }
    // The block above has closed the script, so its text is on disk; the execute bit lets it be
    // started directly.
    chmod(tool.c_str(), 0755);
    {
        IniFile ini(Folders::KD20IniPath());
        ini.WriteString(kToolsSection, Key(0), "Fake, fake.exe /kd2");
        ini.WriteString(kToolsSection, Key(1), "Relative, relative.exe");
        ini.WriteString(kToolsSection, Key(2), "Broken, broken.exe");
        ini.WriteString(kAppPathsSection, "fake.exe", tool);
        ini.WriteString(kAppPathsSection, "relative.exe", "tools/relative");
        ini.WriteString(kAppPathsSection, "broken.exe", Path("no-such-tool"));
        ini.WriteString(kMakerSection, kWebAddressKey, "https://tools.example/");
    }
    ASSERT_TRUE(Start({}));
    CommandTable& c = m_app->Commands();
    c.Execute(ID_TOOL_ITEM_0);
    // The tool runs detached, so Execute may return before the script has written anything.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }));
    std::ifstream in(out);
    std::string first, second, rest;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "/kd2");
    EXPECT_EQ(second, "/processid:" + std::to_string(getpid()));
    // A third line would mean an extra argument was passed.
    EXPECT_FALSE(std::getline(in, rest));

    // A failed start is said with the program's name.
    c.Execute(ID_TOOL_ITEM_0 + 2);
    EXPECT_TRUE(Contains(Boxes(), "box Tool Execution Error|0|\"" + Path("no-such-tool") +
                                      "\" not found."));

    // A relative registered path starts from the program folder, in it.
    std::string program, folder;
    std::vector<std::string> arguments;
    m_app->Tools().SetStarter(
        [&](const std::string& p, const std::vector<std::string>& a, const std::string& f) {
            program = p;
            arguments = a;
            folder = f;
            return true;
        });
    c.Execute(ID_TOOL_ITEM_0 + 1);
    EXPECT_EQ(program, Folders::ProgramFolder() + "tools/relative");
    EXPECT_EQ(folder, Folders::ProgramFolder());
    // Item 1 has no argument of its own, so the process id stands alone, with no empty string
    // before it.
    EXPECT_EQ(arguments, std::vector<std::string>{"/processid:" + std::to_string(getpid())});

    // An item without a tool says where tools are found.
    c.Execute(ID_TOOL_ITEM_0 + 5);
    EXPECT_TRUE(Contains(Boxes(), "box Tool Product Information|0|Tool not found.  This "
                                  "optional tool has not been installed. Information on "
                                  "tools is available on the Korvane web site:  "
                                  "https://tools.example/"));
}
