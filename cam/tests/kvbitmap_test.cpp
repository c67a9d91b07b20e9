/*
 * Checks the bitmap class against pictures whose bytes are known: the built-in default text, .bmp
 * images built in memory, and damaged variants of both. MakeBmp lays out a file image and
 * WriteFile puts it on disk under a name of its own; the tests then give the path to ReadBmpFile,
 * or text lines to ReadTextFromLines. Results are judged by return code, error text and stored
 * bytes. Text from CopyTextForm goes through SplitLinesAtBreaks before it is read again, and the
 * second picture must equal the first under SameImage.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "cam/CamText.h"
#include "cam/kvbitmap.h"
#include "cam/tests/TestSupport.h"
#include "foundation/KvError.h"

namespace {

// Stores v lowest byte first, the order .bmp headers use, whatever the host's own order: 0x0436
// becomes 36 04 00 00. Indexing does not grow the vector, so b must already hold at + 4 bytes.
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + std::size_t(k)] = static_cast<unsigned char>(v >> (8 * k));
}

// A .bmp file image: 40-byte info header, `colours` palette entries, rows of
// `width` 8-bit pixels (value = row * 16 + column).
std::vector<unsigned char> MakeBmp(int width, int height, int bits = 8, int colours = 256,
                                   std::uint32_t compression = 0) {
    // A negative height marks a top-down picture. The row count needs the absolute value, while
    // the header below keeps the sign.
    const int rows = height < 0 ? -height : height;
    // Each row fills a multiple of four bytes: width 51 gives 54 / 4 * 4 = 52, and width 4 stays
    // 4.
    const int row = (width + 3) / 4 * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and four bytes per
    // palette entry: 1078 for 256 colours, 118 for 16, 54 for none.
    const std::uint32_t offset = 14 + 40 + 4 * std::uint32_t(colours);
    std::vector<unsigned char> b(offset + std::size_t(row * rows), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, std::uint32_t(b.size()));
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, std::uint32_t(width));
    Put32(b, 22, std::uint32_t(height));
    b[26] = 1;
    // Only this field follows `bits`; the pixels below stay one byte each. That is enough for the
    // 24-bit cases, which must be refused.
    b[28] = static_cast<unsigned char>(bits);
    Put32(b, 30, compression);
    // Zero in the colours-used field stands for the full table of the bit depth, so only a shorter
    // table writes its real count.
    Put32(b, 46, colours == 256 ? 0 : std::uint32_t(colours));
    for (int c = 0; c < colours; ++c)
        b[54 + std::size_t(4 * c)] = static_cast<unsigned char>(c);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < width; ++c)
            b[offset + std::size_t(r * row + c)] = static_cast<unsigned char>(r * 16 + c);
    return b;
}

// The test name and process id in the path keep tests and parallel runs from overwriting each
// other's files. Call it only from a running test, because current_test_info() is null elsewhere.
// The stream closes on return, so the whole file is on disk before the caller opens it. An empty
// vector gives a file of length zero.
std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = std::string(::testing::TempDir()) + "kvbitmap_" + test->name() + "_" +
                       std::to_string(::getpid()) + "_" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

} // namespace

TEST(Bitmap, DefaultPictureReadsAndRoundTrips) {
    kvbitmap picture("DEFAULT");
    ASSERT_EQ(picture.ReadTextFromLines(kvbitmap::DefaultBitmapText()), 0)
        << picture.GetErrorText();
    EXPECT_EQ(picture.GetWidth(), 50);
    EXPECT_EQ(picture.GetHeight(), 50);
    EXPECT_EQ(picture.GetBits().size(), 2600u);
    // Rows are 52 bytes apart, 50 pixels and two of padding, so these two lines look at the first
    // pixel of stored rows 30 and 29, where the picture changes from white to entry 0.
    EXPECT_EQ(picture.GetBits()[30 * 52], 215);
    EXPECT_EQ(picture.GetBits()[29 * 52], 0);
    EXPECT_EQ(picture.GetInfo()[40 + 4 * 215 + 2], 0xFF) << "entry 215 is white";
    // The headers byte for byte: a file written from them must open in any reader.
    const std::vector<std::uint8_t> fileHeader = {'B', 'M', 0x5E, 0x0E, 0, 0, 0, 0,
                                                  0,   0,   0x36, 0x04, 0, 0};
    // The size field 0x0E5E is 3678 = 14 + 40 + 1024 + 2600, and the pixel offset 0x0436 is 1078,
    // the same sum without the pixels.
    EXPECT_EQ(picture.GetFileHeader(), fileHeader);
    const std::vector<std::uint8_t> infoHeader = {
        40, 0, 0, 0, 50, 0, 0, 0, 50, 0, 0, 0, 1, 0, 8, 0, 0,    0,    0, 0,
        0x28, 0x0A, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0};
    ASSERT_GE(picture.GetInfo().size(), infoHeader.size());
    EXPECT_EQ(std::vector<std::uint8_t>(picture.GetInfo().begin(), picture.GetInfo().begin() + 40),
              infoHeader);
    // The palette is a 6x6x6 cube: blue steps fastest, then red, then green; 216 on are black.
    static const struct {
        // With steps of 0x33, entry = blue + 6 * red + 36 * green. Entry 50 is 2 + 6 * 2 + 36 * 1,
        // hence blue 0x66, red 0x66, green 0x33.
        int entry;
        std::uint8_t blue, green, red;
    } palette[] = {{0, 0, 0, 0},          {1, 0x33, 0, 0},       {5, 0xFF, 0, 0},
                   {6, 0, 0, 0x33},       {35, 0xFF, 0, 0xFF},   {36, 0, 0x33, 0},
                   {50, 0x66, 0x33, 0x66}, {215, 0xFF, 0xFF, 0xFF}, {216, 0, 0, 0},
                   {255, 0, 0, 0}};
    for (const auto& e : palette) {
        const std::size_t at = 40 + 4 * std::size_t(e.entry);
        EXPECT_EQ(picture.GetInfo()[at], e.blue) << e.entry;
        EXPECT_EQ(picture.GetInfo()[at + 1], e.green) << e.entry;
        EXPECT_EQ(picture.GetInfo()[at + 2], e.red) << e.entry;
        EXPECT_EQ(picture.GetInfo()[at + 3], 0) << e.entry;
    }

    LineArray lines;
    ASSERT_EQ(picture.CopyTextForm(lines), 15);
    SplitLinesAtBreaks(lines, 0);
    kvbitmap again("copy");
    ASSERT_EQ(again.ReadTextFromLines(lines), 0) << again.GetErrorText();
    EXPECT_TRUE(again.SameImage(picture));
}

TEST(Bitmap, TextFormErrors) {
    LineArray good = kvbitmap::DefaultBitmapText();
    // Splitting first puts each keyword on a line of its own, which both helpers below rely on to
    // remove or replace one line at a time.
    SplitLinesAtBreaks(good, 0);
    auto without = [&](const std::string& keyword) {
        LineArray lines;
        for (const std::string& line : good)
            if (line.find(keyword) == std::string::npos)
                lines.push_back(line);
        return lines;
    };
    // Replaces the line that follows the first one starting with `after`. That keyword must not be
    // on the last line, since the element behind it is written; if no line starts with it, the
    // text comes back unchanged.
    auto replaceLine = [&](const std::string& after, const std::string& line) {
        LineArray lines = good;
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k].find(after) == 0) {
                lines[k + 1] = line;
                break;
            }
        return lines;
    };
    // Code and message are both checked because neither identifies a failure alone: 8 and 14 each
    // come with different messages, and "Problem parsing bitmap data" comes with both 10 and 8.
    struct Case {
        LineArray lines;
        int code;
        const char* message;
    } cases[] = {
        {{}, 8, "File memoryfile.mem bitmap b is not a correctly formatted bitmap\n"},
        {{"WRONG:\n"},
         8,
         "File memoryfile.mem Token WRONG: is illegal expected "
         "BEGIN_BITMAP_FILE_HEADER:\n"},
        {without("BEGIN_BITMAPINFOHEADER:"), 13,
         "File memoryfile.mem bitmap b: can't locate beginning of BITMAP infor header\n"},
        {without("BEGIN_BITMAP_COLOR_MAP_TABLE:"), 14,
         "File memoryfile.mem bitmap b: can't locate beginning of Color Table\n"},
        {without("BEGIN_BITMAP_DATA:"), 14,
         "File memoryfile.mem bitmap b: Can't Find beginning of bitmap data\n"},
        {replaceLine("BEGIN_BITMAP_DATA:", "000\n"), 10,
         "File memoryfile.mem bitmap b: Problem parsing bitmap data\n"},
        {replaceLine("BEGIN_BITMAP_COLOR_MAP_TABLE:", "00ZZ\n"), 12,
         "File memoryfile.mem bitmap b: Problem parsing Color Table\n"},
        // Pixel data that does not cover the picture.
        {replaceLine("BEGIN_BITMAP_DATA:", "END_BITMAP_DATA:\n"), 8,
         "File memoryfile.mem bitmap b: Problem parsing bitmap data\n"},
    };
    for (const Case& c : cases) {
        kvbitmap picture("b");
        EXPECT_EQ(picture.ReadTextFromLines(c.lines), c.code) << c.message;
        const std::string& errors = picture.GetErrorText();
        // Only the tail of the error text is compared, so other text may precede it. Without this
        // size check the unsigned subtraction below would wrap and substr would throw.
        ASSERT_GE(errors.size(), std::string(c.message).size()) << errors;
        EXPECT_EQ(errors.substr(errors.size() - std::string(c.message).size()), c.message);
        EXPECT_FALSE(picture.IsLoaded());
    }
    kvbitmap never("n");
    LineArray out;
    EXPECT_EQ(never.CopyTextForm(out), 7);
    EXPECT_EQ(never.GetErrorText(), "Cannot write to  String Array because image was never loaded");
}

TEST(Bitmap, ReadsBmpFilesHonouringTheirLayout) {
    kvbitmap full("bitmap");
    ASSERT_EQ(full.ReadBmpFile(WriteFile("full.bmp", MakeBmp(51, 3))), 0) << full.GetErrorText();
    EXPECT_EQ(full.GetBits().size(), 52u * 3u) << "rows padded to 52 bytes";
    EXPECT_EQ(full.GetBits()[52 + 5], 16 + 5);

    // A short colour table: the pixels follow it, not a 256-entry table.
    kvbitmap small("bitmap");
    ASSERT_EQ(small.ReadBmpFile(WriteFile("small.bmp", MakeBmp(4, 2, 8, 16))), 0);
    EXPECT_EQ(small.GetBits()[4 + 3], 16 + 3);
    EXPECT_EQ(small.GetColorsUsed(), 16);

    // Top-down rows are stored bottom-up.
    kvbitmap topDown("bitmap");
    // The file holds row 0..3 first and row 16..19 second. Stored bottom-up, the second row leads,
    // so byte 0 is 16 and the height loses its sign.
    ASSERT_EQ(topDown.ReadBmpFile(WriteFile("topdown.bmp", MakeBmp(4, -2))), 0);
    EXPECT_EQ(topDown.GetHeight(), 2);
    EXPECT_EQ(topDown.GetBits()[0], 16) << "the last stored row comes first";

    // Its text form reads back to the same image.
    LineArray lines;
    ASSERT_EQ(small.CopyTextForm(lines), 15);
    SplitLinesAtBreaks(lines, 0);
    kvbitmap again("again");
    ASSERT_EQ(again.ReadTextFromLines(lines), 0) << again.GetErrorText();
    EXPECT_TRUE(again.SameImage(small));
}

TEST(Bitmap, RefusesFilesItCannotRead) {
    const std::string notEight = " Is not a 256 Color bitmap  ";
    std::vector<unsigned char> truncated = MakeBmp(8, 8);
    // An 8 by 8 image has 1078 + 64 = 1142 bytes; cutting ten leaves the last row and part of the
    // one before it missing.
    truncated.resize(truncated.size() - 10);
    std::vector<unsigned char> badOffset = MakeBmp(8, 8);
    Put32(badOffset, 10, 0x7FFFFFF0u);
    std::vector<unsigned char> insideHeaders = MakeBmp(8, 8);
    // Byte 20 lies within the info header, so pixels cannot start there even though the offset is
    // inside the file.
    Put32(insideHeaders, 10, 20);
    std::vector<unsigned char> huge = MakeBmp(4, 4);
    // Rounding this width up to a multiple of four exceeds a signed 32-bit integer, so the size
    // check must hold without that overflow.
    Put32(huge, 18, 0x7FFFFFFFu);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int code;
        std::string text;
    } cases[] = {
        {"empty.bmp", {}, 5, "has zero length.  "},
        {"rgb.bmp", MakeBmp(4, 4, 24, 0), 6, notEight},
        {"rle.bmp", MakeBmp(4, 4, 8, 256, 1), 6, notEight},
        {"short.bmp", std::vector<unsigned char>(20, 'B'), 6, notEight},
        {"truncated.bmp", truncated, 6, notEight},
        {"offset.bmp", badOffset, 6, notEight},
        {"inside.bmp", insideHeaders, 6, notEight},
        {"huge.bmp", huge, 6, notEight},
    };
    for (const Case& c : cases) {
        kvbitmap picture("bitmap");
        EXPECT_EQ(picture.ReadBmpFile(WriteFile(c.name, c.bytes)), c.code) << c.name;
        EXPECT_NE(picture.GetErrorText().find(c.text), std::string::npos) << c.name;
        EXPECT_FALSE(picture.IsLoaded()) << c.name;
    }
    LineArray inserted;
    EXPECT_THROW(InsertBitmapFile(WriteFile("rgb2.bmp", MakeBmp(4, 4, 24, 0)), inserted), KvError);
    // Pixels beyond what a CAM symbol's text form holds (50,000 bytes).
    EXPECT_THROW(InsertBitmapFile(WriteFile("large.bmp", MakeBmp(252, 200)), inserted), KvError);
    // The second picture has 252 * 200 = 50,400 pixel bytes. A refused file must add nothing to
    // the list, not even its first lines.
    EXPECT_TRUE(inserted.empty());
    InsertBitmapFile(WriteFile("ok.bmp", MakeBmp(4, 4)), inserted);
    EXPECT_EQ(inserted.front(), "BEGIN_BITMAP_FILE_HEADER:\n");

    kvbitmap missing("bitmap");
    EXPECT_EQ(missing.ReadBmpFile("/nonexistent/file.bmp"), 4);
    EXPECT_EQ(missing.GetErrorText(), "Cannot open file /nonexistent/file.bmp\n");
}
