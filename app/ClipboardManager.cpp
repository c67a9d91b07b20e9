/*
 * Turns the selected objects into circuit file lines, packs them into one binary block for the
 * clipboard, and rebuilds objects from such a block. A paste runs in two stages: reading creates
 * the objects in the member lists of pasted CAMs, wires and chips, and placing then moves each one
 * into the managers or deletes it. Reading must come first, and both stages empty the lists as
 * they settle each object's fate. The placed group first lies off the visible sheet and is then
 * picked up by the edit state, to be dropped by the user or at a given point.
 */
#include "app/ClipboardManager.h"

#include <algorithm>
#include <set>

#include "app/EditState.h"
#include "app/SelectionManager.h"
#include "app/ViewState.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamBlock.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipBlock.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "document/CircuitFile.h"
#include "document/DeleteState.h"
#include "document/SchematicSheet.h"
#include "document/SharedUtilities.h"
#include "foundation/Compression.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"
#include "foundation/Version.h"
#include "wiring/CompoundWire.h"
#include "wiring/MeshLabel.h"
#include "wiring/WireMeshManager.h"

namespace {

// The device point of "no point": a copy leaves it as the anchor, and pasted
// objects are first laid out around it, off the visible sheet.
constexpr long kOffSheet = -10000;
constexpr const char* kOldestVersion = "2.0.16";
constexpr const char* kOnlyCamsChipsWires =
    "Paste Info - Only CAMs, Chips, and wires are able to be pasted at this time.";
constexpr const char* kChipRefused =
    "Paste Error - Cannot paste chip(s) at this location, try pasting into open area.";

SelectionManager& Selection() {
    return Singleton<SelectionManager>::Instance();
}

// The lowest byte goes first whatever the machine's byte order: 0x0102 is written as 02 01 00 00.
void PutLittleEndian32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetLittleEndian32(const std::string& in, std::size_t at) {
    // The caller must make sure that four bytes exist from the given position. The cast to
    // unsigned char keeps a byte of 0x80 or more from being sign-extended over the higher bits.
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

IRect Unite(const IRect& a, const IRect& b) {
    return IRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

// Swaps crossed edges, so that Unite and the centre and height computations can rely on left <=
// right and top <= bottom.
IRect NormalizedRect(IRect r) {
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

IRect ChipDeviceRect(const chip& c) {
    int l = 0, t = 0, r = 0, b = 0;
    c.GetDeviceRect(l, t, r, b);
    return NormalizedRect(IRect{l, t, r, b});
}

// Every occurrence of the word "place" becomes "paste".
std::string PlaceToPaste(std::string text) {
    // The search goes on five characters later, since both words have the same length. The match
    // is case-sensitive and looks at letters, not at whole words.
    for (std::size_t at = text.find("place"); at != std::string::npos;
         at = text.find("place", at + 5))
        text.replace(at, 5, "paste");
    return text;
}

// A contact of a CAM or an IO cell (not a wire node, not a chip's pin).
bool IsCamContact(const Contact* c) {
    return c->GetObjectType() == kObjectContact && !IsChipPinContactType(c->GetContactType());
}

// The pieces of the clipboard text as lines of text, one line each with its
// line end (as a circuit file reads).
LineArray AsTextLines(const LineArray& pieces) {
    // A piece may hold several lines or lack its final line end: "a\nb" becomes "a\n" and "b\n".
    // An empty piece adds no line.
    LineArray lines;
    for (const std::string& piece : pieces) {
        std::size_t start = 0;
        while (start < piece.size()) {
            const std::size_t end = piece.find('\n', start);
            if (end == std::string::npos) {
                lines.push_back(piece.substr(start) + "\n");
                break;
            }
            lines.push_back(piece.substr(start, end + 1 - start));
            start = end + 1;
        }
    }
    return lines;
}

} // namespace

ClipboardManager::ClipboardManager() = default;

// Nothing is read at program exit: a paste places or deletes what it read
// before it returns.
ClipboardManager::~ClipboardManager() = default;

// The view's sheet comes first; without a view the active sheet is used, which lets copying and
// reading run without a window.
SchematicSheet* ClipboardManager::Sheet() const {
    return m_view ? &m_view->GetSheet() : SchematicSheet::GetActiveSheet();
}

void ClipboardManager::Status(const std::string& text) {
    if (SchematicSheet* sheet = Sheet())
        sheet->GetLayer().SetStatusText(text);
}

void ClipboardManager::Fail(const std::string& status) {
    if (m_view && m_view->IsErrorBeepOn())
        m_view->Beep();
    Status(status);
}

// ---- the text and the block -------------------------------------------------------------

LineArray ClipboardManager::BuildSelectionLines() {
    LineArray lines;
    SchematicSheet* sheet = Sheet();
    // The version line leads, because ReadPastedObjects turns down lines without one. CAMs, nets
    // and chips then follow in the order in which ReadObjects reads them back; changing the order
    // here means changing it there.
    WriteCircuitVersionLine(lines, sheet ? sheet->GetFileFormatVersion()
                                         : SchematicSheet::kFileFormatVersion);
    SelectionManager& selection = Selection();
    auto& cams = Singleton<CAMManager>::Instance();
    for (CAMg* cam : std::vector<CAMg*>(cams.Begin(), cams.End())) {
        const int type = cam->GetObjectType();
        if ((type == kObjectCam || type == kObjectIOCell) && selection.ContainsAny(cam))
            cam->saveCircuitVariables(lines);
    }
    auto& nets = Singleton<WireMeshManager>::Instance();
    // Nets are written as blocks, not wire by wire. The set keeps a net with three selected wires
    // from being written three times.
    std::set<int> written;
    for (Drawable* obj : std::vector<Drawable*>(selection.GetObjects())) {
        if (obj->GetObjectType() != kObjectCompoundWire)
            continue;
        const int net = obj->GetMeshIndex();
        if (nets.IsValidIndex(net) && written.insert(net).second)
            nets.WriteMeshBlock(net, lines);
    }
    for (Drawable* obj : std::vector<Drawable*>(selection.GetObjects()))
        if (obj->GetObjectType() == kObjectChip)
            obj->saveCircuitVariables(lines);
    return lines;
}

// The separator follows every line, the last one included. SplitClipboardText depends on that, as
// it closes a line only at a separator.
std::string ClipboardManager::JoinClipboardText(const LineArray& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + kLineSeparator;
    return text;
}

LineArray ClipboardManager::SplitClipboardText(const std::string& text) {
    LineArray lines;
    const std::string separator = kLineSeparator;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // Text after the last separator is not returned; text without a separator yields no lines.
    return lines;
}

// The block is an 8-byte head, with the packed length and then the text length, followed by the
// compressed and scrambled bytes. A text of 300 bytes that packs into 120 gives a block of 128
// bytes. An empty result means failure: the text or its packed form exceeds the limit, or the
// compression did not reach its end.
std::string ClipboardManager::EncodeBlock(const std::string& text) {
    if (text.size() > kMaxTextLength)
        return {};
    ByteBuffer packed;
    constexpr int kStreamEnd = 1;
    if (CompressAll(reinterpret_cast<const unsigned char*>(text.data()), text.size(), packed) !=
            kStreamEnd ||
        packed.size() > kMaxTextLength)
        return {};
    // The counter starts at 0 here and in DecodeBlock; both must start alike for the bytes to come
    // back.
    std::uint32_t counter = 0;
    ScrambleBuffer(packed, counter);
    std::string block;
    PutLittleEndian32(block, static_cast<std::uint32_t>(packed.size()));
    PutLittleEndian32(block, static_cast<std::uint32_t>(text.size()));
    block.append(packed.begin(), packed.end());
    return block;
}

// Reverses EncodeBlock. The output is cleared first, so it stays empty whenever the result is
// false.
bool ClipboardManager::DecodeBlock(const std::string& block, std::string& text) {
    text.clear();
    constexpr std::size_t kHead = 8;
    if (block.size() < kHead)
        return false;
    const std::uint32_t packedLength = GetLittleEndian32(block, 0);
    const std::uint32_t textLength = GetLittleEndian32(block, 4);
    // Both lengths come from the clipboard and are checked before anything is copied or inflated.
    // The subtraction cannot wrap, since the block is known to hold at least 8 bytes. Bytes beyond
    // the packed length are tolerated and ignored.
    if (packedLength > kMaxTextLength || textLength > kMaxTextLength ||
        packedLength > block.size() - kHead)
        return false;
    // A copy is made because the unscrambling works in place and the block is const.
    ByteBuffer packed(block.begin() + kHead, block.begin() + kHead + packedLength);
    std::uint32_t counter = 0;
    UnscrambleBuffer(packed.data(), packed.size(), counter);
    ByteBuffer inflated;
    constexpr int kStreamEnd = 1;
    // The inflated size must match the head exactly; a shorter result is refused just like a
    // broken stream.
    if (DecompressAll(packed.data(), packed.size(), inflated, textLength) != kStreamEnd ||
        inflated.size() != textLength)
        return false;
    text.assign(inflated.begin(), inflated.end());
    return true;
}

// ---- copy and cut ---------------------------------------------------------------------------

bool ClipboardManager::CopySelectionToText(std::string& text) {
    text.clear();
    if (Selection().IsEmpty())
        return false;
    text = JoinClipboardText(BuildSelectionLines());
    return true;
}

ClipboardManager::CopyResult ClipboardManager::CopyObjectsToClipboard() {
    SchematicSheet* sheet = Sheet();
    std::string text;
    if (!sheet || !CopySelectionToText(text))
        return CopyResult::NoObjects;
    const std::string block = EncodeBlock(text);
    // A text that cannot be encoded is reported with the same result as an empty selection.
    if (block.empty())
        return CopyResult::NoObjects;
    const IRect bounds = Selection().GetSelectionBounds(true, true);
    if (!Store().PutProgramData(block, bounds))
        return CopyResult::NoClipboard;
    if (ViewState* state = m_view ? m_view->GetState() : nullptr) {
        GrafUtil& layer = sheet->GetLayer();
        // A cut leaves the centre of the removed objects as the anchor: bounds from 100 to 300
        // give 200.
        if (m_cutting)
            state->SetAnchorPoint(layer.DeviceToWorld((bounds.left + bounds.right) / 2,
                                                      (bounds.top + bounds.bottom) / 2, true));
        else
            state->SetAnchorPoint(layer.DeviceToWorld(kOffSheet, kOffSheet, true));
    }
    return CopyResult::Copied;
}

bool ClipboardManager::Copy() {
    if (m_view)
        m_view->SetWaitCursor(true);
    Status("Copying objects to clipboard, please wait...");
    const CopyResult result = CopyObjectsToClipboard();
    Status(result == CopyResult::Copied        ? "Copy successful."
           : result == CopyResult::NoClipboard ? "Copy error - unable to access clipboard."
                                               : "Copy error - unable to copy objects to clipboard.");
    if (m_view)
        m_view->SetWaitCursor(false);
    return result == CopyResult::Copied;
}

bool ClipboardManager::Cut() {
    // The flag lasts for the whole cut, because CopyObjectsToClipboard reads it to choose the
    // anchor. Deleting happens only after a successful copy, so a failed one loses nothing.
    m_cutting = true;
    const bool copied = Copy();
    if (copied && m_view)
        if (ViewState* state = m_view->GetState())
            state->OnCommand(SelectionManager::kCmdDelete, 0);
    m_cutting = false;
    return copied;
}

// ---- paste ------------------------------------------------------------------------------------

bool ClipboardManager::Paste(IPoint point) {
    if (!m_view)
        return false;
    // StartPlacement picks the objects up through an EditState, so the view is put into that state
    // before anything is pasted.
    m_view->SetState(std::make_unique<EditState>(*m_view));
    m_view->SetWaitCursor(true);
    Status("Pasting objects from clipboard, please wait...");
    bool pasted = false;
    std::string text;
    // The cases run from cheap to costly: is there data of this program, can it be fetched, does
    // it decode. Only then are objects created.
    if (!Store().HasProgramData()) {
        Fail(kNoValidObjects);
    } else if (std::optional<std::string> block = Store().GetProgramData(); !block) {
        Fail("Paste error - unable to access clipboard.");
    } else if (!DecodeBlock(*block, text)) {
        Fail(kNoValidObjects);
    } else {
        pasted = PasteText(text, point);
    }
    m_view->SetWaitCursor(false);
    return pasted;
}

bool ClipboardManager::PasteText(const std::string& text, IPoint point) {
    return PasteLines(AsTextLines(SplitClipboardText(text)), point);
}

// Reads, places and picks up the objects. A point with a negative coordinate means no target, and
// the user then drops the group by hand. The result is true once the group is picked up, even if
// the drop is still to come.
bool ClipboardManager::PasteLines(const LineArray& lines, IPoint point) {
    const bool hasTarget = point.x >= 0 && point.y >= 0;
    const IPoint target = point;
    // Goes in as the centre for the whole group and comes back as a point on one of the placed
    // objects, which StartPlacement then uses to pick the group up.
    IPoint at{kOffSheet, kOffSheet};
    m_pasting = true;
    const std::string error = ReadPastedObjects(lines);
    if (!error.empty()) {
        Fail(error);
        m_pasting = false;
        return false;
    }
    const std::string text = PlacePastedObjects(at);
    // Part of the objects placed: the user is told and places what was kept.
    const bool partial = text == kNotAllPasted && m_placed > 0;
    if (!text.empty()) {
        Fail(text);
        // With any message other than the partial one, the objects already placed are taken back
        // through CancelPaste.
        if (!partial) {
            if (m_pasting)
                Selection().CancelPaste();
            if (m_view)
                m_view->UpdateNow();
            // A refused paste at a target is tried once more without one, reading the lines anew.
            // The recursion ends there, because (-1, -1) counts as no target.
            if (hasTarget)
                return PasteLines(lines, IPoint{-1, -1});
            return false;
        }
    }
    if (!StartPlacement(at)) {
        Fail("Paste Error -- unable to select objects for placement.");
        Selection().CancelPaste();
        return false;
    }
    if (hasTarget) {
        // The drag drops the group with its centre on the target point.
        const long x = at.x + target.x - kOffSheet, y = at.y + target.y - kOffSheet;
        ViewHost* view = m_view;
        // The lambda carries the view and the coordinates by value and does not use this manager.
        // It asks for the state when it runs, since the state may have changed or gone by then.
        m_view->Post([view, x, y] {
            ViewState* state = view->GetState();
            if (!state)
                return;
            state->OnMouseMove(0, static_cast<int>(x), static_cast<int>(y));
            state->OnLButtonUp(0, static_cast<int>(x), static_cast<int>(y));
        });
    } else if (!partial) {
        Status("Paste successful - you may now place the pasted items.");
    }
    return true;
}

bool ClipboardManager::StartPlacement(IPoint point) {
    auto* state = m_view ? dynamic_cast<EditState*>(m_view->GetState()) : nullptr;
    // Without a view, or in a state other than EditState, nothing can be picked up and the result
    // is false.
    return state &&
           state->PickCamOrChip(static_cast<int>(point.x), static_cast<int>(point.y));
}

void ClipboardManager::CancelPendingPaste() {
    if (m_pasting)
        Selection().CancelPaste();
}

// ---- reading ----------------------------------------------------------------------------------

std::string ClipboardManager::ReadPastedObjects(const LineArray& lines) {
    // Leftovers of an earlier paste are removed first, so the lists hold objects of this paste
    // alone. An empty result means success; otherwise it is the text for the user.
    DeleteUnplaced();
    SchematicSheet* sheet = Sheet();
    const std::string version = GetCircuitVersionFromLines(lines);
    if (version.empty() || !sheet)
        return "Clipboard contains no valid paste objects.";
    if (CompareVersionStrings(version, kOldestVersion) < 0)
        return "Clipboard data is corrupted and / or not compatible with the current version "
               "of KorvaneDesigner.";
    if (CompareVersionStrings(version, sheet->GetFileFormatVersion()) == 1)
        return "Clipboard data must be used with KorvaneDesigner2 version " + version +
               " or later.  You are currently running version " + sheet->GetProgramVersion() +
               ".";
    GrafUtil& layer = sheet->GetLayer();
    const double scale = layer.GetFileCoordinateScale();
    // The lines are read at a file coordinate scale of 1, and the previous scale is put back
    // below. Because KvError is caught here, that line is reached after a failed read as well.
    layer.SetFileCoordinateScale(1.0);
    std::string text;
    try {
        text = ReadObjects(lines, *sheet);
    } catch (const KvError& e) {
        // The registry ran out of ids, a device file went missing: nothing
        // of this paste stays.
        DeleteUnplaced();
        // The translation is closed only if still open, since the error may come after ReadObjects
        // has ended it.
        if (Singleton<ObjectRegistry>::Instance().IsTranslating())
            EndPasteIdTranslation();
        text = "Paste Error - " + e.Text();
    }
    layer.SetFileCoordinateScale(scale);
    return text;
}

std::string ClipboardManager::ReadObjects(const LineArray& lines, SchematicSheet& view) {
    SchematicSheet* sheet = &view;
    GrafUtil& layer = sheet->GetLayer();
    Singleton<IOCellFactory>::Instance().SetView(sheet);
    // The translation spans CAMs, nets and chips, because they refer to each other by id, as an IO
    // cell does to its chip. Each way out has to end it: the early return below does so itself,
    // and an exception leaves it to ReadPastedObjects.
    BeginPasteIdTranslation();
    IOCellsMadeLater cellsLater; // a pasted chip takes the pasted IO cells

    // CAMs and IO cells.
    int line = 1;
    for (CAMg* cam = GetFirstCAMFromStringArray(lines, line, sheet); cam;
         cam = GetNextCAMaFromStringArray(lines, line, sheet)) {
        cam->SetGrafUtil(&layer);
        cam->SetOwnerView(sheet);
        if (cam->GetLoadStatus() == -1) {
            const std::string text = "Paste Error - " + cam->TakeMessageText() +
                                     " (see \"paste.err\" for furter details)";
            cam->SaveReadLogFile("paste.err");
            // This CAM is not in the list yet, so DeleteUnplaced would not reach it. Its message
            // and log are taken before it goes.
            delete cam;
            DeleteUnplaced();
            EndPasteIdTranslation();
            return text;
        }
        m_pastedCams.push_back(cam);
    }
    // Steps back one line from where the CAM loop stopped, but not below 0: 1 becomes 0, and 0
    // stays 0.
    int position = std::max(line - 1, 0);

    // Nets with their wires and nodes.
    auto& nets = Singleton<WireMeshManager>::Instance();
    nets.LoadFromCircuitFile(lines, position, sheet);
    std::vector<CompoundWire*> wires;
    nets.CollectPastedWires(wires);
    // Ids are kept instead of pointers. Each later use looks the wire up again and skips one that
    // no longer exists.
    for (CompoundWire* w : wires)
        m_pastedWires.push_back(w->GetObjectId());

    // Chips.
    std::string report;
    for (bool first = true;; first = false) {
        // The reader advances a copy of the position, which is taken over only when a chip was
        // read.
        int after = position;
        std::unique_ptr<chip> c = first ? ReadChipBlock(lines, after, &report)
                                        : GetNextChipFromStringArray(lines, after, &report);
        if (!c)
            break;
        position = after;
        c->SetGrafUtil(&layer);
        m_pastedChips.push_back(std::move(c));
    }
    EndPasteIdTranslation();
    cellsLater.Restore();

    // CAM names are unique per chip, told apart by the chips' names: a pasted
    // chip takes a name of its own now, before its CAMs set themselves up
    // below, so that they do not meet the CAMs of the chip it was copied from.
    std::set<std::string> chipNames;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        chipNames.insert(c->GetName());
    for (const auto& c : m_pastedChips) {
        const std::string name = c->GetName();
        if (name.empty() || chipNames.count(name))
            c->SetName(MakeUniqueObjectName(
                name.empty() ? "Chip" : name, c->GetObjectId(),
                [&chipNames](const std::string& n, int) { return !chipNames.count(n); }));
        // Each name is entered at once, so two pasted chips with the same name also end up
        // different.
        chipNames.insert(c->GetName());
    }

    // The IO cells go into their pasted chips; every CAM sets itself up and
    // recomputes its netlists without asking.
    for (CAMg* cam : m_pastedCams) {
        if (cam->GetObjectType() == kObjectIOCell)
            for (const auto& c : m_pastedChips)
                if (cam->GetOwnerId() == c->GetObjectId()) {
                    // The chip owns the cell from here on, yet its pointer stays in m_pastedCams.
                    // DeletePastedCam and DeleteUnplaced have to allow for this, or the cell would
                    // be deleted twice.
                    c->AdoptIOCell(std::unique_ptr<Drawable>(cam));
                    break;
                }
        // Done for IO cells as well, and after their adoption, so that they are set up with their
        // chip in place.
        cam->SetUpSymbol(1, -1.0);
        cam->SetUpContacts();
        cam->SetAcceptParametersSilently(1);
        cam->DoModal();
    }
    return {};
}

// ---- placing ----------------------------------------------------------------------------------

void ClipboardManager::DeletePastedCam(std::size_t i) {
    CAMg* cam = m_pastedCams[i];
    // The slot is emptied before anything is deleted, so a second call for the same index does
    // nothing.
    m_pastedCams[i] = nullptr;
    if (!cam)
        return;
    if (auto* holder = dynamic_cast<chip*>(cam->GetOwner());
        holder && cam->GetObjectType() == kObjectIOCell) {
        // A cell held by a chip must be released by that chip; deleting it directly would leave
        // the chip with a dangling owner pointer. A CAM that no chip holds is deleted below.
        for (const auto& cell : holder->GetIOCells())
            if (cell.get() == cam) {
                holder->ReleaseIOCell(cam); // deleted here
                return;
            }
    }
    delete cam;
}

void ClipboardManager::DeleteUnplaced() {
    // The chips first: they take the IO cells they hold.
    for (auto& c : m_pastedChips) {
        // The cells' slots are cleared before the chip goes, because the chip destroys them with
        // itself and the loop below would otherwise touch freed objects.
        for (std::size_t i = 0; i < m_pastedCams.size(); ++i)
            if (m_pastedCams[i] && m_pastedCams[i]->GetOwner() == c.get() &&
                m_pastedCams[i]->GetObjectType() == kObjectIOCell)
                m_pastedCams[i] = nullptr;
        c.reset();
    }
    m_pastedChips.clear();
    for (std::size_t i = 0; i < m_pastedCams.size(); ++i)
        DeletePastedCam(i);
    m_pastedCams.clear();
    if (SchematicSheet* sheet = Sheet())
        for (int id : m_pastedWires)
            if (auto* w = dynamic_cast<CompoundWire*>(GetObjectById(id)))
                DeleteState(*sheet).RemoveWire(w);
    m_pastedWires.clear();
}

bool ClipboardManager::ChipAreaIsFree(chip* c) {
    // An empty reply from the validation means that nothing stands in the way.
    return Selection().ValidateChipPlacement(c, 0, 0, false, true).empty();
}

// Moves the group so that it is centred on the point, then settles chips, CAMs and wires in that
// order, as each kind depends on the one before. What is kept passes to its manager and is
// selected; the rest is deleted. The point returns as the place to pick the group up, and the text
// is empty when there is nothing to report.
std::string ClipboardManager::PlacePastedObjects(IPoint& point) {
    m_placed = m_refused = 0;
    SchematicSheet* sheet = Sheet();
    if (!sheet || (m_pastedCams.empty() && m_pastedWires.empty() && m_pastedChips.empty()))
        return kOnlyCamsChipsWires;
    GrafUtil& layer = sheet->GetLayer();
    SelectionManager& selection = Selection();
    auto& chips = Singleton<ChipManager>::Instance();
    auto& nets = Singleton<WireMeshManager>::Instance();
    std::string text;
    int placedChips = 0, placedCams = 0, placedWires = 0;
    int refusedChips = 0, refusedCams = 0, refusedWires = 0, unsupported = 0;

    // 1. The group's bounds (IO cells do not count); everything moves so that
    //    its centre lies on the point.
    for (auto& c : m_pastedChips) {
        const IRect d = layer.WorldToDeviceRect(c->GetSheetRect(), true);
        c->SetDeviceRect(static_cast<int>(d.left), static_cast<int>(d.top),
                         static_cast<int>(d.right), static_cast<int>(d.bottom));
    }
    std::optional<IRect> bounds;
    auto add = [&bounds](const IRect& r) { bounds = bounds ? Unite(*bounds, r) : r; };
    for (CAMg* cam : m_pastedCams)
        if (cam->GetObjectType() == kObjectCam) {
            DRect b = cam->GetBounds();
            b.NormalizeRect();
            add(layer.WorldToDeviceRect(b, true));
        }
    for (int id : m_pastedWires)
        if (auto* w = dynamic_cast<CompoundWire*>(GetObjectById(id))) {
            w->UpdateBounds();
            add(NormalizedRect(w->GetDeviceBounds()));
        }
    for (auto& c : m_pastedChips)
        add(ChipDeviceRect(*c));
    // With nothing to measure, for instance IO cells alone, the group shrinks to the point itself
    // and both offsets become 0.
    const IRect group = bounds.value_or(IRect{point.x, point.y, point.x, point.y});
    // A group from x = 100 to 300 has its centre at 200; for a point at -10000 the offset is
    // -10200.
    const long dx = point.x - (group.left + group.right) / 2;
    const long dy = point.y - (group.top + group.bottom) / 2;
    // The same offset in sheet units, kept for the nets, which are not moved until step 5.
    const DPoint worldOffset = layer.DeviceToWorld(dx, dy, false);
    for (CAMg* cam : m_pastedCams)
        cam->MoveByDeviceOffset(DPoint(static_cast<double>(dx), static_cast<double>(dy)));
    for (auto& c : m_pastedChips)
        c->MoveBy(static_cast<int>(dx), static_cast<int>(dy));

    // 2. Chips, from the end of the list: kept where their area is free.
    std::set<int> refusedChipIds;
    std::vector<chip*> placed;
    for (auto it = m_pastedChips.rbegin(); it != m_pastedChips.rend(); ++it) {
        std::unique_ptr<chip>& c = *it;
        // A chip that is kept is added before the next one is checked.
        if (ChipAreaIsFree(c.get())) {
            chip* added = chips.AddChip(std::move(c));
            added->SetGrafUtil(&layer);
            placed.push_back(added);
            ++placedChips;
        } else {
            // The id is remembered because the chip is destroyed just below, and step 4 still has
            // to refuse the CAMs that belonged to it.
            refusedChipIds.insert(c->GetObjectId());
            for (CAMg*& cam : m_pastedCams)
                if (cam && cam->GetOwnerId() == c->GetObjectId() &&
                    cam->GetObjectType() == kObjectIOCell) {
                    cam = nullptr; // deleted with its chip
                    ++refusedCams;
                }
            c.reset();
            ++refusedChips;
        }
    }
    m_pastedChips.clear();
    sheet->LayOut();
    for (chip* c : placed) {
        selection.Select(c);
        if (ChipResourcePanel* panel = c->GetResourcePanel())
            panel->SetDirty();
    }

    // 3. Without any chip there is nowhere to put CAMs and wires.
    const bool emptyWorkspace = placedChips == 0 && chips.GetCount() == 0;

    // 4. CAMs and IO cells.
    std::vector<CAMg*> placedCamList;
    auto& registry = Singleton<CAMManager>::Instance();
    for (std::size_t i = 0; i < m_pastedCams.size(); ++i) {
        CAMg* cam = m_pastedCams[i];
        if (!cam)
            continue;
        if (emptyWorkspace || refusedChipIds.count(cam->GetOwnerId())) {
            DeletePastedCam(i);
            ++refusedCams;
            continue;
        }
        if (cam->GetObjectType() == kObjectIOCell) {
            auto* owner = dynamic_cast<chip*>(cam->GetOwner());
            if (owner && chips.Contains(owner)) {
                // The slot is cleared without deleting, as the chip owns the cell. Cells whose
                // chip is not among the managed ones count as unsupported, not as refused.
                m_pastedCams[i] = nullptr;
                registry.AddCam(cam);
                cam->PlaceMeInChip(owner);
                selection.Select(cam);
                ++placedCams;
            } else {
                DeletePastedCam(i);
                ++unsupported;
            }
            continue;
        }
        // An ordinary CAM goes to the chip found under the centre of its symbol at its new place,
        // not to the chip it was copied from. Without a chip there it can still be placed, but
        // gets no owner and gives up its chip resources.
        const IRect symbol = cam->GetSymbolExtent();
        const DPoint centre = layer.DeviceToWorld((symbol.left + symbol.right) / 2,
                                                  (symbol.top + symbol.bottom) / 2, true);
        chip* target = chips.FindChip(ChipFromPoint(centre));
        bool refused = target && !target->CanAccommodateCam(*cam);
        if (!refused) {
            // Only asked when the chip has room. If several CAMs are refused here, the reason of
            // the last one remains.
            const std::string why = selection.ValidateCamPlacement(cam, 0, 0, true);
            if (!why.empty()) {
                text = PlaceToPaste(why);
                refused = true;
            }
        }
        if (refused) {
            DeletePastedCam(i);
            ++refusedCams;
            continue;
        }
        // Once the slot is empty, no clean-up of the pasted lists can delete the CAM, which the
        // registry now knows.
        m_pastedCams[i] = nullptr;
        registry.AddCam(cam);
        if (target) {
            cam->SetOwner(target);
            cam->PlaceMeInChip(target);
            cam->EnsureUniqueInstanceName();
        } else {
            cam->deallocateAllChipResourcesThatI_Use();
            cam->SetOwner(nullptr);
        }
        selection.Select(cam);
        placedCamList.push_back(cam);
        ++placedCams;
    }
    m_pastedCams.clear();
    for (chip* c : placed)
        IOCellsMadeLater::MakeMissingFor(*c);

    // 5. Wires: both ends on contacts that take them, one chip per net.
    std::set<int> netsMoved;
    for (int id : m_pastedWires) {
        auto* w = dynamic_cast<CompoundWire*>(GetObjectById(id));
        if (!w)
            continue;
        Contact* a = w->GetEndContact(0);
        Contact* b = w->GetEndContact(1);
        // The null checks stand first, since the later conditions use both contacts. Two CAM
        // contacts on different chips also rule the wire out.
        bool refused = !a || !b || !a->CanAttachWire(w) || !b->CanAttachWire(w) ||
                       (IsCamContact(a) && IsCamContact(b) && a->GetOwnerChip() != b->GetOwnerChip());
        const int net = w->GetMeshIndex();
        chip* wireChip = nullptr;
        if (!refused) {
            // Chooses the chip the wire belongs to: none if an end sits on a chip pin, the net's
            // own chip if neither end is on a CAM, and otherwise the chip of the CAM contact.
            if (IsChipPinContactType(a->GetContactType()) ||
                IsChipPinContactType(b->GetContactType()))
                wireChip = nullptr;
            else if (!IsCamContact(a) && !IsCamContact(b))
                wireChip = nets.GetMeshChip(net);
            else
                wireChip = IsCamContact(a) ? a->GetOwnerChip() : b->GetOwnerChip();
            // The first acceptable wire of a net moves the whole net, sets its chip and makes its
            // name unique. The set keeps the following wires from shifting the net again.
            if (nets.IsValidIndex(net) && netsMoved.insert(net).second) {
                nets.MoveMesh(net, worldOffset);
                nets.SetMeshChip(net, wireChip);
                std::string name = nets.GetMeshName(net);
                if (!nets.IsMeshNameUnique(name, net)) {
                    nets.MakeUniqueMeshName(name, net);
                    nets.SetMeshName(net, name);
                }
            }
            // Later wires must agree with the chip the first one set: if that was chip A, a wire
            // of the same net that belongs to chip B is refused.
            refused = !nets.IsValidIndex(net) || nets.GetMeshChip(net) != wireChip;
        }
        if (refused) {
            DeleteState(*sheet).RemoveWire(w);
            ++refusedWires;
            continue;
        }
        w->SetOwnerView(sheet->GetAvoidanceObjects());
        w->SetOwner(wireChip);
        w->AttachToEndContacts();
        w->SetPasted(false);
        selection.Select(w);
        if (auto* label = dynamic_cast<Drawable*>(nets.GetMeshNameLabel(net)))
            selection.Select(label);
        ++placedWires;
    }
    m_pastedWires.clear();

    // 6. The placement point: the centre of the highest placed chip or CAM.
    std::optional<IRect> highest;
    for (chip* c : placed) {
        const IRect r = ChipDeviceRect(*c);
        // Device y grows downwards, so the smallest top is the highest object. On a tie the
        // earlier one stays, and chips are looked at before CAMs. If only wires were placed, the
        // point is left unchanged.
        if (!highest || r.top < highest->top)
            highest = r;
    }
    for (CAMg* cam : placedCamList) {
        const IRect r = NormalizedRect(cam->GetSymbolExtent());
        if (!highest || r.top < highest->top)
            highest = r;
    }
    if (highest)
        point = IPoint{(highest->left + highest->right) / 2, (highest->top + highest->bottom) / 2};

    // 7. What the user is told.
    m_placed = placedChips + placedCams + placedWires;
    m_refused = refusedChips + refusedCams + refusedWires;
    // The first matching case wins, with chip problems ahead of the rest. With 3 placed and 2
    // refused, one of them a CAM, the text is kNotAllPasted, which lets PasteLines keep the part.
    // If only wires were refused beside placed objects, the text stays empty. A single refused CAM
    // keeps its own reason, and PasteLines then takes the whole paste back.
    if (emptyWorkspace)
        text = refusedChips ? kChipRefused
                            : "Unable to paste into empty workspace, please add a chip first.";
    else if (refusedChips)
        text = kChipRefused;
    else if (m_placed == 0 && m_refused > 0)
        text = refusedWires == m_refused ? "Paste Error - Unable to paste wires."
               : m_refused >= 2          ? "Paste Error - Unable to paste circuit."
                                         : text;
    else if (m_refused >= 2 && refusedWires != m_refused)
        text = kNotAllPasted;
    else if (unsupported > 0 && m_placed == 0)
        text = kOnlyCamsChipsWires;

    // 8. Wires left broken and lone nodes go.
    DeleteState remover(*sheet);
    remover.RemoveBrokenWires();
    remover.TidyWireNodes(false);
    sheet->BuildObjectRectList();
    return text;
}
