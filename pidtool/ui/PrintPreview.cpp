/*
 * Shows the printer's pages in a modal-style dialog under a bar of buttons and tells the caller
 * how it ended. The buttons change the page, the number of pages shown or the zoom state, and
 * UpdateBar then derives the enabled buttons and the page text from that state. Printing and
 * set-up are not done by the dialog's own code: flags read after it closes ask the caller to print
 * or to reopen it. The printer must outlive the dialog, because the preview widget keeps using it.
 */
#include "pidtool/ui/PrintPreview.h"

#include "pidtool/ui/SmallControls.h"

#include <QHBoxLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {
enum PreviewId {
    ID_PREVIEW_CLOSE = 58112,
    ID_PREVIEW_NUMPAGE = 58113,
    ID_PREVIEW_NEXT = 58114,
    ID_PREVIEW_PREV = 58115,
    ID_PREVIEW_PRINT = 58116,
    ID_PREVIEW_ZOOMIN = 58117,
    ID_PREVIEW_ZOOMOUT = 58118,
    ID_PREVIEW_SETUP = 1038,
};
// The preview bar (dialog 113): its buttons in order, the ones drawn from
// bitmaps with their bitmap.
struct BarButton {
    int id;
    const char* text;
    int bitmap; // 0: a push button
};
// The order here is the order on the bar; a non-zero bitmap has to be one that PidButtonBitmap can
// draw.
constexpr BarButton kBar[] = {
    {ID_PREVIEW_PRINT, "&Print...", 121}, {ID_PREVIEW_NEXT, "&Next Page", 117},
    {ID_PREVIEW_PREV, "Pre&v Page", 120}, {ID_PREVIEW_NUMPAGE, "&Two Page", 119},
    {ID_PREVIEW_ZOOMIN, "Zoom &In", 122}, {ID_PREVIEW_ZOOMOUT, "Zoom &Out", 115},
    {ID_PREVIEW_CLOSE, "&Close", 0},      {ID_PREVIEW_SETUP, "&Setup", 0},
};
constexpr int kMaxPagesShown = 2;
} // namespace

// Page 3 with one page shown gives "Page 3", with two shown "Pages 3-4".
std::string PreviewPageText(int firstPage, int pagesShown) {
    char text[64];
    if (pagesShown <= 1)
        std::snprintf(text, sizeof text, "Page %u", static_cast<unsigned>(firstPage));
    else
        std::snprintf(text, sizeof text, "Pages %u-%u", static_cast<unsigned>(firstPage),
                      static_cast<unsigned>(firstPage + 1));
    return text;
}

CPrintPreviewView::CPrintPreviewView(QPrinter& printer, PaintPages paint, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Print Preview");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    bar_ = new QWidget;
    bar_->setObjectName("id113");
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(4, 2, 4, 2);
    for (const BarButton& b : kBar) {
        auto* push = new QPushButton(b.text, bar_);
        push->setObjectName(QString("id%1").arg(b.id));
        // Otherwise the Enter key in the dialog could press one of these buttons.
        push->setAutoDefault(false);
        QString tip = b.text;
        push->setToolTip(tip.remove('&'));
        row->addWidget(push);
    }
    row->addStretch();
    v->addWidget(bar_);
    preview_ = new QPrintPreviewWidget(&printer);
    v->addWidget(preview_, 1);
    // The paint function is copied into the lambda, so the caller's own object need not live as
    // long as the dialog.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [paint](QPrinter* p) { paint(*p); });
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &CPrintPreviewView::UpdateBar);

    connect(Button(ID_PREVIEW_PRINT), &QAbstractButton::clicked, this, [this] {
        print_ = true; // the preview closes and the pages print, as from the menu
        accept();
    });
    connect(Button(ID_PREVIEW_NEXT), &QAbstractButton::clicked, this, [this] {
        preview_->setCurrentPage(CurrentPage() + pagesShown_);
        UpdateBar();
    });
    connect(Button(ID_PREVIEW_PREV), &QAbstractButton::clicked, this, [this] {
        // Going back two pages from page 2 would give 0, so the target is held at page 1.
        preview_->setCurrentPage(std::max(1, CurrentPage() - pagesShown_));
        UpdateBar();
    });
    connect(Button(ID_PREVIEW_NUMPAGE), &QAbstractButton::clicked, this, [this] {
        pagesShown_ = pagesShown_ == 1 ? kMaxPagesShown : 1;
        preview_->setViewMode(pagesShown_ == 1 ? QPrintPreviewWidget::SinglePageView
                                               : QPrintPreviewWidget::FacingPagesView);
        UpdateBar();
    });
    connect(Button(ID_PREVIEW_ZOOMIN), &QAbstractButton::clicked, this,
            [this] { SetZoom(std::min(2, zoom_ + 1)); });
    connect(Button(ID_PREVIEW_ZOOMOUT), &QAbstractButton::clicked, this,
            [this] { SetZoom(std::max(0, zoom_ - 1)); });
    connect(Button(ID_PREVIEW_CLOSE), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(Button(ID_PREVIEW_SETUP), &QAbstractButton::clicked, this, [this] {
        if (PrintSetup)
            PrintSetup();
        // Close rejects the dialog too; only this flag lets the caller tell the two endings apart.
        reopen_ = true; // closed, and opened again with the new settings
        reject();
    });
    // The preview bar's buttons become bitmap buttons.
    for (const BarButton& b : kBar)
        if (b.bitmap) {
            // Runs after the connections above on purpose: Attach forwards clicks to the hidden
            // push button, whose handlers stay connected. It also moves the object name, so
            // Button(id) finds the bitmap button from here on.
            auto* button = new CMappedBitmapButton(bar_);
            QAbstractButton* old = Button(b.id);
            if (button->Attach(b.id, bar_, b.bitmap))
                delete row->replaceWidget(old, button); // the old button's item is ours
            else
                delete button;
        }
    preview_->setViewMode(QPrintPreviewWidget::SinglePageView);
    preview_->fitInView();
    resize(700, 560);
    UpdateBar();
}

QAbstractButton* CPrintPreviewView::Button(int id) const {
    return bar_->findChild<QAbstractButton*>(QString("id%1").arg(id), Qt::FindDirectChildrenOnly);
}

CMappedBitmapButton* CPrintPreviewView::BitmapButton(int id) const {
    return qobject_cast<CMappedBitmapButton*>(Button(id));
}

int CPrintPreviewView::PageCount() const {
    return preview_->pageCount();
}

int CPrintPreviewView::CurrentPage() const {
    return preview_->currentPage();
}

// Fitting the page first makes the factor start from the whole-page size each time: state 1 shows
// it at 2 times, state 2 at 3 times. Without that step, going from 1 to 2 would multiply the two
// into 6 times.
void CPrintPreviewView::SetZoom(int state) {
    zoom_ = state;
    preview_->fitInView();
    if (zoom_ > 0)
        preview_->setZoomFactor(preview_->zoomFactor() * (1 + zoom_));
    UpdateBar();
}

void CPrintPreviewView::UpdateBar() {
    const int pages = PageCount(), current = CurrentPage();
    // The last page shown must lie before the end: of 4 pages shown in twos, page 1 gives 2 < 4
    // and allows a step, page 3 gives 4 < 4 and does not.
    Button(ID_PREVIEW_NEXT)->setEnabled(current + pagesShown_ - 1 < pages);
    Button(ID_PREVIEW_PREV)->setEnabled(current > 1);
    Button(ID_PREVIEW_ZOOMIN)->setEnabled(zoom_ < 2);
    Button(ID_PREVIEW_ZOOMOUT)->setEnabled(zoom_ > 0);
    // One or two pages: its image shows what a click gives, and it is there
    // only while the whole page shows and there is a second page to show.
    const int image = pagesShown_ == kMaxPagesShown ? 118 : 119;
    // The images are loaded again only when the picture changes, since UpdateBar runs after each
    // page or zoom step as well.
    if (auto* numPages = BitmapButton(ID_PREVIEW_NUMPAGE); numPages && image != pagesImage_) {
        pagesImage_ = image;
        numPages->LoadImages(image);
        numPages->setToolTip(image == 118 ? "One Page" : "Two Page");
        numPages->update();
    }
    // With two pages shown the button stays enabled even for a one-page document, so that the user
    // can get back to the single page.
    Button(ID_PREVIEW_NUMPAGE)->setEnabled(zoom_ == 0 && (pages > 1 || pagesShown_ > 1));
    // The callback can be set only after construction, so the constructor's own UpdateBar reports
    // no text. A page count of 0 is treated as 1 here.
    if (StatusText)
        StatusText(PreviewPageText(current, std::min(pagesShown_, std::max(1, pages))));
}
