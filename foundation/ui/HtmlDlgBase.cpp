/*
 * Runs a web view inside a dialog and sets up the web engine around it. PlaceBrowserAt loads a
 * blank page, LoadFinished then calls OnDocumentComplete, and a WriteDocument made there starts a
 * second load that ends in documentWritten. Two pending flags tell LoadFinished which load has
 * ended. Page events come back through HtmlDlgPage, script results through RunScript's callback.
 */
#include "foundation/ui/HtmlDlgBase.h"

#include <QCoreApplication>
#include <QLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Whether a kernel setting reads "0" (a missing setting is not "0").
bool KernelSettingIsZero(const char* path) {
    // A file that cannot be opened or is empty fails the read and gives false, so SandboxCanStart
    // treats an absent setting as no obstacle.
    std::ifstream in(path);
    std::string value;
    return in >> value && value == "0";
}

// Chromium's sandbox needs user namespaces (or its setuid helper, which the
// distribution's Qt does not ship) and does not run as root.
bool SandboxCanStart() {
    return geteuid() != 0 && !KernelSettingIsZero("/proc/sys/kernel/unprivileged_userns_clone") &&
           !KernelSettingIsZero("/proc/sys/user/max_user_namespaces");
}

// Blocks each request whose scheme is not one of the five listed, whichever part of the page asks
// for it. QUrl keeps schemes in lower case, so plain comparison is enough.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != "file" && scheme != "data" && scheme != "about" && scheme != "qrc" &&
            scheme != "blob")
            info.block(true);
    }
};

} // namespace

void ConfineWebPage(QWebEnginePage* page) {
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // The page is the interceptor's parent and deletes it.
    page->setUrlRequestInterceptor(new LocalOnlyInterceptor(page));
}

void PrepareWebEngine() {
    // Qt WebEngine needs this attribute set before the application object exists. It stands ahead
    // of the early return because it is needed with or without the sandbox.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (SandboxCanStart())
        return;
    std::string flags;
    if (const char* old = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        flags = old;
    // Flags already in the environment are kept: "--disable-gpu" becomes "--disable-gpu
    // --no-sandbox". A second call finds the switch and adds nothing.
    if (flags.find("--no-sandbox") == std::string::npos) {
        if (!flags.empty())
            flags += " ";
        flags += "--no-sandbox";
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
    }
}

// Turns console messages into OnPageEvent calls, which it can reach as a friend of HtmlDlgBase.
// The dialog is its parent, so the plain back pointer is not owned.
class HtmlDlgPage : public QWebEnginePage {
public:
    HtmlDlgPage(HtmlDlgBase* dialog) : QWebEnginePage(dialog), m_dialog(dialog) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (!message.startsWith("kvevent:"))
            return;
        const QString rest = message.mid(8);
        // Only the first colon after the prefix splits, so an argument may contain colons:
        // "kvevent:open:a:b" gives "open" and "a:b", while "kvevent:close" gives "close" and an
        // empty argument.
        const int colon = rest.indexOf(':');
        m_dialog->OnPageEvent(colon < 0 ? rest : rest.left(colon),
                              colon < 0 ? QString() : rest.mid(colon + 1));
    }

private:
    HtmlDlgBase* m_dialog;
};

HtmlDlgBase::HtmlDlgBase(QWidget* parent) : QDialog(parent) {
    m_browser = new QWebEngineView(this);
    m_browser->setPage(new HtmlDlgPage(this));
    // Confined before the first load, so the blank page and the written ones get the same limits.
    ConfineWebPage(m_browser->page());
    m_browser->setContextMenuPolicy(Qt::NoContextMenu);
    m_browser->hide();
    connect(m_browser, &QWebEngineView::loadFinished, this, &HtmlDlgBase::LoadFinished);
}

HtmlDlgBase::~HtmlDlgBase() {
    *m_alive = false; // before QWidget's destructor deletes the page
}

void HtmlDlgBase::PlaceBrowserAt(QWidget* placeholder) {
    if (placeholder && placeholder->parentWidget()) {
        if (QLayout* layout = placeholder->parentWidget()->layout()) {
            // The layout hands back the placeholder's item, which is ours to delete.
            delete layout->replaceWidget(placeholder, m_browser);
        } else {
            // Without a layout the browser takes over the placeholder's parent and fixed geometry.
            // Changing the parent hides a widget, which is one reason for the show below.
            m_browser->setParent(placeholder->parentWidget());
            m_browser->setGeometry(placeholder->geometry());
        }
        m_browser->setMinimumSize(placeholder->minimumSize());
        placeholder->hide();
    }
    m_browser->show();
    m_blankPending = true;
    m_browser->setHtml("<html><body></body></html>", QUrl("about:blank"));
}

void HtmlDlgBase::WriteDocument(const std::string& html) {
    // Set before the load starts, so that LoadFinished takes its end for the document's.
    // IsDocumentWritten stays false until then.
    m_writePending = true;
    m_written = false;
    m_browser->setHtml(QString::fromStdString(html), QUrl("about:blank"));
}

void HtmlDlgBase::RunScript(const QString& script, std::function<void(const QVariant&)> callback) {
    // The result arrives later, possibly while the page is being destroyed. The lambda holds its
    // own share of the flag, so it can be read even after the dialog's member is gone.
    if (callback)
        m_browser->page()->runJavaScript(script,
                                         [callback, alive = m_alive](const QVariant& v) {
                                             if (*alive)
                                                 callback(v);
                                         });
    else
        m_browser->page()->runJavaScript(script);
}

void HtmlDlgBase::LoadFinished(bool ok) {
    // Each flag is cleared before anything is notified, so a handler may call WriteDocument again.
    // Loads with neither flag set, such as a followed link, are ignored.
    if (m_writePending) {
        m_writePending = false;
        m_written = true;
        emit documentWritten();
        return;
    }
    if (m_blankPending) {
        m_blankPending = false;
        OnDocumentComplete();
    }
}
