/*
 * Drives LineDrawing from text to items, back to text, and on to recorded draw calls. ReadBlock
 * parses the body of a block and keeps the result code beside the drawing, so a test can check the
 * items after a 0 or the error text after a -1. The writing test feeds WriteSymbolText output back
 * through the same parser. DrawAt paints a parsed drawing on a recording target and reduces the
 * calls to strings, which are compared whole with the expected heights and colours.
 */
#include <gtest/gtest.h>

#include "cam/CamSymbolDrawing.h"
#include "cam/CamText.h"
#include "cam/LineDrawing.h"
#include "cam/tests/TestSupport.h"

namespace {

// Result and drawing stay together because a failed parse leaves its message in the drawing:
// result is 0 on success and -1 on failure, and GetErrorText() then tells why.
struct Read {
    int result;
    LineDrawing drawing;
};

// The text starts after the LINEDRAWING: heading, since the name is passed to the constructor
// instead. That name, "sym", is what the expected error messages contain.
Read ReadBlock(const std::string& text) {
    cStdioFileArray reader = ReaderOver(text);
    Read r{0, LineDrawing(nullptr, "sym")};
    r.result = r.drawing.readPolyLineTextFromASCIIFile(reader);
    return r;
}

} // namespace

TEST(LineDrawing, ReadsItemsInTextOrder) {
    Read r = ReadBlock("POLYLINE: RED 0 0 10 10\n"
                       "POLYLINE: \"RGB(0, 128, 255)\" -5 -5\n   5 5  20 -20\n"
                       "TEXT: BLUE 12 30 1.5 \"Gain\"\n"
                       "TEXT: GREEN 1 2 -2 \"Second\"\n"
                       "ENDLINEDRAWING:\n");
    ASSERT_EQ(r.result, 0) << r.drawing.GetErrorText();
    const auto& lines = r.drawing.GetPolyLines();
    // The size is asserted, not just expected, because the indexing below would run past the end
    // if a polyline were missing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].color, RgbColor(255, 0, 0));
    EXPECT_EQ(lines[1].color, RgbColor(0, 128, 255));
    EXPECT_EQ(lines[1].points.size(), 3u) << "a point list continues over lines";
    const auto& texts = r.drawing.GetTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Gain");
    // The stored height is the scale times 1.75: 1.5 x 1.75 = 2.625.
    EXPECT_FLOAT_EQ(texts[0].height, 2.625f);
    // This caption has a scale of -2 and the block still reads with result 0, while a scale of 11
    // is refused in the error cases below.
    EXPECT_EQ(texts[1].text, "Second");

    // A block with no items is valid as long as its end token is there.
    EXPECT_EQ(ReadBlock("ENDLINEDRAWING:").result, 0);
}

TEST(LineDrawing, NamedAndQuotedRgbColoursAgree) {
    Read named = ReadBlock("POLYLINE: RED 0 0 10 10 ENDLINEDRAWING:");
    Read rgb = ReadBlock("POLYLINE: \"RGB(255, 0, 0)\" 0 0 10 10 ENDLINEDRAWING:");
    ASSERT_EQ(named.result, 0);
    ASSERT_EQ(rgb.result, 0);
    // Both drawings are called "sym", so this compares colours and points and says nothing about
    // differing names.
    EXPECT_TRUE(named.drawing.SameItems(rgb.drawing));
    // The quotes are part of the syntax: the same colour without them fails the read.
    EXPECT_EQ(ReadBlock("POLYLINE: RGB(255, 0, 0) 0 0 10 10 ENDLINEDRAWING:").result, -1);
}

// Several of these texts have no end token, yet one message is expected, so reading has to stop at
// the first error. A coordinate of 501 ends the point list instead of giving a range error, and
// the message then depends on the pairs collected so far: after "0 0 1 1" it is an unexpected
// token, but straight after the colour it is too few pairs, with a count of 0.
TEST(LineDrawing, ErrorMessages) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"BOGUS", "LINEDRAWING: sym  is not correctly formatted, expecting tokens POLYLINE:, "
                  "TEXT: or ENDLINEDRAWING: at this point\n"},
        {"POLYLINE: TEXT: 0 0", "LINEDRAWING: sym  incorrect token. Expected Polyline Color\n"},
        {"POLYLINE: PINK 0 0 1 1", "POLYLINE: sym  Unrecognized Color Identifier PINK\n"},
        {"POLYLINE: \"RGB(1 2 3)\" 0 0 1 1",
         "POLYLINE: sym  incorrect token. Expected Polyline Color: RGB(RED, BLUE, GREEN)\n"},
        {"POLYLINE: \"RGB(256,0,0)\" 0 0 1 1",
         "POLYLINE: sym  incorrect format. Expected Polyline Color: RGB(RED, BLUE, GREEN) where "
         "colors are 0-255\n"},
        {"POLYLINE: RED 0 0 1 ENDLINEDRAWING:",
         "POLYLINE: sym  incorrect format. POLYLINE: x, y pairs must be matched. Y is missing.\n"},
        {"POLYLINE: RED 0 0 ENDLINEDRAWING:",
         "POLYLINE: sym  A poly line requires at least 2 x, y pairs. 1 were given\n"},
        {"POLYLINE: RED 0 0 1 1 501 0",
         "POLYLINE: sym  Unexpected Token 501. Only ENDLINEDRAWING:, POLYLINE: or TEXT: are "
         "legal at this point\n"},
        {"POLYLINE: RED 501 0", "POLYLINE: sym  A poly line requires at least 2 x, y pairs. 0 "
                                "were given\n"},
        {"TEXT: POLYLINE:", "LINEDRAWING: sym  incorrect token. Expected Text Color\n"},
        {"TEXT: RED 1 2 11 \"t\" ENDLINEDRAWING:",
         "TEXT: sym  incorrect format. expect TEXT: Color x y scale \"text  \"\n"},
        {"TEXT: RED ENDLINEDRAWING:",
         "TEXT: sym  incorrect format. expect TEXT: Color x y scale \"text  \"\n"},
    };
    for (const Case& c : cases) {
        Read r = ReadBlock(c.text);
        EXPECT_EQ(r.result, -1) << c.text;
        // The whole text is compared, so the double blanks after the name and the closing line
        // break count too.
        EXPECT_EQ(r.drawing.GetErrorText(), c.message) << c.text;
    }
}

TEST(LineDrawing, TruncatedBlockEndsWithoutHanging) {
    // The input stops inside a point list, where the parser would still accept more pairs, so it
    // must notice the end of the text itself.
    Read r = ReadBlock("POLYLINE: RED 0 0 10 10\n10 20");
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(r.drawing.GetErrorText().find("Premature end of file reached"), std::string::npos);
}

TEST(LineDrawing, WriteReadRoundTripKeepsOrder) {
    Read r = ReadBlock("POLYLINE: RED 0 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 11 11\n"
                       "POLYLINE: BLUE -1 -1 -2 -2\nTEXT: WHITE 3 4 0.5 \"first\"\n"
                       "TEXT: BLACK 5 6 1 \"second\"\nENDLINEDRAWING:");
    ASSERT_EQ(r.result, 0) << r.drawing.GetErrorText();
    LineArray lines;
    r.drawing.WriteSymbolText(lines);
    EXPECT_EQ(lines[2], "LINEDRAWING:  \"sym\"\n");
    // One array entry holds several line breaks, and comparing find() with 0 makes this a prefix
    // check. The colour read as RED is written as its quoted RGB value, so the name is not kept
    // but the colour is. The first pair stands alone on its line and the following pairs share the
    // next one.
    EXPECT_EQ(lines[3].find("\nPOLYLINE:  \"RGB(255,0,0)\"  \n\t\t\t0 0   \n\t\t\t1 1   2 2   "),
              0u);
    // The written entries contain embedded breaks, so they are split into single lines before they
    // are joined and read again.
    SplitLinesAtBreaks(lines, 0);
    // Read it back twice: order and items stay the same.
    LineDrawing current = r.drawing;
    // The second round reads what the first round's drawing wrote. Both are compared with the
    // first drawing, so a small change made by each write could not pass unnoticed.
    for (int round = 0; round < 2; ++round) {
        cStdioFileArray reader = ReaderOver(Join(lines));
        std::string line;
        // Consumes lines up to and including the heading, because the parser expects to start at
        // the first item or the end token.
        while (reader.NextLine(line) && line.find("LINEDRAWING:") == std::string::npos) {
        }
        LineDrawing again(nullptr, "sym");
        ASSERT_EQ(again.readPolyLineTextFromASCIIFile(reader), 0) << again.GetErrorText();
        EXPECT_TRUE(again.SameItems(r.drawing));
        lines.clear();
        again.WriteSymbolText(lines);
        SplitLinesAtBreaks(lines, 0);
    }
}

TEST(LineDrawing, MergeAppendsTheSecondDrawing) {
    Read a = ReadBlock("POLYLINE: RED 0 0 1 1 TEXT: RED 1 1 1 \"a\" ENDLINEDRAWING:");
    Read b = ReadBlock("POLYLINE: BLUE 2 2 3 3 ENDLINEDRAWING:");
    LineDrawing merged = LineDrawing::MergeDrawings(a.drawing, b.drawing);
    EXPECT_EQ(merged.GetName(), "DefaultPolyLineName");
    ASSERT_EQ(merged.GetPolyLines().size(), 2u);
    // Blue at index 1 shows the order: the items of the first argument come first, then those of
    // the second.
    EXPECT_EQ(merged.GetPolyLines()[1].color, RgbColor(0, 0, 255));
    EXPECT_EQ(merged.GetTexts().size(), 1u);
    // Copying a drawing does not carry its name over; the source is "sym" and the copy has an
    // empty name.
    LineDrawing copy(a.drawing);
    EXPECT_EQ(copy.GetName(), "");
    // Red is in the lowest byte: 1 + (2 << 8) + (3 << 16) = 0x030201.
    EXPECT_EQ(RgbColor(1, 2, 3).GetColorRef(), 0x030201u);
}

// Every colour name the drawings know, with its exact value; names are case-sensitive.
TEST(LineDrawingColours, EveryNamedColour) {
    static const struct {
        const char* name;
        int red, green, blue;
    } rows[] = {
        {"BLACK", 0, 0, 0},      {"WHITE", 255, 255, 255}, {"RED", 255, 0, 0},
        {"GREEN", 0, 255, 0},    {"BLUE", 0, 0, 255},      {"YELLOW", 255, 255, 0},
        {"CYAN", 0, 255, 255},   {"MAGENTA", 255, 0, 255},
    };
    // Comparing the sizes makes a colour added to the table fail here until it gets a row as well.
    ASSERT_EQ(NamedColorTable().size(), std::size(rows));
    for (const auto& r : rows) {
        RgbColor c;
        ASSERT_TRUE(FindNamedColor(r.name, c)) << r.name;
        EXPECT_EQ(c, RgbColor(r.red, r.green, r.blue)) << r.name;
    }
    RgbColor c;
    EXPECT_FALSE(FindNamedColor("white", c));
    EXPECT_FALSE(FindNamedColor("GREY", c));
}

// ---- drawing ---------------------------------------------------------------

namespace {

// The heights and colours of the texts of a drawing drawn at a zoom, and the
// colour of its poly line's pen, through a recording layer.
struct Drawn {
    // Each entry is cut from " h" onwards, which leaves height, colour and caption, as in " h11
    // #000000 d".
    std::vector<std::string> texts;
    std::string linePen;
    FontSpec fontAfter;
};

Drawn DrawAt(const LineDrawing& drawing, double zoom, KvColour mask) {
    RecordingGrafTarget target;
    GrafUtil layer(&target, &target);
    layer.HandleSize(0, 1000, 800);
    layer.SetZoom(zoom, -1, -1);
    FontSpec face;
    face.face = "Sans";
    layer.SelectFont(face);
    // Setting up the layer may record calls of its own; clearing here leaves just those made by
    // DrawLineDrawing.
    target.calls.clear();
    DrawLineDrawing(drawing, DPoint(10, 10), layer, mask);
    Drawn d;
    for (const std::string& call : target.calls) {
        // rfind with position 0 tests for a prefix. Of the pen calls just the first is kept, so
        // the polyline has to be drawn before another pen is selected.
        if (call.rfind("text ", 0) == 0)
            d.texts.push_back(call.substr(call.find(" h")));
        else if (call.rfind("pen ", 0) == 0 && d.linePen.empty())
            d.linePen = call;
    }
    // Read after drawing, so the test can tell whether the caption fonts were undone.
    layer.GetCurrentFont(d.fontAfter);
    return d;
}

} // namespace

// A caption is drawn in the layer's face, 24 pixels per unit of its size value
// (a quarter of its height, 1.75 x its scale) times the zoom, and never below 9
// pixels at zoom 1 (the least is reached at a scale of 0.857): the library's
// captions of scale 0.55 to 1.2 read at the opening zoom. The colours combine with the mask (a selected CAM's symbol).
TEST(LineDrawingDraw, CaptionsAreLegibleAndColoursTakeTheMask) {
    // Scale 1.0 gives 1.75 / 4 x 24 = 10.5, drawn as 11, and 21 at zoom 2. Scale 0.5 gives 5.25
    // and is raised to 9; at zoom 2 it is 18, so the minimum grows with the zoom.
    const Read r = ReadBlock("POLYLINE: BLUE 0 0 10 10\n"
                             "TEXT: BLACK 1 1 0.5 \"a\"\n"
                             "TEXT: BLACK 1 1 0.85 \"b\"\n"
                             "TEXT: BLACK 1 1 0.9 \"c\"\n"
                             "TEXT: BLACK 1 1 1.0 \"d\"\n"
                             "TEXT: WHITE 1 1 1.2 \"e\"\n"
                             "ENDLINEDRAWING:\n");
    ASSERT_EQ(r.result, 0) << r.drawing.GetErrorText();
    struct Row {
        double zoom;
        // The mask is combined bit by bit, with blue in the high byte: blue 0xFF0000 and 0x8080FF
        // give 0x800000, white becomes the mask itself and black stays black. A white mask changes
        // nothing.
        KvColour mask;
        std::vector<std::string> texts;
        const char* linePen;
    } rows[] = {
        {1.0, kColourWhite,
         {" h9 #000000 a", " h9 #000000 b", " h9 #000000 c", " h11 #000000 d", " h13 #FFFFFF e"},
         "pen #FF0000 1 0"},
        {2.0, kColourWhite,
         {" h18 #000000 a", " h18 #000000 b", " h19 #000000 c", " h21 #000000 d",
          " h25 #FFFFFF e"},
         "pen #FF0000 2 0"},
        {1.0, 0x8080FF,
         {" h9 #000000 a", " h9 #000000 b", " h9 #000000 c", " h11 #000000 d", " h13 #8080FF e"},
         "pen #800000 1 0"},
    };
    for (const Row& row : rows) {
        const Drawn d = DrawAt(r.drawing, row.zoom, row.mask);
        EXPECT_EQ(d.texts, row.texts) << row.zoom;
        EXPECT_EQ(d.linePen, row.linePen) << row.zoom;
        EXPECT_EQ(d.fontAfter.face, "Sans") << "the layer's font comes back";
        // Caption e is also 13 high at zoom 1, so it is the zoom 2 row, where e is 25 high, that
        // would reveal a caption font left selected.
        EXPECT_EQ(d.fontAfter.height, 13);
    }
}
