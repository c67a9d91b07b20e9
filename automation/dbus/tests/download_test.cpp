// IChip.DownloadToBoard and IChips.DownloadToBoard end to end: KD20's
// application object with its session-bus service, a client on a connection of
// its own calling the members over the bus, and the development board emulated
// on a pseudo-terminal behind the program's serial port. The board receives
// each chip's configuration stream; the download's failures come back as the
// members' error texts.
//
// Runs inside its own dbus-run-session. The program runs in this process, so
// that its serial transport can be told that a pseudo-terminal has no modem
// lines.
#include "app/ui/tests/ShellFixture.h"

#include "app/SelectionManager.h"
#include "app/ui/ConfigurationUi.h"
#include "app/ui/Kd20Host.h"
#include "automation/dbus/DbusAutomation.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "configdata/ChipConfigData.h"
#include "configdata/testing/BoardEmulator.h"
#include "document/Preferences.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <unistd.h>

#include <algorithm>

namespace {

const std::string kCircuit = KV_SOURCE_DIR "/router/chiprouters/tests/data/FirstFamily.kd2";
const QString kPrefix = "com.korvane.KorvaneDesigner2.";
const QString kException = kPrefix + "Error.E80020009";

class DownloadThroughTheBus : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(board.IsRunning()) << "no pseudo-terminal";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus";
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("download-client");
        ShellTest::TearDown();
    }

    // KD20 with its automation service and the circuit, its serial port the emulated board.
    void StartKd20() {
        const std::string copy = Path("FirstFamily.kd2");
        std::ofstream(copy, std::ios::binary) << std::ifstream(kCircuit, std::ios::binary).rdbuf();
        Profile(Folders::ProfileIniPath()).WriteProfileInt("StartUp", "ShowInitialPopup", 0);
        m_app = std::make_unique<CKD20App>();
        m_app->SetAutomationService(automation::MakeDbusAutomationService(MakeKd20Host(*m_app)));
        ASSERT_TRUE(m_app->InitInstance({"-nosplash", copy}));
        // The open's notice is the open's: the circuit's IO cells were saved
        // before the library's present ones. The downloads show no box of their own.
        Records().ClearRecords();
        Preferences& prefs = m_app->GetPreferences();
        prefs.port.portName = board.PortName();
        prefs.port.baudRate = "57600";
        prefs.port.portKind = 0;
        // A pseudo-terminal has no CTS line: the transport's test setting.
        m_app->Configuration().SerialTransport().SetOptions({true});
    }

    // A member called over the bus from a client connection of its own; the
    // program answers from its event loop meanwhile.
    QDBusMessage Call(const QString& path, const QString& iface, const QString& member,
                      const QVariantList& args) {
        QDBusConnection client =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "download-client");
        QDBusMessage call = QDBusMessage::createMethodCall(
            "com.korvane.KorvaneDesigner2.Pid" + QString::number(getpid()), path, kPrefix + iface,
            member);
        call.setArguments(args);
        QDBusPendingCallWatcher watcher(client.asyncCall(call, 20000));
        EXPECT_TRUE(WaitUntil([&] { return watcher.isFinished(); }, 30000));
        return watcher.reply();
    }
    // The path of the chip of that name.
    QString Chip(const std::string& name) {
        const QDBusMessage reply =
            Call("/Application/Workspace/Chips", "IChips", "Item",
                 {QVariant::fromValue(QDBusVariant(QString::fromStdString(name)))});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    }
    static QVariantMap Options(const QString& name, const QVariant& value) {
        QVariantMap options;
        options.insert(name, QVariant::fromValue(QDBusVariant(value)));
        return options;
    }
    static std::vector<chip*> ChipsInLoadOrder() {
        std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
        std::sort(chips.begin(), chips.end(),
                  [](chip* a, chip* b) { return a->GetLoadOrder() < b->GetLoadOrder(); });
        return chips;
    }
    // The stream that the board received in download k.
    std::vector<std::uint8_t> Received(std::size_t k) const {
        const std::vector<BoardEmulator::Download> got = board.Downloads();
        return std::vector<std::uint8_t>(got.at(k).bytes.begin() + 5, got.at(k).bytes.end() - 1);
    }
    static std::vector<std::uint8_t> StreamOf(chip& c) {
        ChipConfigData data(true);
        data.BuildForChip(c, true, 0);
        return data.GetStream();
    }

    BoardEmulator board;
};

TEST_F(DownloadThroughTheBus, OneChipAllChipsAndTheSelectedOnes) {
    StartKd20();
    const std::vector<chip*> chips = ChipsInLoadOrder();
    ASSERT_EQ(chips.size(), 2u);
    SelectionManager& selection = Singleton<SelectionManager>::Instance();

    // One chip, the second in load order: it alone goes, and the selection is left as it was.
    selection.Select(chips[0]);
    QDBusMessage reply = Call(Chip(chips[1]->GetName()), "IChip", "DownloadToBoard", {});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(board.WaitForDownloads(1, 3000));
    EXPECT_EQ(Received(0), StreamOf(*chips[1]));
    EXPECT_EQ(board.Downloads()[0].status, '0');
    EXPECT_EQ(board.Downloads()[0].reading.configurations.at(0).address1, chips[1]->GetID1());
    EXPECT_TRUE(selection.IsSelected(chips[0]));
    EXPECT_FALSE(selection.IsSelected(chips[1]));

    // Every chip, in load order.
    reply = Call("/Application/Workspace/Chips", "IChips", "DownloadToBoard",
                 {QVariant::fromValue(QVariantMap())});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(board.WaitForDownloads(3, 3000));
    EXPECT_EQ(Received(1), StreamOf(*chips[0]));
    EXPECT_EQ(Received(2), StreamOf(*chips[1]));

    // The selected chips only: the first one.
    reply = Call("/Application/Workspace/Chips", "IChips", "DownloadToBoard",
                 {QVariant::fromValue(Options("selectedOnly", true))});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(board.WaitForDownloads(4, 3000));
    EXPECT_EQ(Received(3), StreamOf(*chips[0]));

    // Nothing selected: said, nothing sent.
    selection.Clear();
    reply = Call("/Application/Workspace/Chips", "IChips", "DownloadToBoard",
                 {QVariant::fromValue(Options("selectedOnly", true))});
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), kException);
    EXPECT_EQ(reply.errorMessage(), "No chips are selected for download.");
    EXPECT_EQ(board.Downloads().size(), 4u);
    EXPECT_TRUE(Boxes().empty()) << "the failure is the caller's, not a message box";
}

TEST_F(DownloadThroughTheBus, TheBoardsRefusalIsTheErrorText) {
    StartKd20();
    const std::vector<chip*> chips = ChipsInLoadOrder();
    ASSERT_EQ(chips.size(), 2u);
    board.ScriptStatus({'2'});
    const QDBusMessage reply = Call(Chip(chips[0]->GetName()), "IChip", "DownloadToBoard", {});
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), kException);
    EXPECT_EQ(reply.errorMessage().toStdString(),
              chips[0]->GetName() + " did not configure properly.  Checksum didn't match.");
    EXPECT_EQ(board.Downloads().size(), 1u);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

} // namespace
