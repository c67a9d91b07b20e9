// For the bus tests of the client and of both tools: a KD20 -Automation (hidden, its errors
// on the test's stderr) of the test's own inside the test's session bus (dbus-run-session),
// and the wait until it answers under its process id. Needs KV_BINARY_DIR (the build tree).
//
//   QProcess kd20;
//   ASSERT_TRUE(kd20test::StartAutomationKd20(kd20));
//   const Kd20Connection link = kd20test::WaitForKd20(kd20);
#pragma once

#include "automation/client/Kd20Client.h"

#include <QProcess>
#include <QString>
#include <QThread>

namespace kd20test {

inline QString Kd20Program() {
    return QString(KV_BINARY_DIR) + "/bin/KD20";
}

// Starts KD20 -Automation in the process; false when it did not start.
inline bool StartAutomationKd20(QProcess& kd20) {
    kd20.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kd20.start(Kd20Program(), {"-Automation"});
    return kd20.waitForStarted();
}

// The KD20 of the process once it has taken its bus name (tried every 50 ms for 10 s); not
// connected when it never did.
inline Kd20Connection WaitForKd20(const QProcess& kd20) {
    for (int i = 0; i < 200; ++i) {
        const Kd20Connection link = Kd20Connection::Attach(kd20.processId());
        if (link.IsConnected())
            return link;
        QThread::msleep(50);
    }
    return {};
}

} // namespace kd20test
