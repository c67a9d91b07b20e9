// The client against a KD20 started for automation (one KD20 for the file).
#include "automation/client/Kd20Client.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class ClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_kd20 = new QProcess;
        s_kd20->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        s_kd20->start(QString(KV_BINARY_DIR) + "/bin/KD20", {"-Automation"});
        ASSERT_TRUE(s_kd20->waitForStarted());
        for (int i = 0; i < 200 && !s_link.IsConnected(); ++i) {
            QThread::msleep(50);
            s_link = Kd20Connection::Attach(s_kd20->processId());
        }
    }
    static void TearDownTestSuite() {
        if (s_link.IsConnected())
            s_link.Root().Call("IApplication", "Quit", {}, {{"saveChanges", 0}});
        s_kd20->waitForFinished(10000);
        delete s_kd20;
    }
    static QProcess* s_kd20;
    static Kd20Connection s_link;
};

QProcess* ClientTest::s_kd20 = nullptr;
Kd20Connection ClientTest::s_link;

TEST_F(ClientTest, AttachesByProcessIdAndReadsTheApplication) {
    ASSERT_TRUE(s_link.IsConnected());
    EXPECT_TRUE(s_link.IsAlive());
    EXPECT_EQ(s_link.Root().Get("IApplication", "Name").toString(), "KorvaneDesigner2");
    EXPECT_FALSE(Kd20Connection::Attach(1).IsConnected());
}

TEST_F(ClientTest, BuildsAChipAndReportsRefusalsWithTheirResult) {
    const Kd20Object chips =
        s_link.Root().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
    const Kd20Object chip = chips.CallRef("IChips", "Add", {0}, {{"Name", "Chip1"}}, true);
    EXPECT_EQ(chip.Get("IChip", "Name").toString(), "Chip1");
    chip.Set("IChip", "DeviceID", 7);
    EXPECT_EQ(chip.Get("IChip", "DeviceID").toInt(), 7);
    ASSERT_EQ(chips.Items("IChips").size(), 1);
    EXPECT_EQ(chips.Items("IChips").front().Path(), chip.Path());
    try {
        chips.Call("IChips", "Item", {Variant("nothing")});
        FAIL() << "no refusal";
    } catch (const Kd20Error& e) {
        EXPECT_TRUE(e.IsAutomationError());
        EXPECT_EQ(e.Result(), static_cast<std::int32_t>(0x80020009u));
        EXPECT_EQ(e.Text(), "No such chip: nothing");
        EXPECT_EQ(e.Member(), "IChips.Item");
    }
    chip.Call("IChip", "Delete");
    try {
        chip.Get("IChip", "Name");
        FAIL() << "the deleted chip answered";
    } catch (const Kd20Error& e) {
        EXPECT_FALSE(e.IsAutomationError());
        EXPECT_EQ(e.ErrorName(), "org.freedesktop.DBus.Error.UnknownObject");
    }
}

} // namespace
