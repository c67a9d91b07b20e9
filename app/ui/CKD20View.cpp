#include "app/ui/CKD20View.h"

#include "app/ShellRules.h"
#include "app/ui/CKD20Doc.h"

#include "foundation/RtfMessage.h"
#include "foundation/ui/SplashScreen.h"
#include "foundation/ui/UiFeedback.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>

namespace {

CKD20View* g_activeView = nullptr;

// Sheet units of the scrollable area at zoom 1 beyond the objects' extent.
constexpr double kSheetWidth = 400.0;
constexpr double kSheetHeight = 300.0;

} // namespace

CKD20View* CKD20View::GetActiveView() {
    return g_activeView;
}

void CKD20View::SetActiveView(CKD20View* view) {
    g_activeView = view;
}

CKD20View::CKD20View(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("CKD20View");
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    m_measureImage = QImage(1, 1, QImage::Format_RGB32);
    m_measurePainter = std::make_unique<QPainter>(&m_measureImage);
    m_measureTarget = std::make_unique<QtGrafTarget>(m_measurePainter.get());
}

CKD20View::~CKD20View() {
    if (g_activeView == this)
        g_activeView = nullptr;
    m_grafUtil.reset();
    m_measureTarget.reset();
    if (m_measurePainter)
        m_measurePainter->end();
}

double CKD20View::GetZoom() const {
    return m_grafUtil ? m_grafUtil->GetZoom() : 1.0;
}

void CKD20View::ZoomIn() {
    setFocus();
    if (!m_grafUtil)
        return;
    m_grafUtil->SetZoom(NextZoomStep(m_grafUtil->GetZoom(), true), -1, -1);
    UpdateScrollRange();
    InvalidateSheet();
    emit zoomChanged(GetZoom());
}

void CKD20View::ZoomOut() {
    setFocus();
    if (!m_grafUtil)
        return;
    m_grafUtil->SetZoom(NextZoomStep(m_grafUtil->GetZoom(), false), -1, -1);
    UpdateScrollRange();
    InvalidateSheet();
    emit zoomChanged(GetZoom());
}

void CKD20View::InvalidateSheet() {
    m_sheetDirty = true;
    viewport()->update();
}

void CKD20View::OnInitialUpdate() {
    if (!m_grafUtil) {
        m_grafUtil = std::make_unique<GrafUtil>(m_measureTarget.get(), this);
        const QSize size = viewport()->size();
        m_grafUtil->HandleSize(0, size.width(), size.height());
        m_grafUtil->SetZoom(1.0, -1, -1);
    }
    m_noticeText.clear();
    m_errorText.clear();
    const std::string path = m_doc ? m_doc->GetPathName() : std::string();
    if (!path.empty()) {
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".kd2") != 0) {
            m_errorText = "Invalid file type.";
            ShowMessageBox(m_errorText, "KorvaneDesigner2", kMbOk | kMbIconStop);
            if (m_doc)
                QMetaObject::invokeMethod(
                    m_doc, [doc = m_doc] { doc->OnFileNew(); }, Qt::QueuedConnection);
            return;
        }
        m_errorText = "Circuit files cannot be opened by this build yet.";
        HideSplashScreen();
        ShowRtfMessage(m_errorText, nullptr, nullptr, kMbIconStop, false, "");
        if (m_doc)
            QMetaObject::invokeMethod(
                m_doc, [doc = m_doc] { doc->OnFileNew(); }, Qt::QueuedConnection);
        return;
    }
    UpdateScrollRange();
    InvalidateSheet();
    if (m_doc)
        m_doc->SetModifiedFlag(false);
}

bool CKD20View::SaveCircuit(const std::string& path) {
    return false; // circuit files are written by the circuit file code (not built yet)
}

bool CKD20View::LoadAsUntitled(const std::string& path) {
    return false;
}

bool CKD20View::SetSuppressNotices(bool suppress) {
    const bool old = m_suppressNotices;
    m_suppressNotices = suppress;
    return old;
}

ISize CKD20View::GetClientSize() {
    const QSize s = viewport()->size();
    return ISize{s.width(), s.height()};
}

void CKD20View::SetStatusText(const std::string& text, bool redraw) {
    if (m_statusBar)
        m_statusBar->showMessage(QString::fromStdString(text));
    Feedback().StatusText(text);
}

std::string CKD20View::GetStatusText() {
    return m_statusBar ? m_statusBar->currentMessage().toStdString() : std::string();
}

int CKD20View::SetCursorResource(int resourceId) {
    const int old = m_cursor;
    m_cursor = resourceId;
    viewport()->setCursor(resourceId == 0 ? Qt::ArrowCursor : Qt::CrossCursor);
    return old;
}

int CKD20View::SetCursorSystem(int systemCursorId) {
    const int old = m_cursor;
    m_cursor = -systemCursorId;
    viewport()->setCursor(Qt::ArrowCursor);
    return old;
}

IPoint CKD20View::ScrollTo(IPoint origin) {
    horizontalScrollBar()->setValue(static_cast<int>(origin.x));
    verticalScrollBar()->setValue(static_cast<int>(origin.y));
    return IPoint{horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CKD20View::UpdateScrollRange() {
    if (!m_grafUtil)
        return;
    const IPoint extent = m_grafUtil->WorldToDevice(DPoint(kSheetWidth, kSheetHeight), false);
    const QSize page = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(extent.x) - page.width()));
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(extent.y) - page.height()));
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    m_grafUtil->SetScrollOrigin(
        IPoint{horizontalScrollBar()->value(), verticalScrollBar()->value()});
}

void CKD20View::PaintSheet() {
    GrafTarget* target = m_backBuffer.Begin(viewport()->size());
    m_backBuffer.Fill(m_background);
    if (m_grafUtil) {
        m_grafUtil->PushDC(target);
        m_grafUtil->SetDrawMode(kDrawModeCopy);
        m_grafUtil->PushDC(nullptr);
    }
    m_backBuffer.End();
    m_sheetDirty = false;
}

void CKD20View::paintEvent(QPaintEvent* event) {
    if (m_sheetDirty || m_backBuffer.Image().size() != viewport()->size())
        PaintSheet();
    QPainter p(viewport());
    if (m_overlay.IsEmpty()) {
        p.drawImage(event->rect(), m_backBuffer.Image(), event->rect());
    } else {
        QImage frame = m_backBuffer.Image();
        m_overlay.DrawInto(frame);
        p.drawImage(event->rect(), frame, event->rect());
    }
}

void CKD20View::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_grafUtil) {
        const QSize s = viewport()->size();
        m_grafUtil->HandleSize(0, s.width(), s.height());
    }
    UpdateScrollRange();
    InvalidateSheet();
}

void CKD20View::scrollContentsBy(int, int) {
    if (m_grafUtil)
        m_grafUtil->SetScrollOrigin(
            IPoint{horizontalScrollBar()->value(), verticalScrollBar()->value()});
    InvalidateSheet();
}

void CKD20View::wheelEvent(QWheelEvent* event) {
    event->ignore(); // the wheel does not scroll the sheet
}
