// The host project export over the C code example circuit
// (examples/ccode_two_families.kd2): every file of the project tree, the
// placeholders and markers, the refusals, and the portable sources compiled
// with the host compilers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "ccode/HostProjectWriter.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/tests/GeneratedCode.h"
#include "ccode/tests/McuRoutedTest.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "document/CircuitFile.h"
#include "foundation/KvError.h"

namespace {

// KV_SOURCE_DIR has to be a string literal, since it is joined with the path behind it at compile
// time.
const std::string kExample = KV_SOURCE_DIR "/examples/ccode_two_families.kd2";

// Opens in binary mode so that CR LF and lone LF stay distinct, which several checks below depend
// on. A file that cannot be opened gives an empty text, and a check that something is absent holds
// on an empty text. Pair such a check with one that the file exists or that some text is present.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives paths relative to the root with forward slashes, so that they compare directly with the
// literals of FixedFiles. Folders are not listed, so a tree of empty folders gives an empty set. A
// root that does not exist makes the iterator throw.
std::set<std::string> FilesBelow(const std::string& root) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files.insert(fs::relative(e.path(), root).generic_string());
    return files;
}

// Every test of this fixture starts with the example circuit open in the sheet; a test that wants
// another state changes it from there.
class HostProjectTest : public McuRoutedTest {
protected:
    // The base class is set up first because the sheet is used right after. A fatal failure here
    // keeps the test body from running, so no test works on a half-opened circuit.
    void SetUp() override {
        McuRoutedTest::SetUp();
        OpenResult opened = OpenCircuit(*sheet, kExample);
        ASSERT_TRUE(opened.Ok()) << opened.report;
    }
};

// The files every export writes, for the identifier My_Board; the class files
// come on top.
std::set<std::string> FixedFiles(int version) {
    std::set<std::string> files = {"CCode/ApiCode.h",           "CCode/ApiCode.c",
                                   "CCode/CAMCode.h",           "CCode/CAMCode.c",
                                   "CCode/stdafx.cpp",          "CCode/stdafx.h",
                                   "CCode/ChipRamHelper.cpp",   "CCode/ChipRamHelper.h",
                                   "CCode/DownloadManager.h",   "CCode/DownloadManager.cpp",
                                   "PortIO/stdafx.cpp",         "PortIO/stdafx.h",
                                   "PortIO/ParallelPort.cpp",   "PortIO/ParallelPort.h",
                                   "PortIO/Port.cpp",           "PortIO/Port.h",
                                   "PortIO/PortBase.cpp",       "PortIO/PortBase.h",
                                   "PortIO/PortCheck.h",        "PortIO/PortCheck.cpp",
                                   "PortIO/PortSelectDlg.cpp",  "PortIO/PortSelectDlg.h",
                                   "PortIO/Registry.cpp",       "PortIO/Registry.h",
                                   "PortIO/SerialPort.cpp",     "PortIO/SerialPort.h",
                                   "PortIO/PortIO.rc",          "PortIO/PortIO_resource.h",
                                   "PortIO/WinIoWrapper.h",     "PortIO/WinIoWrapper.cpp",
                                   "PortIO/res/WinIo.sys",      "PortIO/res/WinIo.vxd",
                                   "PortIO/res/WinIo.dll",      "My_Board/stdafx.cpp",
                                   "My_Board/stdafx.h",         "My_Board/AboutDlg.cpp",
                                   "My_Board/AboutDlg.h",       "My_Board/My_Board.cpp",
                                   "My_Board/My_Board.h",       "My_Board/My_BoardDlg.cpp",
                                   "My_Board/My_BoardDlg.h",    "My_Board/Resource.h",
                                   "My_Board/My_Board.rc",      "My_Board/res/My_Board.manifest",
                                   "My_Board/res/My_Board.rc2", "My_Board/res/My_Board.ico"};
    // Version 0 has one .dsw workspace and three .dsp projects; any other version is expected to
    // have one .sln and three .vcproj files instead.
    if (version == 0) {
        files.insert(
            {"CCode/CCode.dsp", "My_Board.dsw", "My_Board/My_Board.dsp", "PortIO/PortIO.dsp"});
    } else {
        files.insert({"CCode/CCode.vcproj", "My_Board.sln", "My_Board/My_Board.vcproj",
                      "PortIO/PortIO.vcproj"});
    }
    return files;
}

} // namespace

// Each version is exported into its own folder. The set of files is compared first, then the texts
// are searched for what the export must have filled in for the chips Dyn1 and Dyn2.
TEST_F(HostProjectTest, WritesEveryFileOfTheProject) {
    // One version for each branch of FixedFiles.
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        // ScratchFolder empties the folder, so files of an earlier run cannot disturb the exact
        // comparison below. The project folder keeps the blank of "My Board" while the files
        // inside use the identifier My_Board. The closing slash is needed because paths are formed
        // by plain concatenation.
        const std::string root = ScratchFolder("host_" + std::to_string(version)) + "My Board/";
        MfcProjectWriter writer(root, "My Board", version);
        EXPECT_EQ(writer.GetProjectFilePath(), root);
        writer.Write();
        // Only after Write does the path name the file that opens the whole project; before it,
        // the path is just the root.
        EXPECT_EQ(writer.GetProjectFilePath(),
                  root + (version == 0 ? "My_Board.dsw" : "My_Board.sln"));

        std::set<std::string> expected = FixedFiles(version);
        // Dyn1 holds Gain1 and Gain2, Dyn2 holds Comp1; Fixed1 has no C code.
        for (const char* cls : {"Dyn1", "Dyn2", "Dyn1_Gain1", "Dyn1_Gain2", "Dyn2_Comp1"}) {
            expected.insert(std::string("CCode/") + cls + ".h");
            expected.insert(std::string("CCode/") + cls + ".cpp");
        }
        // Equality of the sets finds a file too many as well as a missing one.
        EXPECT_EQ(FilesBelow(root), expected);
        // The order counts here: the classes of the CAMs come before those of the chips that hold
        // them as members.
        EXPECT_EQ(writer.GetGeneratedHeaders(),
                  (std::vector<std::string>{"Dyn1_Gain1.h", "Dyn1_Gain2.h", "Dyn2_Comp1.h",
                                            "Dyn1.h", "Dyn2.h"}));

        // No template name, marker or failed lookup may be left in any file. The binary files go
        // through the same search, since Read returns plain bytes.
        for (const std::string& file : expected) {
            const std::string text = Read(root + file);
            EXPECT_EQ(text.find("WizardTemplate"), std::string::npos) << file;
            EXPECT_EQ(text.find("WIZARDTEMPLATE"), std::string::npos) << file;
            EXPECT_EQ(text.find("//["), std::string::npos) << file;
            EXPECT_EQ(text.find("<Not Found"), std::string::npos) << file;
        }
        // Templates carry CR LF; the appended include lines end with LF alone.
        const std::string stdafx = Read(root + "CCode/stdafx.h");
        EXPECT_NE(stdafx.find("#pragma once\r\n"), std::string::npos);
        // The first CR LF ends the template's last line; the lone LF after it makes the blank line
        // before the appended includes.
        EXPECT_NE(stdafx.find("\r\n\n#include \"ApiCode.h\"\n#include \"CAMCode.h\"\n"),
                  std::string::npos);
        // Two chips with C code: two state buttons named after the chips.
        const std::string rc = Read(root + "My_Board/My_Board.rc");
        // The numbers are x, y, width and height. The second button starts at 15 + 50 + 5 = 70:
        // the first one's x, its width and a gap of 5.
        EXPECT_NE(rc.find("PUSHBUTTON      \"Dyn1\",IDC_STATE1,15,97,50,14"), std::string::npos);
        EXPECT_NE(rc.find("PUSHBUTTON      \"Dyn2\",IDC_STATE2,70,97,50,14"), std::string::npos);
        // Fixed1 has no C code and so gets no button.
        EXPECT_EQ(rc.find("IDC_STATE3"), std::string::npos);
        const std::string resource = Read(root + "My_Board/Resource.h");
        EXPECT_NE(resource.find("#define IDC_STATE2                      1007"), std::string::npos);
        EXPECT_EQ(resource.find("IDC_STATE3"), std::string::npos);
        const std::string dialog = Read(root + "My_Board/My_BoardDlg.cpp");
        // Control identifiers are numbered by button, while the handlers carry the chip's name, so
        // the map entry is what ties IDC_STATE1 to OnStateDyn1.
        EXPECT_NE(dialog.find("   ON_COMMAND(IDC_STATE1, OnStateDyn1)\n"), std::string::npos);
        EXPECT_NE(dialog.find("void My_BoardDlg::OnStateDyn2()\n{\n"), std::string::npos);
        const std::string manager = Read(root + "CCode/DownloadManager.cpp");
        // The function is chosen by the chip's family, Zephan for Dyn1 and Nimb for Dyn2.
        // Searching for both lines as one text also fixes their order.
        EXPECT_NE(manager.find("   kv_InitializeZephanReconfigData(kv_Dyn1);\n"
                               "   kv_InitializeNimbReconfigData(kv_Dyn2);\n"),
                  std::string::npos);
        const std::string chip2 = Read(root + "CCode/Dyn2.cpp");
        EXPECT_NE(chip2.find("kv_GetNimbReconfigData(m_instance"), std::string::npos);
        EXPECT_NE(chip2.find("m_instance = kv_Dyn2;"), std::string::npos);
        // A CAM becomes a member under its own name, with the chip's name and its own joined as
        // the type.
        EXPECT_NE(Read(root + "CCode/Dyn1.h").find("   Dyn1_Gain2 Gain2;\n"), std::string::npos);
        // The class entries land right after the group markers, last written first.
        const std::string project =
            Read(root + (version == 0 ? "CCode/CCode.dsp" : "CCode/CCode.vcproj"));
        // Each entry is inserted directly behind the marker and pushes earlier ones down, so the
        // order is the reverse of GetGeneratedHeaders. Searching for "Dyn1.h" cannot hit
        // "Dyn1_Gain1.h", because the dot must follow the 1.
        const std::size_t dyn2 = project.find("Dyn2.h"), dyn1 = project.find("Dyn1.h"),
                          gain1 = project.find("Dyn1_Gain1.h");
        EXPECT_TRUE(dyn2 < dyn1 && dyn1 < gain1) << project;
        if (version == 0) {
            // The blanks at the line ends are part of the comparison; 17 of them follow the file
            // name.
            EXPECT_NE(project.find("\r\n# Begin Source File          \r\nSOURCE=.\\Dyn2.cpp" +
                                   std::string(17, ' ') + "\r\n# End Source File            \r\n"),
                      std::string::npos);
        }
        // Binary templates unchanged: the icon starts with its header.
        EXPECT_EQ(Read(root + "My_Board/res/My_Board.ico").substr(0, 4),
                  std::string("\0\0\1\0", 4));
    }
}

// The portable half of the project compiles with the host compilers: the
// generated C files as C, the chip and CAM classes and the chip RAM helper as
// C++; the full reconfiguration is 591 bytes with its blocks at 3, 71 and 331.
TEST_F(HostProjectTest, PortableSourcesCompile) {
    if (!HaveGcc())
        GTEST_SKIP() << "no gcc";
    const std::string root = ScratchFolder("host_compile") + "Board/";
    MfcProjectWriter writer(root, "Board", 2);
    writer.Write();
    const std::string code = root + "CCode/";
    for (const char* c : {"ApiCode.c", "CAMCode.c"}) {
        // With -c each source is compiled alone, so the headers in the folder must declare
        // everything it uses.
        RunResult r = RunCommand(Q(KV_GCC) + " " + kCFlags + " -I" + Q(code) + " -c " +
                                 Q(code + c) + " -o " + Q(code + c + ".o"));
        EXPECT_EQ(r.status, 0) << c << "\n" << r.output;
    }
    std::vector<std::string> cxx = {"ChipRamHelper.cpp"};
    for (const std::string& s : writer.GetGeneratedSources())
        cxx.push_back(s);
    // The helper plus five classes: three for the CAMs and two for the chips.
    EXPECT_EQ(cxx.size(), 6u);
    for (const std::string& s : cxx) {
        RunResult r = RunCommand(Q(KV_CXX) + " -std=c++11 -Wall -Wextra -Werror -I" + Q(code) +
                                 " -c " + Q(code + s) + " -o " + Q(code + s + ".o"));
        EXPECT_EQ(r.status, 0) << s << "\n" << r.output;
    }
    // The expected 591 bytes are 3 header bytes and three blocks, each with 3 bytes before its
    // data and a closing 0x2A: 3 + (3 + 64 + 1) + 2 * (3 + 256 + 1). A count byte of 0x00 stands
    // for 256. Bank 1 byte 31 is data byte 32 + 31 = 63 of the first block, hence index 6 + 63 =
    // 69. The bit 0x40 in a block's first byte says that another follows, so the last has 0x80 and
    // the others 0xC0. The temporary stream closes the file before the compiler reads it.
    std::ofstream(code + "ram_main.cpp") << R"(#include "stdafx.h"
#include "ChipRamHelper.h"
#include <stdio.h>
int main() {
    // Synch, four JTAG bytes, device 7, control 5; bank 1 byte 31 = 0xAB, then
    // banks 16 and 17 start 0x11 0x22 (block with CRC bytes).
    const BYTE stream[] = {0x00, 0xD5, 0xB7, 0x22, 0x00, 0x80, 0x07, 0x05,
                           0x9F, 0x01, 0x01, 0xAB, 0x2A,
                           0xA0, 0x10, 0x02, 0x11, 0x22, 0x00, 0x00};
    ChipRamHelper helper;
    helper.FillRamBanks(stream, sizeof(stream));
    int size = 0;
    const BYTE* full = helper.GetConfigurationData(size);
    int ok = size == 591 && full[0] == 0xD5 && full[1] == 0x07 && full[2] == 0x05 &&
             full[3] == 0xC0 && full[4] == 0x00 && full[5] == 0x40 && full[6 + 63] == 0xAB &&
             full[70] == 0x2A && full[71] == 0xC0 && full[72] == 0x02 && full[73] == 0x00 &&
             full[330] == 0x2A && full[331] == 0x80 && full[332] == 0x10 && full[333] == 0x00 &&
             full[334] == 0x11 && full[335] == 0x22 && full[590] == 0x2A;
    printf("%d %d\n", ok, size);
    return ok ? 0 : 1;
})";
    // Only the helper is linked with the program, so it must not need the generated C files.
    RunResult build = RunCommand(Q(KV_CXX) + " -std=c++11 -Wall -Werror -I" + Q(code) + " " +
                                 Q(code + "ram_main.cpp") + " " + Q(code + "ChipRamHelper.cpp") +
                                 " -o " + Q(code + "ram"));
    ASSERT_EQ(build.status, 0) << build.output;
    RunResult run = RunCommand(Q(code + "ram"));
    EXPECT_EQ(run.status, 0) << run.output;
}

// The project name is checked before it becomes a path, and no path leaves the
// chosen folder: a C base name with a folder or "..", a relative path with "..".
TEST_F(HostProjectTest, RefusesNamesAndPathsThatLeaveTheFolder) {
    const std::string base = ScratchFolder("host_refuse");
    // An empty error means that the name is accepted.
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {
        {"Board 1", ""},
        {"2chips", ""},
        {"Board_1", ""},
        {"", "Please specify a project name."},
        {"Board-1", "The project name is not valid.  The name must not include any symbols."},
        {"../up", "The project name is not valid.  The name must not include any symbols."},
        {"Board\xc3\xa9", "The project name is not valid.  The name must not include any symbols."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostProjectNameError(c.name), c.error) << c.name;
    // The constructor itself refuses the name, so nothing can be written under it.
    EXPECT_THROW(MfcProjectWriter(base + "x/", "a/b", 2), KvError);
    // A leading digit is allowed in a project name but not in a C++ identifier, hence the
    // underscore in front.
    EXPECT_EQ(MfcProjectWriter(base + "x/", "2chips", 2).GetIdentifier(), "_2chips");

    MfcProjectWriter writer(base + "p/", "P", 2);
    EXPECT_THROW(writer.Resolve("../outside.txt"), KvError);
    EXPECT_THROW(writer.Resolve("/tmp/outside.txt"), KvError);
    fs::create_directories(base + "p");
    // The link lies inside the project folder and points to its parent, which is outside.
    fs::create_symlink(base, base + "p/link");
    EXPECT_THROW(writer.Resolve("link/../../outside.txt"), KvError);
    // This path has no ".." and looks as if it stayed inside; only following the link shows that
    // it ends in the parent folder.
    EXPECT_THROW(writer.Resolve("link/outside.txt"), KvError);
    // A file that has not been written yet must still resolve, since paths are resolved for
    // writing.
    EXPECT_EQ(writer.Resolve("CCode/ApiCode.h"), base + "p/CCode/ApiCode.h");

    McuOutputFiles files = Singleton<McuFileCodeOptions>::Instance().GetOutputFiles();
    // The base name is taken relative to CCode: q/CCode/../../escaped.h would be escaped.h beside
    // q.
    files.apiH = "../../escaped";
    Singleton<McuFileCodeOptions>::Instance().SetOutputFiles(files);
    MfcProjectWriter bad(base + "q/", "Q", 2);
    EXPECT_THROW(bad.Write(), KvError);
    EXPECT_FALSE(fs::exists(base + "escaped.h"));
    // ApiCode.c has an acceptable name itself; its absence shows that the refusal comes before
    // that file is written.
    EXPECT_FALSE(fs::exists(base + "q/CCode/ApiCode.c"));
}

// A circuit in which no chip has C code: the folders exist, no file is written.
TEST_F(HostProjectTest, NoChipWithCCode) {
    // The fixture has opened the example, so the circuit is emptied again.
    sheet->ClearCircuit();
    sheet->ResetForNewCircuit();
    const std::string root = ScratchFolder("host_empty") + "E/";
    MfcProjectWriter writer(root, "E", 1);
    // The exception is caught by hand because its message is compared too.
    try {
        writer.Write();
        ADD_FAILURE() << "no error";
    } catch (const KvError& e) {
        EXPECT_STREQ(e.what(),
                     "There are no reconfigurable chips with CAMs that have C Code enabled.");
    }
    // The folders are made before the chips are looked at, so they remain after the error.
    for (const char* folder : {"CCode", "PortIO", "PortIO/res", "E", "E/res"})
        EXPECT_TRUE(fs::is_directory(root + folder)) << folder;
    EXPECT_TRUE(FilesBelow(root).empty());
}

// The chip template's names are replaced as whole identifiers: a chip whose
// name holds the template's "chip1" keeps its own names, and its class compiles.
TEST_F(HostProjectTest, ChipNameHoldingTheTemplateName) {
    chip* dyn1 = Singleton<ChipManager>::Instance().FindChip(ChipFromName("Dyn1"));
    ASSERT_NE(dyn1, nullptr);
    // The new name ends in the template's own "chip1". Replacing plain text a second time would
    // turn Boardchip1 into BoardBoardchip1, which is what the search for "BoardBoard" would find.
    dyn1->SetName("Boardchip1");
    const std::string root = ScratchFolder("host_chip_name") + "B/";
    MfcProjectWriter writer(root, "B", 2);
    writer.Write();
    const std::string source = Read(root + "CCode/Boardchip1.cpp");
    EXPECT_NE(source.find("#include \"Boardchip1.h\"\r\n"), std::string::npos);
    EXPECT_NE(source.find("Boardchip1::Boardchip1()\r\n"), std::string::npos);
    EXPECT_NE(source.find("   m_instance = kv_Boardchip1;\r\n"), std::string::npos);
    EXPECT_NE(source.find("kv_GetZephanReconfigData(m_instance"), std::string::npos);
    EXPECT_EQ(source.find("BoardBoard"), std::string::npos);
    const std::string header = Read(root + "CCode/Boardchip1.h");
    EXPECT_NE(header.find("class Boardchip1\r\n"), std::string::npos);
    EXPECT_NE(header.find("   kv_Chip m_instance;\r\n"), std::string::npos);
    // This line ends with LF alone because it is generated; the lines checked above come from the
    // template and keep CR LF.
    EXPECT_NE(header.find("   Boardchip1_Gain1 Gain1;\n"), std::string::npos);
    // The skip stands after the text checks so that they run even where there is no gcc.
    if (!HaveGcc())
        GTEST_SKIP() << "no gcc";
    const std::string code = root + "CCode/";
    RunResult r = RunCommand(Q(KV_CXX) + " -std=c++11 -Wall -Wextra -Werror -I" + Q(code) + " -c " +
                             Q(code + "Boardchip1.cpp") + " -o " + Q(code + "Boardchip1.o"));
    EXPECT_EQ(r.status, 0) << r.output;
}

// Every template the writer asks for is carried; a name it does not carry is
// refused, never written as an empty file.
TEST_F(HostProjectTest, UnknownTemplateIsRefused) {
    // Templates are looked up by names with backslashes, whatever the host's own separator is.
    EXPECT_FALSE(ProjectWriter::LoadTemplateBytes("Common\\PortIO\\Port.h").empty());
    EXPECT_THROW(ProjectWriter::LoadTemplateBytes("Common\\PortIO\\NoSuchFile.h"), KvError);
    // WinIo.sys is among the exported files, yet asking for it as text is an error.
    EXPECT_THROW(ProjectWriter::LoadTemplateText("Common\\PortIO\\res\\WinIo.sys"), KvError);
}
