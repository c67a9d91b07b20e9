// CKD20View: the schematic view, a scrolling widget inside the main frame.
//
// It owns the drawing layer (GrafUtil) over its back buffer and paints the
// circuit double-buffered; interactive feedback goes on an XOR overlay that is
// drawn over the copied buffer. Mouse and keyboard input and every command go
// to the current edit state first. The circuit itself lives in the manager
// singletons; the view prepares a new or opened circuit (OnInitialUpdate) and
// writes it (SaveCircuit). The mouse wheel never scrolls the sheet.
#pragma once

#include "foundation/GrafUtil.h"
#include "foundation/ui/QtGrafTarget.h"

#include <QAbstractScrollArea>

#include <functional>
#include <memory>
#include <string>

class CKD20Doc;
class CMainFrame;
class QStatusBar;

class CKD20View : public QAbstractScrollArea, public GrafWindow {
    Q_OBJECT
public:
    explicit CKD20View(QWidget* parent = nullptr);
    ~CKD20View() override;

    // The main frame's view (null before the frame exists).
    static CKD20View* GetActiveView();
    static void SetActiveView(CKD20View* view);

    void SetDocument(CKD20Doc* doc) { m_doc = doc; }
    CKD20Doc* GetDocument() const { return m_doc; }
    void SetStatusBar(QStatusBar* bar) { m_statusBar = bar; }

    GrafUtil* GetGrafUtil() const { return m_grafUtil.get(); }
    double GetZoom() const;
    void ZoomIn();
    void ZoomOut();

    // --- document side --------------------------------------------------------------
    // Prepares the editor for the document's path: a new circuit (empty path)
    // or the file's circuit.
    void OnInitialUpdate();
    bool SaveCircuit(const std::string& path);
    // Loads the file's circuit without taking its path (the recovery).
    bool LoadAsUntitled(const std::string& path);
    // Returns the previous flag.
    bool SetSuppressNotices(bool suppress);
    void OnDocumentModified() {}
    const std::string& GetNoticeText() const { return m_noticeText; }
    const std::string& GetErrorText() const { return m_errorText; }

    // Sheet background (0x00BBGGRR).
    KvColour GetBackgroundColour() const { return m_background; }
    // The last painted picture (for the screenshot test and the report).
    const QImage& BackBuffer() const { return m_backBuffer.Image(); }
    XorOverlay& Overlay() { return m_overlay; }
    // Repaints the whole sheet at the next paint.
    void InvalidateSheet();

    // --- GrafWindow -------------------------------------------------------------
    ISize GetClientSize() override;
    void SetStatusText(const std::string& text, bool redraw) override;
    std::string GetStatusText() override;
    int SetCursorResource(int resourceId) override;
    int SetCursorSystem(int systemCursorId) override;
    void CaptureMouse() override {}
    IPoint ScrollTo(IPoint origin) override;

signals:
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpdateScrollRange();
    void PaintSheet();

    CKD20Doc* m_doc = nullptr;
    QStatusBar* m_statusBar = nullptr;
    // The layer measures and draws into m_measure outside a paint.
    QImage m_measureImage;
    std::unique_ptr<QPainter> m_measurePainter;
    std::unique_ptr<QtGrafTarget> m_measureTarget;
    std::unique_ptr<GrafUtil> m_grafUtil;
    GrafBackBuffer m_backBuffer;
    XorOverlay m_overlay;
    bool m_sheetDirty = true;
    KvColour m_background = kColourBlack;
    std::string m_noticeText;
    std::string m_errorText;
    bool m_suppressNotices = false;
    int m_cursor = 0;
};
