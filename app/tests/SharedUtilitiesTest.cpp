// The shell's shared utilities: version texts of circuit lines, the digest,
// the text-file reader's messages, text helpers, the folder-tree search and
// the contact traversal.
#include "app/tests/AppTestSupport.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cam/CamType.h"
#include "cam/kvbitmap.h"
#include "circuit/wire.h"
#include "document/SharedUtilities.h"
#include "foundation/Compression.h"
#include "foundation/FileRead.h"
#include "foundation/crypto.h"

namespace {

// Calls the shared functions with literal inputs and with real files, a named pipe and folders
// made in the fixture's scratch folder, then compares the return values and the messages gathered
// in messages.shown. The pipe test needs a guard, because opening a pipe for reading blocks until
// a writer comes: a helper thread waits, then plays the writer and remembers that it had to. The
// contact traversal needs no sheet, so its contacts and wires live on the stack with null parents.
class SharedUtilitiesTest : public AppTest {};

// Opens the pipe for writing when the guarded code has not come back within
// 5 s: a reader that opened the pipe (and waits for a writer) is released,
// so the test fails instead of hanging.
class PipeWatchdog {
public:
    // The thread holds its own copy of the path, so it does not depend on the caller's string.
    explicit PipeWatchdog(const std::string& pipe)
        : m_thread([this, pipe] {
              for (int i = 0; i < 100 && !m_done; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              while (!m_done) {
                  // With O_NONBLOCK a write-only open of a pipe fails at once when nobody has it
                  // open for reading, so a valid descriptor proves that a reader is there.
                  const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      m_fired = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {}
    ~PipeWatchdog() {
        // The flag must be set before the join, since the thread leaves its second loop on nothing
        // else.
        m_done = true;
        m_thread.join();
    }
    bool Fired() const { return m_fired; }

private:
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_fired{false};
    // Declared last because members are initialised in this order: both flags must exist before
    // the thread starts to use them.
    std::thread m_thread;
};

TEST_F(SharedUtilitiesTest, CircuitVersionFromLines) {
    // Comment and blank lines before the version line are passed over, but a MODULE line ahead of
    // it gives an empty version. Quotes and trailing blanks are not part of the result.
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
    // The temporary stream closes at the end of the statement, so the text is written out before
    // it is read back.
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
    // rfind with position 0 tests for a prefix, so the error number that follows is left open.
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
    // The index is the one just past the token: gain fills 7 to 10 in this text, so 11 is the tab.
    // A match inside a longer word does not count.
    EXPECT_EQ(FindTokenIndex("gain", "offset gain\tcap"), 11);
    EXPECT_EQ(FindTokenIndex("gain", "offsetgain cap"), -1);
    EXPECT_EQ(FindTokenIndex("gain", ""), -1);
    std::vector<std::string> texts = {"b", "a", "c", "B"};
    EXPECT_EQ(SortTextsDescending(texts), 4);
    // Upper and lower case are not folded: B (66) sorts below a (97) and comes last.
    EXPECT_EQ(texts, (std::vector<std::string>{"c", "b", "a", "B"}));
    EXPECT_TRUE(ArrayContainsValue({1, 5, 9}, 5));
    EXPECT_FALSE(ArrayContainsValue({}, 5));
    EXPECT_TRUE(FileExists(Scratch("")));
    EXPECT_FALSE(FileExists(Scratch("nothing_here")));
}

TEST_F(SharedUtilitiesTest, APipeNamedAsAFileIsNeverOpened) {
    // A circuit, CAM or picture that is a pipe (from an archive, say) is
    // asked about without opening it: the probes answer at once.
    const std::string pipe = Scratch("pipe.cam");
    ::unlink(pipe.c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Started after the pipe exists and before the first probe, so that every probe below is
    // covered.
    PipeWatchdog watchdog(pipe);
    EXPECT_TRUE(FileExists(pipe)) << "something lies there: nothing new is written over it";
    EXPECT_FALSE(IsRegularFileAt(pipe));
    kvbitmap picture;
    EXPECT_EQ(picture.ReadBmpFile(pipe), 4);
    EXPECT_NE(picture.GetErrorText().find("it is not a regular file"), std::string::npos)
        << picture.GetErrorText();
    CamType type;
    EXPECT_FALSE(type.SetLibraryLocation("pipe.cam", Scratch(""), Scratch("")));
    EXPECT_EQ(type.GetModuleVersion(), "Not in library");
    EXPECT_FALSE(watchdog.Fired()) << "a probe opened the pipe and waited for a writer";
}

TEST_F(SharedUtilitiesTest, FindFileInFolderTreeWalksWithoutChangingTheWorkingFolder) {
    namespace fs = std::filesystem;
    // A folder name no scratch path holds: the part is matched against the whole path.
    const std::string wantedFolder = "kv-wanted-folder";
    fs::create_directories(scratch / "a" / wantedFolder / "deep");
    fs::create_directories(scratch / "b");
    // Both files match the name when case is ignored. The one in b has the exact spelling but lies
    // outside the wanted folder, so it must not win.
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
    // The start contact is not counted: a leads to b over ab, and b to c over bc, which is crossed
    // from end 1 to end 0. d hangs on loose, which shares no contact with the other wires.
    EXPECT_EQ(nodeTree(&a, wires, visited), 2);
    EXPECT_EQ(visited, (std::vector<Contact*>{&b, &c}));
    std::vector<Contact*> none;
    Contact alone("alone", nullptr);
    EXPECT_EQ(nodeTree(&alone, wires, none), 0);
    EXPECT_TRUE(none.empty());
}

} // namespace
