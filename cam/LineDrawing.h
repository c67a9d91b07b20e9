// LineDrawing: the vector graphics of a CAM symbol (coloured poly lines and
// short texts drawn over the symbol bitmap), with its text form.
//
// Text form, inside a SYMBOL: section:
//
//   LINEDRAWING: "name"
//   POLYLINE: RED 0 0 10 10 20 0        // colour, then at least two x y pairs
//   POLYLINE: "RGB(0, 128, 255)" -5 -5
//             5 5                       // a point list may continue on the next lines
//   TEXT: BLUE 12 30 1.5 "Gain"         // colour x y scale "text"
//   ENDLINEDRAWING:
//
// Coordinates are symbol pixels at zoom 1 (-500 to 500), the scale -10 to 10.
// A colour is a name of NamedColorTable or an "RGB(r,g,b)" text (components
// 0 to 255; blanks inside only within double quotes). POLYLINE: and TEXT:
// begin their lines.
//
// Items keep their text order: reading appends, writing walks from the front,
// so a drawing survives any number of saves and loads unchanged.
//
// Drawing the items on the sheet belongs to the view (it goes through the
// view's drawing layer); this class holds the model and its text only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/cStdioFileArray.h"

class CAMg;
class ip_parse;

class RgbColor {
public:
    RgbColor() = default;
    RgbColor(int r, int g, int b) : red(r), green(g), blue(b) {}
    void SetRed(int v) { red = v; }
    void SetGreen(int v) { green = v; }
    void SetBlue(int v) { blue = v; }
    int GetRed() const { return red; }
    int GetGreen() const { return green; }
    int GetBlue() const { return blue; }
    // red | green << 8 | blue << 16, each masked to 8 bits.
    unsigned GetColorRef() const {
        return unsigned(red & 0xFF) | unsigned(green & 0xFF) << 8 | unsigned(blue & 0xFF) << 16;
    }
    bool operator==(const RgbColor& other) const = default;

private:
    int red = 0, green = 0, blue = 0;
};

// The colour names accepted in place of an RGB text (exact, case-sensitive).
struct NamedColor {
    const char* name;
    int red, green, blue;
};
const std::vector<NamedColor>& NamedColorTable();
// The colour of that name; false when the table has none.
bool FindNamedColor(const std::string& name, RgbColor& color);

class LineDrawing {
public:
    struct PolyLine {
        std::vector<std::pair<int, int>> points;
        RgbColor color;
        bool operator==(const PolyLine& other) const = default;
    };
    struct PolyText {
        int x = -9999;
        int y = -1;
        float scale = 0.0f;
        float height = 0.0f; // always 1.75 * scale
        RgbColor color;
        std::string text;
        bool operator==(const PolyText& other) const = default;
    };

    LineDrawing(CAMg* owner = nullptr, const std::string& name = std::string());
    // Copies the items and the owner; the copy's name and error text are empty.
    LineDrawing(const LineDrawing& other);
    LineDrawing& operator=(const LineDrawing& other) = default;

    // Reads one block; the reader stands after the LINEDRAWING: line. 0 when
    // read up to ENDLINEDRAWING:, -1 on the first error (messages in the
    // error text and in the reader's error list).
    int readPolyLineTextFromASCIIFile(cStdioFileArray& reader);
    // Appends the drawing as a SYMBOL: section of its own.
    void WriteSymbolText(LineArray& lines) const;
    // A new drawing named "DefaultPolyLineName": the first's items, then the second's.
    static LineDrawing MergeDrawings(const LineDrawing& first, const LineDrawing& second);

    const std::string& GetName() const { return name; }
    void SetName(const std::string& n) { name = n; }
    const std::string& GetErrorText() const { return errorText; }
    CAMg* GetOwner() const { return owner; }
    void SetOwner(CAMg* o) { owner = o; }
    void RemoveAll();

    const std::vector<PolyLine>& GetPolyLines() const { return polyLines; }
    const std::vector<PolyText>& GetTexts() const { return texts; }
    void AddPolyLine(const PolyLine& line) { polyLines.push_back(line); }
    void AddText(const PolyText& text) { texts.push_back(text); }

    bool SameItems(const LineDrawing& other) const {
        return polyLines == other.polyLines && texts == other.texts;
    }

private:
    int ReadPolyLine(cStdioFileArray& reader, ip_parse& parser, std::string& token);
    int ReadPolyText(cStdioFileArray& reader, ip_parse& parser, std::string& token);
    bool ParseColor(cStdioFileArray& reader, const ip_parse& parser, const std::string& line,
                    RgbColor& color);
    int Fail(cStdioFileArray& reader, const std::string& message);
    std::string NextToken(cStdioFileArray& reader, ip_parse& parser);

    std::string name;
    std::vector<PolyLine> polyLines;
    std::vector<PolyText> texts;
    std::string errorText;
    CAMg* owner = nullptr;
};
