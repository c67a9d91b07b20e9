/*
 * Builds the text of a problem report, shows it to the user and saves or uploads it. CrashDlg
 * joins the header it was given with the user's comments; the viewer and the sending both take
 * that text from GetReportText, so what is shown is what would be sent. Sending writes the file
 * first, then tries the upload if a host is set, tells the result and ends through OnClose. The
 * upload waits in a local event loop, so it needs a running Qt application.
 */
#include "app/ui/CrashDlg.h"

#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/Version.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>

namespace {

// Serves as the message boxes' caption and also as the user agent of the upload.
constexpr const char* kCaption = "KorvaneDesigner2";
constexpr int kUploadTimeoutMs = 30000;

QLabel* Text(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setWordWrap(true);
    return label;
}

QPushButton* Button(const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(name);
    // Without this, QDialog would make one of the buttons the default, and Enter could press it.
    b->setAutoDefault(false);
    return b;
}

// A host name, or a host and port: nothing that could change the request's path.
bool IsPlainHost(const std::string& host) {
    // An empty host means that no upload is wanted, so OnSendReport skips it.
    if (host.empty())
        return false;
    // The cast is needed because isalnum is undefined for negative values, which a plain char
    // above 127 can have. "localhost:8080" passes, while "localhost/x" fails at the slash.
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':')
            return false;
    return true;
}

} // namespace

// Lays out the product and version lines, a blank line, the system's lines and another blank line.
// The service pack line is left out when there is none, so the number of lines varies.
std::string ReportHeaderStart() {
    const OsVersionInfo& os = Singleton<OsVersionInfo>::Instance();
    std::string header = GetAppProductName() + "\n";
    header += "Version: " + GetAppVersionText() + " - " + GetAppComments() + "\n\n";
    header += os.GetName() + "\n" + os.GetVersionText() + "\n";
    if (os.HasServicePack())
        header += os.GetServicePack() + "\n";
    header += "\n";
    return header;
}

std::string BuildReportHeader(const std::string& description) {
    return ReportHeaderStart() + description + "\n\n";
}

std::string ReportText(const std::string& header, const std::string& comments) {
    const std::string text = header + "User Comments:\n" + comments;
    std::string out;
    // Puts "\r" before each "\n", so "a\nb" becomes "a\r\nb". The input must have bare line feeds:
    // one that already has "\r\n" would get a second "\r".
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Works on bytes, so a UTF-8 character gives several escapes: "a b&é" becomes "a+b%26%c3%a9", and
// a line end "\r\n" becomes "%0d%0a".
std::string UrlEncodeForm(const std::string& text) {
    static const std::string kept = "!'()*-./:_~";
    std::string out;
    for (char ch : text) {
        // Unsigned, because a negative char would be widened to an int and printed with more than
        // two digits.
        const auto c = static_cast<unsigned char>(ch);
        // The bound keeps out bytes above 127 that isalnum may accept as letters in some locales.
        if (std::isalnum(c) && c < 128) {
            out += ch;
        } else if (kept.find(ch) != std::string::npos) {
            out += ch;
        } else if (ch == ' ') {
            out += '+';
        } else {
            // Room for the percent sign, two digits and the closing null.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string NewGuidText() {
    std::random_device random;
    unsigned char bytes[16];
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random() & 0xFF);
    // Sets the upper half of byte 6 to 4 and the top two bits of byte 8 to binary 10, as a random
    // GUID requires. A random F3 becomes 43 in byte 6 and B3 in byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits. The braces
        // are added by the caller.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += hex;
    }
    return text;
}

// Blocks the caller until the reply is finished or 30 seconds have passed. An HTTP error such as
// 404 is still an answer and returns its code; a failed connection or a timeout returns nothing.
std::optional<int> HttpsUpload(const std::string& url, const std::string& body) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(QString::fromStdString(url))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setHeader(QNetworkRequest::UserAgentHeader, kCaption);
    QNetworkReply* reply = manager.post(request, QByteArray::fromStdString(body));
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(kUploadTimeoutMs);
    loop.exec();
    std::optional<int> status;
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // After a timeout the reply may already have a status from its headers, but it is not
    // finished, so it does not count as an answer.
    if (reply->isFinished() && code.isValid())
        status = code.toInt();
    // Ends a transfer that the timeout left running; on a finished reply it does nothing.
    reply->abort();
    reply->deleteLater();
    return status;
}

// ---- CrashDlg -----------------------------------------------------------------------

CrashDlg::CrashDlg(CrashDialogSetup setup, QWidget* parent)
    : QDialog(parent), m_setup(std::move(setup)) {
    setObjectName("8001");
    setWindowTitle("KorvaneDesigner2 Problem");
    // No close box: the buttons are the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        Text("We have created an error report that you can send to help us improve "
             "KorvaneDesigner2.  We will treat this report as confidential.  Your contact "
             "information will be sent only if you choose to send it.  No other personal data "
             "will be transmitted."));
    layout->addWidget(Text("Use \"View Contents\" to see exactly what information will be "
                           "transmitted."));
    layout->addWidget(
        Text("To help us further understand the problem, you can optionally describe what you "
             "were doing when the problem occurred.  Please include a phone number if you "
             "would like Korvane Support to contact you."));
    m_comments = new QPlainTextEdit;
    m_comments->setObjectName("8409");
    layout->addWidget(m_comments);
    layout->addWidget(
        Text("KorvaneDesigner2 will attempt to save your current work in a recovery file.  "
             "This file will be opened when you restart the application.  The application "
             "will now close."));
    auto* buttons = new QHBoxLayout;
    QPushButton* view = Button("&View Contents", "8408");
    QPushButton* close = Button("&Close", "8412");
    QPushButton* send = Button("&Send Report", "8401");
    buttons->addWidget(view);
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(send);
    layout->addLayout(buttons);
    connect(view, &QPushButton::clicked, this, &CrashDlg::OnViewContents);
    connect(close, &QPushButton::clicked, this, &CrashDlg::OnClose);
    connect(send, &QPushButton::clicked, this, &CrashDlg::OnSendReport);
    // A drag may have been under way.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

void CrashDlg::keyPressEvent(QKeyEvent* event) {
    // QDialog would answer Escape with reject(), which closes the dialog without running onClose.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CrashDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
}

std::string CrashDlg::GetReportText() const {
    // Reads the comments field at each call, so the text includes what the user has typed up to
    // then.
    return ReportText(m_setup.header, m_comments->toPlainText().toStdString());
}

void CrashDlg::OnViewContents() {
    ErrorReportDlg viewer(GetReportText(), this);
    Feedback().RunDialog(viewer);
}

void CrashDlg::OnSendReport() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string text = GetReportText();
    Folders::EnsureFolder(m_setup.logFolder);
    // The file name is appended directly, so logFolder must end in a separator. The name is kept
    // even if the write fails, since the message below shows it in both cases.
    m_reportFile = m_setup.logFolder + "CrashReport - {" + NewGuidText() + "}.txt";
    // Written before the upload, so the report is already on disk if sending fails or takes long.
    const bool saved = static_cast<bool>(WriteFileAtomically(m_reportFile, text));
    std::optional<int> status;
    bool sent = false;
    // A host that is empty or has other characters, or an upload function that is not set, leaves
    // status empty and sent false.
    if (IsPlainHost(m_setup.reportHost) && m_setup.upload) {
        status = m_setup.upload("https://" + m_setup.reportHost + "/KD2/submitcrash.asp",
                                "code=" + UrlEncodeForm(text));
        // Any code from 200 to 299 counts as sent. With 404, sent stays false but status is set,
        // so the message below can give the number.
        sent = status && *status >= 200 && *status <= 299;
    }
    QApplication::restoreOverrideCursor();
    if (sent) {
        ShowMessageBox("The report was successfully sent.  The program will now close.\n\nThank "
                       "you for helping us to improve KorvaneDesigner2.",
                       kCaption, kMbOk | kMbIconInformation);
    } else {
        // A report that could not be written is not said to be saved.
        std::string message = saved ? "The report could not be sent, but has been saved to the "
                                      "following file:\n\n     " +
                                          m_reportFile + "\n\n"
                                    : "The report could neither be sent nor saved to the "
                                      "following file:\n\n     " +
                                          m_reportFile + "\n\n";
        if (status)
            message += "The server returned error code " + std::to_string(*status) + ". ";
        message += "The program will now close.";
        ShowMessageBox(message, kCaption, kMbOk | kMbIconExclamation);
    }
    OnClose();
}

void CrashDlg::OnClose() {
    // The callback runs before done(), so it has to return and leave this dialog alive for the
    // call that follows.
    if (m_setup.onClose)
        m_setup.onClose();
    done(QDialog::Accepted);
}

// ---- ErrorReportDlg -----------------------------------------------------------------

ErrorReportDlg::ErrorReportDlg(const std::string& report, QWidget* parent)
    : QDialog(parent), m_report(report) {
    setObjectName("8002");
    setWindowTitle("KorvaneDesigner2 Problem Report");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(QString::fromStdString(report));
    text->setObjectName("8403");
    text->setReadOnly(true);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    QPushButton* save = Button("Save...", "8411");
    QPushButton* close = Button("Close", "1");
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &ErrorReportDlg::OnSave);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Cancelling or a failed write leaves the viewer open for another try; only a successful save
// closes it.
void ErrorReportDlg::OnSave() {
    FileDialogRequest request;
    request.save = true;
    request.title = "Save As";
    request.proposedPath = "KorvaneProblemReport.txt";
    request.filter = "Text Files (*.txt)";
    request.defaultSuffix = "txt";
    request.parent = this;
    const std::optional<std::string> path = Feedback().AskFileName(request);
    if (!path)
        return;
    // Binary mode and the stored string keep the report's "\r\n" line ends; the text field would
    // give back plain "\n".
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out << m_report;
    // Closing flushes the buffer, so the test below also catches errors that show only then, as
    // well as a file that could not be opened.
    out.close();
    if (!out) {
        ShowMessageBox("Could not save the file.", kCaption, kMbOk | kMbIconExclamation);
        return;
    }
    accept();
}
