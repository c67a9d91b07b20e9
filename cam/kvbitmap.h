// kvbitmap: the 256-colour picture of a CAM symbol, with its text form.
//
// Text form (inside BITMAP: "name" ... ENDBITMAP: of a SYMBOL: section), each
// byte run written as upper-case hexadecimal digit pairs, 50 bytes a line:
//
//   BEGIN_BITMAP_FILE_HEADER:      14 bytes   (the .bmp file header)
//   END_BITMAP_FILE_HEADER:
//   BEGIN_BITMAPINFOHEADER:        40 bytes   (width, height, 8 bits per pixel, ...)
//   END_BITMAPINFOHEADER:
//   BEGIN_BITMAP_COLOR_MAP_TABLE:  1024 bytes (256 entries: blue, green, red, 0)
//   END_BITMAP_COLOR_MAP_TABLE:
//   BEGIN_BITMAP_DATA:             pixel rows, bottom row first, each padded
//   END_BITMAP_DATA:               to a multiple of 4 bytes (at most 50,000 bytes)
//
// Result codes of reading and writing: 0 read, 4 file cannot be opened, 5 file
// is empty, 6 not a readable 8-bit bitmap, 7 nothing loaded to write, 8 text
// not correctly formatted, 13 info header not found, 14 colour table or pixel
// data not found, 15 written; 9, 10 and 12 come from the hexadecimal converter.
//
// Every read checks that the header describes an uncompressed 8-bit picture
// and that the pixel data covers it; a form it cannot read is refused with
// its error text, never read out of bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/cStdioFileArray.h"

class kvbitmap {
public:
    static constexpr int kFileHeaderSize = 14;
    static constexpr int kInfoHeaderSize = 40;
    static constexpr int kColorTableSize = 1024;
    static constexpr int kBytesPerTextLine = 50;
    static constexpr int kMaxTextPixelBytes = 50000;

    explicit kvbitmap(const std::string& name = std::string());

    int ReadBmpFile(const std::string& path);
    // Reads the text form; the reader stands before the BEGIN_BITMAP_FILE_HEADER: line.
    int readBitMapTextFromFile(cStdioFileArray& reader);
    // Reads the text form from lines in memory (messages name "memoryfile.mem").
    int ReadTextFromLines(const LineArray& lines);

    void WriteTextForm(LineArray& lines) const;
    void BuildTextForm();
    int CopyTextForm(LineArray& lines); // 15, or 7 when never loaded
    // The bitmap in a SYMBOL: section of its own (the text form built before, else made
    // for the call; nothing between the keyword lines for a picture never loaded).
    void WriteSymbolText(LineArray& lines) const;

    // The text form of the built-in 50 x 50 default picture.
    static LineArray DefaultBitmapText();

    void Reset();
    const std::string& GetName() const { return name; }
    void SetName(const std::string& n) { name = n; }
    const std::string& GetErrorText() const { return errorText; }
    const std::string& GetFileName() const { return fileName; }
    bool IsLoaded() const { return loaded; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetColorsUsed() const { return colorsUsed; }
    const std::vector<std::uint8_t>& GetBits() const { return pixels; }
    const std::vector<std::uint8_t>& GetInfo() const { return info; }
    const std::vector<std::uint8_t>& GetFileHeader() const { return fileHeader; }

    // Same header, colour table and pixels.
    bool SameImage(const kvbitmap& other) const {
        return fileHeader == other.fileHeader && info == other.info && pixels == other.pixels;
    }

private:
    int Fail(cStdioFileArray& reader, const std::string& message, int code);
    bool TakeHeaderFields();
    std::string FirstTokenOfNextLine(cStdioFileArray& reader, bool& atEnd);
    bool FindLineStartingWith(cStdioFileArray& reader, const std::string& keyword);
    int ReadHexSection(cStdioFileArray& reader, const std::string& endKeyword,
                       std::vector<std::uint8_t>& buffer, std::size_t offset, std::size_t capacity,
                       std::size_t& count);

    std::vector<std::uint8_t> fileHeader;
    std::vector<std::uint8_t> info; // 40-byte info header + 1024-byte colour table
    int colorsUsed = 0;
    int width = 0;
    int height = 0;
    int dataSize = 0;
    std::vector<std::uint8_t> pixels;
    bool loaded = false;
    LineArray textForm;
    bool textFormBuilt = false;
    std::string fileName;
    std::string name;
    std::string errorText;
};

// Reads a .bmp file into a bitmap named "bitmap" and appends its text form to
// the lines (the expansion of INSERT_BITMAP: by the definition-file tool).
// Throws KvError carrying the bitmap's error text when the file cannot be read,
// and a text naming the size when its pixels exceed what the text form holds.
void InsertBitmapFile(const std::string& path, LineArray& lines);
