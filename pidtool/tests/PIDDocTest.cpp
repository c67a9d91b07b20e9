/*
 * Exercises CPIDDoc from outside: values go in through setters, out through Serialize or
 * OnSaveDocument, back through Deserialize or OnOpenDocument, and are compared by value and by
 * exact bytes. The fixture supplies a scratch folder and a recording sink, so a message box
 * becomes an entry whose text can be checked. Byte-level tests patch a serialised design at offset
 * 161, where the first text of variable length begins, so the part before it must keep its size.
 * One save may run in a forked child that gives up root. The other tests cover names, paths, clock
 * dividers and when a circuit file is asked for.
 */
#include "pidtool/PIDDoc.h"

#include "foundation/RtfMessage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, not as an error, so a comparison with
// expected bytes also fails when the file is missing. Binary mode keeps the bytes unchanged on
// platforms that translate line ends.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held before. The stream is flushed and closed by its destructor, so the
// bytes are on their way to the file system before the caller opens the path again.
void WriteAll(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The folder name joins the process id and the test name, so tests running at the same time in
// separate processes do not share files.
class PIDDocTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kpd_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder of the same name may remain from an earlier run.
        // Removing a folder that does not exist is no error.
        fs::remove_all(dir);
        fs::create_directories(dir);
        InstallMessageSink(&sink);
    }
    void TearDown() override {
        // The sink is a member of the fixture and dies with it after TearDown, so it must be
        // uninstalled here first or the installed pointer would outlive it.
        InstallMessageSink(nullptr);
        std::error_code ec;
        // A test may have taken the write permission from the folder, and its entries could then
        // not be removed by an ordinary user. The error_code overloads keep a failed clean-up from
        // throwing out of TearDown.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    RecordingMessageSink sink;
};

// A design with a value other than the default in every stored field.
void FillNonDefault(CPIDDoc& doc) {
    // Tests use these values in two ways: a reset must wipe them, and a round trip must bring them
    // back. The two level-shift texts of the trailing block are not set here; the test that needs
    // them fills them itself.
    doc.SetControllerType(1);
    doc.SetRequestedConstants(2.5, 0.125, 3.75);
    doc.SetOutputFilter(1, 0.002, 0.7071, 0);
    doc.SetSignalPathClock(250.0);
    doc.SetMasterClock(12000.0);
    // The second member is Invert, 1 for Pv and 0 for Sp, and the third and fourth are RangeMin
    // and RangeMax. The differing numbers let a mix-up of the two scalings show in a comparison.
    doc.SetPvScaling({1, 1, -1.5, 2.5, -2.0, 2.0, -3.3, 3.3});
    doc.SetSpScaling({1, 0, -1.0, 1.25, -3.0, 3.0, -3.3, 3.3});
    doc.SetSetPoint(1, 1.2);
    doc.SetOffsetCompensation(-0.05);
    doc.SetContinuousDownload(true);
    // The text is 300 + 8 = 308 characters long. That is more than the 254 that fit a one-byte
    // length, so it is written as 0xFF followed by 308 in 16 bits: FF 34 01.
    doc.SetLinkedCircuitPath(std::string(300, 'c') + "/pid.kd2"); // a two-byte-prefix string
    doc.SetNoAutoUpdate(1, 0, 1);
    // Guids returns a reference into the document, so these assignments change the design directly
    // and no setter call follows.
    PidSavedGuids& g = doc.Guids();
    g.TargetChip = "{11111111-2222-3333-4444-555555555555}";
    g.OutputCell = "out";
    g.SummingStage = "sum";
    g.ErrorStage = "err";
    g.Integrator = "int";
    g.DerivativeStage = "der";
    g.OutputFilter = "filt";
    g.Hold = "hold";
    g.SetPointSource = "sp";
    g.OffsetSource = "offs";
    g.PvInputCell = "pv";
}

} // namespace

TEST_F(PIDDocTest, NewDocumentHasTheDefaults) {
    CPIDDoc doc;
    doc.SetLinkedCircuitPath("/home/u/a.kd2");
    doc.SetTargetChipType(4);
    FillNonDefault(doc);
    // FillNonDefault has just replaced the path with its long one, so the path is set again before
    // the reset. The chip type 4 needs no second call, since FillNonDefault does not touch it.
    doc.SetLinkedCircuitPath("/home/u/a.kd2");
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetControllerType(), 3);
    EXPECT_EQ(doc.GetRequestedP(), 1.0);
    EXPECT_EQ(doc.GetRequestedI(), 1.0);
    EXPECT_EQ(doc.GetRequestedD(), 0.25);
    EXPECT_EQ(doc.GetOutputFilterType(), 2);
    EXPECT_EQ(doc.GetOutputFilterConstant(), 1000.0);
    EXPECT_EQ(doc.GetOutputFilterSecondParam(), 1.0);
    EXPECT_EQ(doc.GetOutputFilterConstantUnit(), 1);
    EXPECT_EQ(doc.GetSignalPathClock(), 100.0);
    EXPECT_EQ(doc.GetMasterClock(), 16000.0);
    EXPECT_EQ(doc.GetPvScaling(), InputScaling{});
    EXPECT_EQ(doc.GetSpScaling(), InputScaling{});
    EXPECT_EQ(doc.GetSetPointInternal(), 0);
    EXPECT_EQ(doc.GetSetPointVoltage(), 0.0);
    EXPECT_FALSE(doc.HasOffsetCompensation());
    EXPECT_FALSE(doc.GetContinuousDownload());
    // Filter type 2, the default checked above, counts as having no output filter, even though a
    // constant of 1000 is still held for it.
    EXPECT_FALSE(doc.HasOutputFilter());
    EXPECT_TRUE(doc.HasIntegralTerm());
    EXPECT_TRUE(doc.HasDerivativeTerm());
    EXPECT_EQ(doc.Guids(), PidSavedGuids{});
    // New keeps the circuit link and the target chip type.
    EXPECT_EQ(doc.GetLinkedCircuitPath(), "/home/u/a.kd2");
    EXPECT_EQ(doc.GetTargetChipType(), 4);
    // The kept path is what answers this: a document with an empty link would ask for a circuit
    // file.
    EXPECT_FALSE(doc.NeedsCircuitFileDialog());
}

TEST_F(PIDDocTest, NewDocumentSavesTheGoldenFile) {
    CPIDDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const fs::path path = dir / "new.kpd";
    // The flag is raised first so that the check after the save proves that a successful save
    // clears it.
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.OnSaveDocument(path.string()));
    EXPECT_FALSE(doc.IsModified());
    // The fixed fields are the older file's bytes; the trailing block follows:
    // its tag, both Invert flags 0 and two empty level-shift GUID texts.
    const std::string golden = ReadAll(fs::path(KV_TEST_DATA_DIR) / "tests/data/new_document.kpd");
    ASSERT_EQ(golden.size(), 185u);
    // The length 14 is given because the text contains NULs and would otherwise end after the tag.
    // It is made up of 4 tag bytes, two flags of 4 bytes each and two empty texts of one length
    // byte each, which makes the whole file 185 + 14 = 199 bytes.
    const std::string block("KPX1\0\0\0\0\0\0\0\0\0\0", 14);
    EXPECT_EQ(ReadAll(path), golden + block);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(PIDDocTest, TrailingBlockCarriesInversionsAndLevelShifts) {
    CPIDDoc doc;
    FillNonDefault(doc);
    // The scaling is fetched, changed in one member and set again, so the other members keep what
    // FillNonDefault gave them. Pv already has Invert set there, so both flags are now 1.
    InputScaling sp = doc.GetSpScaling();
    sp.Invert = 1;
    doc.SetSpScaling(sp);
    doc.Guids().FirstLevelShift = "AB";
    doc.Guids().SecondLevelShift = "CDE";
    const std::string bytes = doc.Serialize();
    // The parts add up to 4 + 4 + 4 + 3 + 4 = 19 bytes: tag, two little-endian flags, then each
    // text behind its length byte. Octal escapes are used because a hexadecimal one would swallow
    // the letters that follow, as in \x2AB.
    const std::string block("KPX1\1\0\0\0\1\0\0\0\2AB\3CDE", 19);
    // Must stop the test when the output is too short, because the unsigned subtraction in the
    // next check would wrap to a huge offset.
    ASSERT_GE(bytes.size(), block.size());
    EXPECT_EQ(bytes.substr(bytes.size() - block.size()), block);

    CPIDDoc back;
    ASSERT_TRUE(back.Deserialize(bytes));
    EXPECT_EQ(back.GetPvScaling().Invert, 1);
    EXPECT_EQ(back.GetSpScaling().Invert, 1);
    EXPECT_EQ(back.Guids().FirstLevelShift, "AB");
    EXPECT_EQ(back.Guids().SecondLevelShift, "CDE");
    // Writing the loaded document again compares all stored fields at once, including those with
    // no check of their own above.
    EXPECT_EQ(back.Serialize(), bytes);
}

TEST_F(PIDDocTest, OlderFileWithoutTheBlockStillOpens) {
    // The golden file of a new design as written before the trailing block.
    CPIDDoc doc;
    InputScaling pv = doc.GetPvScaling();
    // Invert and the first level shift get values that a new design does not have. Only then can
    // the checks tell "left alone" from "reset to the default", while the 9s set below must give
    // way to the file's own constants.
    pv.Invert = 1;
    doc.SetPvScaling(pv);
    doc.Guids().FirstLevelShift = "kept";
    doc.SetRequestedConstants(9, 9, 9);
    ASSERT_TRUE(doc.OnOpenDocument(
        (fs::path(KV_TEST_DATA_DIR) / "tests/data/new_document.kpd").string()));
    EXPECT_EQ(doc.GetRequestedP(), 1.0);
    EXPECT_EQ(doc.GetPvScaling().Invert, 1); // not in the file: left as it was
    EXPECT_EQ(doc.Guids().FirstLevelShift, "kept");
    // Bytes after the fixed fields that are no block are ignored, as before.
    std::string bytes = ReadAll(fs::path(KV_TEST_DATA_DIR) / "tests/data/new_document.kpd");
    CPIDDoc other;
    // The four extra bytes are as long as the tag but differ from it, so the reader takes the file
    // as one without a block instead of refusing it.
    EXPECT_TRUE(other.Deserialize(bytes + "junk"));
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(PIDDocTest, NonDefaultDesignRoundTrips) {
    CPIDDoc doc;
    FillNonDefault(doc);
    const fs::path path = dir / "design.kpd";
    ASSERT_TRUE(doc.OnSaveDocument(path.string()));

    CPIDDoc back;
    // The chip type is set before the open, so finding 7 afterwards shows that reading a design
    // leaves it alone.
    back.SetTargetChipType(7);
    ASSERT_TRUE(back.OnOpenDocument(path.string()));
    EXPECT_EQ(back.Serialize(), doc.Serialize());
    EXPECT_EQ(back.Guids(), doc.Guids());
    EXPECT_EQ(back.GetLinkedCircuitPath(), doc.GetLinkedCircuitPath());
    EXPECT_EQ(back.GetRequestedI(), 0.125);
    EXPECT_EQ(back.GetOutputFilterSecondParam(), 0.7071);
    // The Invert flags travel in the trailing block; not stored: the realised
    // ranges and the target chip type.
    EXPECT_EQ(back.GetPvScaling().Invert, 1);
    EXPECT_EQ(back.GetPvScaling().RangeMin, -1.5);
    EXPECT_EQ(back.GetSpScaling().RangeMax, 1.25);
    EXPECT_EQ(back.GetTargetChipType(), 7);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(PIDDocTest, StringPrefixForms) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // Lengths up to 254 take one byte. From 255 on, 0xFF announces a 16-bit little-endian length,
    // so 255 becomes FF FF 00. The 16-bit value 0xFFFE is the mark for wide text and 0xFFFF
    // announces a 32-bit length, so 0xFFFD is the last length that fits 16 bits and 0xFFFE already
    // needs seven prefix bytes. Prefixes holding a NUL need an explicit size.
    const Case cases[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {0xFFFD, "\xFF\xFD\xFF"},
        {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
    };
    for (const Case& c : cases) {
        CPIDDoc doc;
        doc.SetLinkedCircuitPath(std::string(c.length, 'x'));
        const std::string bytes = doc.Serialize();
        // The fields before the text have a fixed size, 12 + 120 + 12 + 16 + 1 = 161 bytes, so the
        // prefix starts here whatever the length of the text.
        EXPECT_EQ(bytes.substr(161, c.prefix.size()), c.prefix) << c.length;
        CPIDDoc back;
        ASSERT_TRUE(back.Deserialize(bytes)) << c.length;
        EXPECT_EQ(back.GetLinkedCircuitPath().size(), c.length);
    }
}

TEST_F(PIDDocTest, WideStringIsReadAsUtf8) {
    CPIDDoc doc;
    std::string bytes = doc.Serialize();
    // Field 25 (at byte 161): 0xFF, marker 0xFFFE, then three 16-bit characters "a", U+00E9, U+20AC.
    const std::string wide("\xFF\xFE\xFF\x03" "a\x00\xE9\x00\xAC\x20", 10);
    // The one byte replaced is the zero length of the empty link. The literal above is split
    // before "a" because that letter is a hexadecimal digit and would be read as part of \x03.
    bytes.replace(161, 1, wide);
    CPIDDoc back;
    ASSERT_TRUE(back.Deserialize(bytes));
    EXPECT_EQ(back.GetLinkedCircuitPath(), "a\xC3\xA9\xE2\x82\xAC");
    // Surrogate pairs become one four-byte character; a lone surrogate is "?".
    static const struct {
        std::string units; // 16-bit little-endian units
        std::string utf8;
    } rows[] = {
        {std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},           // U+1F600
        {std::string("\xFF\xDB\xFF\xDF", 4), "\xF4\x8F\xBF\xBF"},           // U+10FFFF
        {std::string("\x00\xD8\x00\xDC", 4), "\xF0\x90\x80\x80"},           // U+10000
        {std::string("\x3D\xD8", 2), "?"},                                    // high, at the end
        {std::string("\x00\xDE\x41\x00", 4), "?A"},                          // low alone
        {std::string("\x3D\xD8\x41\x00", 4), "?A"},                          // high, then no low
        {std::string("\xFF\x07\x00\x08", 4), "\xDF\xBF\xE0\xA0\x80"},      // U+07FF, U+0800
    };
    for (const auto& r : rows) {
        std::string file = doc.Serialize();
        // The length of a wide text counts 16-bit units, not bytes: four bytes give 2. The cast to
        // one byte is enough because the table's texts are at most two units long.
        std::string field = std::string("\xFF\xFE\xFF", 3) +
                            static_cast<char>(r.units.size() / 2) + r.units;
        file.replace(161, 1, field);
        CPIDDoc one;
        ASSERT_TRUE(one.Deserialize(file));
        EXPECT_EQ(one.GetLinkedCircuitPath(), r.utf8);
    }
}

TEST_F(PIDDocTest, BadFilesGiveTheirMessages) {
    CPIDDoc good;
    FillNonDefault(good);
    const std::string bytes = good.Serialize();
    struct Case {
        const char* name;
        std::string content;
    };
    // The first two contents end inside the fixed fields, and the third lacks the last byte of the
    // trailing block. "hugelength" announces 0x7FFFFFFF characters with nothing behind them, so
    // the length has to be checked against the bytes that are left. "twomarkers" repeats the
    // wide-text mark where a length must stand.
    const Case cases[] = {
        {"empty.kpd", ""},
        {"short.kpd", bytes.substr(0, 100)},
        {"nolastguid.kpd", bytes.substr(0, bytes.size() - 1)},
        {"hugelength.kpd", bytes.substr(0, 161) + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7)},
        {"twomarkers.kpd", bytes.substr(0, 161) + std::string("\xFF\xFE\xFF\xFF\xFE\xFF\x00", 7)},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / c.name;
        WriteAll(path, c.content);
        CPIDDoc doc;
        doc.SetRequestedConstants(9, 9, 9);
        // All rows share the fixture's sink, so it is emptied for the count below to mean the
        // boxes of this one open.
        sink.shown.clear();
        EXPECT_FALSE(doc.OnOpenDocument(path.string())) << c.name;
        ASSERT_EQ(sink.shown.size(), 1u) << c.name;
        EXPECT_EQ(sink.shown[0].text, "Unexpected file format.") << c.name;
        EXPECT_EQ(sink.shown[0].caption, "KorvanePID");
        EXPECT_EQ(sink.shown[0].type, unsigned(kMbIconExclamation));
        EXPECT_EQ(doc.GetRequestedP(), 9.0) << c.name; // a failed open changes nothing
    }
}

TEST_F(PIDDocTest, EveryTruncationIsRefused) {
    CPIDDoc good;
    FillNonDefault(good);
    const std::string bytes = good.Serialize();
    // Ending exactly after the fixed fields is an older file; every other cut,
    // inside the fixed fields or inside the trailing block, is refused.
    const std::size_t fixedEnd = bytes.rfind(kKpdTrailingTag);
    ASSERT_NE(fixedEnd, std::string::npos);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        CPIDDoc doc;
        if (n == fixedEnd) {
            EXPECT_TRUE(doc.Deserialize(std::string_view(bytes).substr(0, n)));
            continue;
        }
        // A cut inside the tag leaves bytes that are no block: ignored.
        if (n > fixedEnd && n < fixedEnd + kKpdTrailingTag.size()) {
            EXPECT_TRUE(doc.Deserialize(std::string_view(bytes).substr(0, n))) << n;
            continue;
        }
        EXPECT_FALSE(doc.Deserialize(std::string_view(bytes).substr(0, n))) << n;
        // A refused read must leave the document as it was, and as this one was newly made, it
        // must still serialise like a fresh one.
        EXPECT_EQ(doc.Serialize(), CPIDDoc().Serialize()) << n;
    }
}

TEST_F(PIDDocTest, FileErrorsGiveTheirMessages) {
    const fs::path folder = dir / "folder.kpd";
    fs::create_directories(folder);
    struct Case {
        fs::path path;
        std::string text;
    };
    // The first two rows show that a missing folder gives the same text as a missing file, and
    // that the text names the file without its folder. The last two paths exist but are no regular
    // files: a folder and a character device.
    const Case cases[] = {
        {dir / "missing.kpd",
         "missing.kpd\nCannot find this file.\nPlease verify that the correct path and file name are given."},
        {dir / "nofolder" / "x.kpd",
         "x.kpd\nCannot find this file.\nPlease verify that the correct path and file name are given."},
        {folder, "Failed to open document."},
        {"/dev/null", "Failed to open document."},
    };
    for (const Case& c : cases) {
        CPIDDoc doc;
        sink.shown.clear();
        EXPECT_FALSE(doc.OnOpenDocument(c.path.string())) << c.path;
        ASSERT_EQ(sink.shown.size(), 1u) << c.path;
        EXPECT_EQ(sink.shown[0].text, c.text) << c.path;
    }
}

TEST_F(PIDDocTest, SuppressErrorBoxesShowsNothing) {
    CPIDDoc doc;
    doc.SetSuppressErrorBoxes(true);
    // The open still reports failure through its return value; only the box is left out.
    EXPECT_FALSE(doc.OnOpenDocument((dir / "missing.kpd").string()));
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(PIDDocTest, FailedSaveOverAFolderKeepsIt) {
    const fs::path path = dir / "taken.kpd";
    fs::create_directories(path);
    // With a file inside, the folder cannot be replaced by a plain rename or removed as an empty
    // one, so the save fails for root as well and no change of user is needed.
    WriteAll(path / "inside", "old bytes");
    CPIDDoc doc;
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.OnSaveDocument(path.string()));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadAll(path / "inside"), "old bytes");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_NE(sink.shown[0].text.find("taken.kpd"), std::string::npos);
    // The iterator does not descend into folders, so "taken.kpd" counts as one entry and its
    // content is not counted. A temporary file left next to it would make two.
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++left;
    EXPECT_EQ(left, 1u); // no temporary file stays behind
}

// What a save of a modified design did.
struct SaveOutcome {
    // The defaults describe the opposite of what the calling test expects. An outcome that was
    // never filled in, for example because no pipe could be made, therefore fails the test instead
    // of passing it.
    bool saved = true;
    bool modified = false;
    std::vector<std::string> shown; // the texts of the boxes
};

SaveOutcome SaveModifiedDesign(const fs::path& path, RecordingMessageSink& sink) {
    CPIDDoc doc;
    doc.SetModifiedFlag();
    SaveOutcome o;
    o.saved = doc.OnSaveDocument(path.string());
    o.modified = doc.IsModified();
    // Copies whatever the sink holds, so boxes shown before the call would be included; the
    // calling test has shown none by then.
    for (const MessageRequest& m : sink.shown)
        o.shown.push_back(m.text);
    return o;
}

// The save as an ordinary user, whoever runs the test: root writes into a read-only folder,
// so under root (as CI runs) the save runs in a child process as the user id 65534 ("nobody"),
// whose outcome comes back through a pipe: saved, modified, then each box text after a NUL.
SaveOutcome SaveModifiedDesignAsAUser(const fs::path& path, RecordingMessageSink& sink) {
    // An ordinary user is already bound by the folder's permissions, so the save can run in this
    // process.
    if (::geteuid() != 0)
        return SaveModifiedDesign(path, sink);
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // A lone "-" tells the parent that the change of user failed. A real report starts with
        // "0" or "1".
        std::string report = "-";
        // The group has to change first: after setuid the process is no longer root and may not
        // change its group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            // After the fork the child works on its own copy of the sink, which the parent cannot
            // see. That is why the box texts have to travel through the pipe.
            const SaveOutcome o = SaveModifiedDesign(path, sink);
            report = std::string(o.saved ? "1" : "0") + (o.modified ? "1" : "0");
            for (const std::string& text : o.shown)
                report += std::string(1, '\0') + text;
        }
        // The child leaves with _exit, so it runs neither the fixture's TearDown, which would
        // delete the folder under the parent, nor exit handlers, nor a second flush of buffered
        // output.
        [[maybe_unused]] ssize_t n = ::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    // The loop ends when read returns 0, which needs every writing end closed; hence the parent
    // closes its own one first. Reading comes before waitpid so that a long report cannot leave
    // the child blocked on a full pipe.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // EXPECT does not end the function, so the same condition is tested again below before the
    // report is taken apart.
    EXPECT_EQ(report.size() >= 2 && report[0] != '-', true) << "the child could not become a user";
    SaveOutcome o;
    if (report.size() < 2 || report[0] == '-')
        return o;
    o.saved = report[0] == '1';
    o.modified = report[1] == '1';
    // The search starts behind the two flag characters. For "01", NUL, "A", NUL, "B", at is 2 and
    // next is 4, which gives "A"; then at is 4 and next is npos, which gives "B" and ends the
    // loop.
    for (std::size_t at = report.find('\0', 2); at != std::string::npos;) {
        const std::size_t next = report.find('\0', at + 1);
        o.shown.push_back(report.substr(at + 1, next == std::string::npos ? next : next - at - 1));
        at = next;
    }
    return o;
}

TEST_F(PIDDocTest, FailedSaveKeepsTheOldFile) {
    const fs::path path = dir / "keep.kpd";
    WriteAll(path, "old bytes");
    // The folder loses its write permission while the old file keeps its own mode, so nothing new
    // can be created beside the file. Under root the folder belongs to root, and the child's user
    // has no rights in it at all.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const SaveOutcome o = SaveModifiedDesignAsAUser(path, sink);
    // The permission comes back before the checks, so the folder is usable again even if the
    // ASSERT below ends the test early.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_FALSE(o.saved);
    EXPECT_TRUE(o.modified);
    EXPECT_EQ(ReadAll(path), "old bytes");
    ASSERT_EQ(o.shown.size(), 1u);
    EXPECT_NE(o.shown[0].find("keep.kpd"), std::string::npos) << o.shown[0];
}

TEST_F(PIDDocTest, FailureTexts) {
    struct Case {
        DocFailure failure;
        bool saving;
        std::string text;
    };
    // The saving flag selects the wording for AccessDenied and Generic. A cancelled operation has
    // an empty text, as the user needs no message about their own choice.
    const Case cases[] = {
        {DocFailure::FormatError, false, "Unexpected file format."},
        {DocFailure::DiskFull, true, "Destination disk drive is full."},
        {DocFailure::AccessDenied, false, "Unable to read from a.kpd, it is opened by someone else."},
        {DocFailure::AccessDenied, true, "Unable to write to a.kpd, it is read-only or opened by someone else."},
        {DocFailure::Generic, false, "Failed to open document."},
        {DocFailure::Generic, true, "Failed to save document."},
        {DocFailure::UserCancelled, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocFailureText(c.failure, c.saving, "a.kpd"), c.text);
}

TEST(PIDDocNames, Tables) {
    // Numbers just outside the table, -1 below and 11 above, give the placeholder name, while 10
    // is still a chip.
    EXPECT_STREQ(ChipTypeName(-1), "<No Chip>");
    EXPECT_STREQ(ChipTypeName(4), "KV642R2");
    EXPECT_STREQ(ChipTypeName(10), "KV572R4");
    EXPECT_STREQ(ChipTypeName(11), "<No Chip>");
    EXPECT_STREQ(ControllerTypeName(3), "PID");
    EXPECT_STREQ(FilterTypeName(1), "Biquadratic");
    EXPECT_STREQ(FilterUnitName(2), "rad/s (Wo)");
}

TEST(PIDDocNames, SuggestedCircuitFileName) {
    // An ending is replaced when the dot is the fourth character from the end, whatever the
    // letters are, so ".txt" goes too. In "motor.kpd2" and "m.k" the dot stands elsewhere and
    // ".kd2" is appended to the whole title.
    const std::pair<const char*, const char*> cases[] = {
        {"motor.kpd", "motor.kd2"},
        {"MOTOR.KPD", "MOTOR.kd2"},
        {"Untitled", "Untitled.kd2"},
        {"ab", "ab.kd2"},
        {".kpd", ".kd2"},
        {"motor.txt", "motor.kd2"},
        {"motor.kpd2", "motor.kpd2.kd2"},
        {"m.k", "m.k.kd2"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(SuggestedCircuitFileName(title), name);
}

// Beside a design: its folder or below it, after links and ".." are resolved.
TEST(PIDDocNames, CircuitBesideDesign) {
    // There is no fixture here, so the test makes and removes its own tree. The file loop.kpd is
    // never created: only the folders have to exist for the answers.
    const fs::path root = fs::temp_directory_path() / ("pidbeside_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "designs" / "sub");
    fs::create_directories(root / "designs2");
    fs::create_directories(root / "other");
    fs::create_directory_symlink(root / "other", root / "designs" / "away");
    const std::string kpd = (root / "designs" / "loop.kpd").string();
    const std::string r = root.string();
    const std::pair<std::string, bool> cases[] = {
        {r + "/designs/loop.kd2", true},
        {r + "/designs/sub/loop.kd2", true},
        {r + "/designs/./loop.kd2", true},
        {r + "/designs/sub/../loop.kd2", true},
        {r + "/designs/new/deeper/loop.kd2", true}, // folders not made yet
        {r + "/designs", false},                     // the folder itself
        {r + "/designs/", false},
        {r + "/designs2/loop.kd2", false},           // a name that only starts alike
        {r + "/other/loop.kd2", false},
        {r + "/designs/../other/loop.kd2", false},
        {r + "/designs/away/loop.kd2", false},      // a link that leads out
        {r + "/loop.kd2", false},
        {"/etc/passwd", false},
        {"loop.kd2", false},                          // relative: KD20's folder decides
        {"designs/loop.kd2", false},
        {"", false},
    };
    for (const auto& [circuit, beside] : cases)
        EXPECT_EQ(CircuitBesideDesign(circuit, kpd), beside) << circuit;
    // A design named through a relative path or a link is its real folder.
    const fs::path cwd = fs::current_path();
    // The current folder belongs to the whole process, so it is put back before the tree is
    // removed; other tests would otherwise start in a deleted folder.
    fs::current_path(root);
    EXPECT_TRUE(CircuitBesideDesign(r + "/designs/sub/x.kd2", "designs/loop.kpd"));
    // The link "away" leads to "other", so the design's real folder is "other": a circuit there is
    // beside it, one in "designs" is not.
    EXPECT_TRUE(CircuitBesideDesign(r + "/other/x.kd2", "designs/away/loop.kpd"));
    EXPECT_FALSE(CircuitBesideDesign(r + "/designs/x.kd2", "designs/away/loop.kpd"));
    fs::current_path(cwd);
    fs::remove_all(root);
}

// A plain save asks for the circuit file while the linked circuit is one the
// design brought along; choosing a path (or clearing it) ends that, and so
// does reading a design.
TEST(PIDDocNames, ACircuitNotChosenHereIsAskedForOnSave) {
    CPIDDoc doc;
    doc.SetLinkedCircuitPath("/elsewhere/loop.kd2");
    doc.OnFileSave();
    EXPECT_FALSE(doc.NeedsCircuitFileDialog());
    doc.SetCircuitNotChosenHere();
    EXPECT_TRUE(doc.NeedsCircuitFileDialog());
    // A plain save does not clear the mark; only choosing a path, reading a design or starting a
    // new one does so in this test.
    doc.OnFileSave();
    EXPECT_TRUE(doc.NeedsCircuitFileDialog());
    doc.SetLinkedCircuitPath("/home/me/loop.kd2");
    EXPECT_FALSE(doc.NeedsCircuitFileDialog());
    const std::string bytes = doc.Serialize();
    doc.SetCircuitNotChosenHere();
    EXPECT_EQ(doc.Serialize(), bytes); // not stored in the design
    ASSERT_TRUE(doc.Deserialize(bytes));
    EXPECT_FALSE(doc.GetCircuitNotChosenHere());
    doc.SetCircuitNotChosenHere();
    // A new document keeps the circuit path but drops the mark, so the kept path counts as chosen
    // here.
    doc.OnNewDocument();
    EXPECT_FALSE(doc.GetCircuitNotChosenHere());
}

TEST(PIDDocClocks, FindClockDividers) {
    struct Case {
        double master, requested, realised;
        int larger, smaller;
    };
    // The realised clock is master / (larger * smaller): 16000 / 160 = 100. A request of 3000
    // would need a divider of 5.33; 4 is used and the clock ends above the request at 4000. A
    // request above the master clock gets the master clock itself. The product 508 could also be
    // 254 times 2, but the pair 508 and 1 is expected.
    const Case cases[] = {
        {16000, 100, 100, 160, 1},
        {16000, 3000, 4000, 4, 1},
        {16000, 20000, 16000, 1, 1},
        {16000, 0.05, 16000.0 / (510 * 510), 510, 510}, // the largest dividers
        {16000, 16000.0 / 509, 16000.0 / 508, 508, 1}, // the first pair found of that product
    };
    for (const Case& c : cases) {
        // The argument is read as the request and overwritten with the realised clock, so each row
        // works on a copy.
        double requested = c.requested;
        int larger = 0, smaller = 0;
        CPIDDoc::FindClockDividers(c.master, requested, larger, smaller);
        EXPECT_DOUBLE_EQ(requested, c.realised) << c.requested;
        EXPECT_EQ(larger, c.larger) << c.requested;
        EXPECT_EQ(smaller, c.smaller) << c.requested;
    }
    CPIDDoc doc;
    EXPECT_DOUBLE_EQ(doc.RealizedSignalPathClock(), 100.0);
}

TEST(PIDDocCommands, SaveAsAsksAgain) {
    CPIDDoc doc;
    EXPECT_TRUE(doc.NeedsCircuitFileDialog());
    doc.SetLinkedCircuitPath("/c/a.kd2");
    EXPECT_FALSE(doc.NeedsCircuitFileDialog());
    // Saving under another name asks again even though a path is set; a plain save afterwards
    // withdraws the question.
    doc.OnFileSaveAs();
    EXPECT_TRUE(doc.NeedsCircuitFileDialog());
    doc.OnFileSave();
    EXPECT_FALSE(doc.NeedsCircuitFileDialog());
}

namespace {

// Field 25, the linked circuit, follows 3 ints, 15 doubles, 3 ints, 2 doubles and a byte.
constexpr std::size_t kLinkedCircuitOffset = 161;

// Handles only the one-byte length form, so the path must have at most 254 characters. The cast to
// unsigned char keeps lengths above 127 from turning negative.
std::string LinkedCircuitField(const std::string& bytes) {
    const auto length = static_cast<unsigned char>(bytes.at(kLinkedCircuitOffset));
    return bytes.substr(kLinkedCircuitOffset + 1, length);
}

} // namespace

// A design and its circuit moved together (a folder copied or mailed): a circuit in the
// design's folder is stored relative to it and found in the new place; any other is stored as
// given, and a file of the older absolute form reads as it always did.
TEST_F(PIDDocTest, ALinkedCircuitBesideTheDesignMovesWithIt) {
    const std::string a = (dir / "A").string() + "/", b = (dir / "B").string() + "/";
    // In the third row the path is simplified before it is stored, although folder "x" does not
    // exist. "Aside" begins with the same letter as folder "A" but is a different folder, so its
    // path stays absolute.
    const struct {
        std::string linked, stored, reopened;
    } rows[] = {
        {a + "loop.kd2", "./loop.kd2", b + "loop.kd2"},
        {a + "circuits/loop.kd2", "./circuits/loop.kd2", b + "circuits/loop.kd2"},
        {a + "x/../loop.kd2", "./loop.kd2", b + "loop.kd2"},
        {"/elsewhere/loop.kd2", "/elsewhere/loop.kd2", "/elsewhere/loop.kd2"},
        {(dir / "Aside" / "loop.kd2").string(), (dir / "Aside" / "loop.kd2").string(),
         (dir / "Aside" / "loop.kd2").string()},
    };
    for (const auto& row : rows) {
        // The previous row renamed A to B, so both are cleared; a rename onto a folder with files
        // in it would fail.
        fs::remove_all(dir / "A");
        fs::remove_all(dir / "B");
        fs::create_directories(dir / "A");
        CPIDDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        doc.SetLinkedCircuitPath(row.linked);
        ASSERT_TRUE(doc.OnSaveDocument(a + "loop.kpd"));
        EXPECT_EQ(LinkedCircuitField(ReadAll(a + "loop.kpd")), row.stored) << row.linked;
        EXPECT_EQ(doc.GetLinkedCircuitPath(), row.linked) << "saving keeps the document's path";
        fs::rename(dir / "A", dir / "B");
        CPIDDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(b + "loop.kpd"));
        EXPECT_EQ(reopened.GetLinkedCircuitPath(), row.reopened) << row.linked;
        // The circuit must be beside the design exactly when its stored form is relative; rfind
        // with position 0 tests whether the text starts with "./".
        EXPECT_EQ(CircuitBesideDesign(reopened.GetLinkedCircuitPath(), b + "loop.kpd"),
                  row.stored.rfind("./", 0) == 0)
            << row.linked;
    }
    // The older form: an absolute path naming folder A, read unchanged after the move.
    fs::remove_all(dir / "B");
    fs::create_directories(dir / "B");
    CPIDDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetLinkedCircuitPath("/elsewhere/loop.kd2");
    ASSERT_TRUE(doc.OnSaveDocument(b + "old.kpd"));
    std::string bytes = ReadAll(b + "old.kpd");
    const std::string old = a + "loop.kd2";
    // "/elsewhere/loop.kd2" has 19 characters, so one length byte and 19 characters are exchanged
    // for the new length byte and path. The fields behind them move along unchanged.
    bytes.replace(kLinkedCircuitOffset, 1 + 19,
                  std::string(1, static_cast<char>(old.size())) + old);
    WriteAll(dir / "B" / "old.kpd", bytes);
    CPIDDoc older;
    ASSERT_TRUE(older.OnOpenDocument(b + "old.kpd"));
    EXPECT_EQ(older.GetLinkedCircuitPath(), old);
    EXPECT_FALSE(CircuitBesideDesign(older.GetLinkedCircuitPath(), b + "old.kpd"));
}
