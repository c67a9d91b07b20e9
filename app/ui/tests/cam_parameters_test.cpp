// KD20 opens a new CAM's parameter dialog (the test mode fills it and presses
// its button): OK keeps what was typed, Cancel abandons the new CAM; a double
// click on a CAM opens its dialog.
#include "app/ui/tests/ViewFixture.h"

#include "app/ui/KD20Commands.h"
#include "cam/CamDialog.h"
#include "foundation/ui/CommandTable.h"

using namespace kd20;

namespace {

class CamParametersTest : public ViewShellTest {
protected:
    void InsertGainInv(const std::vector<std::string>& dialogScript) {
        m_app->GetPreferences().camShowDialog = 1;
        // GainInv chosen in the CAM browser, then its parameter dialog.
        std::vector<std::string> script = {"fill camList GainInv", "dialog Create CAM"};
        script.insert(script.end(), dialogScript.begin(), dialogScript.end());
        Records().SetScript(script);
        m_app->Commands().UpdateStates();
        m_app->Commands().Execute(ID_INSERT_NEW_CAM);
        QApplication::processEvents();
    }
    static CAMg* Unplaced() {
        for (CAMg* cam : PlainCams())
            if (!cam->GetOwner())
                return cam;
        return nullptr;
    }
};

} // namespace

TEST_F(CamParametersTest, OkKeepsTheTypedValueAndCancelAbandonsTheCam) {
    Open("zephan_gain_chain.kd2");
    const std::size_t before = PlainCams().size();
    InsertGainInv({"fill Gain 3.14159265", "dialog OK"});
    const auto dialogs = Records().RecordsStartingWith("dialog ");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0], "dialog  -> Create CAM");
    EXPECT_EQ(dialogs[1], "dialog Set CAM Parameters -> OK");
    ASSERT_EQ(PlainCams().size(), before + 1);
    CAMg* added = Unplaced();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetCurrentDialogItemList().values.at(0).value, 3.14159265);
    EXPECT_EQ(CAM_Dialog::s_dialogOpen, 0);
    m_app->Commands().Execute(ID_END_STATE); // the drag is abandoned
    QApplication::processEvents();

    Records().ClearRecords();
    InsertGainInv({"fill Gain 5", "dialog Cancel"});
    EXPECT_EQ(Records().RecordsStartingWith("dialog ").at(1),
              "dialog Set CAM Parameters -> Cancel");
    EXPECT_EQ(PlainCams().size(), before) << "a cancelled new CAM is not made";
}

TEST_F(CamParametersTest, ADoubleClickOnACamOpensItsDialog) {
    Open("zephan_gain_chain.kd2");
    CAMg* cam = PlainCams().front();
    const IRect r = cam->GetSymbolExtent();
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Records().SetScript({"dialog Cancel"});
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, centre);
    QApplication::processEvents();
    const auto dialogs = Records().RecordsStartingWith("dialog ");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "dialog Set CAM Parameters -> Cancel");
}
