// Clipboard data of another program: the block as the desktop clipboard hands it over
// (ClipboardManager::DecodeBlock), else the bytes as circuit text; the text is pasted into a
// headless sheet with one chip and the paste abandoned. A block that decodes encodes to a block
// that decodes to the same text; an abandoned paste leaves the circuit as it was.
#include "app/ClipboardManager.h"
#include "app/EditState.h"
#include "cam/CAMManager.h"
#include "cam/CamChipServices.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "document/SchematicSheet.h"
#include "document/SharedUtilities.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "fuzz/FuzzSupport.h"
#include "wiring/WireNodeManager.h"

namespace {

// The view of the paste: no window, posted work done at once.
class HeadlessView : public ViewHost {
public:
    explicit HeadlessView(SchematicSheet& sheet) : m_sheet(sheet) {}
    // Drops the state while the view is still whole, because a state such as EditState is built on
    // this view and may call it while being destroyed.
    ~HeadlessView() override { m_state.reset(); }
    SchematicSheet& GetSheet() override { return m_sheet; }
    // Answers true although nothing is drawn, so code that asks first takes its with-window branch
    // and lands in the empty overrides below.
    bool HasWindow() const override { return true; }
    void SetState(std::unique_ptr<ViewState> state) override {
        // The caller has already built the new state when the old one goes. reset() clears the
        // pointer before it deletes, so GetState() returns null while the old state's destructor
        // runs.
        m_state.reset();
        m_state = std::move(state);
    }
    ViewState* GetState() const override { return m_state.get(); }
    void TakeFocus() override {}
    void ReleaseCapture() override {}
    void PostViewCommand(int) override {}
    void InvalidateAll() override {}
    void UpdateNow() override {}
    void SetViewTimer(int, int) override {}
    void KillViewTimer(int) override {}
    IPoint GetCursorPosition() const override { return {}; }
    IPoint GetScrollLimit() const override { return {5000, 5000}; }
    void PlaySoundFile(const std::string&) override {}
    int RunContextMenu(const ContextMenu&, int, int) override { return 0; }

private:
    SchematicSheet& m_sheet;
    std::unique_ptr<ViewState> m_state;
};

struct Counts {
    std::size_t chips = 0, cams = 0, wires = 0, nodes = 0;
    bool operator==(const Counts&) const = default;
};

// Only the wires are counted on the given sheet; chips, CAMs and nodes come from process-wide
// managers, so objects left over from an earlier input would be counted too. The braces refuse
// narrowing, hence the cast.
Counts CountObjects(SchematicSheet& sheet) {
    return {static_cast<std::size_t>(Singleton<ChipManager>::Instance().GetCount()),
            Singleton<CAMManager>::Instance().GetCount(), sheet.GetWires().size(),
            Singleton<WireNodeManager>::Instance().GetCount()};
}

std::string Describe(const Counts& c) {
    return std::to_string(c.chips) + " chips, " + std::to_string(c.cams) + " CAMs, " +
           std::to_string(c.wires) + " wires, " + std::to_string(c.nodes) + " nodes";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer calls this function many times in one process; the static initialiser runs the
    // installation on the first call only.
    static const bool installed = [] {
        InstallCamChipServices();
        return true;
    }();
    (void)installed;
    RecordingMessageSink messages;
    InstallMessageSink(&messages);
    const std::string input = fuzz::Text(data, size);
    std::string text;
    if (ClipboardManager::DecodeBlock(input, text)) {
        std::string again;
        KV_FUZZ_EXPECT(ClipboardManager::DecodeBlock(ClipboardManager::EncodeBlock(text), again) &&
                           again == text,
                       "a decoded text does not come back through its own block");
    } else {
        LineArray lines;
        // The line reader takes a path, so bytes that are no clipboard block go through a scratch
        // file first.
        ReadTextFileLines(fuzz::WriteScratchFile(input, 0, ".kd2"), lines);
        text = ClipboardManager::JoinClipboardText(lines);
    }
    {
        SchematicSheet sheet;
        sheet.ResetForNewCircuit();
        sheet.MakeActive();
        sheet.NewChipAt(GetChipTypeFromName("KV641R4"), 10, 10);
        // Declared after the sheet and so destroyed before it, which keeps the view's sheet
        // reference valid throughout.
        HeadlessView view(sheet);
        view.SetState(std::make_unique<EditState>(view));
        auto& clipboard = Singleton<ClipboardManager>::Instance();
        clipboard.SetView(&view);
        // Counted after the chip is placed, so that chip belongs to the state the abandoned paste
        // must restore.
        const Counts before = CountObjects(sheet);
        clipboard.PasteText(text, IPoint{-1, -1});
        clipboard.CancelPendingPaste();
        const Counts after = CountObjects(sheet);
        KV_FUZZ_EXPECT(after == before,
                       "an abandoned paste left " + Describe(after) + " of " + Describe(before));
        // The clipboard manager is a singleton and outlives this view, so it has to let go of the
        // pointer before the scope ends. The state goes first, while clipboard and view are still
        // connected.
        view.SetState(nullptr);
        clipboard.SetView(nullptr);
        sheet.ClearCircuit();
    }
    // The sink is a local of this call, so it is uninstalled before returning, but only after the
    // sheet's scope has closed and its teardown can no longer report anything.
    InstallMessageSink(nullptr);
    return 0;
}
