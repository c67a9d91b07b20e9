// What the bus tests of KorvaneFilter's link share: KD20s started for automation in the test's
// own session bus (dbus-run-session), the service file, a recording LinkFeedback, and a fixture
// that attaches DesignerLink to a KD20 of its own through its process id.
#pragma once

#include "automation/client/tests/Kd20TestProcess.h"
#include "filtertool/link/DesignerLink.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kfilter::bustest {

// What the link showed.
struct RecordingFeedback : LinkFeedback {
    std::vector<std::string> errors, warnings;
    int fronts = 0;
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void BringToFront() override { ++fronts; }
};

using kd20test::Kd20Program;

// Writes or removes KD20's service file and lets the bus read it again.
inline void Register(bool on) {
    ASSERT_EQ(QProcess::execute(Kd20Program(), {on ? "-regserver" : "-unregserver"}), 0);
    QDBusMessage reload = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReloadConfig");
    QDBusConnection::sessionBus().call(reload);
}

// Ends the KD20 (discarding changes) and waits until it has left the bus.
inline void QuitAndWait(const Kd20Connection& kd20) {
    try {
        kd20.Root().Call("IApplication", "Quit", {}, {{"saveChanges", 0}});
    } catch (const Kd20Error&) {
    }
    for (int i = 0; i < 200 && kd20.IsAlive(); ++i)
        QThread::msleep(50);
    ASSERT_FALSE(kd20.IsAlive());
}

// The folder of the test's own files (KV_TEST_WORK of the test's environment).
inline std::string WorkFolder() {
    const char* work = std::getenv("KV_TEST_WORK");
    return work ? std::string(work) : std::string("/tmp");
}

// Starts KD20 -Automation (hidden) into `kd20` and attaches DesignerLink through its process
// id.
inline void StartAndAttachKd20(std::unique_ptr<QProcess>& kd20) {
    DesignerLink& link = DesignerLink::Instance();
    kd20 = std::make_unique<QProcess>();
    ASSERT_TRUE(kd20test::StartAutomationKd20(*kd20));
    ASSERT_TRUE(kd20test::WaitForKd20(*kd20).IsConnected());
    link.SetProcessId(int(kd20->processId()));
    link.Attach();
    ASSERT_TRUE(link.IsLinked());
}

// DesignerLink with a recording feedback, cleared before and after each test; a KD20 of the
// test's own on demand (ended with the test).
class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        link().SetFeedback(&m_seen);
        link().SetStarter([] { return Kd20Connection::Start(); });
        link().SetProcessId(0);
        link().Clear();
        link().BeginCommand();
    }
    void TearDown() override {
        if (link().IsLinked())
            QuitAndWait(link().Application());
        link().Clear();
        link().SetFeedback(nullptr);
        if (m_kd20) {
            m_kd20->waitForFinished(10000);
            m_kd20.reset();
        }
    }
    static DesignerLink& link() { return DesignerLink::Instance(); }

    // Starts KD20 -Automation (hidden) and attaches the link through its process id.
    void AttachToNewKd20() { StartAndAttachKd20(m_kd20); }
    long long Kd20ProcessId() const { return m_kd20 ? m_kd20->processId() : 0; }

    RecordingFeedback m_seen;
    std::unique_ptr<QProcess> m_kd20;
};

} // namespace kfilter::bustest
