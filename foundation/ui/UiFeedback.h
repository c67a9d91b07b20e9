// UiFeedback: the one interface through which a program's windows ask and tell
// the user things: message boxes and questions, file dialogs, status texts,
// sounds, and modal dialogs that a test has to get past.
//
// The program installs DialogFeedback (real dialogs). The test mode installs
// TestModeFeedback, which shows nothing: it records every box, status text,
// sound and dialog as a line of text and answers from a script, so that GUI
// tests run offscreen without a person. Model code reaches the same object
// through the MessageSink that InstallUiFeedback installs.
//
// Script lines (blank lines and lines starting with "#" are skipped):
//   ok | cancel | yes | no [dontshow]    the answer to the next message box
//   file <path>                          the answer to the next file dialog
//   cancel                               also cancels a file dialog
//   dialog <button text>                 the next modal dialog: press that button
//   dialog reject                        the next modal dialog: close it (Esc)
//   fill <object name> <text>            before the next modal dialog's button is
//                                        pressed: its child of that object name takes
//                                        the text (a line edit's text, a combo box's
//                                        item, a spin box's value, "1"/"0" for a
//                                        check box or radio button, the first row
//                                        of a list or tree with that first-column
//                                        text)
//   menu <item text> | menu none         the next context menu: choose that item, or none
// A box without a scripted answer gets its default button; a file dialog
// without one is cancelled; a dialog without one is rejected.
//
// Record lines: "box <caption>|<type hex>|<plain text> -> <answer>",
// "file <title>|<proposed> -> <path or cancel>", "status <text>",
// "sound <path>", "beep", "dialog <title> -> <button or reject>",
// "menu <title>|<item texts joined by |> -> <item or none>".
#pragma once

#include "foundation/RtfMessage.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QMenu;
class QPoint;
class QWidget;

struct FileDialogRequest {
    bool save = false;        // a save dialog (else open)
    std::string title;        // the dialog's caption
    std::string proposedPath; // folder and proposed file name
    std::string filter;       // Qt filter text, "Circuit Files (*.kd2)"
    std::string defaultSuffix;
    bool folder = false; // choose an existing folder (title and proposed path only)
    QWidget* parent = nullptr;
    bool multiple = false; // several existing files (AskFileNames)
};

class UiFeedback {
public:
    virtual ~UiFeedback() = default;
    virtual MessageReply ShowMessage(const MessageRequest& request) = 0;
    // The chosen path; nothing when cancelled.
    virtual std::optional<std::string> AskFileName(const FileDialogRequest& request) = 0;
    // Several files at once (request.multiple); by default one AskFileName.
    virtual std::optional<std::vector<std::string>> AskFileNames(const FileDialogRequest& request);
    // Runs the dialog modally and returns its result code (QDialog::Accepted or
    // Rejected, or the code a button gave).
    virtual int RunDialog(QDialog& dialog) = 0;
    // Shows the context menu at the global point; the chosen action's
    // command id (its data), 0 when none was chosen.
    virtual int RunMenu(QMenu& menu, const QPoint& globalPos) = 0;
    // A text shown in pane 0 of the status bar (the frame shows it; this hears it).
    virtual void StatusText(const std::string& text) {}
    // Plays a WAV file; false when it could not be played (the caller beeps).
    virtual bool PlaySound(const std::string& path) = 0;
    virtual void Beep() = 0;
};

// The feedback of the running program; DialogFeedback until another is
// installed (while nobody can answer a box, the unattended feedback of
// foundation/ui/Unattended.h answers in front of it). InstallUiFeedback also
// installs the model's MessageSink; null returns to the dialogs. The caller
// keeps the object alive.
UiFeedback& Feedback();
void InstallUiFeedback(UiFeedback* feedback);

// Real dialogs: KDMsgBox, QFileDialog, QDialog::exec, QApplication::beep. Sounds
// cannot be played without a multimedia library, so PlaySound answers false.
class DialogFeedback : public UiFeedback {
public:
    MessageReply ShowMessage(const MessageRequest& request) override;
    std::optional<std::string> AskFileName(const FileDialogRequest& request) override;
    std::optional<std::vector<std::string>> AskFileNames(const FileDialogRequest& request) override;
    int RunDialog(QDialog& dialog) override;
    int RunMenu(QMenu& menu, const QPoint& globalPos) override;
    bool PlaySound(const std::string& path) override;
    void Beep() override;
};

class TestModeFeedback : public UiFeedback {
public:
    TestModeFeedback() = default;
    // Reads the script file (a missing file gives an empty script) and appends
    // every record line to the log file as well (an empty path: memory only).
    TestModeFeedback(const std::string& scriptPath, const std::string& logPath);

    void SetScript(const std::vector<std::string>& lines);
    void AddAnswer(const std::string& line);
    std::vector<std::string> Records() const;
    void ClearRecords();
    // The records that begin with the prefix ("box ", "status ").
    std::vector<std::string> RecordsStartingWith(const std::string& prefix) const;

    MessageReply ShowMessage(const MessageRequest& request) override;
    std::optional<std::string> AskFileName(const FileDialogRequest& request) override;
    int RunDialog(QDialog& dialog) override;
    int RunMenu(QMenu& menu, const QPoint& globalPos) override;
    void StatusText(const std::string& text) override;
    bool PlaySound(const std::string& path) override;
    void Beep() override;

private:
    std::optional<std::string> NextAnswer(const std::string& kind);
    // The "fill" lines at the front of the script, taken off it.
    std::vector<std::string> TakeFills();
    void Record(const std::string& line);

    mutable std::mutex m_mutex;
    std::deque<std::string> m_script;
    std::vector<std::string> m_records;
    std::string m_logPath;
};

// The test mode from the environment: KORVANE_TEST_SCRIPT names the script
// and KORVANE_TEST_LOG the record file. Null when neither is set.
std::unique_ptr<TestModeFeedback> TestModeFromEnvironment();

// The answer text of a button ("ok", "cancel", "yes", "no").
std::string ButtonName(int button);
// The default button of a box type (kMbDefButton2 picks the second).
int DefaultButton(unsigned type);
