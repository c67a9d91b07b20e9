// The harness of KorvanePID's bus tests: a KD20 -Automation of the test's
// own inside the test's session bus, the tool started against it, and the
// boxes it showed as the test feedback records them.
#pragma once

#include "automation/client/tests/Kd20TestProcess.h"
#include "foundation/ui/UiFeedback.h"
#include "pidtool/PidCircuitBuilder.h"
#include "pidtool/ui/DesignerLink.h"
#include "pidtool/ui/MainFrame.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

inline const QString kKd20 = kd20test::Kd20Program();

// One line of a box as the test feedback records it.
inline std::string BoxLine(const std::string& text, const char* type) {
    std::string line = text;
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    return std::string("box KorvanePID|") + type + "|" + line + " -> ok";
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh profile: the first run tiles the two windows. Only a profile inside
        // the test's own work folder is wiped, never one the test was not given.
        const char* work = std::getenv("KV_TEST_WORK");
        const char* config = std::getenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(work && *work && config && std::string(config).rfind(work, 0) == 0)
            << "run through ctest: XDG_CONFIG_HOME must lie in the work folder KV_TEST_WORK";
        std::filesystem::remove_all(std::filesystem::path(config));
        InstallUiFeedback(&feedback);
        DesignerLink::Destroy();
        PidCircuitBuilder::Destroy();
    }
    void TearDown() override {
        app.reset();
        for (const QString& service : started)
            QuitService(service);
        if (kd20) {
            const Kd20Connection own = Kd20Connection::Attach(kd20->processId());
            if (own.IsConnected())
                QuitService(own.Service());
            kd20->waitForFinished(10000);
            kd20.reset();
        }
        DesignerLink::Destroy();
        InstallUiFeedback(nullptr);
    }
    // A KD20 -Automation of the test's own (in the environment given); its bus
    // name once it answers.
    QString StartKd20(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        kd20 = std::make_unique<QProcess>();
        kd20->setProcessEnvironment(env);
        EXPECT_TRUE(kd20test::StartAutomationKd20(*kd20));
        const Kd20Connection own = kd20test::WaitForKd20(*kd20);
        if (!own.IsConnected())
            ADD_FAILURE() << "KD20 did not take its bus name";
        return own.Service();
    }
    static void QuitService(const QString& service) {
        try {
            Kd20Object(service, "/Application")
                .Call("IApplication", "Quit", {}, {{"saveChanges", 0}});
        } catch (const Kd20Error&) {
        }
        // Gone when its name has left the bus.
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        for (int i = 0; i < 200 && bus->isServiceRegistered(service).value(); ++i)
            QThread::msleep(50);
    }
    void StartTool(const QString& pidArg) {
        app = std::make_unique<CPIDApp>();
        ASSERT_TRUE(app->InitInstance({"/processid:" + pidArg.toStdString(), "/kd2"}));
    }
    std::vector<std::string> Boxes() const { return feedback.RecordsStartingWith("box "); }

    TestModeFeedback feedback;
    std::unique_ptr<QProcess> kd20;
    std::unique_ptr<CPIDApp> app;
    std::vector<QString> started;
};
