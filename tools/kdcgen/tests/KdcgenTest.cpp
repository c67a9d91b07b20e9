// The kdcgen driver: the example circuit, generation with the options of the
// command line, and its refusals.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/tests/SavedBlockEdit.h"
#include "cam/CAMManager.h"
#include "cam/IOCellFactory.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFileFormatter.h"
#include "circuit/ChipBlock.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "foundation/testing/DecimalCommaLocale.h"
#include "foundation/testing/ShellQuote.h"
#include "platform/com/KvCom.h"
#include "tools/kdcgen/KdcgenTool.h"

namespace fs = std::filesystem;

namespace {

class Kdcgen : public ::testing::Test {
protected:
    void SetUp() override {
        ResetObjectRegistry();
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        folder = std::string(KV_BINARY_DIR) + "/tests/kdcgen/scratch/" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_EQ(Run({"example", folder + "Example.kd2"}), 0) << err.str();
    }
    void TearDown() override {
        KvComSetServerFolder("");
        Singleton<McuFileHeaderEnvironment>::Reset();
        Singleton<McuFileCodeOptions>::Reset();
        Singleton<IOCellFactory>::Reset();
    }
    int Run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return RunKdcgen(args, out, err);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string folder;
    std::ostringstream out, err;
};

} // namespace

TEST_F(Kdcgen, GeneratesWithTheOptionsGiven) {
    ASSERT_EQ(
        Run({"--crc", "size", "--prefix", "my_", "--grow", "Dyn1=16:8", "--clocks", "Dyn2=on",
             "--primary", "Fixed1=off", "--api", "Host", folder + "Example.kd2", folder + "code"}),
        0)
        << err.str();
    EXPECT_EQ(out.str(), "wrote " + folder + "code/Host.h\nwrote " + folder +
                             "code/Host.c\nwrote " + folder + "code/CAMCode.h\nwrote " + folder +
                             "code/CAMCode.c\n");
    const std::string api = Read(folder + "code/Host.h");
    EXPECT_NE(api.find("*  Circuit:   Example.kd2"), std::string::npos);
    EXPECT_NE(api.find("my_CalculateCRC16"), std::string::npos);
    EXPECT_EQ(api.find("my_apiCRCTable"), std::string::npos); // the bitwise form
    EXPECT_NE(api.find("   short growBy;"), std::string::npos);
    EXPECT_NE(api.find("my_GetNimbClockDivisor"), std::string::npos);
    EXPECT_NE(Read(folder + "code/CAMCode.h").find("#include \"Host.h\""), std::string::npos);
    const std::string source = Read(folder + "code/Host.c");
    EXPECT_EQ(api.find("#define my_Fixed1 "), std::string::npos); // no code for Fixed1 left
    EXPECT_NE(api.find("#define my_Dyn2 "), std::string::npos);

    // Existing files are kept without --force; replaced with it.
    EXPECT_EQ(Run({folder + "Example.kd2", folder + "code", "--api", "Host"}), 1);
    EXPECT_NE(err.str().find("--force"), std::string::npos);
    EXPECT_EQ(Read(folder + "code/Host.c"), source);
    EXPECT_EQ(Run({folder + "Example.kd2", folder + "code", "--api", "Host", "--force"}), 0)
        << err.str();
    EXPECT_NE(Read(folder + "code/Host.c"), source);

    // Without a folder the files go beside the circuit file.
    EXPECT_EQ(Run({folder + "Example.kd2"}), 0) << err.str();
    EXPECT_TRUE(fs::exists(folder + "ApiCode.h"));
    EXPECT_TRUE(fs::exists(folder + "CAMCode.c"));
}

TEST_F(Kdcgen, Refusals) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{}, 2, "usage"},
        {{"--crc"}, 2, "--crc needs a value"},
        {{"--bogus", "x.kd2"}, 2, "unknown option --bogus"},
        {{"--clocks", "Dyn1", "x.kd2"}, 2, "CHIP=VALUE"},
        {{"a.kd2", "b", "c"}, 2, "usage"},
        {{"--crc", "fast", "E", "O"}, 1, "--crc takes none, speed or size"},
        {{"--truncate", "0", "E", "O"}, 1, "--truncate takes a length of 1 or more"},
        {{"--clocks", "Nobody=on", "E", "O"}, 1, "no chip named \"Nobody\""},
        {{"--clocks", "Dyn1=yes", "E", "O"}, 1, "must be on or off"},
        {{"--buffer", "Dyn1=4", "E", "O"}, 1, "from 8 to 32767 bytes"},
        {{"--grow", "Dyn1=16", "E", "O"}, 1, "CHIP=SIZE:STEP"},
        {{"--api", "../up", "E", "O"}, 1, "plain file name"},
        {{"--cam", "ApiCode", "E", "O"}, 1, "different names"},
        {{"M", "O"}, 1, "could not be loaded"},
    };
    for (Case& c : cases) {
        for (std::string& a : c.args)
            a = a == "E"   ? folder + "Example.kd2"
                : a == "O" ? folder + "out"
                : a == "M" ? folder + "missing.kd2"
                           : a;
        EXPECT_EQ(Run(c.args), c.status) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.message << "\n" << err.str();
    }
    EXPECT_FALSE(fs::exists(folder + "out/ApiCode.h"));
}

// The committed example gives the reviewed CAM-functions files of the C code
// generator's tests (made from the same circuit), and its files compile.
TEST_F(Kdcgen, CraftedCountsOfTheCodeBlockEndAtOnceWithTheDamageNamed) {
    // Each per-chip table's count far beyond what the block holds: the code
    // is made at once, the damage named on the error stream.
    const std::string example = folder + "Example.kd2";
    ASSERT_EQ(Run({example, folder + "first"}), 0) << err.str();
    for (const char* name : {"ChipMapCount", "ChipPrimaryCount", "ChipClockCount"}) {
        const std::string crafted = folder + name + ".kd2";
        fs::copy_file(example, crafted, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(EditSavedBlock(crafted, "MCU_File_Code_Information",
                                   [&](GenericVariableList& v) { v.SetInt(name, 2147483647); }))
            << name;
        ASSERT_EQ(Run({crafted, folder + name}), 0) << err.str();
        EXPECT_NE(err.str().find("C code block with an invalid " + std::string(name) +
                                 " (2147483647). The per-chip settings it counts were left "
                                 "out.\n"),
                  std::string::npos)
            << err.str();
    }
}

TEST_F(Kdcgen, CommittedExample) {
    auto& header = Singleton<McuFileHeaderEnvironment>::Instance();
    std::tm t{};
    t.tm_year = 121;
    t.tm_mon = 2;
    t.tm_mday = 2;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    header.now = [when] { return when; };
    header.versionText = [] { return std::string("2.0.0 test build"); };
    const std::string example = KV_SOURCE_DIR "/examples/ccode_two_families.kd2";
    // The committed file is the one the example maker writes, byte for byte, wherever it
    // writes it: it keeps no path of the folder or machine it was made in.
    EXPECT_TRUE(Read(example) == Read(folder + "Example.kd2"))
        << "make it again with build/bin/kdcgen example examples/ccode_two_families.kd2";
    ASSERT_EQ(Run({example, folder + "code"}), 0) << err.str();
    for (const char* name : {"CAMCode.h", "CAMCode.c"}) {
        std::string text = Read(folder + "code/" + name);
        const std::string from = "Circuit:   ccode_two_families.kd2    ";
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), "Circuit:   Example.kd2               ");
        EXPECT_EQ(text, Read(std::string(KV_SOURCE_DIR) + "/ccode/tests/golden/routed/" + name))
            << name;
    }
    // A desktop with a decimal comma in its locale gets the same four files (the clock table of
    // the API file holds "(long) 4000000.000000," with a point).
    EXPECT_NE(Read(folder + "code/ApiCode.c").find("   (long) 4000000.000000,\n"),
              std::string::npos);
    bool commaRun = false;
    int commaStatus = 0;
    {
        kvtest::DecimalCommaLocale comma;
        if (comma.active) {
            commaRun = true;
            commaStatus = Run({example, folder + "comma"});
        }
    }
    if (commaRun) {
        EXPECT_EQ(commaStatus, 0) << err.str();
        for (const char* name : {"ApiCode.h", "ApiCode.c", "CAMCode.h", "CAMCode.c"})
            EXPECT_EQ(Read(folder + "comma/" + name), Read(folder + "code/" + name)) << name;
    }
    const std::string gcc = KV_GCC;
    if (gcc.empty() || gcc.find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "no gcc";
    // The paths quoted: the build tree may lie in a folder with a blank in its name.
    const auto q = [](const std::string& path) { return kvtest::ShellQuote(path); };
    const std::string command = q(gcc) + " -std=c99 -Wall -Wextra -pedantic -Werror -c " +
                                q(folder + "code/ApiCode.c") + " " + q(folder + "code/CAMCode.c") +
                                " -I" + q(folder + "code") + " 2>&1";
    FILE* pipe = popen(("cd " + q(folder) + " && " + command).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    std::string output;
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << output;
}

// Names read from a file longer than a name may be (255 bytes, as the bus takes them) are cut
// before they reach the generated C: a chip and CAMs of 300,000 characters each give
// identifiers of their cut names, and the notices name what was cut.
TEST_F(Kdcgen, LongChipAndCamNamesAreCutBeforeTheyReachTheCode) {
    const std::string crafted = folder + "long.kd2";
    fs::copy_file(folder + "Example.kd2", crafted);
    const std::string chip(300000, 'N');
    ASSERT_TRUE(EditSavedBlock(crafted, kChipVariablesBlockName,
                               [&](GenericVariableList& v) { v.SetText("ChipName", chip); }));
    // Each CAM's name begins with its own number, so that the cut names differ.
    const int cams = EditSavedBlocks(
        crafted, "stateVariables",
        [](GenericVariableList& v, int k) {
            v.SetText("UserVisibleInstanceName", "C" + std::to_string(k) + std::string(300000, 'P'));
        },
        true);
    ASSERT_GT(cams, 1);
    ASSERT_EQ(Run({crafted, folder + "code"}), 0) << err.str();
    EXPECT_NE(err.str().find(": ChipName has 300000 characters, more than a name may have (255); "
                             "it is cut to \"" + std::string(255, 'N') + "\".\n"),
              std::string::npos)
        << err.str().substr(0, 2000);
    const std::string cam0 = "C0" + std::string(253, 'P');
    EXPECT_NE(err.str().find("A CAM's name has 300002 characters, more than a name may have "
                             "(255); it is cut to \"" + cam0 + "\".\n"),
              std::string::npos)
        << err.str().substr(0, 2000);
    std::string code;
    for (const auto& entry : fs::directory_iterator(folder + "code"))
        code += Read(entry.path().string());
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(code.find(std::string(256, 'N')), std::string::npos);
    EXPECT_EQ(code.find(std::string(254, 'P')), std::string::npos);
    EXPECT_LT(code.size(), 2000000u);
}

// The design-rule section is read as KD20's open reads it: a count beyond its block is named
// with the other notices of the load, and the code is made.
TEST_F(Kdcgen, ADamagedDesignRuleSectionIsNamedAsTheOpenNamesIt) {
    for (const int count : {0, 1, 2, 2147483647, -1}) {
        const std::string crafted = folder + "rules.kd2";
        ASSERT_TRUE(WithDesignRuleCount(folder + "Example.kd2", crafted, count));
        ASSERT_EQ(Run({crafted, folder + "code" + std::to_string(count)}), 0) << err.str();
        if (count == 0 || count == 1)
            EXPECT_EQ(err.str().find("Design-rule block"), std::string::npos) << err.str();
        else
            EXPECT_NE(err.str().find("Design-rule block with an invalid DesignRule_IssueCount (" +
                                     std::to_string(count) +
                                     "). The issues it counts were left out.\n"),
                      std::string::npos)
                << err.str();
    }
}
