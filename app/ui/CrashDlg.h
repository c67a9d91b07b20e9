// The crash report of KD20: the problem dialog ("KorvaneDesigner2 Problem")
// with the user's comments, its report viewer ("KorvaneDesigner2 Problem
// Report") and the report's upload.
//
// The dialog is shown after an exception escaped an event handler (KD20's
// main loop, from the exception's description) or by the reporter program
// that a fatal signal started (KD20Report, from the report the signal handler
// wrote). The recovery file is the circuit's last autosave (written every
// half minute while the circuit is modified, never inside the crash itself),
// which the dialog moves to the recovery file; the next start offers it.
//
// The dialog cannot be dismissed with Escape or a close box: only its buttons
// end it, and each of them ends the program. "Send Report" writes the report
// to the log folder ("CrashReport - {GUID}.txt") and sends it only when a
// report host is configured (section "Maker", key "CrashReportHost" of
// KD20.ini): as the body of an HTTPS POST to /KD2/submitcrash.asp, form field
// "code". Without a host nothing leaves the machine and the message names the
// saved file.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QPlainTextEdit;

inline constexpr const char* kCrashReportHostKey = "CrashReportHost";

// The report's header: product, version and comments, the operating system,
// then the description followed by "\n\n".
std::string BuildReportHeader(const std::string& description);
// The header without the description (what the signal handler writes first).
std::string ReportHeaderStart();
// The header, "User Comments:\n" and the comments, with every "\n" made "\r\n".
std::string ReportText(const std::string& header, const std::string& comments);
// Form encoding: letters, digits and ! ' ( ) * - . / : _ ~ as they are, a blank
// as "+", every other byte as "%" and two lower-case hexadecimal digits.
std::string UrlEncodeForm(const std::string& text);
// A new random GUID in the 8-4-4-4-12 upper-case hexadecimal form.
std::string NewGuidText();

// How a report is sent: the HTTP status code, or nothing when no answer came.
using ReportUpload = std::function<std::optional<int>(const std::string& url,
                                                      const std::string& body)>;
// The HTTPS upload (Qt's network access).
std::optional<int> HttpsUpload(const std::string& url, const std::string& body);

struct CrashDialogSetup {
    std::string header;      // BuildReportHeader's text
    std::string logFolder;   // where "Send Report" saves the report
    std::string reportHost;  // "" sends nothing
    ReportUpload upload = HttpsUpload;
    // "Close" and "Send Report" end the program with this (after the dialog).
    std::function<void()> onClose;
};

class CrashDlg : public QDialog {
    Q_OBJECT
public:
    explicit CrashDlg(CrashDialogSetup setup, QWidget* parent = nullptr);

    std::string GetReportText() const;
    // The file of the last "Send Report" ("" before).
    const std::string& ReportFile() const { return m_reportFile; }

protected:
    // No way out but the buttons: Escape and the window's close do nothing.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnViewContents();
    void OnSendReport();
    void OnClose();

    CrashDialogSetup m_setup;
    QPlainTextEdit* m_comments = nullptr;
    std::string m_reportFile;
};

class ErrorReportDlg : public QDialog {
    Q_OBJECT
public:
    ErrorReportDlg(const std::string& report, QWidget* parent = nullptr);

private:
    void OnSave();
    std::string m_report;
};
