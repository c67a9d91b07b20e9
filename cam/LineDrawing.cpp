#include "cam/LineDrawing.h"

#include <cstdlib>

#include "cam/CamText.h"
#include "foundation/TextHelpers.h"
#include "foundation/ip_parse.h"

const std::vector<NamedColor>& NamedColorTable() {
    static const std::vector<NamedColor> table = {
        {"BLACK", 0, 0, 0},    {"WHITE", 255, 255, 255}, {"RED", 255, 0, 0},
        {"GREEN", 0, 255, 0},  {"BLUE", 0, 0, 255},      {"YELLOW", 255, 255, 0},
        {"CYAN", 0, 255, 255}, {"MAGENTA", 255, 0, 255},
    };
    return table;
}

bool FindNamedColor(const std::string& colorName, RgbColor& color) {
    for (const NamedColor& entry : NamedColorTable())
        if (colorName == entry.name) {
            color = RgbColor(entry.red, entry.green, entry.blue);
            return true;
        }
    return false;
}

namespace {

bool IsEndOfItem(const std::string& token) {
    return token == "ENDLINEDRAWING:" || token == "POLYLINE:" || token == "TEXT:";
}

bool IsCoordinate(const ip_parse& parser, const std::string& token) {
    return parser.GetKeywordId(token) < 0 && IsIntegerInRange(token, -500, 500);
}

// The messages shared by both item kinds (both speak of POLYLINE:, a text
// item's as well).
std::string YMissingText(const std::string& name) {
    return CFormat("%s %s  incorrect format. %s x, y pairs must be matched. Y is missing.\n",
                   "POLYLINE:", name.c_str(), "POLYLINE:");
}

std::string NotEndOfItemText(const std::string& name, const std::string& token) {
    return CFormat("%s %s  Unexpected Token %s. Only %s, %s or %s are legal at this point\n",
                   "POLYLINE:", name.c_str(), token.c_str(),
                   "ENDLINEDRAWING:", "POLYLINE:", "TEXT:");
}

} // namespace

LineDrawing::LineDrawing(CAMg* o, const std::string& n) : name(n), owner(o) {}

LineDrawing::LineDrawing(const LineDrawing& other)
    : polyLines(other.polyLines), texts(other.texts), owner(other.owner) {}

void LineDrawing::RemoveAll() {
    polyLines.clear();
    texts.clear();
}

int LineDrawing::Fail(cStdioFileArray& reader, const std::string& message) {
    errorText += message;
    reader.AddError(message, -1);
    return -1;
}

std::string LineDrawing::NextToken(cStdioFileArray& reader, ip_parse& parser) {
    std::string token;
    parser.GetNextNonBlankLine(token, reader, errorText);
    return token;
}

// block := { POLYLINE: ... | TEXT: ... } ENDLINEDRAWING:
int LineDrawing::readPolyLineTextFromASCIIFile(cStdioFileArray& reader) {
    ip_parse parser;
    std::string token = NextToken(reader, parser);
    if (!IsEndOfItem(token))
        return Fail(reader,
                    CFormat("%s %s  is not correctly formatted, expecting tokens %s, %s "
                            "or %s at this point\n",
                            "LINEDRAWING:", name.c_str(), "POLYLINE:", "TEXT:", "ENDLINEDRAWING:"));
    while (token != "ENDLINEDRAWING:") {
        int result = token == "POLYLINE:" ? ReadPolyLine(reader, parser, token)
                                          : ReadPolyText(reader, parser, token);
        if (result < 0)
            return -1;
    }
    return 0;
}

// polyline := POLYLINE: colour x y x y { x y }   (POLYLINE: begins its line)
int LineDrawing::ReadPolyLine(cStdioFileArray& reader, ip_parse& parser, std::string& token) {
    reader.UngetLine();
    std::string line;
    reader.NextLine(line);
    if (parser.GetFirstToken(line) != "POLYLINE:")
        return Fail(reader,
                    CFormat("%s %s  is not correctly formatted, expecting tokens %s, %s "
                            "or %s at this point\n",
                            "LINEDRAWING:", name.c_str(), "POLYLINE:", "TEXT:", "ENDLINEDRAWING:"));
    std::string colorToken = NextToken(reader, parser);
    if (parser.GetKeywordId(colorToken) >= 0)
        return Fail(reader, CFormat("%s %s  incorrect token. Expected Polyline Color\n",
                                    "LINEDRAWING:", name.c_str()));
    PolyLine item;
    if (!ParseColor(reader, parser, line, item.color))
        return -1;
    token = NextToken(reader, parser);
    while (IsCoordinate(parser, token)) {
        int x = std::atoi(token.c_str());
        token = NextToken(reader, parser);
        if (!IsCoordinate(parser, token))
            return Fail(reader, YMissingText(name));
        item.points.emplace_back(x, std::atoi(token.c_str()));
        token = NextToken(reader, parser);
    }
    if (item.points.size() < 2)
        return Fail(reader, CFormat("%s %s  A poly line requires at least 2 x, y pairs. %d were "
                                    "given\n",
                                    "POLYLINE:", name.c_str(), int(item.points.size())));
    if (!IsEndOfItem(token))
        return Fail(reader, NotEndOfItemText(name, token));
    polyLines.push_back(item);
    return 0;
}

// text := TEXT: colour x y scale "text"
int LineDrawing::ReadPolyText(cStdioFileArray& reader, ip_parse& parser, std::string& token) {
    const std::string formatMessage =
        CFormat("%s %s  incorrect format. expect %s Color x y scale \"text  \"\n",
                "TEXT:", name.c_str(), "TEXT:");
    std::string colorToken = NextToken(reader, parser);
    if (parser.GetKeywordId(colorToken) >= 0)
        return Fail(reader, CFormat("%s %s  incorrect token. Expected Text Color\n",
                                    "LINEDRAWING:", name.c_str()));
    PolyText item;
    if (!ParseColor(reader, parser, reader.GetCurrentLine(), item.color))
        return -1;
    const std::string yMissing = YMissingText(name);
    std::string x = NextToken(reader, parser);
    if (parser.GetKeywordId(x) >= 0)
        return Fail(reader, formatMessage);
    if (!IsCoordinate(parser, x))
        return Fail(reader, yMissing);
    std::string y = NextToken(reader, parser);
    if (!IsCoordinate(parser, y))
        return Fail(reader, yMissing);
    std::string scale = NextToken(reader, parser);
    if (parser.GetKeywordId(scale) >= 0 || !IsRealInRange(scale, -10.0, 10.0, false))
        return Fail(reader, formatMessage);
    item.x = std::atoi(x.c_str());
    item.y = std::atoi(y.c_str());
    item.scale = static_cast<float>(CAtof(scale));
    item.height = 1.75f * item.scale;
    item.text = NextToken(reader, parser);
    if (HoldsQuote(item.text)) // written quoted
        return Fail(reader, QuotedTextMessage(reader.GetSourceText(), item.text));
    token = NextToken(reader, parser);
    if (!IsEndOfItem(token))
        return Fail(reader, NotEndOfItemText(name, token));
    texts.push_back(item);
    return 0;
}

// colour := NAME | "RGB(" r "," g "," b ")"  taken from the whole item line
bool LineDrawing::ParseColor(cStdioFileArray& reader, const ip_parse& parser,
                             const std::string& line, RgbColor& color) {
    int position = 0;
    parser.GetTokenString(line, position); // the keyword
    std::string rest = WithoutLineEnd(line.substr(static_cast<std::size_t>(position)));
    std::string colorText;
    std::size_t rgb = rest.find("RGB(");
    if (rgb != std::string::npos) {
        std::size_t close = rest.find(')');
        colorText = close == std::string::npos ? rest : rest.substr(0, close + 1);
    } else {
        int p = 0;
        std::string colorName = parser.GetTokenString(rest, p);
        RgbColor named;
        if (!FindNamedColor(colorName, named)) {
            Fail(reader, CFormat("%s %s  Unrecognized Color Identifier %s\n",
                                 "POLYLINE:", name.c_str(), colorName.c_str()));
            return false;
        }
        colorText = CFormat("RGB(%d,%d,%d)", named.GetRed(), named.GetGreen(), named.GetBlue());
    }
    std::string compact;
    for (char c : colorText)
        if (c != ' ' && c != '"' && c != '\t')
            compact += c;
    if (compact.find('(') == std::string::npos) {
        Fail(reader, CFormat("%s %s  incorrect Color token %s \n", "POLYLINE:", name.c_str(),
                             compact.c_str()));
        return false;
    }
    if (compact.find('(') != 3 || compact.compare(0, 4, "RGB(") != 0 ||
        compact.find(')') == std::string::npos || compact.find(',') == std::string::npos) {
        Fail(reader, CFormat("%s %s  incorrect token. Expected Polyline Color: RGB(RED, BLUE, "
                             "GREEN)\n",
                             "POLYLINE:", name.c_str()));
        return false;
    }
    ip_parse components(nullptr, "),\t ");
    std::string body = compact.substr(4);
    int p = 0;
    int rgbValues[3];
    for (int& v : rgbValues) {
        std::string part = components.GetTokenString(body, p);
        if (!IsIntegerInRange(part, 0, 255)) {
            Fail(reader, CFormat("%s %s  incorrect format. Expected Polyline Color: RGB(RED, "
                                 "BLUE, GREEN) where colors are 0-255\n",
                                 "POLYLINE:", name.c_str()));
            return false;
        }
        v = std::atoi(part.c_str());
    }
    color = RgbColor(rgbValues[0], rgbValues[1], rgbValues[2]);
    return true;
}

void LineDrawing::WriteSymbolText(LineArray& lines) const {
    lines.push_back("//----------------------------------------------------\n");
    lines.push_back(CFormat("%s\n", "SYMBOL:"));
    lines.push_back(CFormat("%s  \"%s\"\n", "LINEDRAWING:", name.c_str()));
    for (const PolyLine& item : polyLines) {
        std::string element =
            CFormat("\n%s  \"RGB(%d,%d,%d)\"  \n\t\t\t", "POLYLINE:", item.color.GetRed(),
                    item.color.GetGreen(), item.color.GetBlue());
        for (std::size_t k = 0; k < item.points.size(); ++k) {
            element += CFormat("%d %d   ", item.points[k].first, item.points[k].second);
            if (k % 10 == 0)
                element += "\n\t\t\t";
        }
        lines.push_back(element);
    }
    for (const PolyText& item : texts)
        lines.push_back(CFormat("\n%s  \"RGB(%d,%d,%d)\"   %d %d %f  \"%s\" ", "TEXT:",
                                item.color.GetRed(), item.color.GetGreen(), item.color.GetBlue(),
                                item.x, item.y, double(item.scale), item.text.c_str()));
    lines.push_back(CFormat("\n%s \n", "ENDLINEDRAWING:"));
    lines.push_back(CFormat("\n%s \n", "ENDSYMBOL:"));
    lines.push_back("\n//----------------------------------------------------\n");
}

LineDrawing LineDrawing::MergeDrawings(const LineDrawing& first, const LineDrawing& second) {
    LineDrawing merged(first);
    merged.name = "DefaultPolyLineName";
    for (const PolyLine& item : second.polyLines)
        merged.polyLines.push_back(item);
    for (const PolyText& item : second.texts)
        merged.texts.push_back(item);
    return merged;
}
