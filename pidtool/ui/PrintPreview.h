// The print preview of KorvanePID's block diagram (CPrintPreviewView): the
// page as the printer prints it under a bar of six bitmap buttons (print,
// next page, previous page, one or two pages, zoom in, zoom out) and the
// "&Close" and "&Setup" buttons. "&Setup" runs the print setup and then
// reopens the preview with the new settings.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QAbstractButton;
class QPrinter;
class QPrintPreviewWidget;
class CMappedBitmapButton;

// The page description of the preview: "Page %u" for one page, "Pages %u-%u"
// for two (the lines of "Page %u\nPages %u-%u\n").
std::string PreviewPageText(int firstPage, int pagesShown);

class CPrintPreviewView : public QDialog {
    Q_OBJECT
public:
    // Draws the pages on the printer (the frame's printing).
    using PaintPages = std::function<void(QPrinter& printer)>;
    CPrintPreviewView(QPrinter& printer, PaintPages paint, QWidget* parent = nullptr);

    // Run by "&Setup" before the preview closes (the print setup of the frame).
    std::function<void()> PrintSetup;
    // Shows the page description (the frame's status bar).
    std::function<void(const std::string& text)> StatusText;

    // How the preview ended: "&Setup" (reopen it) or print (print the pages).
    bool ReopenRequested() const { return reopen_; }
    bool PrintRequested() const { return print_; }

    QAbstractButton* Button(int id) const;
    CMappedBitmapButton* BitmapButton(int id) const;
    int PagesShown() const { return pagesShown_; }
    int ZoomState() const { return zoom_; } // 0 the whole page, 1 and 2 zoomed in
    int PageCount() const;
    int CurrentPage() const;
    QPrintPreviewWidget* Preview() const { return preview_; }
    // Enables the buttons for the current page, zoom and pages shown, and
    // shows the page description.
    void UpdateBar();

private:
    void SetZoom(int state);
    QPrintPreviewWidget* preview_;
    QWidget* bar_;
    int pagesShown_ = 1;
    int pagesImage_ = 119;
    int zoom_ = 0;
    bool reopen_ = false;
    bool print_ = false;
};
