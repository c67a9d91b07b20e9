/*
 * Two readers, one for hexadecimal text and one for .bmp files, fill the same three buffers: file
 * header, info header with colour table, and pixels. Both end in TakeHeaderFields, which checks
 * the header against the pixels and derives width, height and colour count; the loaded flag is set
 * after that check has passed. The writers turn the buffers back into text, which BuildTextForm
 * caches until Reset drops it. Error text accumulates across reads, since Reset leaves it alone.
 * InsertBitmapFile chains the whole path: read a .bmp, check its size, append its text.
 */
#include "cam/kvbitmap.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>

#include "foundation/CFormat.h"
#include "foundation/KvError.h"
#include "foundation/TextHelpers.h"
#include "foundation/ip_parse.h"

namespace {

// Reading past the end gives 0 instead of failing, so a field missing from a short buffer shows up
// as a zero width or bit count, which the header checks refuse.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size())
        return 0;
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size())
        return 0;
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// Unlike the readers above, the two writers check no bounds: the buffer must already have its full
// size, which is why callers assign it first.
void PutLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
}

void PutLe16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// Row size of an 8-bit picture: the width rounded up to a multiple of 4.
long long RowSize(long long w) {
    // A width of 50 gives 53 / 4 = 13, times 4 = 52 bytes. The 64-bit type matters: sizes from a
    // header can reach 2^31 each, and their product still fits, so the limit checks compare a true
    // value.
    return (w + 3) / 4 * 4;
}

// The picture sizes that every form must satisfy before its pixels are used.
constexpr long long kMaxPixelBytes = 64ll * 1024 * 1024;

void WriteHexLines(LineArray& lines, const std::uint8_t* bytes, std::size_t count) {
    // The last line takes what remains: a 1024-byte colour table becomes 20 lines of 50 bytes and
    // one of 24. A count of 0 writes no line.
    for (std::size_t start = 0; start < count; start += kvbitmap::kBytesPerTextLine) {
        std::size_t n = std::min<std::size_t>(kvbitmap::kBytesPerTextLine, count - start);
        lines.push_back(BytesToHexText(std::span<const std::uint8_t>(bytes + start, n)));
    }
}

} // namespace

kvbitmap::kvbitmap(const std::string& n) : name(n) {}

// Drops the picture and its cached text together, as a cache that outlived its pixels would be
// written out for the next picture. The name, the file name and the collected error text stay.
void kvbitmap::Reset() {
    fileHeader.clear();
    info.clear();
    pixels.clear();
    colorsUsed = width = height = dataSize = 0;
    loaded = false;
    textForm.clear();
    textFormBuilt = false;
}

// Records the message both in the bitmap and in the reader's error list, and hands the code back
// so that a caller can report and return in one statement.
int kvbitmap::Fail(cStdioFileArray& reader, const std::string& message, int code) {
    errorText += message;
    reader.AddError(message, -1);
    return code;
}

// Takes width, height and colours used from the info header; false when it
// does not describe an uncompressed 8-bit bottom-up picture covered by the pixels.
bool kvbitmap::TakeHeaderFields() {
    // Offsets count from the start of the info header, 14 less than in a .bmp file. Width and
    // height are signed, so a top-down picture (negative height) is refused here; ReadBmpFile
    // turns such rows round and stores a positive height beforehand.
    const long long w = static_cast<std::int32_t>(Le32(info, 4));
    const long long h = static_cast<std::int32_t>(Le32(info, 8));
    const int bits = Le16(info, 14);
    const std::uint32_t compression = Le32(info, 16);
    if (bits != 8 || compression != 0 || w <= 0 || h <= 0 || RowSize(w) * h > kMaxPixelBytes)
        return false;
    // The pixels must be in place before this call. A 50 x 50 picture needs 52 * 50 = 2600 bytes;
    // surplus bytes are accepted and counted in dataSize.
    if (static_cast<long long>(pixels.size()) < RowSize(w) * h)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    colorsUsed = static_cast<int>(Le32(info, 32));
    // A count of 0 stands for the full table in the .bmp format. A value too large for an int
    // turns negative in the cast and also ends up as 256.
    if (colorsUsed <= 0 || colorsUsed > 256)
        colorsUsed = 256;
    dataSize = static_cast<int>(pixels.size());
    return true;
}

// Blank lines are skipped. The end of input is reported through atEnd, not by an empty result,
// because a line that has tokens may still yield an empty first one.
std::string kvbitmap::FirstTokenOfNextLine(cStdioFileArray& reader, bool& atEnd) {
    ip_parse parser;
    std::string line;
    while (reader.NextLine(line)) {
        std::string token = parser.GetFirstToken(line);
        if (!token.empty() || parser.CountTokens(line) > 0) {
            atEnd = false;
            return token;
        }
    }
    errorText += CFormat("Premature end of file reached, line %d. \n", reader.GetLineNumber());
    atEnd = true;
    return {};
}

// Consumes every line up to and including the keyword line. The search runs forward only, so the
// sections must come in the order in which they are looked up, and a failed search leaves the
// reader at its end.
bool kvbitmap::FindLineStartingWith(cStdioFileArray& reader, const std::string& keyword) {
    ip_parse parser;
    std::string line;
    while (reader.NextLine(line))
        if (parser.GetFirstToken(line) == keyword)
            return true;
    return false;
}

// Converts the lines up to the end keyword (or an empty line) into the buffer
// from offset on. Returns 0, or the converter's code.
int kvbitmap::ReadHexSection(cStdioFileArray& reader, const std::string& endKeyword,
                             std::vector<std::uint8_t>& buffer, std::size_t offset,
                             std::size_t capacity, std::size_t& count) {
    ip_parse parser;
    std::string line;
    // The count runs on from line to line, so each line's bytes follow those of the line before,
    // and it finally tells the caller how much the section held. Input that ends without the end
    // keyword also returns 0; callers that need a certain size must check the count or the
    // coverage themselves.
    count = 0;
    while (reader.NextLine(line)) {
        if (parser.CountTokens(line) == 0 || parser.GetFirstToken(line) == endKeyword)
            return 0;
        // The room covers this section alone, so a colour table that is too long cannot run beyond
        // its part of the info buffer, nor header bytes into the table.
        std::span<std::uint8_t> room(buffer.data() + offset, capacity);
        int code = HexTextToBytes(line, room, count);
        if (code != kHexLineEnd)
            return code;
    }
    return 0;
}

// The first keyword must be on the next line that is not blank, while the later sections are
// searched for and may have other lines before them. Each failure returns before loaded is set, so
// IsLoaded stays false even if some headers were already filled.
int kvbitmap::readBitMapTextFromFile(cStdioFileArray& reader) {
    Reset();
    const std::string& file = reader.GetSourceText();
    const std::string badFormat = CFormat("File %s bitmap %s is not a correctly formatted bitmap\n",
                                          file.c_str(), name.c_str());
    bool atEnd = false;
    std::string token = FirstTokenOfNextLine(reader, atEnd);
    if (atEnd)
        return Fail(reader, badFormat, 8);
    if (token != "BEGIN_BITMAP_FILE_HEADER:")
        return Fail(reader,
                    CFormat("File %s Token %s is illegal expected %s\n", file.c_str(),
                            token.c_str(), "BEGIN_BITMAP_FILE_HEADER:"),
                    8);

    // Sized before converting, since the converter writes into existing room. Bytes that the text
    // does not supply stay 0.
    fileHeader.assign(kFileHeaderSize, 0);
    std::size_t count = 0;
    for (;;) {
        // Blank lines inside this section are passed over, whereas in the sections read by
        // ReadHexSection a blank line ends the section.
        token = FirstTokenOfNextLine(reader, atEnd);
        if (atEnd)
            return Fail(reader, badFormat, 8);
        if (token == "END_BITMAP_FILE_HEADER:")
            break;
        int code = HexTextToBytes(token, std::span<std::uint8_t>(fileHeader), count);
        if (code != kHexLineEnd)
            return Fail(reader, badFormat, code); // a failed load always says why
    }

    auto message = [&](const char* what) {
        return CFormat("File %s bitmap %s: %s\n", file.c_str(), name.c_str(), what);
    };
    if (!FindLineStartingWith(reader, "BEGIN_BITMAPINFOHEADER:"))
        return Fail(reader, message("can't locate beginning of BITMAP infor header"), 13);
    // One buffer holds both parts: the header in bytes 0 to 39, the colour table from byte 40 on.
    // Zero filling leaves the entries black that a shorter table does not give.
    info.assign(kInfoHeaderSize + kColorTableSize, 0);
    int code = ReadHexSection(reader, "END_BITMAPINFOHEADER:", info, 0, kInfoHeaderSize, count);
    if (code != 0)
        return Fail(reader, message("Problem parsing info header"), code);
    // The info header must be complete, as the fields read from it later decide how the pixels are
    // interpreted.
    if (count != static_cast<std::size_t>(kInfoHeaderSize))
        return Fail(reader, message("Problem parsing info header"), 8);

    if (!FindLineStartingWith(reader, "BEGIN_BITMAP_COLOR_MAP_TABLE:"))
        return Fail(reader, message("can't locate beginning of Color Table"), 14);
    code = ReadHexSection(reader, "END_BITMAP_COLOR_MAP_TABLE:", info, kInfoHeaderSize,
                          kColorTableSize, count);
    if (code != 0)
        return Fail(reader, message("Problem parsing Color Table"), code);

    if (!FindLineStartingWith(reader, "BEGIN_BITMAP_DATA:"))
        return Fail(reader, message("Can't Find beginning of bitmap data"), 14);
    // The work buffer sets the limit for pixel text; the pixels then take just the converted
    // bytes, so that TakeHeaderFields compares the header with what was really read.
    std::vector<std::uint8_t> work(kMaxTextPixelBytes, 0);
    code = ReadHexSection(reader, "END_BITMAP_DATA:", work, 0, work.size(), count);
    if (code != 0)
        return Fail(reader, message("Problem parsing bitmap data"), code);
    pixels.assign(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(count));
    if (!TakeHeaderFields()) {
        Reset();
        return Fail(reader, message("Problem parsing bitmap data"), 8);
    }
    loaded = true;
    return 0;
}

// Messages added to this local reader vanish with it; the caller finds them in GetErrorText.
int kvbitmap::ReadTextFromLines(const LineArray& lines) {
    cStdioFileArray reader("memoryfile.mem", lines);
    return readBitMapTextFromFile(reader);
}

int kvbitmap::ReadBmpFile(const std::string& path) {
    // A picture held before is given up at once, so a failed read leaves the object empty and not
    // with the old image.
    if (loaded)
        Reset();
    // A pipe or device is never opened (opening a pipe waits for a writer).
    std::error_code ec;
    const auto kind = std::filesystem::status(path, ec).type();
    if (!ec && kind != std::filesystem::file_type::regular) {
        errorText += CFormat("Cannot open file %s: it is not a regular file\n", path.c_str());
        return 4;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errorText += CFormat("Cannot open file %s\n", path.c_str());
        return 4;
    }
    // A symbol picture is small; a file far larger than the largest picture
    // this class holds is not read into memory at all.
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length > static_cast<std::streamoff>(kMaxPixelBytes + 64 * 1024)) {
        errorText += CFormat("%s %s \n%s", path.c_str(), " Is not a 256 Color bitmap  ",
                             "Please create a 256 Color bitmap\n");
        return 6;
    }
    // A failed length query gives -1, which is treated like an empty file and ends in code 5.
    std::vector<std::uint8_t> file(length > 0 ? static_cast<std::size_t>(length) : 0);
    if (!file.empty())
        in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Cut to the bytes actually delivered, so that the range checks below hold even if the file
    // was shorter than its reported length.
    file.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (file.empty()) {
        errorText += CFormat("%s %s \n%s", path.c_str(), "has zero length.  ",
                             "No image will be displayed\n");
        return 5;
    }
    // Reset comes first and does not touch the error text, so the message survives while
    // half-filled buffers are dropped.
    auto refuse = [&]() {
        Reset();
        errorText += CFormat("%s %s \n%s", path.c_str(), " Is not a 256 Color bitmap  ",
                             "Please create a 256 Color bitmap\n");
        return 6;
    };
    if (file.size() < std::size_t(kFileHeaderSize + kInfoHeaderSize))
        return refuse();
    // These offsets are the info header's own plus the 14 bytes of the file header: width at 4 is
    // read at 18, colours used at 32 is read at 46.
    const std::uint32_t infoSize = Le32(file, kFileHeaderSize);
    const std::uint32_t pixelOffset = Le32(file, 10);
    const long long w = static_cast<std::int32_t>(Le32(file, 18));
    const long long h = static_cast<std::int32_t>(Le32(file, 22));
    const int bits = Le16(file, 28);
    const std::uint32_t compression = Le32(file, 30);
    std::uint32_t used = Le32(file, 46);
    if (used == 0)
        used = 1u << 8;
    const long long rows = h < 0 ? -h : h;
    // Info headers longer than 40 bytes are accepted, since their first 40 bytes have the same
    // layout; the older 12-byte form is refused.
    if (bits != 8 || compression != 0 || infoSize < std::uint32_t(kInfoHeaderSize) || w <= 0 ||
        rows == 0 || used > 256 || RowSize(w) * rows > kMaxPixelBytes)
        return refuse();
    // With a 40-byte info header the table starts at 54; 256 entries end at 1078, and a 50 x 50
    // picture's 2600 bytes end at 3678, the smallest file that passes. The sums are 64-bit, so a
    // huge pixel offset cannot wrap round and slip through.
    const long long tableStart = kFileHeaderSize + static_cast<long long>(infoSize);
    const long long pixelBytes = RowSize(w) * rows;
    // The pixels lie after the headers and inside the file.
    if (tableStart + 4ll * used > static_cast<long long>(file.size()) ||
        static_cast<long long>(pixelOffset) < tableStart ||
        static_cast<long long>(pixelOffset) + pixelBytes > static_cast<long long>(file.size()))
        return refuse();

    // Held in the stored form: a 40-byte info header, a full 256-entry colour
    // table, bottom-up rows right after it.
    fileHeader.assign(file.begin(), file.begin() + kFileHeaderSize);
    // The stored table is full size whatever the file had, so the pixel offset becomes 14 + 40 +
    // 1024 = 1078.
    PutLe32(fileHeader, 10, kFileHeaderSize + kInfoHeaderSize + kColorTableSize);
    info.assign(kInfoHeaderSize + kColorTableSize, 0);
    std::memcpy(info.data(), file.data() + kFileHeaderSize, kInfoHeaderSize);
    // The copied header may still state a longer size or a negative height. Both are rewritten to
    // match the stored form, without which TakeHeaderFields would refuse a top-down picture.
    PutLe32(info, 0, kInfoHeaderSize);
    PutLe32(info, 8, static_cast<std::uint32_t>(rows));
    std::memcpy(info.data() + kInfoHeaderSize, file.data() + tableStart, 4u * used);
    pixels.assign(static_cast<std::size_t>(pixelBytes), 0);
    const std::size_t row = static_cast<std::size_t>(RowSize(w));
    for (long long r = 0; r < rows; ++r) {
        // A negative height stores the rows top-down.
        long long source = h < 0 ? rows - 1 - r : r;
        // Whole padded rows are copied. For a top-down picture of 3 rows, target rows 0, 1, 2 come
        // from source rows 2, 1, 0.
        std::memcpy(pixels.data() + r * row, file.data() + pixelOffset + source * row, row);
    }
    PutLe16(info, 14, 8);
    if (!TakeHeaderFields())
        return refuse();
    colorsUsed = static_cast<int>(used);
    fileName = path;
    loaded = true;
    return 0;
}

// The sections follow the order in which readBitMapTextFromFile looks for them. The loaded flag is
// not tested: an empty picture gives the keyword lines with no bytes between them, and the size
// tests keep the subtraction for the table from wrapping below zero.
void kvbitmap::WriteTextForm(LineArray& lines) const {
    lines.push_back("BEGIN_BITMAP_FILE_HEADER:\n");
    WriteHexLines(lines, fileHeader.data(), fileHeader.size());
    lines.push_back("END_BITMAP_FILE_HEADER:\n\n");
    lines.push_back("BEGIN_BITMAPINFOHEADER:\n");
    WriteHexLines(lines, info.data(), std::min<std::size_t>(info.size(), kInfoHeaderSize));
    lines.push_back("END_BITMAPINFOHEADER:\n\n");
    lines.push_back("BEGIN_BITMAP_COLOR_MAP_TABLE:\n");
    if (info.size() > std::size_t(kInfoHeaderSize))
        WriteHexLines(lines, info.data() + kInfoHeaderSize, info.size() - kInfoHeaderSize);
    lines.push_back("END_BITMAP_COLOR_MAP_TABLE:\n\n");
    lines.push_back("BEGIN_BITMAP_DATA:\n");
    WriteHexLines(lines, pixels.data(), pixels.size());
    lines.push_back("END_BITMAP_DATA:\n\n");
}

// The cache needs no renewal after SetName, because the text form does not contain the name.
void kvbitmap::BuildTextForm() {
    if (textFormBuilt)
        return;
    textForm.clear();
    WriteTextForm(textForm);
    textFormBuilt = true;
}

// Success is 15, not 0, so a caller must not test the result the way it tests the readers'. The
// text is appended after what the lines already hold.
int kvbitmap::CopyTextForm(LineArray& lines) {
    if (!loaded) {
        errorText += "Cannot write to  String Array because image was never loaded";
        return 7;
    }
    BuildTextForm();
    lines.insert(lines.end(), textForm.begin(), textForm.end());
    return 15;
}

// Being const, this cannot fill the cache and so writes the text form straight into the lines when
// none was built.
void kvbitmap::WriteSymbolText(LineArray& lines) const {
    lines.push_back("//------------------------------------------------------\n");
    lines.push_back(CFormat("\n%s \n", "SYMBOL:"));
    lines.push_back(CFormat("%s \"%s\" \n", "BITMAP:", name.c_str()));
    // A picture never loaded has no text form (CopyTextForm).
    if (loaded && textFormBuilt)
        lines.insert(lines.end(), textForm.begin(), textForm.end());
    else if (loaded)
        WriteTextForm(lines);
    lines.push_back(CFormat("\n%s \n", "ENDBITMAP:"));
    lines.push_back(CFormat("\n%s \n", "ENDSYMBOL:"));
    lines.push_back("\n//------------------------------------------------------\n");
}

// The text form never changes: it is built once.
LineArray kvbitmap::DefaultBitmapText() {
    static const LineArray text = [] {
        kvbitmap picture("DEFAULT");
        picture.fileHeader.assign(kFileHeaderSize, 0);
        picture.fileHeader[0] = 'B';
        picture.fileHeader[1] = 'M';
        // The total file size: 1078 bytes before the pixels plus 50 rows of 52 bytes.
        PutLe32(picture.fileHeader, 2, 3678);
        PutLe32(picture.fileHeader, 10, 1078);
        std::vector<std::uint8_t>& info = picture.info;
        info.assign(kInfoHeaderSize + kColorTableSize, 0);
        PutLe32(info, 0, kInfoHeaderSize);
        PutLe32(info, 4, 50);
        PutLe32(info, 8, 50);
        PutLe16(info, 12, 1);
        PutLe16(info, 14, 8);
        PutLe32(info, 20, 2600);
        PutLe32(info, 24, 2835);
        PutLe32(info, 28, 2835);
        PutLe32(info, 32, 256);
        PutLe32(info, 36, 256);
        // A 6 x 6 x 6 colour cube in steps of 51. Entry 100 has blue 4 * 51 = 204, green 2 * 51 =
        // 102 and red 4 * 51 = 204; entry 215 is white. Entries 216 to 255 stay black.
        for (int i = 0; i < 216; ++i) {
            std::size_t at = kInfoHeaderSize + 4 * std::size_t(i);
            info[at] = std::uint8_t(0x33 * (i % 6));           // blue
            info[at + 1] = std::uint8_t(0x33 * (i / 36));      // green
            info[at + 2] = std::uint8_t(0x33 * ((i / 6) % 6)); // red
        }
        picture.pixels.assign(2600, 0);
        // Rows are stored bottom first, so rows 30 to 49 are the top twenty: a white bar two
        // pixels wide at the upper left edge on black. The factor 52 is the padded row size, not
        // the width.
        for (int row = 30; row < 50; ++row)
            for (int column = 0; column < 2; ++column)
                picture.pixels[std::size_t(row * 52 + column)] = 215;
        LineArray lines;
        picture.WriteTextForm(lines);
        return lines;
    }();
    return text;
}

// Both checks throw before anything is appended, so the caller's lines are unchanged on failure.
// By the size limit 224 x 223 pixels (49,952 bytes) pass and 224 x 224 (50,176) do not.
void InsertBitmapFile(const std::string& path, LineArray& lines) {
    kvbitmap picture("bitmap");
    if (picture.ReadBmpFile(path) != 0)
        throw KvError(picture.GetErrorText());
    // The text form holds at most kMaxTextPixelBytes of pixels: a larger
    // picture would give a definition that no reader accepts.
    if (picture.GetBits().size() > static_cast<std::size_t>(kvbitmap::kMaxTextPixelBytes))
        throw KvError(CFormat("%s has %d bytes of pixel data; a CAM symbol holds at most %d\n",
                              path.c_str(), static_cast<int>(picture.GetBits().size()),
                              kvbitmap::kMaxTextPixelBytes));
    // The result needs no test: after a successful read the picture is loaded, the one condition
    // CopyTextForm checks.
    picture.CopyTextForm(lines);
}
