// HelpViewer: the window side of the suite's help, shared by its programs.
//
// Help pages are HTML files of the program's folder "help/". OpenHelpPage
// opens one with the desktop's handler for HTML pages; where the desktop has
// none (no default application for text/html, or no opener at all), the page
// is shown in the program's own help window, a web view (HelpWindow), so that
// help never fails only because the desktop cannot show a page.
//
// "What's This?": HelpPopupText cuts a help string to its popup part and
// ShowHelpPopup shows a text as the popup of the context-help mode.
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QWebEngineView;

// The popup text of a help string: the text before its last newline (the part
// after it is a tooltip), or the whole text when it has no newline.
QString HelpPopupText(const QString& text);

// Shows the text as "What's This?" popup at the point of the screen, over the
// widget.
void ShowHelpPopup(const QString& text, QPoint globalPos, QWidget* over);

// Whether the desktop has a handler for HTML pages. Asked of xdg-mime when it
// is installed ("" for text/html: none); without xdg-mime, unknown (the
// desktop services are tried). Tests replace the question.
enum class DesktopHandler { None, Known, Unknown };
DesktopHandler DesktopHtmlHandler();
void SetDesktopHtmlHandlerCheck(std::function<DesktopHandler()> check);

// Opens the page (a local file URL, with its fragment): with the desktop's
// handler, else in the help window. False only when the file is not there.
bool OpenHelpPage(const QUrl& page);

// The program's own help window: one top-level window with a web view, titled
// with the page's title. It is owned by the window that is modal when it
// opens (so that it takes the mouse and keys beside a modal dialog), else by
// no window.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The window, made and shown on first use (made again when the modal
    // window it belonged to has gone or another one is modal now).
    static HelpWindow& Show(const QUrl& page);
    // The window when one is open, else null.
    static HelpWindow* Current();

    QWebEngineView* Browser() const { return m_browser; }
    QUrl Page() const;

private:
    explicit HelpWindow(QWidget* owner);
    QWebEngineView* m_browser = nullptr;
    static QPointer<HelpWindow> s_window;
};
