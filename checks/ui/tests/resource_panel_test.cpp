// The open resource panel drawn with the program's fonts: its texts never run
// into each other and stay inside the panel, which grows past the 6.5 sheet
// units the chip gives it when its rows need the room; its rows end inside it.
#include "checks/tests/ChecksFixture.h"

#include "foundation/DrawnTextLog.h"
#include "foundation/ui/QtGrafTarget.h"

namespace {

class ResourcePanelTest : public ChecksTest {
protected:
    // The panel's texts as painted at the sheet's zoom 1.
    std::vector<DrawnText> Paint(chip& c) {
        auto* meter = dynamic_cast<ResourceMeter*>(c.GetResourcePanel());
        EXPECT_NE(meter, nullptr);
        meter->Expand();
        GrafBackBuffer buffer;
        GrafUtil& layer = sheet->GetLayer();
        layer.PushDC(buffer.Begin(QSize(1600, 1200)));
        DrawnTextLog::Instance().Listen();
        c.PaintResourcePanel(layer);
        std::vector<DrawnText> texts = DrawnTextLog::Instance().Take();
        layer.PushDC(nullptr);
        buffer.End();
        return texts;
    }
};

} // namespace

TEST_F(ResourcePanelTest, EveryTextHasItsRoomInBothFamilies) {
    chip* first = FirstFamilyChip(0, 0);
    ASSERT_NE(AddCamFromFile(*sheet, *first, kTestModules + "PlacedAmp.cam", 10, 6, "Amp1"),
              nullptr); // the CAB header of its op-amp lists clock 0
    chip* second = SecondFamilyChip(0, 60);
    for (chip* c : {first, second}) {
        SCOPED_TRACE(c->GetName());
        const std::vector<DrawnText> texts = Paint(*c);
        ASSERT_GT(texts.size(), 10u);
        EXPECT_EQ(FindTextClashes(texts, false), std::vector<std::string>());
        auto* meter = dynamic_cast<ResourceMeter*>(c->GetResourcePanel());
        const IRect panel = meter->GetPanelRect();
        const DRect body = c->GetSheetRect();
        const IRect given = sheet->GetLayer().WorldToDeviceRect(
            DRect(body.right, body.top, body.right + 6.5, body.bottom));
        EXPECT_GT(panel.Width(), given.Width()); // "Power: 367±110mW" needs more
        for (const DrawnText& t : texts) {
            EXPECT_GE(t.rect.left, panel.left) << t.text;
            EXPECT_LE(t.rect.right, panel.right) << t.text;
            EXPECT_GE(t.rect.top, panel.top) << t.text;
            EXPECT_LE(t.rect.bottom, panel.bottom) << t.text;
        }
        // The 4 pixels above each CAB header come off the rows' share.
        const IRect area = meter->GetRowsArea();
        for (const auto& row : meter->GetRows()) {
            EXPECT_GE(row->GetRect().top, area.top);
            EXPECT_LE(row->GetRect().bottom, area.bottom) << row->GetLabelText();
        }
    }
}
