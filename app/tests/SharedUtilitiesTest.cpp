// The shell's shared utilities: version texts of circuit lines, the digest,
// the text-file reader's messages, text helpers, the folder-tree search and
// the contact traversal.
#include "app/tests/AppTestSupport.h"

#include <fstream>

#include "app/SharedUtilities.h"
#include "circuit/wire.h"
#include "foundation/Compression.h"
#include "foundation/crypto.h"

namespace {

class SharedUtilitiesTest : public AppTest {};

TEST_F(SharedUtilitiesTest, CircuitVersionFromLines) {
    struct Row {
        LineArray lines;
        std::string version;
    } rows[] = {
        {{"KD20_VERSION: \"2.5.1\" \n"}, "2.5.1"},
        {{"// a comment\n", "\n", "KD20_VERSION: 2.0.16\n"}, "2.0.16"},
        {{"MODULE: x\n", "KD20_VERSION: \"2.5.1\"\n"}, ""},
        {{}, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GetCircuitVersionFromLines(row.lines), row.version);
}

TEST_F(SharedUtilitiesTest, VersionDigestIsTheTextHash) {
    EXPECT_EQ(ComputeVersionDigest("2.5.1"), crypto::HashText("2.5.1"));
    EXPECT_NE(ComputeVersionDigest("2.5.1"), ComputeVersionDigest("2.4.0"));
}

TEST_F(SharedUtilitiesTest, ReadTextFileLinesReportsItsFailures) {
    LineArray lines;
    EXPECT_EQ(ReadTextFileLines("", lines), -1);
    std::string missing = Scratch("missing.kd2");
    EXPECT_EQ(ReadTextFileLines(missing, lines), -1);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text,
              "Error detected:   You did not specify an input file name.\n");
    EXPECT_EQ(messages.shown[1].text, "Warning:   Cannot find file:  " + missing + " \n");

    // A long line is kept whole; a compressed file reads the same as plain.
    std::string longLine(6000, 'x');
    std::string text = "KD20_VERSION: \"2.5.1\" \n" + longLine + "\n";
    std::ofstream(Scratch("plain.txt")) << text;
    ByteBuffer packed = PackText(text);
    std::ofstream(Scratch("packed.kd2"), std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), packed.size());
    for (const char* name : {"plain.txt", "packed.kd2"}) {
        LineArray read;
        ASSERT_EQ(ReadTextFileLines(Scratch(name), read), 0) << name;
        ASSERT_EQ(read.size(), 2u) << name;
        EXPECT_EQ(read[1], longLine + "\n") << name;
    }
    // Truncated compressed data is refused with the reader's text.
    std::ofstream(Scratch("garbage.kd2"), std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), packed.size() / 2);
    EXPECT_EQ(ReadTextFileLines(Scratch("garbage.kd2"), lines), -1);
    EXPECT_EQ(messages.shown.back().text.rfind(
                  "Can't open file " + Scratch("garbage.kd2") + " error code = ", 0),
              0u);
}

TEST_F(SharedUtilitiesTest, TextHelpers) {
    EXPECT_EQ(StripFolderAndExtension("/home/u/Circuits/amp.v2.kd2"), "amp.v2");
    EXPECT_EQ(StripFolderAndExtension("C:\\a\\b\\name"), "name");
    EXPECT_EQ(StripFolderAndExtension("noext"), "noext");
    EXPECT_EQ(StripLineComments("a//b\nc"), "a\nc");
    EXPECT_EQ(StripLineComments("a/b"), "a/b");
    EXPECT_EQ(StripLineComments("x // to the end"), "x ");
    EXPECT_EQ(FindTokenIndex("gain", "offset gain\tcap"), 11);
    EXPECT_EQ(FindTokenIndex("gain", "offsetgain cap"), -1);
    EXPECT_EQ(FindTokenIndex("gain", ""), -1);
    std::vector<std::string> texts = {"b", "a", "c", "B"};
    EXPECT_EQ(SortTextsDescending(texts), 4);
    EXPECT_EQ(texts, (std::vector<std::string>{"c", "b", "a", "B"}));
    EXPECT_TRUE(ArrayContainsValue({1, 5, 9}, 5));
    EXPECT_FALSE(ArrayContainsValue({}, 5));
    EXPECT_TRUE(FileExists(Scratch("")));
    EXPECT_FALSE(FileExists(Scratch("nothing_here")));
}

TEST_F(SharedUtilitiesTest, FindFileInFolderTreeWalksWithoutChangingTheWorkingFolder) {
    namespace fs = std::filesystem;
    // A folder name no scratch path holds: the part is matched against the whole path.
    const std::string wantedFolder = "kv-wanted-folder";
    fs::create_directories(scratch / "a" / wantedFolder / "deep");
    fs::create_directories(scratch / "b");
    std::ofstream(scratch / "a" / wantedFolder / "deep" / "Gain.CAM") << "x";
    std::ofstream(scratch / "b" / "gain.cam") << "x";
    fs::create_directory_symlink(scratch, scratch / "b" / "loop"); // must not be followed
    fs::path before = fs::current_path();
    std::string found = FindFileInFolderTree("gain.cam", wantedFolder, scratch);
    EXPECT_EQ(found, (scratch / "a" / wantedFolder / "deep" / "Gain.CAM").string());
    EXPECT_EQ(FindFileInFolderTree("none.cam", "", scratch), "");
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(SharedUtilitiesTest, NodeTreeCollectsTheReachableContacts) {
    Contact a("a", nullptr), b("b", nullptr), c("c", nullptr), d("d", nullptr);
    wire ab(nullptr, "ab"), bc(nullptr, "bc"), loose(nullptr, "loose");
    ab.ConnectEnd(&a, 0);
    ab.ConnectEnd(&b, 1);
    bc.ConnectEnd(&c, 0);
    bc.ConnectEnd(&b, 1);
    loose.ConnectEnd(&d, 0);
    std::vector<Drawable*> wires = {&ab, &bc, &loose};
    std::vector<Contact*> visited;
    EXPECT_EQ(nodeTree(&a, wires, visited), 2);
    EXPECT_EQ(visited, (std::vector<Contact*>{&b, &c}));
    std::vector<Contact*> none;
    Contact alone("alone", nullptr);
    EXPECT_EQ(nodeTree(&alone, wires, none), 0);
    EXPECT_TRUE(none.empty());
}

} // namespace
