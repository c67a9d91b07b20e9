// A fixture that starts KD20's application object in-process, offscreen, with
// its own config and data folders and the test mode answering from a script.
#pragma once

#include "app/ui/CKD20App.h"
#include "app/ui/CKD20Doc.h"
#include "app/ui/CMainFrame.h"

#include "cam/IOCellFactory.h"
#include "foundation/Singleton.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Folders.h"
#include "platform/com/KvCom.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// A test may call Script, then calls Start; Records and Boxes dereference m_app and so need a
// Start before them.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here skips the test body, but TearDown still runs, which is one reason it
        // checks m_app.
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString() + "/";
        setenv("XDG_CONFIG_HOME", (m_root + "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root + "data").c_str(), 1);
        setenv("KORVANE_TEST_SCRIPT", (m_root + "script.txt").c_str(), 1);
        setenv("KORVANE_TEST_LOG", (m_root + "record.txt").c_str(), 1);
        // The program's folder of the build: bin/ with Libraries/ beside it.
        Folders::SetProgramFolder(KV_BINARY_DIR "/bin");
        KvComSetServerFolder(KV_BINARY_DIR "/bin");
        Singleton<IOCellFactory>::Reset();
        // Creates the script file empty, so it exists even for a test that writes no script of its
        // own.
        Script({});
    }
    void TearDown() override {
        if (m_app) {
            if (m_app->MainFrame()) {
                // Cleared before the close, so that edits made by the test do not count as unsaved
                // changes when the window goes.
                m_app->Document()->SetModifiedFlag(false);
                m_app->MainFrame()->close();
            }
            m_app->ExitInstance();
        }
        m_app.reset();
        unsetenv("KORVANE_TEST_SCRIPT");
        unsetenv("KORVANE_TEST_LOG");
        // Delivers events still queued after the shutdown while the program and server folders are
        // still set.
        QApplication::processEvents();
        Singleton<IOCellFactory>::Reset();
        KvComSetServerFolder("");
        Folders::SetProgramFolder("");
    }

    void Script(const std::vector<std::string>& lines) {
        // Opening truncates the file, so each call replaces the earlier script instead of adding
        // to it.
        std::ofstream out(m_root + "script.txt");
        for (const std::string& l : lines)
            out << l << "\n";
    }
    // Starts the program with the arguments; the start-up dialog is switched
    // off unless showWelcome.
    bool Start(std::vector<std::string> args, bool showWelcome = false) {
        // The setting must be in the profile before InitInstance runs; the block also ends the
        // Profile object before the program object is created.
        if (!showWelcome) {
            Profile profile(Folders::ProfileIniPath());
            profile.WriteProfileInt("StartUp", "ShowInitialPopup", 0);
        }
        // Start({copy}) thus passes "-nosplash", copy; the vector is the function's own, so the
        // caller's stays unchanged.
        args.insert(args.begin(), "-nosplash");
        m_app = std::make_unique<CKD20App>();
        return m_app->InitInstance(args);
    }
    TestModeFeedback& Records() { return *m_app->TestMode(); }
    std::vector<std::string> Boxes() { return Records().RecordsStartingWith("box "); }
    std::string Path(const std::string& name) const { return m_root + name; }

    // qWait keeps the event loop running between the checks. The condition is evaluated once more
    // at the end, even after it held, so it must bear being called repeatedly.
    template <class F> static bool WaitUntil(F condition, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (!condition() && t.elapsed() < ms)
            QTest::qWait(10);
        return condition();
    }

    // Declared before m_app and therefore destroyed after it: the folder is removed only when the
    // program object is gone.
    QTemporaryDir m_dir;
    std::string m_root;
    std::unique_ptr<CKD20App> m_app;
};

// Whether one of the records holds the text.
inline bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    // An empty list gives false, whatever the text; an empty text is found in the first line there
    // is.
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}
