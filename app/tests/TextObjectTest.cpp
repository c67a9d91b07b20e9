// Text labels and the in-place name editor, model side: the box that the
// alignment gives, the snap paths of a drag and the drag picture's hot spot,
// the context menu, the font command, the press/drag/click rules, and the
// editor's rules over a recording edit control.
#include "app/tests/AppTestSupport.h"

#include "app/EditState.h"
#include "app/EditableText.h"
#include "app/NameEdit.h"
#include "app/ViewState.h"
#include "foundation/ContextMenu.h"

namespace {

// A layer whose characters are 10 x 10 pixels at the base height: one sheet
// unit (10 pixels at zoom 1) per character, one unit high.
struct TextLayer {
    RecordingGrafTarget target;
    GrafUtil layer{&target, &target};
    TextLayer() { target.textCellSize = ISize{10, 10}; }
};

// An edit control that records what the editor does with it.
struct FakeControl : NameEditControl {
    struct Log {
        IRect rect;
        Look look;
        std::string text;
        int maxLength = 0;
        bool open = false;
        int focusGiven = 0;
    };
    explicit FakeControl(Log& log) : log(log) {}
    void Open(const IRect& r, const Look& l, const std::string& t, int maxLength) override {
        log.rect = r;
        log.look = l;
        log.text = t;
        log.maxLength = maxLength;
        log.open = true;
    }
    IRect GetRect() const override { return log.rect; }
    void Move(const IRect& r) override { log.rect = r; }
    std::string GetText() const override { return log.text; }
    void Hide() override { log.open = false; }
    void FocusParent() override {
        ++log.focusGiven;
        Singleton<CNameEdit>::Instance().OnKillFocus();
    }
    Log& log;
};

// A drag picture that records its calls.
struct FakeDragImage : TextDragImage {
    std::vector<std::string> calls;
    bool Begin(EditableText&, IPoint hot, IPoint at) override {
        calls.push_back("begin " + std::to_string(hot.x) + "," + std::to_string(hot.y) + " at " +
                        std::to_string(at.x) + "," + std::to_string(at.y));
        return true;
    }
    void Move(IPoint at) override {
        calls.push_back("move " + std::to_string(at.x) + "," + std::to_string(at.y));
    }
    void End() override { calls.push_back("end"); }
};

class TextObjectTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Singleton<CNameEdit>::Reset();
        Singleton<TextServices>::Reset();
        Singleton<TextServices>::Instance().dragImage = &drag;
        Singleton<CNameEdit>::Instance().SetControlFactory(
            [this] { return std::make_unique<FakeControl>(control); });
        Singleton<CNameEdit>::Instance().SetDoneCallback(
            [this](EditableText* label) { done.push_back(label); });
    }
    void TearDown() override {
        Singleton<CNameEdit>::Reset();
        Singleton<TextServices>::Reset();
        AppTest::TearDown();
    }
    EditableText* Label(const std::string& text, DPoint at, int alignment) {
        EditableText* label = Singleton<CNameEdit>::Instance().CreateText(&text_.layer);
        label->SetText(text);
        label->SetAlignment(alignment);
        label->SetPosition(at);
        return label;
    }
    CNameEdit& Editor() { return Singleton<CNameEdit>::Instance(); }

    TextLayer text_;
    FakeDragImage drag;
    FakeControl::Log control;
    std::vector<EditableText*> done;
};

TEST_F(TextObjectTest, AlignmentPutsThatPointOfTheBoxAtThePosition) {
    // "ab" is 2 x 1 units at (10, 5): the box for each alignment code, in pixels.
    struct Row {
        int alignment;
        IRect box;
    } rows[] = {
        {0, {100, 50, 120, 60}}, {1, {100, 45, 120, 55}}, {2, {100, 40, 120, 50}},
        {3, {90, 50, 110, 60}},  {4, {90, 45, 110, 55}},  {5, {90, 40, 110, 50}},
        {6, {80, 50, 100, 60}},  {7, {80, 45, 100, 55}},  {8, {80, 40, 100, 50}},
    };
    EditableText* label = Label("ab", DPoint(10, 5), 0);
    for (const Row& r : rows) {
        label->SetAlignment(r.alignment);
        EXPECT_EQ(label->GetBoundingRect(), r.box) << r.alignment;
        // Drawing lays the text out in the same box.
        EXPECT_EQ(label->Draw(text_.layer), r.box) << r.alignment;
    }
    EXPECT_EQ(label->GetObjectType(), kObjectText);
    EXPECT_EQ(label->GetInfoText(), "ab");
}

TEST_F(TextObjectTest, TheListFindsShownLabelsInCreationOrder) {
    EditableText* first = Label("ab", DPoint(10, 5), 1);
    EditableText* second = Label("abcd", DPoint(10, 5), 1); // covers the first
    EXPECT_EQ(Editor().TextAt(105, 50), first);
    EXPECT_EQ(Editor().TextAt(135, 50), second);
    EXPECT_EQ(Editor().TextAt(140, 50), nullptr); // right edge excluded
    first->SetVisible(false);
    EXPECT_EQ(Editor().TextAt(105, 50), second);
    Editor().DeleteText(second);
    EXPECT_EQ(Editor().TextAt(105, 50), nullptr);
    EXPECT_EQ(Editor().Labels().size(), 1u);
    {
        EditableText own(&text_.layer); // a label owned elsewhere joins and leaves the list
        EXPECT_TRUE(Editor().Contains(&own));
    }
    EXPECT_EQ(Editor().Labels().size(), 1u);
}

TEST_F(TextObjectTest, SnapPathsAndHotSpot) {
    DPoint nearest;
    const TextPath segment{DPoint(0, 0), DPoint(10, 0), 2, 3};
    EXPECT_DOUBLE_EQ(EditableText::PathDistance(segment, DPoint(4, 3), nearest), 3.0);
    EXPECT_EQ(nearest, DPoint(4, 0));
    EXPECT_DOUBLE_EQ(EditableText::PathDistance(segment, DPoint(-3, 4), nearest), 5.0);
    EXPECT_EQ(nearest, DPoint(0, 0)); // before the start
    EXPECT_DOUBLE_EQ(EditableText::PathDistance(segment, DPoint(13, 4), nearest), 5.0);
    EXPECT_EQ(nearest, DPoint(10, 0)); // beyond the end
    const TextPath point{DPoint(2, 2), DPoint(0, 0), 3, 7};
    EXPECT_DOUBLE_EQ(EditableText::PathDistance(point, DPoint(5, 6), nearest), 5.0);
    EXPECT_EQ(nearest, DPoint(2, 2));
    const TextPath degenerate{DPoint(1, 1), DPoint(1, 1), 2, 1};
    EXPECT_DOUBLE_EQ(EditableText::PathDistance(degenerate, DPoint(4, 5), nearest), 5.0);
    EXPECT_EQ(EditableText::PathDistance({DPoint(0, 0), DPoint(1, 0), 5, 1}, DPoint(0, 0), nearest),
              9.9e99);

    EditableText* label = Label("ab", DPoint(10, 5), 1);
    int alignment = 0;
    // Without paths the label goes to the pointer itself, centred.
    EXPECT_EQ(label->Snap(123, 77, alignment), DPoint(12.3, 7.7));
    EXPECT_EQ(alignment, 4);
    // Two paths along a wire at y = 20: below (3) and above (5) it.
    label->AddPath({DPoint(0, 20.25), DPoint(30, 20.25), 2, 3});
    label->AddPath({DPoint(0, 19.75), DPoint(30, 19.75), 2, 5});
    EXPECT_EQ(label->Snap(100, 230, alignment), DPoint(10, 20.25));
    EXPECT_EQ(alignment, 3);
    EXPECT_EQ(label->Snap(100, 170, alignment), DPoint(10, 19.75));
    EXPECT_EQ(alignment, 5);
    label->SetFreePlacement(true);
    EXPECT_EQ(label->Snap(100, 170, alignment), DPoint(10, 17));
    EXPECT_EQ(alignment, 4);

    const IRect box{100, 50, 120, 60};
    const IPoint spots[9] = {{0, 0},  {0, 5},  {0, 10},  {10, 0}, {10, 5},
                             {10, 10}, {20, 0}, {20, 5}, {20, 10}};
    for (int a = 0; a < 9; ++a)
        EXPECT_EQ(EditableText::HotSpot(a, box), spots[a]) << a;
}

TEST_F(TextObjectTest, ContextMenuFollowsTheFlags) {
    EditableText* label = Label("ab", DPoint(10, 5), 1);
    auto build = [&] {
        ContextMenu menu;
        EXPECT_EQ(label->BuildContextMenu(&menu), 0);
        return menu;
    };
    ContextMenu menu = build();
    EXPECT_EQ(menu.title, "Editable Text Context Menu");
    ASSERT_EQ(menu.Items().size(), 3u);
    EXPECT_EQ(menu.Items()[0].text, "&Edit Text");
    EXPECT_EQ(menu.Items()[1].text, "&Hide Text");
    EXPECT_EQ(menu.Items()[2].text, "&Font");
    EXPECT_FALSE(menu.Find(kCmdEditText)->greyed);
    EXPECT_FALSE(menu.Find(kCmdHideText)->checked);

    // Hiding greys Edit and Font and checks Hide the next time.
    EXPECT_TRUE(label->OnContextCommand(kCmdHideText));
    EXPECT_FALSE(label->IsShown());
    menu = build();
    EXPECT_TRUE(menu.Find(kCmdEditText)->greyed);
    EXPECT_TRUE(menu.Find(kCmdTextFont)->greyed);
    EXPECT_TRUE(menu.Find(kCmdHideText)->checked);
    label->OnContextCommand(kCmdHideText);

    label->SetReadOnly(true);
    menu = build();
    EXPECT_TRUE(menu.Find(kCmdEditText)->greyed);
    EXPECT_FALSE(menu.Find(kCmdTextFont)->greyed);
    label->RemoveMenuItems(true, false, true);
    menu = build();
    ASSERT_EQ(menu.Items().size(), 1u);
    EXPECT_EQ(menu.Items()[0].id, kCmdEditText);
    EXPECT_FALSE(label->OnContextCommand(33076));
}

TEST_F(TextObjectTest, FontCommandTakesTheChosenFontAndSize) {
    EditableText* label = Label("ab", DPoint(10, 5), 1);
    TextFontChoice offered;
    Singleton<TextServices>::Instance().chooseFont = [&](TextFontChoice& c) {
        offered = c;
        c.face = "Courier New";
        c.weight = 700;
        c.italic = true;
        c.pointSizeTenths = 240;
        return true;
    };
    EXPECT_TRUE(label->OnContextCommand(kCmdTextFont));
    EXPECT_EQ(offered.face, "Times New Roman");
    EXPECT_EQ(offered.pointSizeTenths, 120);
    EXPECT_EQ(offered.colour, 0x0000FFu);
    EXPECT_EQ(label->GetFontFace(), "Courier New");
    EXPECT_EQ(label->GetFontWeight(), 700);
    EXPECT_TRUE(label->IsItalic());
    EXPECT_DOUBLE_EQ(label->GetScale(), 2.0); // 24 points
    // A cancelled dialog changes nothing.
    Singleton<TextServices>::Instance().chooseFont = [](TextFontChoice&) { return false; };
    label->OnContextCommand(kCmdTextFont);
    EXPECT_DOUBLE_EQ(label->GetScale(), 2.0);
}

TEST_F(TextObjectTest, ClickEditsDragMovesAlongThePaths) {
    EditableText* label = Label("ab", DPoint(10, 5), 1);
    // A press and a release within 5 pixels: the editor opens.
    label->OnTrackStart(0, 105, 50);
    label->OnTrackMove(0, 110, 55);
    label->OnTrackEnd(0, 110, 55);
    EXPECT_TRUE(drag.calls.empty());
    EXPECT_TRUE(control.open);
    EXPECT_EQ(Editor().GetLabel(), label);
    Editor().DestroyWindow();
    // On a read-only label nothing happens.
    control = {};
    label->SetReadOnly(true);
    label->OnTrackStart(0, 105, 50);
    label->OnTrackEnd(0, 105, 50);
    EXPECT_FALSE(control.open);
    label->SetReadOnly(false);

    // A drag: the picture follows the snapped point, and its hot spot follows
    // the alignment of the nearest path.
    label->AddPath({DPoint(0, 20.25), DPoint(30, 20.25), 2, 3});
    label->AddPath({DPoint(0, 19.75), DPoint(30, 19.75), 2, 5});
    label->OnTrackStart(0, 105, 50);
    label->OnTrackMove(0, 110, 55); // 5 pixels: still a press
    EXPECT_TRUE(drag.calls.empty());
    label->OnTrackMove(0, 111, 50); // 6 pixels: the drag starts, above the wire
    label->OnTrackMove(0, 150, 230); // below it: alignment 3, the picture anew
    label->OnTrackMove(0, 160, 170); // above again
    label->OnTrackMove(0, 161, 171); // same path: the picture only moves
    label->OnTrackEnd(0, 161, 171);
    const std::vector<std::string> expected = {
        "begin 10,10 at 111,198", "end", "begin 10,0 at 150,203", "end",
        "begin 10,10 at 160,198", "move 161,198", "end"};
    EXPECT_EQ(drag.calls, expected);
    EXPECT_EQ(label->GetPosition(), DPoint(16.1, 19.75));
    EXPECT_EQ(label->GetAlignment(), 5);
    EXPECT_FALSE(control.open) << "a drag does not open the editor";
}

TEST_F(TextObjectTest, EditorOpensOverTheLabelAndGrowsByItsAlignment) {
    EditableText* label = Label("ab", DPoint(10, 5), 1);
    label->SetScale(1.5);
    label->SetMaxLength(20);
    ASSERT_TRUE(Editor().BeginEdit(label));
    EXPECT_TRUE(control.open);
    EXPECT_FALSE(label->IsShown()) << "the label hides under the control";
    // The label's box, its bottom lowered by 0.1 units (1 pixel).
    const IRect box = label->GetBoundingRect();
    EXPECT_EQ(control.rect, (IRect{box.left, box.top, box.right, box.bottom + 1}));
    EXPECT_EQ(control.text, "ab");
    EXPECT_EQ(control.maxLength, 20);
    EXPECT_EQ(control.look.alignColumn, 0);
    EXPECT_EQ(control.look.font.height, static_cast<int>(13 * 1.0 * 1.5));
    EXPECT_EQ(control.look.font.face, "Times New Roman");

    // The width of the typed text (1.5 units a character: 15 pixels), even.
    control.text = "abc";
    Editor().OnUpdate();
    EXPECT_EQ(control.rect.left, box.left);
    EXPECT_EQ(control.rect.right, box.left + 46); // 45, odd: 46
    Editor().DestroyWindow();

    struct Row {
        int column;
        IRect from;
        long width;
        IRect to;
    } rows[] = {
        {0, {100, 10, 120, 20}, 30, {100, 10, 130, 20}},
        {0, {100, 10, 120, 20}, 31, {100, 10, 132, 20}},
        {1, {100, 10, 120, 20}, 30, {95, 10, 125, 20}},
        {1, {100, 10, 120, 20}, 10, {105, 10, 115, 20}},
        {2, {100, 10, 120, 20}, 30, {90, 10, 120, 20}},
        {2, {100, 10, 120, 20}, 4, {116, 10, 120, 20}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CNameEdit::FitToText(r.from, r.column, r.width), r.to) << r.column << r.width;
}

TEST_F(TextObjectTest, EnterEscEmptyTextAndTheValidator) {
    EditableText* label = Label("n1", DPoint(10, 5), 1);
    label->SetValidator([](const std::string& text, int) { return text != "taken"; }, 3);
    // Enter: the typed text becomes the label's; the view is told.
    ASSERT_TRUE(Editor().BeginEdit(label));
    control.text = "Vin";
    Editor().OnKeyDown(kVkReturn);
    EXPECT_EQ(control.focusGiven, 1);
    EXPECT_FALSE(control.open);
    EXPECT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetText(), "Vin");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(Editor().FinishEdit(label));
    EXPECT_FALSE(Editor().HasWindow());

    // Esc keeps the text, but the view is still told and the validator runs.
    ASSERT_TRUE(Editor().BeginEdit(label));
    control.text = "other";
    Editor().OnKeyDown(kVkEscape);
    EXPECT_EQ(label->GetText(), "Vin");
    EXPECT_EQ(done.size(), 2u);
    EXPECT_TRUE(Editor().FinishEdit(label));

    // A cleared text keeps the old one.
    ASSERT_TRUE(Editor().BeginEdit(label));
    control.text = "";
    Editor().OnKeyDown(kVkReturn);
    EXPECT_EQ(label->GetText(), "Vin");
    Editor().FinishEdit(label);

    // A refused text goes back to the previous one.
    ASSERT_TRUE(Editor().BeginEdit(label));
    control.text = "taken";
    Editor().OnKillFocus(); // a click elsewhere
    EXPECT_EQ(label->GetText(), "taken");
    EXPECT_FALSE(Editor().FinishEdit(label));
    EXPECT_EQ(label->GetText(), "Vin");

    // Without a control the edit does not start and the label stays shown.
    Editor().SetControlFactory({});
    EXPECT_FALSE(Editor().BeginEdit(label));
    EXPECT_TRUE(label->IsShown());
}

TEST_F(TextObjectTest, ALabelDeletedWhileEditedEndsTheEdit) {
    EditableText* label = Label("n1", DPoint(10, 5), 1);
    ASSERT_TRUE(Editor().BeginEdit(label));
    Editor().DeleteText(label);
    EXPECT_FALSE(Editor().HasWindow());
    EXPECT_EQ(Editor().GetLabel(), nullptr);
    Editor().OnKillFocus(); // nothing left to tell
    EXPECT_TRUE(done.empty());
}

} // namespace
