// The net block of the circuit file (docs/file-formats.md, "Net block"):
//
//   (empty line)
//   START_KV20_WIRE_MESH:
//   SAVED_VARIABLES: "KV20_wire_mesh"      the net's 14 variables
//   ...
//   ENDSAVED_VARIABLES:
//   SAVED_VARIABLES: "KV20_Saved_Contact"  one block per wire node of the net
//   ...
//   START_KV20_COMPOUND_WIRES:             one block per compound wire
//   ...
//   END_KV20_COMPOUND_WIRES:
//   END_KV20_WIRE_MESH:
//   (two empty lines)
#include <algorithm>
#include <cmath>
#include <map>

#include "circuit/ObjectRegistry.h"
#include "foundation/KvAssert.h"
#include "foundation/Singleton.h"
#include "foundation/ip_parse.h"
#include "wiring/CompoundWire.h"
#include "wiring/CompoundWireBlock.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"
#include "wiring/WireSheet.h"

namespace {

int KeywordOf(const ip_parse& parser, const std::string& line) {
    return parser.GetKeywordIdOfString(line);
}

} // namespace

// ---- writing -------------------------------------------------------------------

void WireMeshManager::SaveToLines(LineArray& lines) {
    for (int i = 0; i < GetCount(); ++i)
        WriteMeshBlock(i, lines);
}

void WireMeshManager::WriteMeshBlock(int index, LineArray& lines) {
    // The cleanup comes before the member test, so a net that it leaves without members writes no
    // block.
    CleanupMesh(index);
    MeshEntry& e = GetEntry(index);
    if (e.memberIds.empty())
        return;
    lines.push_back("\n");
    lines.push_back("START_KV20_WIRE_MESH:\n");
    const MeshLabel& label = *e.label;
    GenericVariableList v;
    v.SetText("MeshName", label.GetText());
    v.SetDouble("MeshName_x", label.GetPosition().x);
    v.SetDouble("MeshName_y", label.GetPosition().y);
    v.SetText("MeshName_font", label.GetFontFace());
    v.SetInt("MeshName_italic", label.IsItalic() ? 1 : 0);
    v.SetLong("MeshName_weight", label.GetFontWeight());
    v.SetInt("MeshName_align", label.GetAlignment());
    v.SetDouble("MeshName_scale", label.GetScale());
    v.SetInt("MeshName_visible", label.IsShown() ? 1 : 0);
    // The colour holds red in the lowest byte, then green, then blue: the label's default 0x0000FF
    // is written as red 255, green 0, blue 0. ReadMeshVariables puts the bytes back in the same
    // order.
    KvColour c = label.GetTextColour();
    v.SetInt("color_red", static_cast<int>(c & 0xFF));
    v.SetInt("color_green", static_cast<int>((c >> 8) & 0xFF));
    v.SetInt("color_blue", static_cast<int>((c >> 16) & 0xFF));
    v.SetInt("ActiveContactId", e.activeContactId);
    v.SetInt("chip", e.chipId);
    v.Write(lines, kBlockName);
    for (WireNode* node : GetNodesOfMesh(index))
        node->saveCircuitVariables(lines);
    for (CompoundWire* w : GetWiresOfMesh(index))
        w->saveCircuitVariables(lines);
    // One array element carries the marker and both empty lines. Read back from a file line by
    // line they are three lines, which is why ReadNextMeshBlock looks two lines past the marker.
    lines.push_back("END_KV20_WIRE_MESH:\n\n\n");
}

// ---- reading -------------------------------------------------------------------

bool WireMeshManager::LoadFromCircuitFile(const LineArray& lines, int& pos, WireSheet* sheet) {
    // The flag stays true until a block is found. RebuildMeshesFromWires reads it later to decide
    // whether the labels must be made anew, so this load has to run first.
    m_noNetBlockRead = true;
    m_wiresCorrupted = false;
    m_discardCurrentNet = false;
    m_readErrors.clear();
    int resume = pos;
    while (ReadNextMeshBlock(lines, pos, sheet)) {
        m_noNetBlockRead = false;
        m_discardCurrentNet = false;
        resume = pos;
    }
    // The position handed back lies ten lines before the end of the last block, and not below 1:
    // 250 gives 240, while 10 or less gives 1. When no block was read, the count starts from the
    // caller's own position.
    pos = resume > 10 ? resume - 10 : 1;
    return !m_noNetBlockRead;
}

// Looks for the next start marker from pos and then for the end marker after it. Only a block with
// both is read and moves pos; on false pos is unchanged and no net has been made.
bool WireMeshManager::ReadNextMeshBlock(const LineArray& lines, int& pos, WireSheet* sheet) {
    ip_parse parser;
    const int count = static_cast<int>(lines.size());
    int start = std::max(pos, 0);
    while (start < count &&
           KeywordOf(parser, lines[static_cast<std::size_t>(start)]) != kw::START_KV20_WIRE_MESH)
        ++start;
    if (start >= count)
        return false;
    int close = start;
    while (close < count &&
           KeywordOf(parser, lines[static_cast<std::size_t>(close)]) != kw::END_KV20_WIRE_MESH)
        ++close;
    if (close >= count)
        return false;
    // The block's range takes in the two empty lines after the marker, cut to the last line. With
    // the marker at 40 of 100 lines end is 42; with the marker at 99 it stays 99.
    int end = std::min(close + 2, count - 1);
    int n = NewMesh(true);
    ParseMeshBlock(lines, start, end, sheet, n);
    RebuildLabelPaths(n);
    CleanupMesh(n);
    pos = end;
    // A block whose two closing empty lines are missing still moves the search on.
    if (pos <= close)
        pos = close + 1;
    return true;
}

void WireMeshManager::ParseMeshBlock(const LineArray& lines, int start, int end, WireSheet* sheet,
                                     int index) {
    KV_ASSERT(sheet != nullptr);
    // The block is read where it stands; its errors number its own lines from 1.
    const int count = std::min(end + 1, static_cast<int>(lines.size()));
    cStdioFileArray source;
    source.BorrowLinesNumbered(kReaderName, lines, start + 1, count + 1, 1);
    // The variables come first because the wires below take their colour and chip from the net's
    // entry. If the block cannot be read, the error text is kept and the net gets no nodes or
    // wires.
    if (ReadMeshVariables(source, index) == -1) {
        m_readErrors += source.GetErrorText();
        return;
    }
    ip_parse parser;
    GrafUtil* layer = &sheet->GetLayer();
    int i = start + source.GetRelativeLineNumber(); // the index after the variable block
    for (; i < count; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        int id = KeywordOf(parser, line);
        if (id == kw::END_KV20_WIRE_MESH || id == kw::START_KV20_COMPOUND_WIRES)
            break;
        if (id != kw::SAVED_VARIABLES)
            continue;
        int position = 0;
        // The first token is the keyword itself and is dropped; the second is the block's name,
        // which tells a wire node from other saved blocks.
        parser.GetTokenString(line, position);
        if (parser.GetTokenString(line, position) != WireNode::kSavedBlockName)
            continue;
        int close = i + 1;
        while (close < count &&
               KeywordOf(parser, lines[static_cast<std::size_t>(close)]) != kw::ENDSAVED_VARIABLES)
            ++close;
        GenericVariableList variables;
        // A failed read or a missing closing line marks the wires as corrupted but does not stop
        // the loop; a node is still tried from the variables that were read.
        if (!variables.Read(lines, i, std::min(close + 1, count)) || close >= count) {
            m_wiresCorrupted = true;
            m_discardCurrentNet = true;
        }
        if (auto node = MakeWireNodeFromVariables(variables, layer, sheet)) {
            node->SetMeshIndex(index);
            node->SetContactType(kNodeContactType);
            // The manager takes ownership and the local pointer is empty afterwards, so the net is
            // given the id through the pointer that AddNode returns.
            WireNode* held = Singleton<WireNodeManager>::Instance().AddNode(std::move(node));
            AddObjectToMesh(held->GetObjectId(), index);
        }
        // Jumps to the closing line, so that the lines inside the block are not examined as
        // keywords again.
        i = close;
    }
    // The guard lives until the function returns, so all wires of the block join the net while it
    // is in force.
    MeshSuspension suspended;
    int position = i;
    MeshEntry& e = GetEntry(index);
    while (auto w = ReadCompoundWire(lines, position, start, count)) {
        if (!w->GetReadErrors().empty())
            m_readErrors += w->GetReadErrors();
        // The read errors are taken before this line because release() empties w. From here on the
        // raw pointer is what the sheet receives. A wire with read errors is still added.
        CompoundWire* wire = w.release();
        wire->SetGrafUtil(layer);
        // A wire read from pasted text maps its ends once (its net's ids are
        // mapped at the end of the paste).
        if (Singleton<ObjectRegistry>::Instance().IsPasteMode())
            wire->SetPasted(true);
        sheet->AppendWire(wire);
        AddObjectToMesh(wire->GetObjectId(), index);
        wire->SetMeshIndex(index);
        wire->SetColor(e.label->GetTextColour());
        wire->SetChipId(e.chipId);
    }
}

// Returns -1 only when the block cannot be read. A wrong checksum sets the corruption flags, but
// the values are still taken. A position, weight, alignment or scale that is absent or out of
// range leaves the label's present value.
int WireMeshManager::ReadMeshVariables(cStdioFileArray& source, int index) {
    GenericVariableList v;
    if (!ReadSavedVariableBlock(source, kBlockName, v))
        return -1;
    if (!v.IsChecksumValid()) {
        m_wiresCorrupted = true;
        m_discardCurrentNet = true;
    }
    WireSheet* sheet = GetActiveWireSheet();
    const double s = sheet ? sheet->GetLayer().GetFileCoordinateScale() : 1.0;
    MeshEntry& e = GetEntry(index);
    MeshLabel& label = *e.label;
    label.SetText(v.GetText("MeshName"));
    double x = label.GetPosition().x, y = label.GetPosition().y;
    double vx = 0, vy = 0;
    // The scaled product is tested, not just the stored number, so an overflow in the
    // multiplication cannot reach the label. Each coordinate is judged on its own: with a scale of
    // 0.5, a stored 300 becomes 150.
    if (v.GetDouble("MeshName_x", vx) && std::isfinite(vx * s))
        x = vx * s;
    if (v.GetDouble("MeshName_y", vy) && std::isfinite(vy * s))
        y = vy * s;
    label.SetPosition(DPoint(x, y));
    int italic = 0;
    v.GetInt("MeshName_italic", italic);
    long weight = label.GetFontWeight();
    v.GetLong("MeshName_weight", weight);
    // The range is checked while the weight is still a long, before it is narrowed to int.
    if (weight < 0 || weight > 1000)
        weight = label.GetFontWeight();
    label.SetFont(v.GetText("MeshName_font"), static_cast<int>(weight), italic != 0);
    int align = label.GetAlignment();
    if (v.GetInt("MeshName_align", align) && align >= 0 && align <= 8)
        label.SetAlignment(align);
    double scale = label.GetScale();
    if (v.GetDouble("MeshName_scale", scale) && std::isfinite(scale) && scale > 0)
        label.SetScale(scale);
    int visible = label.IsShown() ? 1 : 0;
    v.GetInt("MeshName_visible", visible);
    label.SetVisible(visible != 0);
    KvColour c = label.GetTextColour();
    int byte = 0;
    // Each component replaces only its own byte, so an absent one keeps the label's present share.
    // From 0x0000FF, a green of 128 gives 0x0080FF. Values are cut to eight bits: 300 becomes 44.
    if (v.GetInt("color_red", byte))
        c = (c & 0xFFFF00) | (static_cast<KvColour>(byte) & 0xFF);
    if (v.GetInt("color_green", byte))
        c = (c & 0xFF00FF) | ((static_cast<KvColour>(byte) & 0xFF) << 8);
    if (v.GetInt("color_blue", byte))
        c = (c & 0x00FFFF) | ((static_cast<KvColour>(byte) & 0xFF) << 16);
    label.SetTextColour(c);
    // Both are cleared first, so a variable that is absent leaves -1. The ids read here are those
    // of the file and still need mapping by TranslateMeshIds or RefreshMeshReferences.
    e.activeContactId = -1;
    e.chipId = -1;
    v.GetInt("ActiveContactId", e.activeContactId);
    v.GetInt("chip", e.chipId);
    return 0;
}

// ---- older files and id mapping ------------------------------------------------

void WireMeshManager::RebuildMeshesFromWires(const std::vector<CompoundWire*>& wires) {
    bool previous = SetSuspended(true);
    std::map<int, int> mapped;
    std::vector<int> created;
    for (CompoundWire* w : wires) {
        int stored = w->GetMeshIndex();
        if (stored == -1)
            continue;
        int n;
        auto it = mapped.find(stored);
        if (it == mapped.end()) {
            n = NewMesh(false); // the wires' ids are mapped already
            mapped[stored] = n;
            created.push_back(n);
        } else {
            n = it->second;
        }
        MeshEntry& e = GetEntry(n);
        // The first wire fills in contact, chip, name and colour. If its driver id is -1 too, the
        // test holds again for the next wire, which then overwrites them.
        if (e.activeContactId == -1) {
            e.activeContactId = w->GetDriverContactId();
            Drawable* owner = w->GetOwner();
            e.chipId = owner ? owner->GetObjectId() : -1;
            auto* driver = dynamic_cast<Contact*>(GetMeshDrawable(n));
            e.hasDriver = driver && driver->IsOutputType();
            if (w->GetName().empty())
                w->SetName("no name");
            e.label->SetText(w->GetName());
            e.label->SetTextColour(w->GetColor());
        }
        w->SetMeshIndex(n);
        AddObjectToMesh(w->GetObjectId(), n);
    }
    // Names are placed only when the file had no net blocks, since a block brings its own label
    // position.
    if (m_noNetBlockRead)
        for (int n : created)
            UpdateMeshNameLabel(n, true);
    // Puts back the earlier state instead of plain false, so a caller that had already suspended
    // the nets stays suspended.
    SetSuspended(previous);
}

// Maps the stored ids of the nets still waiting for it. The idsCurrent flag is shared with
// RefreshMeshReferences, so whichever runs first does the mapping and the other leaves the ids
// alone; a second pass would treat a mapped id as a stored one.
void WireMeshManager::TranslateMeshIds() {
    for (auto& e : m_entries) {
        if (e->free || e->idsCurrent)
            continue;
        e->activeContactId = TranslateStoredId(e->activeContactId);
        e->chipId = TranslateStoredId(e->chipId);
        e->idsCurrent = true;
    }
}

void WireMeshManager::RefreshMeshReferences(int index, bool pasted) {
    // Wires from a paste leave here with the ids untouched, because those are mapped at the end of
    // the paste.
    if (!IsValidIndex(index) || pasted)
        return;
    MeshEntry& e = GetEntry(index);
    // Each stored id is mapped once: the first wire of the net maps them.
    if (!e.idsCurrent) {
        e.activeContactId = TranslateStoredId(e.activeContactId);
        e.chipId = TranslateStoredId(e.chipId);
        e.idsCurrent = true;
    }
    // The id must be mapped before this lookup. If it leads to no contact, hasDriver keeps its
    // former value.
    if (auto* contact = dynamic_cast<Contact*>(GetObjectById(e.activeContactId)))
        e.hasDriver = contact->IsOutputType();
}

// Works out each net's driver afresh from the ends of its wires. The first output contact in wire
// order, end 0 before end 1, wins and becomes the active contact.
void WireMeshManager::RefreshDrivers() {
    for (int i = 0; i < GetCount(); ++i) {
        MeshEntry& e = GetEntry(i);
        if (e.free)
            continue;
        Contact* driver = nullptr;
        for (CompoundWire* w : GetWiresOfMesh(i))
            for (int end = 0; end < 2 && !driver; ++end) {
                Contact* c = w->GetEndContact(end);
                if (c && c->IsOutputType())
                    driver = c;
            }
        e.hasDriver = driver != nullptr;
        // Without a driver, the present active contact stays as long as its id still leads to a
        // contact; otherwise another reference contact is chosen.
        if (driver)
            e.activeContactId = driver->GetObjectId();
        else if (!dynamic_cast<Contact*>(GetObjectById(e.activeContactId)))
            ChooseReferenceContact(i);
    }
}
