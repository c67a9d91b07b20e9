/*
 * Shows help pages and popups, choosing between the desktop's HTML handler and a single help
 * window of the program's own. OpenHelpPage checks the file, asks DesktopHtmlHandler and falls
 * back to HelpWindow::Show. The window deletes itself on close, and the shared guarded pointer
 * then becomes null, so the next Show builds a new one.
 */
#include "foundation/ui/HelpViewer.h"

#include "foundation/Version.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWhatsThis>

QPointer<HelpWindow> HelpWindow::s_window;

namespace {

// An empty function means no replacement is set, and xdg-mime is asked.
std::function<DesktopHandler()>& HandlerCheck() {
    static std::function<DesktopHandler()> check;
    return check;
}

DesktopHandler AskXdgMime() {
    const QString program = QStandardPaths::findExecutable("xdg-mime");
    if (program.isEmpty())
        return DesktopHandler::Unknown;
    QProcess query;
    query.start(program, {"query", "default", "text/html"});
    // Blocks the caller for up to three seconds. A failed start also lands here; after a timeout
    // the process is killed and given a second to end before QProcess is destroyed.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return DesktopHandler::Unknown;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return DesktopHandler::None;
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty()
               ? DesktopHandler::None
               : DesktopHandler::Known;
}

} // namespace

QString HelpPopupText(const QString& text) {
    // "a\nb\ntip" gives "a\nb"; a text that starts with its only newline gives an empty popup.
    const qsizetype last = text.lastIndexOf('\n');
    return last < 0 ? text : text.left(last);
}

void ShowHelpPopup(const QString& text, QPoint globalPos, QWidget* over) {
    QWhatsThis::showText(globalPos, text, over);
}

DesktopHandler DesktopHtmlHandler() {
    return HandlerCheck() ? HandlerCheck()() : AskXdgMime();
}

void SetDesktopHtmlHandlerCheck(std::function<DesktopHandler()> check) {
    HandlerCheck() = std::move(check);
}

bool OpenHelpPage(const QUrl& page) {
    if (!page.isLocalFile() || !QFileInfo(page.toLocalFile()).isFile())
        return false;
    // Only None skips the desktop. Unknown still tries it, and a refused openUrl falls through to
    // the help window.
    if (DesktopHtmlHandler() != DesktopHandler::None && QDesktopServices::openUrl(page))
        return true;
    HelpWindow::Show(page);
    return true;
}

// ---- the help window -----------------------------------------------------------------

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("HelpWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    const QString product = QString::fromStdString(GetAppProductName());
    setWindowTitle(product + " Help");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QWebEngineView(this);
    layout->addWidget(m_browser);
    connect(m_browser, &QWebEngineView::titleChanged, this, [this, product](const QString& t) {
        setWindowTitle(t.isEmpty() ? product + " Help" : t);
    });
    // A size that holds a page's lines of text, from the font.
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 120, metrics.height() * 45);
}

HelpWindow& HelpWindow::Show(const QUrl& page) {
    QWidget* modal = QApplication::activeModalWidget();
    if (s_window && s_window->parentWidget() != modal) {
        // It would be blocked beside the modal window: made anew for it.
        HelpWindow* old = s_window;
        // Cleared before close because WA_DeleteOnClose deletes later, from the event loop;
        // otherwise the test below would still find the old window and reuse it.
        s_window = nullptr;
        old->close();
    }
    if (!s_window)
        s_window = new HelpWindow(modal);
    s_window->m_browser->setUrl(page);
    s_window->show();
    s_window->raise();
    s_window->activateWindow();
    return *s_window;
}

HelpWindow* HelpWindow::Current() {
    return s_window.data();
}

QUrl HelpWindow::Page() const {
    return m_browser->url();
}
