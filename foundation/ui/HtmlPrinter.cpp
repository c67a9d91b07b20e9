/*
 * Turns the web engine's asynchronous loading and printing into blocking calls that return a bool:
 * each step starts the work, then runs a local event loop until the matching signal arrives.
 * Printing, preview and PDF output load the stored HTML afresh through LoadPage, which also
 * creates the view on first use, so PrintWith must not run before it.
 */
#include "foundation/ui/HtmlPrinter.h"

#include "foundation/ui/HtmlDlgBase.h"
#include "foundation/ui/UiFeedback.h"

#include <QEventLoop>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

HtmlPrinter::HtmlPrinter() = default;
HtmlPrinter::~HtmlPrinter() = default;

// The first non-null owner stays; later calls change nothing.
void HtmlPrinter::SetView(QWidget* owner) {
    if (!m_owner)
        m_owner = owner;
}

bool HtmlPrinter::LoadPage() {
    if (!m_view) {
        m_view = std::make_unique<QWebEngineView>();
        ConfineWebPage(m_view->page());
    }
    QEventLoop loop;
    bool loaded = false;
    auto c = QObject::connect(m_view.get(), &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    // Ends the wait after 30 seconds with loaded still false. The loop is the timer's context, so
    // a page that finishes sooner takes the pending shot away with it.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    m_view->setHtml(QString::fromStdString(m_html), m_baseUrl);
    loop.exec();
    QObject::disconnect(c);
    return loaded;
}

bool HtmlPrinter::PrintWith(QPrinter& printer) {
    QEventLoop loop;
    bool ok = false;
    auto c =
        QObject::connect(m_view.get(), &QWebEngineView::printFinished, &loop, [&](bool success) {
            ok = success;
            loop.quit();
        });
    m_view->print(&printer);
    loop.exec();
    QObject::disconnect(c);
    return ok;
}

bool HtmlPrinter::Print(bool withDialog) {
    if (!LoadPage())
        return false;
    QPrinter printer;
    if (withDialog) {
        QPrintDialog dialog(&printer, m_owner);
        if (Feedback().RunDialog(dialog) != QDialog::Accepted)
            return false;
    }
    return PrintWith(printer);
}

bool HtmlPrinter::Preview() {
    if (!LoadPage())
        return false;
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, m_owner);
    // The dialog asks for its pages again whenever it must lay them out anew, so PrintWith can run
    // several times on the page loaded once above.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { PrintWith(*p); });
    Feedback().RunDialog(preview);
    return true;
}

bool HtmlPrinter::PrintToPdf(const QString& path) {
    if (!LoadPage())
        return false;
    QEventLoop loop;
    bool ok = false;
    auto c = QObject::connect(m_view->page(), &QWebEnginePage::pdfPrintingFinished, &loop,
                              [&](const QString&, bool success) {
                                  ok = success;
                                  loop.quit();
                              });
    m_view->page()->printToPdf(path);
    loop.exec();
    QObject::disconnect(c);
    return ok;
}
