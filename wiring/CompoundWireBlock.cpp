// The compound wire's block of the circuit file (docs/file-formats.md,
// "Compound wire block"):
//
//   (empty line)
//   START_KV20_COMPOUND_WIRES:
//   SAVED_VARIABLES: "KV20_compound_wire"
//   "Side1OfWire" ... "number_of_points", then "y_<i>", "x_<i>" for i = n-1 .. 0
//   "checksum" VARIABLES_CHECKSUM: ...
//   ENDSAVED_VARIABLES:
//   END_KV20_COMPOUND_WIRES:
#include <cmath>

#include "circuit/ObjectRegistry.h"
#include "foundation/Singleton.h"
#include "foundation/ip_parse.h"
#include "wiring/CompoundWire.h"
#include "wiring/CompoundWireBlock.h"
#include "wiring/WireMeshManager.h"

namespace {

constexpr const char* kPrematureEnd = "Premature end of file reached, line %d.  Was expecting %s\n";

// The same wording serves whether the heading or the closing line was being looked for when the
// lines ran out. A text too long for the buffer is cut off, not overrun.
std::string PrematureEndText(int line) {
    char text[160];
    std::snprintf(text, sizeof text, kPrematureEnd, line, "ENDSAVED_VARIABLES:");
    return text;
}

} // namespace

// The id is checked on both sides of the translation, so 0, -7 and an id that translates to 0 all
// come out as -1 and callers have one value to test.
int TranslateStoredId(int id) {
    if (id < 1)
        return -1;
    int now = TranslateObjectId(id);
    return now < 1 ? -1 : now;
}

bool ReadSavedVariableBlock(cStdioFileArray& source, const std::string& expectedName,
                            GenericVariableList& variables) {
    ip_parse parser;
    std::string line;
    if (!source.NextLine(line)) {
        source.AddError(PrematureEndText(source.GetLineNumber()));
        return false;
    }
    int id = parser.GetKeywordIdOfString(line);
    if (id != kw::SAVED_VARIABLES) {
        // The line already read is passed over even when it holds a keyword, which is how a block
        // handed in from its START line gets to its heading. The search stops at the first keyword
        // of any kind; the name test below then decides whether the block is the wanted one.
        do {
            if (!source.NextLine(line)) {
                source.AddError(PrematureEndText(source.GetLineNumber()));
                return false;
            }
            id = parser.GetKeywordIdOfString(line);
        } while (id == kw::None);
    }
    int position = 0;
    parser.GetTokenString(line, position); // the keyword
    std::string name = parser.GetTokenString(line, position);
    // The variable lines are read where the reader holds them: from the line after the
    // heading to the next line that starts with a keyword.
    int base = 0;
    const LineArray& store = source.GetLineStore(base);
    int first = 0, end = 0;
    // Stopping on the closing keyword means no variable lines follow, so the range stays empty and
    // no second closing line is looked for.
    if (id != kw::ENDSAVED_VARIABLES) {
        first = base + source.GetRelativeLineNumber();
        for (;;) {
            if (!source.NextLine(line)) {
                source.AddError(PrematureEndText(source.GetLineNumber()));
                return false;
            }
            if (parser.GetKeywordIdOfString(line) != kw::None)
                break;
        }
        // The -1 steps back over the keyword line just read. With relative numbers 3 after the
        // heading and 6 after that line, the range is base + 3 to base + 5.
        end = base + source.GetRelativeLineNumber() - 1;
    }
    // The name is compared only after the block has been read through, so on a mismatch the source
    // already stands past it, no error is recorded and variables is untouched.
    if (name != expectedName)
        return false;
    variables.Read(store, first, end);
    return true;
}

GenericVariableList CompoundWire::ToVariables() const {
    GenericVariableList v;
    v.SetInt("Side1OfWire", m_side1);
    v.SetInt("Side2OfWire", m_side2);
    v.SetInt("route_method", m_routeMethod);
    v.SetInt("connectionCount", m_connectionCount);
    const int n = static_cast<int>(m_points.size());
    v.SetInt("number_of_points", n);
    // Two points give y_1, x_1, y_0, x_0, the order the file format asks for.
    for (int i = n - 1; i >= 0; --i) {
        v.SetDouble("y_" + std::to_string(i), m_points[static_cast<std::size_t>(i)].y);
        v.SetDouble("x_" + std::to_string(i), m_points[static_cast<std::size_t>(i)].x);
    }
    return v;
}

void CompoundWire::saveCircuitVariables(LineArray& lines) {
    // A wire missing either end object writes nothing, not even the empty line, so no hollow
    // START/END pair gets into the file.
    if (!GetEndObject(0) || !GetEndObject(1))
        return;
    lines.push_back("\n");
    lines.push_back("START_KV20_COMPOUND_WIRES:\n");
    ToVariables().Write(lines, kBlockName);
    lines.push_back("END_KV20_COMPOUND_WIRES:\n");
}

int CompoundWire::ReloadFromLines(const LineArray& lines, int& start, int end, int blockStart) {
    cStdioFileArray source;
    // The source numbers its lines from 1: array index i is line i + 1 - blockStart.
    source.BorrowLinesNumbered(WireMeshManager::kReaderName, lines, start + 1, end + 1,
                               start + 1 - blockStart);
    if (Load(source) == -1) {
        m_readErrors = source.GetErrorText();
        return -1;
    }
    start = source.GetLineNumber() + blockStart;
    return 0;
}

// A variable the block lacks leaves its member as it was. The points are replaced only after their
// count has passed its check.
int CompoundWire::Load(cStdioFileArray& source) {
    GenericVariableList v;
    if (!ReadSavedVariableBlock(source, kBlockName, v))
        return -1;
    std::string text;
    int value = 0;
    if (v.GetText("name", text))
        m_name = text;
    if (v.GetInt("meshId", value))
        m_meshId = value;
    if (v.GetInt("meshActiveContactId", value))
        m_driverContactId = value;
    if (v.GetInt("Side1OfWire", value))
        m_side1 = value;
    if (v.GetInt("Side2OfWire", value))
        m_side2 = value;
    if (v.GetInt("route_method", value))
        SetRouteMethod(value);
    // Channels are replaced one at a time, red in the low byte, so a block with only some of them
    // keeps the rest: 0x102030 with color_green 255 becomes 0x10FF30.
    KvColour colour = m_color;
    if (v.GetInt("color_red", value))
        colour = (colour & 0xFFFF00) | (static_cast<KvColour>(value) & 0xFF);
    if (v.GetInt("color_green", value))
        colour = (colour & 0xFF00FF) | ((static_cast<KvColour>(value) & 0xFF) << 8);
    if (v.GetInt("color_blue", value))
        colour = (colour & 0x00FFFF) | ((static_cast<KvColour>(value) & 0xFF) << 16);
    m_color = colour;
    if (v.GetInt("connectionCount", value))
        m_connectionCount = value;
    if (v.GetInt("chip", value))
        m_chipId = value;
    int n = 0;
    v.GetInt("number_of_points", n);
    // Two variables per point: a count beyond what the block holds is damage,
    // and it must not make the wire allocate without bound.
    if (n < 0 || n > v.GetCount()) {
        source.AddError("Wire block with an invalid number_of_points (" + std::to_string(n) +
                        ").\n");
        return -1;
    }
    if (WireSheet* sheet = GetActiveWireSheet())
        m_grafUtil = &sheet->GetLayer();
    const double f = m_grafUtil ? m_grafUtil->GetFileCoordinateScale() : 1.0;
    std::vector<DPoint> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = n - 1; i >= 0; --i) {
        double x = 0, y = 0;
        v.GetDouble("x_" + std::to_string(i), x);
        v.GetDouble("y_" + std::to_string(i), y);
        // Tested after scaling, since a finite coordinate can still overflow in the product. Only
        // the bad coordinate drops to 0; the point itself stays, so the count and the order hold.
        if (!std::isfinite(x * f))
            x = 0;
        if (!std::isfinite(y * f))
            y = 0;
        points.push_back(DPoint(x * f, y * f));
    }
    // The loop gathered the points from n-1 down to 0, so they are reversed here to put x_0, y_0
    // at index 0.
    m_points.assign(points.rbegin(), points.rend());
    UpdateBounds();
    return 0;
}

void CompoundWire::UpdateReferenceIds() {
    if (m_pasted) {
        // A pasted wire is translated once only: a second pass would take the new ids for stored
        // ones and map them again.
        if (m_referencesUpdated)
            return;
        m_referencesUpdated = true;
    }
    if (Drawable* owner = GetOwner())
        m_chipId = owner->GetObjectId();
    m_chipId = TranslateStoredId(m_chipId);
    SetOwner(GetObjectById(m_chipId));
    m_driverContactId = TranslateStoredId(m_driverContactId);
    Singleton<WireMeshManager>::Instance().RefreshMeshReferences(m_meshId, m_pasted);
    wire::UpdateReferenceIds();
}

std::unique_ptr<CompoundWire> ReadCompoundWire(const LineArray& lines, int& position) {
    return ReadCompoundWire(lines, position, 0, static_cast<int>(lines.size()));
}

std::unique_ptr<CompoundWire> ReadCompoundWire(const LineArray& lines, int& position,
                                               int blockStart, int blockEnd) {
    ip_parse parser;
    const int count = std::min(blockEnd, static_cast<int>(lines.size()));
    int s = std::max(position, blockStart);
    while (s < count && parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(s)]) !=
                            kw::START_KV20_COMPOUND_WIRES)
        ++s;
    if (s >= count)
        return nullptr;
    int e = s + 1;
    while (e < count && parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(e)]) !=
                            kw::END_KV20_COMPOUND_WIRES)
        ++e;
    if (e >= count)
        return nullptr;
    auto w = std::make_unique<CompoundWire>("", nullptr, nullptr);
    int start = s;
    // The result is not needed here: a wire whose block fails to load is still returned, with the
    // error text in m_readErrors, and the position moves on so the caller can go to the next
    // block.
    w->ReloadFromLines(lines, start, std::min(e + 2, count), blockStart);
    // This may pass the end of the lines: an END at index 9 of 10 lines gives 11, and the next
    // call then returns null at once.
    position = e + 2;
    return w;
}
