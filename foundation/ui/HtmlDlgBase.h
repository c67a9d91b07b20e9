// HtmlDlgBase: the base of the suite's HTML dialogs, a dialog with an embedded
// web view (Qt WebEngine).
//
// PlaceBrowserAt puts the browser where a placeholder widget stands in the
// dialog's layout, hides the placeholder and loads the blank page; once it has
// loaded, OnDocumentComplete runs, and the derived dialog writes its page with
// WriteDocument. The page talks back with console messages of the form
// "kvevent:<name>:<argument>", which arrive in OnPageEvent; RunScript runs a
// script in the page and hands its result to a callback. A callback never runs
// once the dialog is being destroyed: the page, as it goes, hands each script
// still unanswered an empty result, and the callbacks reach into the dialog.
//
// Qt WebEngine refuses to start without Chromium's sandbox switched off where
// the sandbox cannot run (as root, or where the kernel gives no user
// namespaces): PrepareWebEngine (called before the QApplication exists)
// passes --no-sandbox only then.
//
// The pages are built from circuit data, which may come from anyone:
// ConfineWebPage lets no script open a window or reach the clipboard and
// loads nothing from the network (only the page's own, local, embedded and
// built-in resources). Every dialog page and printed page is confined.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QWebEnginePage;
class QWebEngineView;
class QVariant;

void PrepareWebEngine();
void ConfineWebPage(QWebEnginePage* page);

class HtmlDlgBase : public QDialog {
    Q_OBJECT
public:
    explicit HtmlDlgBase(QWidget* parent = nullptr);
    ~HtmlDlgBase() override;

    QWebEngineView* Browser() const { return m_browser; }
    void PlaceBrowserAt(QWidget* placeholder);
    // Replaces the page's contents with the HTML text.
    void WriteDocument(const std::string& html);
    void RunScript(const QString& script, std::function<void(const QVariant&)> callback = {});
    // True once the written document has loaded.
    bool IsDocumentWritten() const { return m_written; }

signals:
    void documentWritten();

protected:
    // The blank page has loaded: write the document now.
    virtual void OnDocumentComplete() {}
    virtual void OnPageEvent(const QString& name, const QString& argument) {}

private:
    friend class HtmlDlgPage;
    void LoadFinished(bool ok);

    QWebEngineView* m_browser = nullptr;
    // False from the start of the destructor; the scripts' callbacks hold it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_blankPending = false;
    bool m_writePending = false;
    bool m_written = false;
};
