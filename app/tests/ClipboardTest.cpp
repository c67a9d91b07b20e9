// The clipboard over a recording view and a clipboard in memory: the bytes of
// the block, blocks from elsewhere that do not hold together, the version
// checks, a copied chip pasted with new ids, names, identifiers and wires, a
// paste that can place only part of its objects, an empty workspace, and the
// right-drag "Copy Here".
#include "app/tests/CircuitFixture.h"
#include "app/tests/FakeViewHost.h"
#include "app/tests/SheetQueries.h"

#include "app/ClipboardManager.h"
#include "app/EditState.h"
#include "app/SelectionManager.h"
#include "cam/CAMManager.h"
#include "circuit/ChipManager.h"
#include "document/DeleteState.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireMeshManager.h"

#include <set>

namespace {

ClipboardManager& Clipboard() {
    return Singleton<ClipboardManager>::Instance();
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

} // namespace

class ClipboardTest : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        host = std::make_unique<FakeHost>(*sheet);
        host->SetState(std::make_unique<EditState>(*host));
        Clipboard().SetStore(&store);
        Clipboard().SetView(host.get());
    }
    void TearDown() override {
        host.reset();
        Singleton<ClipboardManager>::Reset();
        CircuitTest::TearDown();
    }
    std::string Status() { return sheet->GetLayer().GetStatusText(); }
    EditState& Edit() { return *static_cast<EditState*>(host->GetState()); }

    std::unique_ptr<FakeHost> host;
    MemoryClipboardStore store;
};

// The block of the version line alone, byte for byte: the compressed length
// and the text length little-endian, then the deflated text scrambled from
// counter 0.
TEST_F(ClipboardTest, TheBlockOfASmallTextByteForByte) {
    LineArray lines;
    WriteCircuitVersionLine(lines, "2.5.1");
    const std::string text = ClipboardManager::JoinClipboardText(lines);
    EXPECT_EQ(text, "KD20_VERSION: \"2.5.1\" \n_\r\n_");
    const std::string block = ClipboardManager::EncodeBlock(text);
    // 35 compressed bytes, a text of 27.
    const std::string golden = Bytes(
        {0x23, 0x00, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00, 0xDF, 0x7E, 0xEE, 0x2E, 0xA2, 0xFC, 0x81,
         0x4B, 0x0C, 0xB7, 0xFF, 0xC6, 0x9F, 0x51, 0x52, 0x4E, 0x07, 0xA0, 0x1F, 0x3B, 0x96, 0x4D,
         0xED, 0xA6, 0xCF, 0xE0, 0x42, 0x05, 0x91, 0x51, 0x91, 0x92, 0x11, 0x44, 0x75});
    EXPECT_EQ(block, golden);
    std::string back;
    ASSERT_TRUE(ClipboardManager::DecodeBlock(golden, back));
    EXPECT_EQ(back, text);
    // The text splits at every separator; what follows the last one is dropped.
    EXPECT_EQ(ClipboardManager::SplitClipboardText("a_\r\n_b_\r\n_rest"),
              (LineArray{"a", "b"}));
}

// A block from another program that does not hold together pastes nothing.
TEST_F(ClipboardTest, ABlockThatDoesNotHoldTogetherIsRefused) {
    LineArray lines;
    WriteCircuitVersionLine(lines, "2.5.1");
    const std::string text = ClipboardManager::JoinClipboardText(lines);
    const std::string good = ClipboardManager::EncodeBlock(text);
    ASSERT_GT(good.size(), 8u);
    auto withHead = [&](std::uint32_t packed, std::uint32_t length) {
        std::string b = good;
        for (int i = 0; i < 4; ++i) {
            b[static_cast<std::size_t>(i)] = static_cast<char>((packed >> (8 * i)) & 0xFF);
            b[static_cast<std::size_t>(4 + i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
        }
        return b;
    };
    const auto packed = static_cast<std::uint32_t>(good.size() - 8);
    const auto length = static_cast<std::uint32_t>(text.size());
    std::string garbage = good;
    for (std::size_t i = 8; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>(i * 37);
    const struct {
        const char* what;
        std::string block;
    } cases[] = {
        {"empty", ""},
        {"a head cut short", good.substr(0, 7)},
        {"the compressed data cut short", good.substr(0, good.size() - 1)},
        {"a compressed length beyond the block", withHead(packed + 1, length)},
        {"a compressed length beyond the cap", withHead(0xFFFFFFFFu, length)},
        {"a text length beyond the cap", withHead(packed, ClipboardManager::kMaxTextLength + 1)},
        {"a text longer than stated", withHead(packed, length - 1)},
        {"a text shorter than stated", withHead(packed, length + 1)},
        {"data that does not inflate", garbage},
    };
    for (const auto& c : cases) {
        std::string out = "left over";
        EXPECT_FALSE(ClipboardManager::DecodeBlock(c.block, out)) << c.what;
        EXPECT_EQ(out, "") << c.what;
        store.PutProgramData(c.block, IRect{});
        host->beeps = 0;
        EXPECT_FALSE(Clipboard().Paste(IPoint{-1, -1})) << c.what;
        EXPECT_EQ(Status(), "Paste error - no valid objects on clipboard.") << c.what;
        EXPECT_EQ(host->beeps, 1) << c.what;
        EXPECT_FALSE(Clipboard().IsPasting()) << c.what;
    }
    // The same head with the whole data passes (the text holds no objects).
    std::string out;
    EXPECT_TRUE(ClipboardManager::DecodeBlock(withHead(packed, length), out));
    // Nothing on the clipboard says the same.
    MemoryClipboardStore empty;
    Clipboard().SetStore(&empty);
    EXPECT_FALSE(Clipboard().IsFormatAvailable());
    EXPECT_FALSE(Clipboard().Paste(IPoint{-1, -1}));
    EXPECT_EQ(Status(), "Paste error - no valid objects on clipboard.");
}

TEST_F(ClipboardTest, TheVersionOfTheTextIsChecked) {
    const struct {
        std::string first;
        std::string status;
    } cases[] = {
        {"", "Clipboard contains no valid paste objects."},
        {"MODULE: x\n", "Clipboard contains no valid paste objects."},
        {"KD20_VERSION: \"2.0.15\" \n",
         "Clipboard data is corrupted and / or not compatible with the current version of "
         "KorvaneDesigner."},
        {"KD20_VERSION: \"two\" \n",
         "Clipboard data is corrupted and / or not compatible with the current version of "
         "KorvaneDesigner."},
        {"KD20_VERSION: \"3.0.0\" \n",
         "Clipboard data must be used with KorvaneDesigner2 version 3.0.0 or later.  You are "
         "currently running version " +
             sheet->GetProgramVersion() + "."},
    };
    for (const auto& c : cases) {
        const std::string text = c.first.empty() ? "" : c.first + ClipboardManager::kLineSeparator;
        EXPECT_FALSE(Clipboard().PasteText(text, IPoint{-1, -1})) << c.first;
        EXPECT_EQ(Status(), c.status) << c.first;
        EXPECT_FALSE(Clipboard().IsPasting());
    }
    // The oldest version read and the present one hold no objects here.
    for (const char* version : {"2.0.16", "2.5.1"}) {
        const std::string text =
            std::string("KD20_VERSION: \"") + version + "\" \n" + ClipboardManager::kLineSeparator;
        EXPECT_FALSE(Clipboard().PasteText(text, IPoint{-1, -1})) << version;
        EXPECT_EQ(Status(),
                  "Paste Info - Only CAMs, Chips, and wires are able to be pasted at this time.")
            << version;
    }
}

// A chip copied with its CAMs, IO cells and wires comes back as a second chip:
// new ids, a new name, its own identifiers and load order, the wires on the
// copies' contacts; it follows the pointer until the click.
TEST_F(ClipboardTest, ACopiedChipPastesWithNewIdsNamesAndWires) {
    BuildFirstFamily();
    chip* original = Singleton<ChipManager>::Instance().GetChips().front();
    sheet->LayOut();
    const Counts before = CountObjects();
    Selection().Select(original);
    ASSERT_TRUE(Clipboard().Copy());
    EXPECT_EQ(Status(), "Copy successful.");
    EXPECT_TRUE(Clipboard().IsFormatAvailable());
    std::set<int> oldIds;
    for (Drawable* d : Singleton<ObjectRegistry>::Instance().LiveObjects())
        oldIds.insert(d->GetObjectId());

    ASSERT_TRUE(Clipboard().Paste(IPoint{-1, -1})) << Status();
    EXPECT_EQ(Status(), "Paste successful - you may now place the pasted items.");
    EXPECT_TRUE(Clipboard().IsPasting());
    Counts after = CountObjects();
    EXPECT_EQ(after.chips, 2 * before.chips);
    EXPECT_EQ(after.cams, 2 * before.cams);
    EXPECT_EQ(after.ioCells, 2 * before.ioCells);
    EXPECT_EQ(after.wires, 2 * before.wires);
    EXPECT_EQ(after.nodes, 2 * before.nodes);
    chip* copy = Singleton<ChipManager>::Instance().GetChips().back();
    ASSERT_NE(copy, original);
    EXPECT_FALSE(oldIds.count(copy->GetObjectId()));
    EXPECT_NE(copy->GetName(), original->GetName());
    EXPECT_NE(copy->GetID1(), original->GetID1());
    EXPECT_NE(copy->GetLoadOrder(), original->GetLoadOrder());
    // Every wire of the copy ends on contacts of the copy's CAMs and cells
    // (or its nodes), all of them new objects.
    int copiedWires = 0;
    for (CompoundWire* w : sheet->GetWires()) {
        if (oldIds.count(w->GetObjectId()))
            continue;
        ++copiedWires;
        for (int end = 0; end < 2; ++end) {
            Contact* c = w->GetEndContact(end);
            ASSERT_NE(c, nullptr) << w->GetName();
            EXPECT_FALSE(oldIds.count(c->GetObjectId())) << w->GetName();
            if (c->GetObjectType() == kObjectContact) {
                EXPECT_EQ(c->GetOwnerChip(), copy) << w->GetName();
                EXPECT_EQ(c->GetCachedConnection(), w) << w->GetName();
            }
        }
    }
    EXPECT_EQ(copiedWires, before.wires);
    // The pasted objects lie off the sheet, selected, until the drop.
    EXPECT_TRUE(Selection().IsSelected(copy));
    EXPECT_LT(DeviceRectOf(*copy).right, 0);
    const IRect from = DeviceRectOf(*copy);
    const IRect beside = DeviceRectOf(*original);
    const IPoint press{(from.left + from.right) / 2, (from.top + from.bottom) / 2};
    const IPoint drop{(beside.left + beside.right) / 2 + (beside.right - beside.left) + 300,
                      (beside.top + beside.bottom) / 2 + 200};
    Edit().OnMouseMove(0, static_cast<int>(press.x + 10), static_cast<int>(press.y + 10));
    Edit().OnMouseMove(0, static_cast<int>(drop.x), static_cast<int>(drop.y));
    EXPECT_EQ(Status(), "Place selection with mouse.");
    Edit().OnLButtonUp(0, static_cast<int>(drop.x), static_cast<int>(drop.y));
    EXPECT_FALSE(Clipboard().IsPasting());
    EXPECT_EQ(Status(), "Paste successful.");
    const IRect landed = DeviceRectOf(*copy);
    EXPECT_NEAR((landed.left + landed.right) / 2, drop.x, 2);
    EXPECT_NEAR((landed.top + landed.bottom) / 2, drop.y, 2);
    // Names are unique per chip: the copy's CAMs and nets keep the names
    // they have in the original.
    std::multiset<std::string> originalCams, copiedCams, originalNets, copiedNets;
    for (CAMg* cam : CamsOfType(kObjectCam)) {
        if (!oldIds.count(cam->GetObjectId())) {
            EXPECT_EQ(cam->GetOwner(), copy) << cam->GetUserVisibleInstanceName();
            EXPECT_TRUE(cam->IsPlacedInChip()) << cam->GetUserVisibleInstanceName();
        }
        (oldIds.count(cam->GetObjectId()) ? originalCams : copiedCams)
            .insert(cam->GetUserVisibleInstanceName());
    }
    EXPECT_EQ(copiedCams, originalCams);
    auto& nets = Singleton<WireMeshManager>::Instance();
    std::set<int> seen;
    for (CompoundWire* w : sheet->GetWires())
        if (seen.insert(w->GetMeshIndex()).second)
            (oldIds.count(w->GetObjectId()) ? originalNets : copiedNets)
                .insert(nets.GetMeshName(w->GetMeshIndex()));
    EXPECT_FALSE(copiedNets.empty());
    EXPECT_EQ(copiedNets, originalNets);
}

// CAMs whose places are taken are refused, the others are kept and placed:
// the user is told to check the circuit.
TEST_F(ClipboardTest, APartialPasteKeepsWhatItPlaced) {
    BuildFirstFamily();
    sheet->LayOut();
    std::vector<CAMg*> cams = CamsOfType(kObjectCam);
    ASSERT_EQ(cams.size(), 3u);
    for (CAMg* cam : cams)
        Selection().Select(cam);
    ASSERT_TRUE(Clipboard().Copy());
    Selection().Clear();
    // Two of the originals go where their copies will first lie.
    GrafUtil& layer = sheet->GetLayer();
    std::optional<IRect> group;
    for (CAMg* cam : cams) {
        DRect b = cam->GetBounds();
        b.NormalizeRect();
        const IRect r = layer.WorldToDeviceRect(b, true);
        group = group ? IRect{std::min(group->left, r.left), std::min(group->top, r.top),
                              std::max(group->right, r.right), std::max(group->bottom, r.bottom)}
                      : r;
    }
    const double dx = -10000.0 - (group->left + group->right) / 2;
    const double dy = -10000.0 - (group->top + group->bottom) / 2;
    cams[0]->MoveByDeviceOffset(DPoint(dx, dy));
    cams[1]->MoveByDeviceOffset(DPoint(dx, dy));

    ASSERT_TRUE(Clipboard().Paste(IPoint{-1, -1})) << Status();
    EXPECT_EQ(Status(), "Paste Info - Check circuit, not all objects were able to be pasted.");
    EXPECT_TRUE(Clipboard().IsPasting());
    EXPECT_EQ(Clipboard().PlacedCount(), 1);
    EXPECT_EQ(Clipboard().RefusedCount(), 2);
    std::vector<CAMg*> now = CamsOfType(kObjectCam);
    ASSERT_EQ(now.size(), 4u) << "the one placed is kept";
    CAMg* kept = now.back();
    EXPECT_TRUE(Selection().IsSelected(kept));
    EXPECT_EQ(kept->GetModuleId(), cams[2]->GetModuleId());
}

TEST_F(ClipboardTest, CamsAloneNeedAChipOnTheSheet) {
    BuildFirstFamily();
    sheet->LayOut();
    for (CAMg* cam : CamsOfType(kObjectCam))
        Selection().Select(cam);
    ASSERT_TRUE(Clipboard().Copy());
    Selection().Clear();
    DeleteState(*sheet).DeleteChip(Singleton<ChipManager>::Instance().GetChips().front());
    ASSERT_EQ(Singleton<ChipManager>::Instance().GetCount(), 0);
    EXPECT_FALSE(Clipboard().Paste(IPoint{-1, -1}));
    EXPECT_EQ(Status(), "Unable to paste into empty workspace, please add a chip first.");
    EXPECT_TRUE(CamsOfType(kObjectCam).empty()) << "nothing stays";
    EXPECT_FALSE(Clipboard().IsPasting());
}

// A cut takes the selection away; the paste after it puts the objects back
// where they were.
TEST_F(ClipboardTest, ACutPastesBackWhereItWas) {
    BuildFirstFamily();
    sheet->LayOut();
    CAMg* cam = CamsOfType(kObjectCam).back();
    const IRect was = cam->GetSymbolExtent();
    const std::string module = cam->GetModuleId();
    Selection().Select(cam);
    ASSERT_TRUE(Clipboard().Cut());
    EXPECT_EQ(CamsOfType(kObjectCam).size(), 2u);
    const IPoint anchor = sheet->GetLayer().WorldToDevice(Edit().GetAnchorPoint(), true);
    ASSERT_GE(anchor.x, 0);
    ASSERT_TRUE(Clipboard().Paste(anchor)) << Status();
    EXPECT_EQ(Status(), "Paste successful.");
    ASSERT_EQ(CamsOfType(kObjectCam).size(), 3u);
    CAMg* back = CamsOfType(kObjectCam).back();
    EXPECT_EQ(back->GetModuleId(), module);
    EXPECT_NEAR(back->GetSymbolExtent().left, was.left, 2);
    EXPECT_NEAR(back->GetSymbolExtent().top, was.top, 2);
    EXPECT_NE(back->GetOwner(), nullptr);
}

// A right drag of the selection released on "Copy Here": the original stays,
// the copy lands offset by the drag, in the same chip, under its own name.
TEST_F(ClipboardTest, CopyHereAfterARightDrag) {
    BuildFirstFamily();
    sheet->LayOut();
    const std::vector<CAMg*> cams = CamsOfType(kObjectCam);
    CAMg* cam = cams.back();
    const IRect was = cam->GetSymbolExtent();
    const DPoint position = cam->GetPosition();
    chip* owner = dynamic_cast<chip*>(cam->GetOwner());
    ASSERT_NE(owner, nullptr);
    // A free place in the same chip below the CAM.
    const IRect chipRect = DeviceRectOf(*owner);
    long offsetY = 0;
    for (long dy = was.bottom - was.top + 5; dy < chipRect.bottom - was.bottom; dy += 5)
        if (Selection().ValidateCamPlacement(cam, 0, dy, false).empty()) {
            offsetY = dy;
            break;
        }
    ASSERT_GT(offsetY, 0);
    const int x = static_cast<int>((was.left + was.right) / 2);
    const int y = static_cast<int>((was.top + was.bottom) / 2);
    host->menuChoice = SelectionManager::kCmdCopyHere;
    Edit().OnRButtonDown(0, x, y);
    ASSERT_TRUE(Selection().IsSelected(cam));
    Edit().OnMouseMove(kMkRButton, x + 5, y + 5);
    Edit().OnMouseMove(kMkRButton, x, y + static_cast<int>(offsetY));
    Edit().OnRButtonUp(0, x, y + static_cast<int>(offsetY));
    EXPECT_FALSE(Clipboard().IsPasting()) << Status();
    EXPECT_EQ(Status(), "Copy complete.");
    const std::vector<CAMg*> now = CamsOfType(kObjectCam);
    ASSERT_EQ(now.size(), cams.size() + 1);
    CAMg* copy = now.back();
    EXPECT_EQ(cam->GetPosition(), position) << "the original stays";
    EXPECT_NEAR(copy->GetSymbolExtent().left, was.left, 2);
    EXPECT_NEAR(copy->GetSymbolExtent().top, was.top + offsetY, 2);
    EXPECT_EQ(copy->GetOwner(), owner);
    EXPECT_NE(copy->GetUserVisibleInstanceName(), cam->GetUserVisibleInstanceName());
    EXPECT_TRUE(copy->IsPlacedInChip());
}
