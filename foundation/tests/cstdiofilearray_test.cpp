/*
 * Tests the line reader that the text formats are read through, and the bounded file read beside
 * it. Lines come from a file, plain or packed, from a text, or from a line array that is copied or
 * borrowed; after that the same calls walk them. The current line number is the shared state: it
 * names the line read last, reading moves it on, UngetLine moves it back, and errors added without
 * a number take it. Loading gives the number of lines, or -1 with an error text when a file is
 * refused.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "f1_test_util.h"
#include "foundation/Compression.h"
#include "foundation/FileRead.h"
#include "foundation/cStdioFileArray.h"

using f1test::WriteFile;

TEST(LineReader, PlainTextKeepsLineEnds) {
    std::string path = WriteFile("plain.cam", "KDVERSION: 2.0.0\r\nMODULE:\n\nENDMODULE:");
    cStdioFileArray f;
    ASSERT_EQ(f.Open(path), 4);
    EXPECT_EQ(f.GetLine(1), "KDVERSION: 2.0.0\r\n");
    EXPECT_EQ(f.GetLine(3), "\n");
    EXPECT_EQ(f.GetLine(4), "ENDMODULE:\n"); // a last line without a line end gets one
    // Past the last line the result is "", while a blank line is "\n". Since stored lines keep
    // their end, an empty string can serve as the end mark, and the loops further down rely on
    // that.
    EXPECT_EQ(f.GetLine(5), "");
    EXPECT_EQ(f.GetSourceText(), path);
    EXPECT_EQ(f.GetPathName(), path);
    EXPECT_FALSE(f.HasErrors());
}

TEST(LineReader, CompressedFileIsDetectedAndInflated) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i) + " of a compressed circuit\n";
    ByteBuffer packed = PackText(text);
    // Makes sure that the sample is recognised at all; otherwise the file below would not test the
    // inflating path.
    ASSERT_TRUE(LooksCompressed(packed.data(), packed.size()));
    std::string path = WriteFile("packed.kd2", packed);
    cStdioFileArray f;
    ASSERT_EQ(f.ReadFileIntoBuffer(path), 5000);
    EXPECT_EQ(f.GetLine(1), "line 0 of a compressed circuit\n");
    EXPECT_EQ(f.GetLine(5000), "line 4999 of a compressed circuit\n");
    EXPECT_EQ(f.JoinLinesFrom(1), text);
}

// The inflate hands its text on in windows of 64 KiB: a compressed file gives the lines of
// its text wherever a window ends (a line ending just before, at or after the edge, a line
// end "\r\n" cut between two windows, a line running over several windows, a last line
// without an end), and a NUL byte beyond the first window is found in its line.
TEST(LineReader, ACompressedFileGivesItsLinesWhereverTheInflatedPiecesEnd) {
    // Has to match the largest piece the inflate hands on. With another size there the cases would
    // still pass, but their line ends would no longer lie at an edge.
    constexpr std::size_t kWindow = 64 * 1024;
    // Gives exactly length characters closed by end. Full lines have 8 characters; for 65536 the
    // loop stops at 65528, and 7 fillers plus "\n" make up the rest. The loop leaves at least 3
    // characters free, so the filler count cannot go below zero for the one-character ends used
    // here.
    auto filled = [](std::size_t length, const std::string& end) {
        std::string t;
        while (t.size() + 10 < length)
            t += "0123456789"[t.size() % 10] + std::string("_ab_cd\n");
        t += std::string(length - t.size() - end.size(), 'z') + end;
        return t;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a line ends one byte before the edge", filled(kWindow - 1, "\n") + "next\n"},
        {"a line ends at the edge", filled(kWindow, "\n") + "next\n"},
        {"a line ends one byte after the edge", filled(kWindow + 1, "\n") + "next\n"},
        {"\\r\\n cut by the edge", filled(kWindow, "\r") + "\nnext\r\n"},
        {"a line over three windows", "first\n" + std::string(3 * kWindow, 'w') + "\nlast\n"},
        {"the last line has no end", filled(2 * kWindow + 5, "\n") + "no end"},
        {"the text ends at the edge without a line end", filled(kWindow, "x")},
        {"one line end only", "\n"},
        {"no text", ""},
    };
    for (const Case& c : cases) {
        cStdioFileArray f;
        // The split of the unpacked text is the reference, so the window edges must leave no
        // trace. For the case without text it has no lines, and Open must then return 0, not the
        // -1 of a failure.
        const LineArray expected = cStdioFileArray::SplitIntoLines(c.text);
        ASSERT_EQ(f.Open(WriteFile("windows.kd2", PackText(c.text))),
                  static_cast<int>(expected.size()))
            << c.name;
        EXPECT_EQ(f.GetLines(), expected) << c.name;
    }
    // The text so far has 65533 characters, so "abc" fills the first window, "d" opens the second
    // and the NUL follows at index 65537. The line that holds it is thus cut by the edge.
    std::string nul = filled(kWindow - 3, "\n"); // its lines end 3 bytes before the edge
    // One more than the filled lines, because the NUL is in the line that starts right after them.
    const int line = static_cast<int>(cStdioFileArray::SplitIntoLines(nul).size()) + 1;
    nul += std::string("ab") + "cd" + '\0' + "ef\nafter\n"; // its NUL is past the edge
    const std::string path = WriteFile("nul_window.kd2", PackText(nul));
    cStdioFileArray f;
    EXPECT_EQ(f.Open(path), -1);
    EXPECT_EQ(f.GetErrorText(),
              "File " + path + " holds a NUL byte in line " + std::to_string(line) + ".\n");
    // The lines of the first window were complete before the NUL turned up; a refused file must
    // not leave them in the reader.
    EXPECT_EQ(f.GetLineCount(), 0);
}

TEST(LineReader, LargeCompressedFileIsNotCappedAt100000Bytes) {
    std::string text;
    // One repeated line packs very small, so it is the expanded size of 3 million characters that
    // is tested here, not the size of the file.
    while (text.size() < 3'000'000)
        text += "SAVED_VARIABLES: \"a fairly long block name to fill the file\"\n";
    std::string path = WriteFile("big.kd2", PackText(text));
    cStdioFileArray f;
    ASSERT_GT(f.Open(path), 0);
    EXPECT_EQ(f.JoinLinesFrom(1), text);
}

TEST(LineReader, TruncatedCompressedFileGivesClearError) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "some text " + std::to_string(i * 7919) + "\n";
    ByteBuffer packed = PackText(text);
    // The front half still begins like packed data, so the reader must report the damage instead
    // of showing the bytes as text lines.
    packed.resize(packed.size() / 2);
    std::string path = WriteFile("truncated.kd2", packed);
    cStdioFileArray f;
    EXPECT_EQ(f.Open(path), -1);
    EXPECT_NE(f.GetErrorText().find("is compressed but cannot be expanded"), std::string::npos)
        << f.GetErrorText();
    EXPECT_NE(f.GetErrorText().find("truncated"), std::string::npos) << f.GetErrorText();
}

TEST(LineReader, GarbageAfterValidHeaderGivesClearError) {
    ByteBuffer packed = PackText(std::string(1000, 'x'));
    // Starts at 2 to keep the first two bytes as packed. They make the file count as compressed,
    // so the damage gives an error; the test after this one shows the other outcome, high bytes
    // without such a start.
    for (std::size_t i = 2; i < packed.size(); ++i)
        packed[i] = static_cast<unsigned char>(i * 37 + 11);
    std::string path = WriteFile("garbage.kd2", packed);
    cStdioFileArray f;
    EXPECT_EQ(f.Open(path), -1);
    EXPECT_NE(f.GetErrorText().find("cannot be expanded"), std::string::npos);
}

TEST(LineReader, HighBytesThatAreNoCompressedDataReadAsText) {
    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow, and "e" is one. The high bytes lie within the first 100, so LooksCompressed alone
    // would say yes; the reader must still fall back to plain text.
    std::string path = WriteFile("utf8.cam", "// Gr\xC3\xBC\xC3\x9F"
                                             "e\nMODULE:\n");
    cStdioFileArray f;
    ASSERT_EQ(f.Open(path), 2);
    EXPECT_EQ(f.GetLine(2), "MODULE:\n");
}

// No text line holds a NUL byte (the tokenizer would end the line there): a file holding one,
// plain or compressed, is refused with the number of the line, which the error list keeps.
TEST(LineReader, NulByteIsRefusedWithItsLine) {
    // The NUL is added as a char, since a literal turned into a std::string would end at it. It
    // sits inside a quoted token, which gives it no exemption.
    const std::string text = std::string("MODULE:\nRADIO: \"a") + '\0' + "b\" c\nENDMODULE:\n";
    for (bool packed : {false, true}) {
        const std::string path =
            packed ? WriteFile("nul_packed.cam", PackText(text)) : WriteFile("nul.cam", text);
        // The packed variant also has a ".cam" name: the content decides whether a file is
        // inflated, not its extension.
        cStdioFileArray f;
        EXPECT_EQ(f.Open(path), -1) << packed;
        EXPECT_EQ(f.GetErrorText(), "File " + path + " holds a NUL byte in line 2.\n");
        ASSERT_EQ(f.GetErrors().size(), 1u);
        EXPECT_EQ(f.GetErrors()[0].line, 2);
        EXPECT_EQ(f.GetLineCount(), 0);
    }
    cStdioFileArray last;
    // Here the NUL is the whole third line and has no line end after it, so the check must also
    // cover an unfinished last line.
    EXPECT_EQ(last.Open(WriteFile("nul_last.cam", std::string("A\nB\n") + '\0')), -1);
    EXPECT_EQ(last.GetErrors().at(0).line, 3);
}

TEST(LineReader, MissingFile) {
    cStdioFileArray f;
    EXPECT_EQ(f.Open("/nonexistent/x.cam"), -1);
    EXPECT_EQ(f.GetErrorText(), "Can't open file /nonexistent/x.cam. Is path name correct?\n");
}

TEST(LineReader, FoldersPipesAndHugeFilesAreRefusedWithoutReading) {
    namespace fs = std::filesystem;
    const fs::path folder = f1test::ScratchDir() / "a_folder.kd2";
    fs::create_directories(folder);
    const fs::path pipe = f1test::ScratchDir() / "a_pipe.kd2";
    // A pipe left by an earlier run would make mkfifo fail, as it does not replace an existing
    // path.
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0); // opening it to read would wait for a writer
    const std::string huge = WriteFile("huge.kd2", "");
    // One byte over the limit is the smallest size that must be refused.
    fs::resize_file(huge, cStdioFileArray::kMaxFileSize + 1); // sparse: costs no disk space
    const struct {
        std::string path;
        std::string error;
    } rows[] = {
        {folder.string(), "Can't open file " + folder.string() + ". Is path name correct?\n"},
        {pipe.string(), "Can't open file " + pipe.string() + ". Is path name correct?\n"},
        {huge, "File " + huge + " is too large to be read.\n"},
    };
    for (const auto& r : rows) {
        cStdioFileArray f;
        EXPECT_EQ(f.Open(r.path), -1) << r.path;
        EXPECT_EQ(f.GetErrorText(), r.error);
        EXPECT_EQ(f.GetLineCount(), 0);
    }
    fs::remove(huge);
}

TEST(ReadRegularFile, TheBoundAndWhatIsNoFile) {
    namespace fs = std::filesystem;
    using Status = FileReadResult::Status;
    const std::uintmax_t bound = 4096;
    const std::string at = WriteFile("bound_at.khf", std::string(bound, 'D'));
    const std::string below = WriteFile("bound_below.khf", std::string(bound - 1, 'D'));
    const std::string above = WriteFile("bound_above.khf", std::string(bound + 1, 'D'));
    const std::string empty = WriteFile("bound_empty.khf", "");
    const fs::path folder = f1test::ScratchDir() / "bound_folder.khf";
    fs::create_directories(folder);
    const fs::path pipe = f1test::ScratchDir() / "bound_pipe.khf";
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0); // opening it to read would wait for a writer
    // The bound is inclusive: 4096 bytes are read, 4097 are refused, and then no data is given,
    // not the first 4096 bytes. An empty file is Ok with size 0, as large as the data of a
    // failure, so callers must look at the status and not at the size.
    const struct {
        std::string path;
        Status status;
        std::size_t size;
    } rows[] = {
        {at, Status::Ok, bound},
        {below, Status::Ok, bound - 1},
        {empty, Status::Ok, 0},
        {above, Status::TooLarge, 0},
        {folder.string(), Status::NotAFile, 0},
        {pipe.string(), Status::NotAFile, 0},
        {(f1test::ScratchDir() / "bound_missing.khf").string(), Status::CannotOpen, 0},
    };
    for (const auto& r : rows) {
        const FileReadResult read = ReadRegularFile(r.path, bound);
        EXPECT_EQ(read.status, r.status) << r.path;
        EXPECT_EQ(read.data.size(), r.size) << r.path;
    }
    EXPECT_TRUE(IsRegularFileAt(at));
    EXPECT_FALSE(IsRegularFileAt(pipe.string()));
    // A pipe tells the two questions apart: something lies at the path, but it is no regular file.
    EXPECT_TRUE(SomethingLiesAt(pipe.string()));
    EXPECT_FALSE(SomethingLiesAt((f1test::ScratchDir() / "bound_missing.khf").string()));
}

TEST(LineReader, NextLineUngetAndNumbers) {
    cStdioFileArray f("memoryfile.mem", {"a\n", "bb\n", "ccc\n"});
    char buf[3];
    EXPECT_EQ(f.GetLineNumber(), 0);
    EXPECT_TRUE(f.NextLine(buf, sizeof buf));
    EXPECT_STREQ(buf, "a\n");
    EXPECT_TRUE(f.NextLine(buf, sizeof buf));
    EXPECT_STREQ(buf, "bb"); // cut to the size
    EXPECT_EQ(f.GetLineNumber(), 2);
    EXPECT_EQ(f.GetCurrentLine(), "bb\n");
    EXPECT_EQ(f.GetCurrentLineString(1), "b");
    f.UngetLine();
    EXPECT_EQ(f.GetCurrentLineNumber(), 1);
    EXPECT_EQ(f.ReadNextLine(), "bb\n");
    EXPECT_EQ(f.ReadNextLine(), "ccc\n");
    EXPECT_TRUE(f.AtEnd());
    EXPECT_FALSE(f.NextLine(buf, sizeof buf));
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(f.ReadNextLine(buf, sizeof buf));
    EXPECT_STREQ(buf, "");
    // The failed reads at the end did not move the number past the last line.
    EXPECT_EQ(f.GetLineNumber(), 3);
    f.SetLineNumber(1);
    EXPECT_EQ(f.ReadNextLine(), "bb\n");
    char lb[10];
    EXPECT_EQ(f.GetLine(lb, sizeof lb, 3), 4);
    EXPECT_STREQ(lb, "ccc\n");
    EXPECT_EQ(f.GetLine(lb, sizeof lb, 4), 0);
    EXPECT_STREQ(lb, "");
    // Lines count from 1: there is no line 0 nor one before it.
    EXPECT_EQ(f.GetLine(1), "a\n");
    EXPECT_EQ(f.GetLine(0), "");
    EXPECT_EQ(f.GetLine(-1), "");
}

TEST(LineReader, RangesKeepSourceNumbering) {
    LineArray src;
    for (int i = 1; i <= 10; ++i)
        src.push_back("L" + std::to_string(i) + "\n");
    cStdioFileArray f;
    // The end of the range is exclusive, so 4 to 7 gives three lines. The offset is 3, the number
    // of source lines before them, and a line number is this offset plus the position in the
    // range.
    EXPECT_EQ(f.LoadFromLines("reload_circuit.kd2", src, 4, 7), 3); // lines 4, 5, 6
    EXPECT_EQ(f.GetSourceText(), "reload_circuit.kd2");
    EXPECT_EQ(f.GetOffset(), 3);
    EXPECT_EQ(f.GetLineNumber(), 3);
    EXPECT_EQ(f.GetRelativeLineNumber(), 0);
    EXPECT_EQ(f.ReadNextLine(), "L4\n");
    EXPECT_EQ(f.GetLineNumber(), 4);
    EXPECT_EQ(f.GetRelativeLineNumber(), 1);
    EXPECT_EQ(f.GetLine(3), "L6\n");
    EXPECT_EQ(f.JoinLinesFrom(2), "L5\nL6\n");
    f.SetLineNumber(5);
    EXPECT_EQ(f.ReadNextLine(), "L6\n");
    EXPECT_EQ(f.ReadNextLine(), "");
    // The highest number is offset 3 plus 3 lines, so 100 becomes 6.
    f.SetLineNumber(100); // clamped to the range
    EXPECT_EQ(f.GetLineNumber(), 6);
    f.AddError("oops\n");
    EXPECT_EQ(f.GetErrors()[0].line, 6);

    cStdioFileArray all;
    EXPECT_EQ(all.LoadFromLines(src, 1, 10000000, "net.list"), 10); // 1 and 10000000 mean all
    EXPECT_EQ(all.GetLine(10), "L10\n");
    cStdioFileArray sub;
    EXPECT_EQ(sub.LoadFromLines("sub", all, 9, 100), 2);
    EXPECT_EQ(sub.GetLine(1), "L9\n");
    cStdioFileArray none;
    EXPECT_EQ(none.LoadFromLines("none", src, 5, 5), 0);
    EXPECT_TRUE(none.AtEnd());
}

// A reader over borrowed lines reads, numbers and clamps as one over a copy of
// the same range, for ranges at, inside and past both ends of the array; its
// line store is the borrowed array at the range's index, and a reader that
// keeps its own copy no longer needs the array.
TEST(LineReader, BorrowedLinesReadAsACopyOfThem) {
    LineArray src;
    for (int i = 1; i <= 10; ++i)
        src.push_back("L" + std::to_string(i) + "\n");
    const int ranges[][2] = {{1, 11}, {0, 10000000}, {-3, 2}, {1, 1}, {4, 7}, {10, 11},
                             {10, 12}, {11, 20}, {12, 20}, {7, 4}, {9, 100}};
    for (const auto& range : ranges) {
        cStdioFileArray copy, borrowed;
        const int n = copy.LoadFromLines("r", src, range[0], range[1]);
        ASSERT_EQ(borrowed.BorrowLines("r", src, range[0], range[1]), n)
            << range[0] << " " << range[1];
        EXPECT_EQ(borrowed.GetLineCount(), copy.GetLineCount());
        EXPECT_EQ(borrowed.GetOffset(), copy.GetOffset());
        EXPECT_EQ(borrowed.GetLineNumber(), copy.GetLineNumber());
        EXPECT_EQ(borrowed.JoinLinesFrom(1), copy.JoinLinesFrom(1));
        // Runs from 0 to n + 1 to compare the positions just outside the range too.
        for (int k = 0; k <= n + 1; ++k)
            EXPECT_EQ(borrowed.GetLine(k), copy.GetLine(k)) << k;
        // Preset to a value that is no index, so the call has to fill it in. For the range 4 to 7
        // the base must be 3, as store[3] is "L4\n". The address check below shows that borrowing
        // made no copy.
        int base = -1;
        const LineArray& store = borrowed.GetLineStore(base);
        EXPECT_EQ(&store, &src);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(store[static_cast<std::size_t>(base + k)], copy.GetLine(k + 1));
        borrowed.SetLineNumber(copy.GetOffset() + 1);
        copy.SetLineNumber(copy.GetOffset() + 1);
        for (;;) {
            const std::string a = copy.ReadNextLine(), b = borrowed.ReadNextLine();
            EXPECT_EQ(b, a);
            EXPECT_EQ(borrowed.GetLineNumber(), copy.GetLineNumber());
            if (a.empty())
                break;
        }
        borrowed.UngetLine();
        copy.UngetLine();
        EXPECT_EQ(borrowed.GetCurrentLine(), copy.GetCurrentLine());
        // Comes last in the loop because it makes the borrowing reader take its own copy; the
        // checks on the borrowed store have to be done before.
        EXPECT_EQ(borrowed.GetLines(), copy.GetLines()) << "GetLines takes the copy";
    }

    cStdioFileArray kept;
    {
        LineArray gone = src;
        kept.BorrowLines("kept", gone, 3, 6);
        // Must come while the borrowed array is alive and unchanged. The array is then overwritten
        // and destroyed, and the lines read after the block show that the reader no longer refers
        // to it.
        kept.KeepOwnCopy();
        gone.assign(10, "overwritten\n");
    }
    EXPECT_EQ(kept.JoinLinesFrom(1), "L3\nL4\nL5\n");
    int base = -1;
    EXPECT_NE(&kept.GetLineStore(base), &src);
    EXPECT_EQ(base, 0);
    EXPECT_EQ(kept.TakeLines(), (LineArray{"L3\n", "L4\n", "L5\n"}));
}

// Lines borrowed and numbered as a block of their own read as that block copied out: the
// same lines, the same numbers (also in errors), also for ranges clamped at either end.
TEST(LineReader, LinesBorrowedAsABlockReadAsTheBlockCopiedOut) {
    LineArray src;
    for (int i = 1; i <= 10; ++i)
        src.push_back("L" + std::to_string(i) + "\n");
    const int ranges[][2] = {{1, 11}, {4, 7}, {10, 11}, {10, 12}, {0, 5}, {-3, 2}, {11, 20}};
    for (const auto& range : ranges) {
        // Repeats the clamping by hand to build the expected block. For -3 to 2 it gives first 1
        // and last 2, so the block is just "L1\n"; for 11 to 20 both ends come to index 10 and the
        // block is empty.
        const int first = std::max(range[0], 1);
        const int last = std::min(range[1], 11); // exclusive
        LineArray block(src.begin() + std::min(first - 1, 10),
                        src.begin() + std::max(std::min(first - 1, 10), last - 1));
        cStdioFileArray copy, borrowed;
        const int n = copy.BorrowLines("b", block, 1, static_cast<int>(block.size()) + 1);
        ASSERT_EQ(borrowed.BorrowLinesNumbered("b", src, range[0], range[1], range[0] - first + 1),
                  n)
            << range[0] << " " << range[1];
        EXPECT_EQ(borrowed.GetOffset(), 0);
        for (;;) {
            EXPECT_EQ(borrowed.GetLineNumber(), copy.GetLineNumber());
            const std::string a = copy.ReadNextLine(), b = borrowed.ReadNextLine();
            EXPECT_EQ(b, a);
            if (a.empty())
                break;
        }
        // The report holds the source name and the line number, so both readers carry the name "b"
        // and must stand at the same line for the texts to match.
        borrowed.AddError("cut\n");
        copy.AddError("cut\n");
        EXPECT_EQ(borrowed.GetErrorReport(), copy.GetErrorReport());
        borrowed.SetLineNumber(100);
        copy.SetLineNumber(100);
        EXPECT_EQ(borrowed.GetLineNumber(), copy.GetLineNumber());
        int base = -1;
        EXPECT_EQ(&borrowed.GetLineStore(base), &src);
        // The store is still indexed from the array's start although the numbers begin at 1. A
        // range behind the array gets base 10, one past the last index, so the base may be used as
        // an index just when there are lines.
        EXPECT_EQ(base, first - 1 < 10 ? first - 1 : 10);
        EXPECT_EQ(borrowed.GetLines(), block);
    }
    cStdioFileArray later;
    ASSERT_EQ(later.BorrowLinesNumbered("b", src, 5, 8, 1), 3);
    EXPECT_EQ(later.ReadNextLine(), "L5\n");
    EXPECT_EQ(later.GetLineNumber(), 1);
    later.SetLineNumber(0);
    EXPECT_EQ(later.GetLineNumber(), 0);
    later.SetLineNumber(5);
    EXPECT_EQ(later.GetLineNumber(), 3);
}

TEST(LineReader, NoFixedLineLengthCut) {
    std::string longLine(100000, 'z');
    std::string path = WriteFile("long.txt", longLine + "\nshort\n");
    cStdioFileArray f;
    ASSERT_EQ(f.Open(path), 2);
    EXPECT_EQ(f.ReadNextLine().size(), longLine.size() + 1);
}

TEST(LineReader, ErrorsReportAndReportFile) {
    cStdioFileArray f("circuit.kd2", {"a\n", "b\n"});
    f.ReadNextLine();
    f.AddError("first problem\n");
    f.AddError("second problem", 7);
    EXPECT_TRUE(f.HasErrors());
    // The error text joins the messages as they were given, so the second has no line end. The
    // report below adds one, along with the numbering.
    EXPECT_EQ(f.GetErrorText(), "first problem\nsecond problem");
    std::string report = f.GetErrorReport();
    EXPECT_EQ(report, "Errors in circuit.kd2:\nError 1, line 1: first problem\nError 2, line 7: "
                      "second problem\n");
    std::string path = (f1test::ScratchDir() / "load_error.txt").string();
    // Existing content shows that the report replaces the file: appending to it would leave the
    // old text in front.
    f1test::WriteFile("load_error.txt", "old content that must go away completely");
    EXPECT_TRUE(f.WriteErrorReport(path));
    EXPECT_EQ(f1test::ReadFile(path), report);
    EXPECT_FALSE(f.WriteErrorReport("/nonexistent/dir/x.err"));
    f.ClearErrors();
    EXPECT_FALSE(f.HasErrors());
}

TEST(LineReader, SplitIntoLinesAndLoadFromText) {
    LineArray l = cStdioFileArray::SplitIntoLines("a\r\nb\n\nc");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "a\r\n");
    EXPECT_EQ(l[2], "\n");
    EXPECT_EQ(l[3], "c\n");
    cStdioFileArray f;
    EXPECT_EQ(f.LoadFromText("clip", "x\ny\n"), 2);
    EXPECT_EQ(f.GetLine(2), "y\n");
    // An empty text has no lines at all, rather than one empty line.
    EXPECT_TRUE(cStdioFileArray::SplitIntoLines("").empty());
}
