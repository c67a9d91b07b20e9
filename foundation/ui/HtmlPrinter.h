// HtmlPrinter: prints and previews an HTML report (the design report) through
// a hidden web page. One per program (Singleton<HtmlPrinter>); bound once to
// the window that owns its dialogs.
//
// SetHtml stores the report; Print lays it into the page and prints it, with
// the print dialog or to the default printer; Preview shows the print preview.
// Printing waits for the page to load and render, keeping the window painting.
// The print and preview dialogs run through the UI feedback (UiFeedback.h), so
// that the test mode answers them.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <string>

class QPrinter;
class QWebEngineView;
class QWidget;

class HtmlPrinter : public QObject {
    Q_OBJECT
public:
    HtmlPrinter();
    ~HtmlPrinter() override;

    void SetView(QWidget* owner);
    void SetHtml(const std::string& html) { m_html = html; }
    // The address relative references of the report resolve against (about:blank
    // unless set; a report with images in a folder gives that folder's file URL).
    void SetBaseUrl(const QUrl& base) { m_baseUrl = base; }
    const std::string& GetHtml() const { return m_html; }
    // False when nothing was printed (cancelled, or the page did not load).
    bool Print(bool withDialog);
    bool Preview();
    // Writes the stored report as PDF (used by Print to a file and by tests).
    bool PrintToPdf(const QString& path);

private:
    bool LoadPage();
    bool PrintWith(QPrinter& printer);

    QWidget* m_owner = nullptr;
    std::string m_html;
    QUrl m_baseUrl{"about:blank"};
    std::unique_ptr<QWebEngineView> m_view;
};
