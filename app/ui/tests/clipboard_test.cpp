// The clipboard through KD20's window (offscreen): a group of two CAMs and
// the wire between them copied with Ctrl+C onto the desktop clipboard under
// the program's MIME type, pasted with Ctrl+V into the same chip and into a
// second chip (new ids, unique names, the wire between the copies), a block
// that does not hold together refused, the commands' states, and Copy Here
// after a right drag.
#include "app/ui/tests/ViewFixture.h"

#include "app/ClipboardManager.h"
#include "app/SelectionManager.h"
#include "app/ui/KD20Commands.h"
#include "cam/CAMManager.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/ui/CommandTable.h"
#include "wiring/CompoundWire.h"
#include "wiring/WireMeshManager.h"

#include <QClipboard>
#include <QMimeData>
#include <QStatusBar>

#include <map>
#include <optional>
#include <set>

using namespace kd20;

namespace {

SelectionManager& Selection() {
    return Singleton<SelectionManager>::Instance();
}

QPoint CentreOf(const IRect& r) {
    return QPoint(static_cast<int>((r.left + r.right) / 2),
                  static_cast<int>((r.top + r.bottom) / 2));
}

// GetDeviceRect fills in two corners; min and max put them in order, so that left <= right and top
// <= bottom. The searches that step from area.top to area.bottom would find nothing in a rectangle
// the other way up.
IRect RectOf(const chip& c) {
    int l = 0, t = 0, r = 0, b = 0;
    c.GetDeviceRect(l, t, r, b);
    return IRect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// A wire whose two ends are contacts of plain CAMs.
CompoundWire* WireBetweenCams(SchematicSheet& sheet) {
    for (CompoundWire* w : sheet.GetWires()) {
        // An end may have no contact, and a contact no owner, so both are checked before the
        // object type is read.
        Contact* a = w->GetEndContact(0);
        Contact* b = w->GetEndContact(1);
        if (a && b && a->GetOwnerObject() && b->GetOwnerObject() &&
            a->GetOwnerObject()->GetObjectType() == kObjectCam &&
            b->GetOwnerObject()->GetObjectType() == kObjectCam)
            return w;
    }
    return nullptr;
}

} // namespace

// Drives the window by mouse and keys and reads the outcome from the status bar and the sheet.
// PasteInto ties the helpers together: it notes the ids on the sheet, pastes, picks out the new
// CAMs with NewCams, asks DropPointInto for a place and clicks there.
class ClipboardWindowTest : public ViewShellTest {
protected:
    std::string Status() { return m_app->MainFrame()->statusBar()->currentMessage().toStdString(); }
    // The queued events run first, so the direct paint shows what they changed.
    void Repaint() {
        QApplication::processEvents();
        View().PaintSheet();
    }
    // Ctrl is the default modifier: Key(Qt::Key_C) is Ctrl+C.
    void Key(Qt::Key key, Qt::KeyboardModifiers keys = Qt::ControlModifier) {
        QTest::keyClick(Viewport(), key, keys);
        QApplication::processEvents();
    }
    // Tries every second pixel, column by column, until the view's own hit test answers with this
    // wire. A miss gives (-1, -1), which lies outside the viewport and cannot be mistaken for a
    // hit; the caller has to check for it.
    QPoint PointOn(CompoundWire* w) {
        for (int x = 0; x < Viewport()->width(); x += 2)
            for (int y = 0; y < Viewport()->height(); y += 2)
                if (View().GetState()->WireAt(x, y) == w)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }
    // Where the pasted CAMs, following the pointer from the press point, may
    // all be dropped into the chip; nothing when there is no such place.
    std::optional<QPoint> DropPointInto(chip* target, const std::vector<CAMg*>& pasted) {
        // The topmost CAM supplies the press point from which the offsets are measured. front()
        // needs a list that is not empty, which PasteInto ensures by returning early unless there
        // are two CAMs.
        CAMg* highest = pasted.front();
        for (CAMg* cam : pasted)
            if (cam->GetSymbolExtent().top < highest->GetSymbolExtent().top)
                highest = cam;
        const QPoint press = CentreOf(highest->GetSymbolExtent());
        const IRect area = RectOf(*target);
        for (long y = area.top; y < area.bottom; y += 8)
            for (long x = area.left; x < area.right; x += 8) {
                // One offset moves the whole group: with the press point at (100, 80), the
                // candidate (148, 120) gives dx 48 and dy 40 for all the pasted CAMs, which keeps
                // their distances.
                const long dx = x - press.x(), dy = y - press.y();
                bool fits = true;
                for (CAMg* cam : pasted) {
                    const IRect r = cam->GetSymbolExtent();
                    const DPoint centre = Sheet().GetLayer().DeviceToWorld(
                        (r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2 + dy, true);
                    // A place counts when validation returns an empty result and the moved centre
                    // lies in the target chip. The second test matters with two chips on the
                    // sheet, where a place could be valid but in the wrong one. Once one CAM
                    // fails, the rest are not validated.
                    fits = fits &&
                           Selection().ValidateCamPlacement(cam, dx, dy, false).empty() &&
                           Singleton<ChipManager>::Instance().FindChip(ChipFromPoint(centre)) ==
                               target;
                }
                if (fits)
                    return QPoint(static_cast<int>(x), static_cast<int>(y));
            }
        return std::nullopt;
    }
    // Tells new CAMs by object id, not by name or position, and keeps the order of PlainCams().
    std::vector<CAMg*> NewCams(const std::set<int>& before) {
        std::vector<CAMg*> out;
        for (CAMg* cam : PlainCams())
            if (!before.count(cam->GetObjectId()))
                out.push_back(cam);
        return out;
    }
    static std::set<int> IdsOf(const std::vector<CAMg*>& cams) {
        std::set<int> ids;
        for (CAMg* cam : cams)
            ids.insert(cam->GetObjectId());
        return ids;
    }
    // Pastes (Ctrl+V) and drops the pasted CAMs into the chip; the CAMs made.
    std::vector<CAMg*> PasteInto(chip* target) {
        // The ids must be taken before Ctrl+V, because the pasted CAMs are on the sheet as soon as
        // the key is handled, before they are dropped.
        const std::set<int> before = IdsOf(PlainCams());
        Key(Qt::Key_V);
        EXPECT_EQ(Status(), "Paste successful - you may now place the pasted items.");
        std::vector<CAMg*> pasted = NewCams(before);
        // ASSERT macros work only in functions returning void, so a wrong count is reported here
        // and the list returned early; callers assert the size themselves.
        EXPECT_EQ(pasted.size(), 2u);
        if (pasted.size() != 2u)
            return pasted;
        const std::optional<QPoint> drop = DropPointInto(target, pasted);
        EXPECT_TRUE(drop.has_value()) << "a place in the chip for both";
        if (!drop)
            return pasted;
        // The first move stops 6 pixels short in both directions, so the second one is a real
        // change of position that ends exactly on the drop point.
        QTest::mouseMove(Viewport(), *drop + QPoint(-6, -6));
        QTest::mouseMove(Viewport(), *drop);
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, *drop);
        Repaint();
        EXPECT_EQ(Status(), "Paste successful.");
        EXPECT_FALSE(Singleton<ClipboardManager>::Instance().IsPasting());
        return pasted;
    }
};

TEST_F(ClipboardWindowTest, AGroupIsCopiedAndPastedIntoItsChipAndIntoAnother) {
    Open("zephan_antialias_gain.kd2");
    // The desktop clipboard is shared and can still hold a block from elsewhere, which would
    // enable Paste and spoil the check below.
    QGuiApplication::clipboard()->clear();
    CommandTable& commands = m_app->Commands();
    // The states are refreshed by hand before they are read, here and after later changes to the
    // selection or clipboard.
    commands.UpdateStates();
    EXPECT_FALSE(commands.Action(ID_COPY)->isEnabled()) << "nothing selected";
    EXPECT_FALSE(commands.Action(ID_CUT)->isEnabled());
    EXPECT_FALSE(commands.Action(ID_PASTE)->isEnabled()) << "nothing on the clipboard";

    // A second chip beside the first.
    chip* first = Singleton<ChipManager>::Instance().GetChips().front();
    const IRect firstRect = RectOf(*first);
    // The command ids of the chip types run on from ID_CHIP_TYPE_FIRST, so adding the type number
    // picks the command. The chip is placed by the click that follows.
    ASSERT_TRUE(commands.Execute(ID_CHIP_TYPE_FIRST + GetChipTypeFromName("KV641R4")));
    // 60 pixels to the right of the first chip: a right edge at 400 gives x = 460.
    const QPoint free(static_cast<int>(firstRect.right) + 60, static_cast<int>(firstRect.top));
    QTest::mouseMove(Viewport(), free + QPoint(-5, 0));
    QTest::mouseMove(Viewport(), free);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, free);
    Repaint();
    ASSERT_EQ(Singleton<ChipManager>::Instance().GetCount(), 2);
    chip* second = Singleton<ChipManager>::Instance().GetChips().back();

    // The filter, the gain stage and the wire between them, selected with the mouse.
    CompoundWire* wire = WireBetweenCams(Sheet());
    ASSERT_NE(wire, nullptr);
    // These casts rely on WireBetweenCams having checked that both owners are of type kObjectCam.
    auto* a = static_cast<CAMg*>(wire->GetEndContact(0)->GetOwnerObject());
    auto* b = static_cast<CAMg*>(wire->GetEndContact(1)->GetOwnerObject());
    const std::string net = Singleton<WireMeshManager>::Instance().GetMeshName(wire->GetMeshIndex());
    const QPoint onWire = PointOn(wire);
    ASSERT_NE(onWire, QPoint(-1, -1));
    // The plain click starts the selection and the Ctrl clicks add to it, which gives two CAMs and
    // the wire.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(a->GetSymbolExtent()));
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier,
                      CentreOf(b->GetSymbolExtent()));
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, onWire);
    ASSERT_EQ(Selection().GetTypeCount(kObjectCam), 2);
    ASSERT_TRUE(Selection().IsSelected(wire));
    commands.UpdateStates();
    EXPECT_TRUE(commands.Action(ID_COPY)->isEnabled());
    EXPECT_TRUE(commands.Action(ID_CUT)->isEnabled());

    // Ctrl+C: the block under the program's MIME type, with a picture.
    Key(Qt::Key_C);
    EXPECT_EQ(Status(), "Copy successful.");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(ClipboardManager::kMimeType));
    EXPECT_TRUE(data->hasImage());
    {
        // The picture: the selected objects alone on white, the size of the
        // selection (the chip around them and the sheet's black not in it).
        const IRect bounds = Selection().GetSelectionBounds(true, true);
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        EXPECT_EQ(picture.size(), QSize(static_cast<int>(bounds.right - bounds.left),
                                        static_cast<int>(bounds.bottom - bounds.top)));
        // Counts the pixels by colour. The alpha byte is forced to 0xFF because qRgb makes opaque
        // values: without it, a white pixel stored as 0x00FFFFFF would not match 0xFFFFFFFF.
        std::map<QRgb, int> colours;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ++colours[picture.pixel(x, y) | 0xFF000000u];
        const int area = picture.width() * picture.height();
        // In a picture of 200 by 100 pixels, fewer than 1000 may be black and more than 10000 must
        // be white.
        EXPECT_LT(colours[qRgb(0, 0, 0)], area / 20) << "not the sheet's black";
        EXPECT_GT(colours[qRgb(255, 255, 255)], area / 2);
        // The two lookups above insert black and white even when no pixel has them, so the map
        // holds at least two entries by now. More than two therefore takes a third colour from the
        // drawing itself.
        EXPECT_GT(colours.size(), 2u) << "the objects are drawn";
        // On black with the display preference.
        m_app->GetPreferences().display.printOnBlack = 1;
        Key(Qt::Key_C);
        // Read from the clipboard again, since the second copy replaced its contents. The first
        // picture is a QImage of its own and can still be compared.
        const QImage onBlack =
            qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
        EXPECT_EQ(onBlack.size(), picture.size());
        EXPECT_EQ(onBlack.pixel(0, 0) | 0xFF000000u, qRgb(0, 0, 0));
        EXPECT_EQ(picture.pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 255));
        m_app->GetPreferences().display.printOnBlack = 0;
        Key(Qt::Key_C);
        // The clipboard owns its mime data, and the pointer fetched earlier went out of use with
        // the copies made since. The last copy was made with the preference back at 0.
        data = QGuiApplication::clipboard()->mimeData();
    }
    const QByteArray bytes = data->data(ClipboardManager::kMimeType);
    std::string text;
    // The string is built with an explicit size, since the block is binary and a zero byte would
    // otherwise cut it short.
    ASSERT_TRUE(ClipboardManager::DecodeBlock(std::string(bytes.constData(), bytes.size()), text));
    const LineArray lines = ClipboardManager::SplitClipboardText(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "KD20_VERSION: \"2.5.1\" \n");
    commands.UpdateStates();
    EXPECT_TRUE(commands.Action(ID_PASTE)->isEnabled());

    // Into the same chip: new CAMs with their own names, a new wire between
    // their contacts, in a net of its own name.
    const size_t wires = Sheet().GetWires().size();
    const std::vector<CAMg*> inFirst = PasteInto(first);
    ASSERT_EQ(inFirst.size(), 2u);
    EXPECT_EQ(Sheet().GetWires().size(), wires + 1);
    std::set<std::string> names;
    for (CAMg* cam : PlainCams()) {
        if (cam->GetOwner() == first) {
            // insert() reports false for a name already in the set, so two CAMs of the same name
            // in this chip fail here.
            EXPECT_TRUE(names.insert(cam->GetUserVisibleInstanceName()).second)
                << cam->GetUserVisibleInstanceName();
        }
    }
    // Checks one pasted pair against the originals a, b and wire. A failed ASSERT in here leaves
    // the lambda only, and the test goes on.
    auto checkCopy = [&](const std::vector<CAMg*>& copies, chip* owner, bool ownNetName) {
        std::set<int> ids = IdsOf(copies);
        EXPECT_FALSE(ids.count(a->GetObjectId()));
        EXPECT_FALSE(ids.count(b->GetObjectId()));
        CompoundWire* joined = nullptr;
        for (CAMg* cam : copies) {
            EXPECT_EQ(cam->GetOwner(), owner) << cam->GetUserVisibleInstanceName();
            EXPECT_TRUE(cam->IsPlacedInChip()) << cam->GetUserVisibleInstanceName();
            // The copied wire is reached through the contacts of the copies, not by its place in
            // the sheet's list.
            for (const auto& contact : cam->GetContacts())
                if (auto* w = dynamic_cast<CompoundWire*>(contact->GetCachedConnection()))
                    joined = w;
        }
        ASSERT_NE(joined, nullptr) << "the copied wire";
        EXPECT_NE(joined, wire);
        // Both ends must belong to the copies; a wire running back to an original CAM fails here.
        for (int end = 0; end < 2; ++end)
            EXPECT_TRUE(ids.count(joined->GetEndContact(end)->GetOwnerObject()->GetObjectId()));
        auto& nets = Singleton<WireMeshManager>::Instance();
        EXPECT_NE(joined->GetMeshIndex(), wire->GetMeshIndex());
        EXPECT_EQ(nets.GetMeshChip(joined->GetMeshIndex()), owner);
        // Net names are unique per chip, so a new name is required only when pasting into the chip
        // that already has the original net.
        if (ownNetName) {
            EXPECT_NE(nets.GetMeshName(joined->GetMeshIndex()), net);
        }
    };
    checkCopy(inFirst, first, true);

    // Across to the other chip.
    const std::vector<CAMg*> inSecond = PasteInto(second);
    ASSERT_EQ(inSecond.size(), 2u);
    EXPECT_EQ(Sheet().GetWires().size(), wires + 2);
    checkCopy(inSecond, second, false);
    EXPECT_TRUE(m_app->Document()->IsModified());
}

TEST_F(ClipboardWindowTest, ABlockThatDoesNotHoldTogetherPastesNothing) {
    Open("zephan_gain_chain.kd2");
    const size_t cams = PlainCams().size();
    auto* data = new QMimeData;
    // The length is given because the zero bytes would end a C string early: eight escaped bytes
    // and seven letters make 15. The clipboard takes ownership of the QMimeData, so it is not
    // deleted here.
    data->setData(ClipboardManager::kMimeType, QByteArray("\x10\0\0\0\x40\0\0\0garbage", 15));
    QGuiApplication::clipboard()->setMimeData(data);
    m_app->Commands().UpdateStates();
    // Paste is enabled by the presence of the format alone; the contents are examined when the
    // paste runs.
    ASSERT_TRUE(m_app->Commands().Action(ID_PASTE)->isEnabled());
    Key(Qt::Key_V);
    EXPECT_EQ(Status(), "Paste error - no valid objects on clipboard.");
    EXPECT_EQ(PlainCams().size(), cams);
    EXPECT_FALSE(Singleton<ClipboardManager>::Instance().IsPasting());
}

TEST_F(ClipboardWindowTest, CopyHereAfterARightDrag) {
    Open("zephan_gain_chain.kd2");
    CAMg* cam = PlainCams().back();
    const IRect was = cam->GetSymbolExtent();
    const DPoint position = cam->GetPosition();
    chip* owner = dynamic_cast<chip*>(cam->GetOwner());
    ASSERT_NE(owner, nullptr);
    // A free place in the chip, away from the CAM itself.
    std::optional<QPoint> offset;
    const IRect area = RectOf(*owner);
    // The offsets keep the CAM's extent inside the chip. With the chip from 100 to 500 and the CAM
    // from 200 to 240, dy runs from -100 to below 260. Testing offset in both conditions ends both
    // loops at the first free place.
    for (long dy = -(was.top - area.top); dy < area.bottom - was.bottom && !offset; dy += 6)
        for (long dx = -(was.left - area.left); dx < area.right - was.right && !offset; dx += 6) {
            // Skips places where the copy would overlap the original or come within 4 pixels of
            // it. Being clear on one axis is enough: a CAM 40 wide and 40 high passes with dx 48
            // and dy 0, but not with dx 42 and dy 0.
            if (std::abs(dx) < was.right - was.left + 4 && std::abs(dy) < was.bottom - was.top + 4)
                continue;
            if (!Selection().ValidateCamPlacement(cam, dx, dy, false).empty())
                continue;
            const DPoint centre = Sheet().GetLayer().DeviceToWorld(
                (was.left + was.right) / 2 + dx, (was.top + was.bottom) / 2 + dy, true);
            if (Singleton<ChipManager>::Instance().FindChip(ChipFromPoint(centre)) == owner)
                offset = QPoint(static_cast<int>(dx), static_cast<int>(dy));
        }
    ASSERT_TRUE(offset.has_value());
    const size_t before = PlainCams().size();
    const QPoint from = CentreOf(was);
    const QPoint to = from + *offset;
    // The answer to the menu has to be in place before the right button is released, since the
    // menu comes up during the drag's end.
    Records().SetScript({"menu Copy Here"});
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, from);
    QTest::mousePress(Viewport(), Qt::RightButton, {}, from);
    QTest::mouseMove(Viewport(), from + QPoint(4, 4));
    QTest::mouseMove(Viewport(), to);
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, to);
    Repaint();
    Repaint();
    const auto menus = Records().RecordsStartingWith("menu Drag Context Menu");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_NE(menus[0].find("-> Copy Here"), std::string::npos) << menus[0];
    ASSERT_EQ(PlainCams().size(), before + 1);
    EXPECT_EQ(cam->GetPosition(), position) << "the original stays";
    // The copy is expected last in the list, as the newest CAM.
    CAMg* copy = PlainCams().back();
    // Compared in pixels with a tolerance of 2: a left edge at 100 moved by 48 may land from 146
    // to 150.
    EXPECT_NEAR(copy->GetSymbolExtent().left, was.left + offset->x(), 2);
    EXPECT_NEAR(copy->GetSymbolExtent().top, was.top + offset->y(), 2);
    EXPECT_EQ(copy->GetOwner(), owner);
    EXPECT_NE(copy->GetUserVisibleInstanceName(), cam->GetUserVisibleInstanceName());
    EXPECT_FALSE(Singleton<ClipboardManager>::Instance().IsPasting());
}

// A whole chip copied and pasted beside itself, twice: each copy is a chip of
// its own name, and its CAMs and nets keep their names (names are unique per
// chip).
TEST_F(ClipboardWindowTest, AChipPastedBesideItselfKeepsItsCamAndNetNames) {
    Open("zephan_gain_chain.kd2");
    // Zoomed out from the fitted view, so that the copies have room beside the chip.
    while (View().GetZoom() > 0.5)
        m_app->Commands().Execute(ID_ZOOM_OUT);
    // Painted at the new zoom before the chip's rectangle is read in pixels.
    Repaint();
    auto& chips = Singleton<ChipManager>::Instance();
    ASSERT_EQ(chips.GetCount(), 1);
    chip* original = chips.GetChips().front();
    // Gives one line per CAM in the chip: its name, then the net names at its wired contacts, in
    // contact order. Names are used because mesh indexes differ between copies. The multiset
    // ignores the order of the CAMs but still counts equal lines, so two chips compare equal when
    // names and wiring agree.
    auto describe = [](chip* owner) {
        std::multiset<std::string> names;
        auto& nets = Singleton<WireMeshManager>::Instance();
        for (CAMg* cam : PlainCams())
            if (cam->GetOwner() == owner) {
                std::string line = cam->GetUserVisibleInstanceName() + ":";
                for (const auto& contact : cam->GetContacts())
                    if (auto* w = dynamic_cast<CompoundWire*>(contact->GetCachedConnection()))
                        line += " " + nets.GetMeshName(w->GetMeshIndex());
                names.insert(line);
            }
        return names;
    };
    const std::multiset<std::string> before = describe(original);
    Key(Qt::Key_A);
    Key(Qt::Key_C);
    ASSERT_EQ(Status(), "Copy successful.");
    const IRect area = RectOf(*original);
    const long width = area.right - area.left, height = area.bottom - area.top;
    // Starts with the original's name, so a copy must differ from the original as well as from the
    // other copy.
    std::set<std::string> names{original->GetName()};
    // One drop to the right and one below. For a chip from 100 to 300 the first x is 300 + 100 +
    // 150 = 550; a chip of that width centred there would begin at 450, 150 pixels clear of the
    // original.
    for (const QPoint drop : {QPoint(static_cast<int>(area.right + width / 2 + 150),
                                     static_cast<int>((area.top + area.bottom) / 2)),
                              QPoint(static_cast<int>((area.left + area.right) / 2),
                                     static_cast<int>(area.bottom + height / 2 + 150))}) {
        const std::vector<chip*> was = chips.GetChips();
        // The chips present before the paste; the copy is the one not among them. The second round
        // starts with two chips and expects three.
        const std::set<chip*> had(was.begin(), was.end());
        Key(Qt::Key_V);
        ASSERT_EQ(Status(), "Paste successful - you may now place the pasted items.");
        QTest::mouseMove(Viewport(), drop + QPoint(-6, -6));
        QTest::mouseMove(Viewport(), drop);
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, drop);
        Repaint();
        ASSERT_EQ(Status(), "Paste successful.");
        ASSERT_EQ(chips.GetCount(), static_cast<int>(had.size()) + 1);
        chip* copy = nullptr;
        for (chip* c : chips.GetChips())
            if (!had.count(c))
                copy = c;
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(names.insert(copy->GetName()).second) << copy->GetName();
        EXPECT_EQ(describe(copy), before) << copy->GetName();
        for (CAMg* cam : PlainCams())
            if (cam->GetOwner() == copy)
                for (const auto& contact : cam->GetContacts())
                    if (auto* w = dynamic_cast<CompoundWire*>(contact->GetCachedConnection())) {
                        // Equal net names alone would not show whether the copy's wires had joined
                        // the original's nets, so the owner of each net is checked too.
                        EXPECT_EQ(Singleton<WireMeshManager>::Instance().GetMeshChip(
                                      w->GetMeshIndex()),
                                  copy)
                            << "the copy's nets are the copy's";
                    }
    }
    // Pasting must leave the names and wiring of the original as they were.
    EXPECT_EQ(describe(original), before);
}
