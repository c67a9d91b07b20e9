// CKD20View: the schematic view, a scrolling widget inside the main frame.
//
// It is a thin window over the headless sheet (document/SchematicSheet.h), which it
// owns: the sheet's drawing layer draws into the view's back buffer while the
// view paints (chips and CAMs through SheetPainter, wires and net labels
// through their own drawing), and the view copies the buffer to the screen
// with the feedback overlay (XOR shapes and a dragged label's picture) on
// top. Outside a paint the layer draws nowhere: whatever model code draws
// then marks the sheet for a repaint, so the next paint shows the model as it
// is.
//
// Input: every mouse and key message goes to the current edit state
// (ViewState, app/ViewState.h) after the view took the focus; every command
// is offered to the state before its handler runs (the command table's
// router). When the view loses the focus and the state says it ends then, the
// view posts the end-state command (a fresh EditState). The mouse wheel never
// scrolls the sheet.
//
// The view prepares a new or opened circuit (OnInitialUpdate), writes it
// (SaveCircuit), and installs what the model asks of a window: the sheet's
// paint hooks, the CAMs' view services, the text labels' factory, drag
// picture, font dialog and in-place editor.
#pragma once

#include "app/EditableText.h"
#include "app/ViewState.h"
#include "app/ui/SheetPainter.h"
#include "document/SchematicSheet.h"
#include "foundation/GrafUtil.h"
#include "foundation/ui/QtGrafTarget.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CKD20Doc;
class Preferences;
class QStatusBar;
class QTimer;
class SchematicSheet;
class ViewSheet;
class OffPaintTarget;

class CKD20View : public QAbstractScrollArea,
                  public GrafWindow,
                  public ViewHost,
                  public PaintHooks,
                  public TextDragImage {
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
    // The program's options (the chip page's default chip, the sound, the
    // display colours); the view reads them, the program owns them.
    void SetPreferences(Preferences* prefs);
    // How the view runs a command of the program (posted commands, Esc).
    void SetCommandRunner(std::function<bool(int)> run) { m_runCommand = std::move(run); }
    // The command table's router: the current state sees the command first.
    bool RouteCommand(int commandId);

    SchematicSheet& GetSheet() override;
    GrafUtil* GetGrafUtil() const;
    double GetZoom() const;
    void ZoomIn();
    void ZoomOut();

    // --- document side --------------------------------------------------------------
    // Prepares the editor for the document's path: a new circuit (empty path)
    // or the file's circuit.
    void OnInitialUpdate();
    // Writes the circuit; false (with the reason in GetErrorText) when it failed.
    bool SaveCircuit(const std::string& path);
    // Loads the file's circuit without taking its path (the recovery).
    bool LoadAsUntitled(const std::string& path);
    // Returns the previous flag.
    bool SetSuppressNotices(bool suppress);
    // Told whenever the document is marked modified, and after a new or
    // opened circuit has been shown (the check sheet installs its update).
    // While a circuit is being opened (each CAM's set-up marks it modified)
    // only the one call after it is shown is made.
    void OnDocumentModified() {
        if (onDocumentModified && !m_opening)
            onDocumentModified();
    }
    std::function<void()> onDocumentModified;
    std::function<void()> onCircuitShown;
    // New - Autoplace: the next new circuit gets the chips the board reports
    // (their part names, the last one loaded first) instead of the default chip.
    void SetAutoplace(bool autoplace) { m_autoplace = autoplace; }
    bool GetAutoplace() const { return m_autoplace; }
    std::function<std::vector<std::string>()> boardChipNames;
    const std::string& GetNoticeText() const { return m_noticeText; }
    const std::string& GetErrorText() const { return m_errorText; }

    // Sheet background (0x00BBGGRR).
    KvColour GetBackgroundColour() const { return m_background; }
    // The last painted picture (for the screenshot test and the report).
    const QImage& BackBuffer() const { return m_backBuffer.Image(); }
    // What the screen shows: the back buffer with the overlay and drag picture.
    QImage Frame() const;
    XorOverlay& Overlay() { return m_overlay; }
    // Repaints the whole sheet at the next paint.
    void InvalidateSheet();
    // The extent of what the sheet shows of the circuit (sheet units): the
    // chips with their labels and meters, the CAMs and IO cells with the cells'
    // names, the wires; empty without a chip or CAM.
    DRect CircuitExtent();
    // An opened circuit is shown whole: the zoom becomes the largest (within
    // the zoom steps' range, 1/3 to 2) at which the circuit's extent from the
    // sheet's origin fits the window, the view stays scrolled to the origin.
    // Done at the first paint after the circuit was opened (a new circuit
    // starts at zoom 1).
    void FitCircuitToWindow();
    // Paints the sheet into the back buffer now (the paint pass).
    void PaintSheet();

    // The in-place editor posted the end of an edit (message 0x406).
    void OnNameEditDone(EditableText* label);
    // The end-state command (Esc): a fresh edit state, the window repainted.
    void EndCurrentState();
    // The largest chip clock (kHz), starting from the chip under the mouse cursor.
    double GetLargestChipClock() const;
    // "What's This?" on the sheet: the context-help topic of the object at the
    // point of the viewport (the current edit state's hit test; WhatsThisTopic
    // of app/ShellRules.h).
    int ContextHelpTopicAt(QPoint viewportPoint) const;

    // --- GrafWindow -------------------------------------------------------------
    ISize GetClientSize() override;
    void SetStatusText(const std::string& text, bool redraw) override;
    std::string GetStatusText() override;
    int SetCursorResource(int resourceId) override;
    int SetCursorSystem(int systemCursorId) override;
    void CaptureMouse() override {}
    IPoint ScrollTo(IPoint origin) override;

    // --- ViewHost ---------------------------------------------------------------
    bool HasWindow() const override { return true; }
    void SetState(std::unique_ptr<ViewState> state) override;
    ViewState* GetState() const override { return m_state.get(); }
    void TakeFocus() override;
    void ReleaseCapture() override {}
    void PostViewCommand(int commandId) override;
    void InvalidateAll() override { InvalidateSheet(); }
    void UpdateNow() override;
    void SetViewTimer(int timerId, int milliseconds) override;
    void KillViewTimer(int timerId) override;
    IPoint GetCursorPosition() const override;
    IPoint GetScrollLimit() const override;
    void PlaySoundFile(const std::string& path) override;
    // The colour dialog "Color" (the wires' "Other...").
    bool ChooseColour(KvColour& colour) override;
    int RunContextMenu(const ContextMenu& menu, int x, int y) override;
    void DrawFocusRect(const IRect& r) override;
    void DrawRubberPath(const std::vector<IPoint>& points, KvColour colour) override;
    void DrawRubberMarker(const IRect& box, KvColour colour) override;
    void Post(std::function<void()> task) override;
    bool BeginSelectionImage(const IRect& bounds, IPoint hotSpot, IPoint at) override;
    // The picture of the selection for the clipboard: the selected objects
    // alone within the device rectangle, on white (black when onBlack).
    QImage SelectionBitmap(const IRect& bounds, bool onBlack);
    // Diagnostic (Ctrl+Shift+Alt+A): every rectangle of the obstacle list drawn
    // on the sheet with a white pen, until the next repaint.
    void ShowObstacles();
    void MoveSelectionImage(IPoint at) override;
    bool HideSelectionImage() override;
    bool ShowSelectionImage(IPoint at) override;
    void EndSelectionImage() override;
    void EnableToolTips(bool on) override { m_toolTips = on; }
    void SetWaitCursor(bool on) override;
    bool IsErrorBeepOn() const override;
    bool IsRepaintSuppressed() const override { return m_suppressRepaint; }
    bool AreNoticesSuppressed() const override { return m_suppressNotices; }
    void SetSuppressRepaint(bool suppress) { m_suppressRepaint = suppress; }
    void Beep() override;
    // A new chip of the part number follows the pointer until it is placed
    // (the chip-type commands); false when the chip cannot be made.
    bool CreateChipToPlace(int chipType);
    // What a .cam file dropped onto the view does (the new-CAM command).
    void SetCamFileDropped(std::function<void(const std::string&)> handler) {
        m_camFileDropped = std::move(handler);
    }

    // --- PaintHooks -------------------------------------------------------------
    void DrawChip(chip& c, GrafUtil& layer) override;
    void DrawCam(CAMg& cam, GrafUtil& layer) override;
    void DrawResourceMeter(chip& c, GrafUtil& layer) override;
    void Invalidate(const IRect& r, bool erase) override;

    // --- TextDragImage ----------------------------------------------------------
    bool Begin(EditableText& label, IPoint hotSpot, IPoint at) override;
    void Move(IPoint at) override;
    void End() override;
    bool HasDragPicture() const { return !m_dragPicture.isNull(); }
    const QImage& DragPicture() const { return m_dragPicture; }
    QPoint DragPicturePosition() const { return m_dragPicturePos; }

signals:
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool IsOwnPopupShowing() const;
    void UpdateScrollRange();
    void SyncScrollOrigin();
    void AfterZoom(IPoint origin);
    void ShowNotice(const std::string& notice);
    void InstallTextServices();
    void PostFileNew();
    QImage SelectionPicture(const QRect& area);
    QImage SelectionOutlines(const IRect& bounds) const;

    CKD20Doc* m_doc = nullptr;
    QStatusBar* m_statusBar = nullptr;
    Preferences* m_prefs = nullptr;
    std::function<bool(int)> m_runCommand;
    std::unique_ptr<OffPaintTarget> m_offPaint;
    std::unique_ptr<ViewSheet> m_sheet;
    std::unique_ptr<SheetPainter> m_painter;
    std::unique_ptr<ViewState> m_state;
    GrafBackBuffer m_backBuffer;
    XorOverlay m_overlay;
    QImage m_dragPicture;
    QPoint m_dragPicturePos;
    QPoint m_dragHotSpot;
    DisplayPagePrefs m_defaultDisplay;
    std::map<int, QTimer*> m_timers;
    bool m_sheetDirty = true;
    bool m_painting = false;
    KvColour m_background = kColourBlack;
    std::string m_noticeText;
    std::string m_errorText;
    bool m_suppressNotices = false;
    bool m_opening = false; // OnInitialUpdate is reading the circuit file
    int m_cursor = 0;
    bool m_toolTips = true;
    bool m_suppressRepaint = false;
    bool m_waitCursor = false;
    std::function<void(const std::string&)> m_camFileDropped;
    QImage m_selectionPicture; // the picture of a moved selection (kept while hidden)
    bool m_autoplace = false;
    bool m_fitPending = false; // an opened circuit waits for its first paint
};
