/*
 * Checks whether a box, file dialog, menu or dialog is left to the user or answered at once with a
 * line in a log. Two things decide this: whether the window counts as hidden and whether an
 * UnattendedCall is open. The requests go through Feedback() or the model's message functions,
 * where the decision is made, while the installed test mode plays the user and its records show
 * what got through. Stop boxes answered during a call are also kept as failures of the innermost
 * open call.
 */
#include "foundation/ui/Unattended.h"
#include "foundation/ui/UiFeedback.h"

#include <QDialog>
#include <QMenu>
#include <QTemporaryDir>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// The test mode as the installed feedback (it answers every box it sees with "yes"), a
// switchable hidden window and a log of the test's own.
class Unattended : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        log = dir.filePath("automation_messages.txt").toStdString();
        InstallUiFeedback(&installed);
        SetUnattendedLog(log);
        // The function reads the flag at each request, so a test can hide or show the window
        // midway just by setting the member.
        SetWindowHiddenTest([this] { return hidden; });
    }
    void TearDown() override {
        // The hooks refer to members of this fixture, so they are removed before the fixture is
        // destroyed.
        SetWindowHiddenTest(nullptr);
        SetUnattendedLog("");
        InstallUiFeedback(nullptr);
    }

    MessageReply Box(unsigned type, const std::string& text = "Text") {
        // The script gets one "yes" for each box. A reply of "yes" thus proves that the installed
        // feedback answered, even for a box that has only OK; the unattended answers are "ok",
        // "no" or "cancel".
        installed.SetScript({"yes"});
        MessageRequest request;
        request.text = text;
        request.isRichText = false;
        request.caption = "Caption";
        request.type = type;
        return Feedback().ShowMessage(request);
    }

    std::vector<std::string> LogLines() const {
        // A log that does not exist yields no lines, so it compares equal to an empty list when
        // nothing was written.
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Each log line begins with the process number in brackets, which the expected lines need as
    // well.
    static std::string Pid() { return "[" + std::to_string(static_cast<long>(getpid())) + "] "; }

    QTemporaryDir dir;
    std::string log;
    TestModeFeedback installed;
    bool hidden = false;
};

TEST_F(Unattended, EveryKindOfBoxInACallAndWithTheWindowHidden) {
    struct Row {
        bool hidden, inCall;
        unsigned type;
        const char* answer; // what the caller gets
        bool reachesUser;   // the installed feedback saw it
        bool failure;       // kept for the call
    };
    // A hidden window answers with Cancel if the box has it and otherwise with No, whichever
    // button is the default. A failure needs both an open call and the stop icon. kMbOk is zero,
    // so kMbIconStop alone is also a box with only OK.
    const Row rows[] = {
        // somebody at the window, no call: everything reaches the user
        {false, false, kMbOk | kMbIconStop, "yes", true, false},
        {false, false, kMbYesNoCancel | kMbIconExclamation, "yes", true, false},
        // a call, the window shown: boxes with OK only never wait, questions reach the user
        {false, true, kMbOk | kMbIconStop, "ok", false, true},
        {false, true, kMbIconStop, "ok", false, true},
        {false, true, kMbOk | kMbIconExclamation, "ok", false, false},
        {false, true, kMbOk | kMbIconInformation, "ok", false, false},
        {false, true, kMbOk, "ok", false, false},
        {false, true, kMbYesNoCancel | kMbIconExclamation, "yes", true, false},
        {false, true, kMbYesNo | kMbIconQuestion, "yes", true, false},
        // the window hidden: nothing is shown, a question takes the choice that abandons
        {true, false, kMbOk | kMbIconStop, "ok", false, false},
        {true, false, kMbYesNoCancel | kMbIconExclamation, "cancel", false, false},
        {true, false, kMbYesNo | kMbIconQuestion, "no", false, false},
        {true, false, kMbYesNo | kMbIconQuestion | kMbDefButton2, "no", false, false},
        {true, false, kMbOkCancel | kMbIconExclamation, "cancel", false, false},
        {true, true, kMbOk | kMbIconStop, "ok", false, true},
        {true, true, kMbYesNoCancel | kMbIconExclamation, "cancel", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "hidden " << row.hidden << " call " << row.inCall
                                          << " type " << std::hex << row.type);
        // Log and records are emptied for each row, so that the counts and lines compared below
        // come from this row's box alone.
        std::filesystem::remove(log);
        installed.ClearRecords();
        hidden = row.hidden;
        // The optional opens a call only for the rows that want one and closes it at the end of
        // the pass, before the next row starts.
        std::optional<UnattendedCall> call;
        if (row.inCall)
            call.emplace();
        const MessageReply reply = Box(row.type, "Line one\nLine two");
        EXPECT_EQ(ButtonName(reply.button), row.answer);
        EXPECT_EQ(installed.RecordsStartingWith("box ").size(), row.reachesUser ? 1u : 0u);
        if (call) {
            // The failure keeps the line break of the message, while the log puts a space there so
            // that each entry stays on one line.
            EXPECT_EQ(call->Failures(), row.failure ? std::vector<std::string>{"Line one\nLine two"}
                                                    : std::vector<std::string>{});
        }
        std::ostringstream type;
        type << std::hex << row.type;
        const std::vector<std::string> expected =
            row.reachesUser ? std::vector<std::string>{}
                            : std::vector<std::string>{Pid() + "box Caption|" + type.str() +
                                                       "|Line one Line two -> " + row.answer};
        EXPECT_EQ(LogLines(), expected);
    }
}

TEST_F(Unattended, FileDialogsDialogsAndMenusWaitOnlyForAUserWhoSeesThem) {
    FileDialogRequest request;
    request.title = "Save As";
    request.proposedPath = "/tmp/Untitled.kd2";
    QDialog dialog;
    dialog.setWindowTitle("Settings");
    QMenu menu("Chip");
    // The number stored with the action is what RunMenu returns when it is chosen; 0 means that
    // nothing was.
    menu.addAction("Delete")->setData(7);

    // In a call with the window shown the user answers them (here the test mode).
    {
        UnattendedCall call;
        installed.SetScript({"file /tmp/a.kd2", "menu Delete"});
        EXPECT_EQ(Feedback().AskFileName(request), std::optional<std::string>("/tmp/a.kd2"));
        EXPECT_EQ(Feedback().RunMenu(menu, QPoint()), 7);
        // The script has no dialog line, so the test mode rejects the dialog. The request still
        // reached it, which makes this the third record.
        EXPECT_EQ(Feedback().RunDialog(dialog), QDialog::Rejected);
        EXPECT_EQ(installed.Records().size(), 3u);
    }
    EXPECT_EQ(LogLines(), std::vector<std::string>{});

    // With the window hidden nothing waits, and nothing reaches the user.
    hidden = true;
    installed.ClearRecords();
    // Every request has a scripted answer waiting that differs from the expected result, so one
    // that got through would show.
    installed.SetScript({"file /tmp/a.kd2", "menu Delete", "dialog OK"});
    EXPECT_EQ(Feedback().AskFileName(request), std::nullopt);
    // Asking for several files follows the same path and leaves the same log line as asking for
    // one.
    request.multiple = true;
    EXPECT_EQ(Feedback().AskFileNames(request), std::nullopt);
    EXPECT_EQ(Feedback().RunMenu(menu, QPoint()), 0);
    EXPECT_EQ(Feedback().RunDialog(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(installed.Records().empty());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              Pid() + "file Save As|/tmp/Untitled.kd2 -> cancel",
                              Pid() + "file Save As|/tmp/Untitled.kd2 -> cancel",
                              Pid() + "menu Chip -> none",
                              Pid() + "dialog Settings -> reject",
                          }));
    // Status texts still reach the window.
    Feedback().StatusText("Ready");
    EXPECT_EQ(installed.Records(), std::vector<std::string>{"status Ready"});
}

TEST_F(Unattended, AFailureBelongsToTheInnermostOpenCall) {
    UnattendedCall outer;
    {
        UnattendedCall inner;
        Box(kMbOk | kMbIconStop, "inner one");
        Box(kMbOk | kMbIconStop, "inner two");
        // Failures are joined in order with an empty line between them.
        EXPECT_EQ(inner.FailureText(), "inner one\n\ninner two");
    }
    Box(kMbOk | kMbIconStop, "outer");
    UnattendedCall answered;
    // An ended call takes no more failures although the object still exists, so the next stop box
    // falls to the outer call, which is still open.
    answered.End();
    answered.End(); // twice is once
    Box(kMbOk | kMbIconStop, "after the answer");
    EXPECT_TRUE(answered.Failures().empty());
    EXPECT_EQ(answered.FailureText(), "");
    EXPECT_EQ(outer.Failures(), (std::vector<std::string>{"outer", "after the answer"}));
    outer.End();
    // No call open and the window shown: the box reaches the user again.
    installed.ClearRecords();
    Box(kMbOk | kMbIconStop, "user");
    EXPECT_EQ(installed.RecordsStartingWith("box ").size(), 1u);
}

TEST_F(Unattended, TheModelsRichTextBoxesAreReadAsPlainText) {
    UnattendedCall call;
    // The model's boxes (through the MessageSink) take the same way.
    ShowRtfMessage(WrapPlainTextAsRtf("Unable to open port \"ttyS9\".\r\nPort not found.\r\n"),
                   nullptr, nullptr, kMbOk | kMbIconStop, true, "");
    // An information box in a call is answered and logged, but it is no failure, so the list below
    // has only the first message.
    ShowMessageBox("Notice text", "Notice", kMbOk | kMbIconInformation);
    EXPECT_EQ(call.Failures(),
              std::vector<std::string>{"Unable to open port \"ttyS9\".\nPort not found."});
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  Pid() + "box KorvaneDesigner2|10|Unable to open port \"ttyS9\". Port not found. -> ok",
                  Pid() + "box Notice|40|Notice text -> ok"}));
}

TEST_F(Unattended, TheLogIsMovedAsideOnceItHasGrownPastOneMebibyte) {
    hidden = true;
    const std::uintmax_t limit = 1u << 20;
    // The size is compared before the new line is written, and only more than the limit moves the
    // log: 1048576 bytes stay and grow, 1048577 are moved.
    for (const std::uintmax_t size : {limit - 1, limit, limit + 1}) {
        SCOPED_TRACE(size);
        std::filesystem::remove(log + ".old");
        // The temporary stream is closed at the end of the statement, so the file has its full
        // size before the box is logged.
        std::ofstream(log, std::ios::trunc) << std::string(size, 'x');
        Box(kMbOk);
        const bool moved = size > limit;
        EXPECT_EQ(std::filesystem::exists(log + ".old"), moved);
        if (moved) {
            EXPECT_EQ(std::filesystem::file_size(log + ".old"), size);
        }
        // After a move the new log holds just the line of this box; otherwise the line is added to
        // the old content.
        EXPECT_EQ(std::filesystem::file_size(log),
                  (moved ? 0 : size) + Pid().size() + std::string("box Caption|0|Text -> ok\n").size());
    }
}

} // namespace
