// ClipboardManager: cut, copy and paste of the selected part of a circuit
// (Singleton<ClipboardManager>).
//
// A copy writes the selected CAMs and IO cells, the nets of the selected
// wires and the selected chips as circuit-file lines (document/CircuitFile.h),
// joined into one clipboard text, and puts it on the clipboard in the
// program's own format (with a picture of the selection beside it). A paste
// reads such a text with new object ids, lays the objects out off the visible
// sheet (their group centred on the device point (-10000, -10000)), keeps
// what may be placed (chips with unique names, identifiers and load orders,
// CAMs, wires whose nets get unique names), selects it and hands it to the
// default edit state, which moves it with the mouse until the user clicks (or
// drops it at once at a target point: a paste after a cut, the right-drag
// "Copy Here", which uses the same text without the clipboard).
//
// Clipboard text: every line followed by "_\r\n_"; the version line
// (KD20_VERSION: "2.5.1") first, then the CAM blocks (in the CAM registry's
// order), the net blocks (in the order of their first selected wire), the chip
// blocks (in selection order). Probes and text labels are not copied.
//
// Clipboard block (the data of the program's format, "KorvaneDesigner2 Data";
// on the system clipboard under the MIME type kMimeType, docs/file-formats.md):
//
//   offset 0   4 bytes  length of the compressed data that follows (little-endian)
//   offset 4   4 bytes  length of the clipboard text before compression
//   offset 8   n bytes  the text deflated in one stream, then scrambled from counter 0
//
// A block from another program is untrusted: it must hold the 8 bytes of its
// head and the stated compressed length, neither length may exceed
// kMaxTextLength, and the inflated text must have exactly the stated length;
// any mismatch pastes nothing ("Paste error - no valid objects on clipboard.").
//
// A paste that could place only part of its objects says so ("Paste Info -
// Check circuit, not all objects were able to be pasted.") and goes on with
// what it placed. Every failure of a paste or copy is a status-bar text with
// an optional error beep, never a box.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/cStdioFileArray.h"

class CAMg;
class Drawable;
class SchematicSheet;
class ViewHost;
class chip;

// Where the program's clipboard data lives: the system clipboard in the
// program (the window side implements it), memory in tests.
class ClipboardStore {
public:
    virtual ~ClipboardStore() = default;
    // Whether the clipboard holds data of the program's format.
    virtual bool HasProgramData() = 0;
    // Replaces the clipboard's contents by the block and a picture of the
    // selection (its device rectangle on the view); false when the clipboard
    // cannot be accessed.
    virtual bool PutProgramData(const std::string& block, const IRect& picture) = 0;
    // The block; nothing when the clipboard cannot be accessed, "" when it
    // holds no data of the program's format.
    virtual std::optional<std::string> GetProgramData() = 0;
};

// A clipboard of one process, in memory.
class MemoryClipboardStore : public ClipboardStore {
public:
    bool HasProgramData() override { return m_has; }
    bool PutProgramData(const std::string& block, const IRect&) override {
        m_block = block;
        m_has = true;
        return true;
    }
    std::optional<std::string> GetProgramData() override {
        return m_has ? m_block : std::string();
    }

private:
    std::string m_block;
    bool m_has = false;
};

class ClipboardManager {
public:
    static constexpr const char* kFormatName = "KorvaneDesigner2 Data";
    static constexpr const char* kMimeType = "application/x-korvanedesigner2-data";
    static constexpr const char* kLineSeparator = "_\r\n_";
    // The largest clipboard text a paste accepts (bytes).
    static constexpr std::uint32_t kMaxTextLength = 64u * 1024u * 1024u;
    static constexpr const char* kNoValidObjects = "Paste error - no valid objects on clipboard.";
    static constexpr const char* kNotAllPasted =
        "Paste Info - Check circuit, not all objects were able to be pasted.";

    ClipboardManager();
    ~ClipboardManager();
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    // The program's clipboard (not owned; null: one in memory).
    void SetStore(ClipboardStore* store) { m_store = store; }
    ClipboardStore& Store() { return m_store ? *m_store : m_memory; }
    // The view whose selection is copied and into which it is pasted (not owned).
    void SetView(ViewHost* view) { m_view = view; }
    ViewHost* GetView() const { return m_view; }

    bool IsFormatAvailable() { return Store().HasProgramData(); }
    // Copy (33116), Cut (33115); true when the data reached the clipboard.
    bool Copy();
    bool Cut();
    // Paste (33114) at the device point; negative coordinates: no target
    // point, the user places the objects.
    bool Paste(IPoint point);
    // The clipboard text of the selection (the drag copy); false when empty.
    bool CopySelectionToText(std::string& text);
    bool PasteText(const std::string& text, IPoint point);
    // Ending the edit state abandons a paste that awaits placement.
    void CancelPendingPaste();
    bool IsPasting() const { return m_pasting; }
    void SetPasting(bool pasting) { m_pasting = pasting; }
    bool IsCutting() const { return m_cutting; }

    // ---- the text and the block -----------------------------------------------------
    LineArray BuildSelectionLines();
    static std::string JoinClipboardText(const LineArray& lines);
    // Split at every separator; what follows the last one is dropped.
    static LineArray SplitClipboardText(const std::string& text);
    static std::string EncodeBlock(const std::string& text);
    // The text of a block; false (and the text empty) on any mismatch.
    static bool DecodeBlock(const std::string& block, std::string& text);

    // ---- the steps of a paste (public for the tests) ------------------------------------
    // Reads the objects of the lines (new ids); "" or the reason nothing was read.
    std::string ReadPastedObjects(const LineArray& lines);
    // Lays the read objects out with their centre at the device point, keeps
    // what may be placed (selected) and deletes the rest; point becomes the
    // centre of the highest placed chip or CAM. "" or the text to show; the
    // counts say what was placed.
    std::string PlacePastedObjects(IPoint& point);
    int PlacedCount() const { return m_placed; }
    int RefusedCount() const { return m_refused; }

private:
    bool PasteLines(const LineArray& lines, IPoint point);
    // ReadPastedObjects at the file coordinate scale 1.
    std::string ReadObjects(const LineArray& lines, SchematicSheet& sheet);
    bool StartPlacement(IPoint point);
    enum class CopyResult { Copied, NoObjects, NoClipboard };
    CopyResult CopyObjectsToClipboard();
    void Fail(const std::string& status);
    void Status(const std::string& text);
    // Deletes every object read by the paste that is not placed yet.
    void DeleteUnplaced();
    // Takes the pasted CAM or IO cell out of the list and deletes it.
    void DeletePastedCam(std::size_t i);
    bool ChipAreaIsFree(chip* c);
    SchematicSheet* Sheet() const;

    ClipboardStore* m_store = nullptr;
    MemoryClipboardStore m_memory;
    ViewHost* m_view = nullptr;
    bool m_pasting = false;
    bool m_cutting = false;
    // The objects read by the paste in progress, in reading order, until they
    // are placed: the CAMs and IO cells (owned here, except the IO cells that
    // a pasted chip holds), the wires (by id; the sheet holds them) and the
    // chips (owned here).
    std::vector<CAMg*> m_pastedCams;
    std::vector<int> m_pastedWires;
    std::vector<std::unique_ptr<chip>> m_pastedChips;
    int m_placed = 0;
    int m_refused = 0;
};
