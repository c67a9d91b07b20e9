/*
 * Shows the circuit's sheet in a scrolling window, passes mouse, key and timer events to the
 * current edit state in m_state, and loads and saves the circuit for the document. InvalidateSheet
 * marks the back buffer stale, paintEvent has PaintSheet redraw it, and Frame lays rubber bands
 * and the drag picture over a copy, so these can move without a redraw of the sheet. Outside a
 * paint the layer draws to a target that merely reports a change, and m_painting keeps a running
 * paint from invalidating itself. Steps that replace the state or the circuit from inside a
 * handler are posted to the event loop, so that the handler's object outlives its call.
 */
#include "app/ui/CKD20View.h"

#include "app/EditState.h"
#include "app/NameEdit.h"
#include "app/NewCamCommand.h"
#include "app/SelectionManager.h"
#include "app/ShellRules.h"
#include "app/ui/CKD20Doc.h"
#include "app/ui/KD20Commands.h"
#include "app/ui/NameEditBox.h"
#include "document/CircuitBlocks.h"
#include "document/CircuitFile.h"
#include "document/Preferences.h"
#include "document/SchematicSheet.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamDialog.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/chip.h"
#include "foundation/ContextMenu.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/SplashScreen.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Folders.h"
#include "simulator/ui/SimulationDialogs.h"
#include "wiring/CompoundWire.h"
#include "wiring/MeshLabel.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFontDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Not owned. The destructor clears it if it still points to the view being destroyed.
CKD20View* g_activeView = nullptr;

constexpr const char* kCaption = "KorvaneDesigner2";
constexpr int kFileNewCommand = 57600;
constexpr const char* kErrorSound = "KDdata/ERROR.WAV";
// The scrollable area reaches this far (sheet units) beyond the objects.
constexpr double kSheetMargin = 100.0;
constexpr double kMinSheetWidth = 400.0;
constexpr double kMinSheetHeight = 300.0;
// The range of the zoom that shows an opened circuit whole: the zoom steps'.
constexpr double kFitLeastZoom = 1.0 / 3.0;
constexpr double kFitLargestZoom = 2.0;

// The key flags of a mouse message.
int MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= kMkLButton;
    // The flags combine as bits: the left button held with Shift gives kMkLButton | kMkShift.
    if (buttons & Qt::RightButton)
        flags |= kMkRButton;
    if (buttons & Qt::MiddleButton)
        flags |= kMkMButton;
    if (modifiers & Qt::ShiftModifier)
        flags |= kMkShift;
    if (modifiers & Qt::ControlModifier)
        flags |= kMkControl;
    return flags;
}

// The virtual-key code of a Qt key (0 for keys the states never see).
int VirtualKeyOf(int key) {
    // Each range maps by its distance from the first key: Key_C is 2 after Key_A and gives 'C'
    // (67), and Key_F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return kVkBack;
    case Qt::Key_Tab:
        return kVkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kVkReturn;
    case Qt::Key_Shift:
        return kVkShift;
    case Qt::Key_Control:
        return kVkControl;
    case Qt::Key_Escape:
        return kVkEscape;
    case Qt::Key_Space:
        return kVkSpace;
    case Qt::Key_Left:
        return kVkLeft;
    case Qt::Key_Up:
        return kVkUp;
    case Qt::Key_Right:
        return kVkRight;
    case Qt::Key_Down:
        return kVkDown;
    case Qt::Key_Delete:
        return kVkDelete;
    default:
        // keyPressEvent and keyReleaseEvent take 0 as "no key message".
        return 0;
    }
}

// The cursor shapes of the program's cursor resources.
Qt::CursorShape CursorShapeOf(int resourceId) {
    switch (resourceId) {
    case EditState::kCursorEditMoveText:
        return Qt::IBeamCursor;
    case EditState::kCursorEditText:
        return Qt::IBeamCursor;
    case EditState::kCursorMoveText:
        return Qt::SizeAllCursor;
    case 1128:
        return Qt::SizeVerCursor; // auto-scroll up
    case 1129:
        return Qt::SizeVerCursor; // down
    case 1130:
    case 1132:
        return Qt::SizeHorCursor; // left, right
    case 1133:
    case 1138:
        return Qt::SizeBDiagCursor; // up and right, down and left
    case 1135:
    case 1136:
        return Qt::SizeFDiagCursor; // down and right, up and left
    default:
        return Qt::CrossCursor;
    }
}

} // namespace

// ---- the layer's target outside a paint ------------------------------------------------

// Measures like the screen (through a painter on a one-pixel image) and draws
// nothing: a drawing call outside a paint only means that the picture changed.
class OffPaintTarget : public QtGrafTarget {
public:
    OffPaintTarget(QPainter* painter, std::function<void()> changed)
        : QtGrafTarget(painter), m_changed(std::move(changed)) {}
    // Moving the pen changes no pixel, so unlike the drawing calls it does not report a change.
    void MoveTo(IPoint) override {}
    void LineTo(IPoint) override { m_changed(); }
    void Rectangle(const IRect&, bool, bool) override { m_changed(); }
    void Ellipse(const IRect&, bool, bool) override { m_changed(); }
    IRect DrawText(const std::string& text, IPoint topLeft, const FontSpec& font,
                   KvColour) override {
        m_changed();
        // The caller still gets the box the text would fill, so layout that relies on the result
        // works outside a paint as well.
        const ISize e = MeasureText(text, font);
        return IRect{topLeft.x, topLeft.y, topLeft.x + e.cx, topLeft.y + e.cy};
    }
    IRect DrawTextInRect(const std::string&, const IRect& box, int, const FontSpec&,
                         KvColour) override {
        m_changed();
        return box;
    }
    void DrawBitmap(const BitmapRef&, const IRect&, bool, int) override { m_changed(); }
    void DrawBitmapResource(int, const IRect&, bool, int) override { m_changed(); }

private:
    // Set by the view to invalidate the sheet, unless a paint is running.
    std::function<void()> m_changed;
};

// ---- the sheet with the view's CAM services ---------------------------------------------

class ViewSheet final : public SchematicSheet {
public:
    ViewSheet(GrafTarget* target, CKD20View& view) : SchematicSheet(target, &view), m_view(view) {}

    // A long text (a CAM's program before it runs, an error report, the
    // traffic of a run) in the modal "Text Display" window, owned by the view
    // or by no window; its STEP and RUN both close it.
    void DisplayText(const std::string& text, bool ownedByView) override {
        ::DisplayText model(text);
        DisplayTextWindowQt window(ownedByView ? &m_view : nullptr);
        model.DoModal(window);
    }
    void OnCamDialogClosed(int result) override {
        // Any other result counts as a change: the circuit becomes modified and its traces are
        // marked stale.
        if (result == 2)
            return; // cancelled
        SetModified();
        SetTracesStale();
    }
    // The chip under the mouse cursor, else the first chip.
    chip* GetChipForDialogEquations() const override {
        // The pointer is taken in viewport pixels at the moment of the call. If chips overlap, the
        // first one in the manager's order wins.
        const IPoint p = m_view.GetCursorPosition();
        for (chip* c : Singleton<ChipManager>::Instance().GetChips())
            if (c->ContainsPoint(static_cast<int>(p.x), static_cast<int>(p.y), 0))
                return c;
        return SchematicSheet::GetChipForDialogEquations();
    }

private:
    CKD20View& m_view;
};

// ---- construction -------------------------------------------------------------------------

CKD20View* CKD20View::GetActiveView() {
    return g_activeView;
}

void CKD20View::SetActiveView(CKD20View* view) {
    g_activeView = view;
}

namespace {
// The painter of the one-pixel image through which the layer measures text.
struct MeasureSurface {
    // The image must stay declared before the painter: members are built in this order and
    // destroyed in reverse, so the painter always has a live image to work on.
    QImage image{1, 1, QImage::Format_RGB32};
    QPainter painter{&image};
};
MeasureSurface& Measure() {
    // Made at the first call and shared by every view; off-paint targets keep a pointer to its
    // painter, so it has to outlive them.
    static MeasureSurface surface;
    return surface;
}
} // namespace

CKD20View::CKD20View(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("CKD20View");
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // paintEvent covers the whole exposed area from the back buffer, so Qt need not clear it
    // first, which avoids flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is down, and the state would not see
    // the pointer hover.
    viewport()->setMouseTracking(true);
    // Made before the sheet, which gets the bare pointer. A drawing call while m_painting is set
    // is part of the paint itself and must not request another one.
    m_offPaint = std::make_unique<OffPaintTarget>(&Measure().painter, [this] {
        if (!m_painting)
            InvalidateSheet();
    });
    // Net labels are the sheet's text objects from now on.
    Singleton<MeshLabelFactory>::Instance().create = [this]() -> std::unique_ptr<MeshLabel> {
        // m_sheet is read when a label is made, not when this function is installed; until the
        // sheet below exists, a label gets no layer.
        return std::make_unique<EditableText>(m_sheet ? &m_sheet->GetLayer() : nullptr);
    };
    m_sheet = std::make_unique<ViewSheet>(m_offPaint.get(), *this);
    m_sheet->SetPaintHooks(this);
    // Changes made by the model reach the document this way, and through SetModifiedFlag they also
    // lead back to OnDocumentModified.
    m_sheet->SetModifiedCallback([this] {
        if (m_doc)
            m_doc->SetModifiedFlag(true);
    });
    m_painter = std::make_unique<SheetPainter>(m_defaultDisplay);
    InstallTextServices();
    const QSize size = viewport()->size();
    m_sheet->GetLayer().HandleSize(0, size.width(), size.height());
}

CKD20View::~CKD20View() {
    if (g_activeView == this)
        g_activeView = nullptr;
    // The state goes first because its destructor undoes what it started and may still need the
    // timers, the name editor and the sheet.
    m_state.reset();
    for (auto& [id, timer] : m_timers)
        delete timer;
    m_timers.clear();
    CNameEdit& editor = Singleton<CNameEdit>::Instance();
    editor.DestroyWindow(); // before Qt deletes the control with the viewport
    editor.SetControlFactory({});
    editor.SetDoneCallback({});
    TextServices& services = Singleton<TextServices>::Instance();
    // Another view may have installed its own services since; those must stay.
    if (services.dragImage == this)
        services = TextServices{};
    Singleton<MeshLabelFactory>::Instance().create = nullptr;
    // Released here, not with the other members, so that calls the sheet makes while it is
    // destroyed still meet a complete view.
    m_sheet.reset();
}

void CKD20View::InstallTextServices() {
    TextServices& services = Singleton<TextServices>::Instance();
    services.dragImage = this;
    services.chooseFont = [this](TextFontChoice& choice) {
        QFont font(QString::fromStdString(choice.face));
        // Sizes travel in tenths of a point: 105 becomes 10.5 here, and after OK 10.5 * 10 + 0.5
        // is cut back to 105.
        font.setPointSizeF(choice.pointSizeTenths / 10.0);
        font.setBold(choice.weight >= 700);
        font.setItalic(choice.italic);
        QFontDialog dialog(font, this);
        dialog.setWindowTitle("Font");
        dialog.setOption(QFontDialog::DontUseNativeDialog, true);
        if (Feedback().RunDialog(dialog) != QDialog::Accepted)
            return false;
        const QFont chosen = dialog.selectedFont();
        choice.face = chosen.family().toStdString();
        // The dialog's answer is reduced to bold or not, so a weight of 600 that came in goes out
        // as 400 after OK.
        choice.weight = chosen.bold() ? 700 : 400;
        choice.italic = chosen.italic();
        choice.pointSizeTenths = static_cast<int>(chosen.pointSizeF() * 10 + 0.5);
        return true;
    };
    CNameEdit& editor = Singleton<CNameEdit>::Instance();
    // The edit control is a child of the viewport, so its position is in viewport pixels. The
    // destructor has to remove it before Qt deletes the viewport's children.
    editor.SetControlFactory([this]() -> std::unique_ptr<NameEditControl> {
        return std::make_unique<NameEditBox>(viewport());
    });
    // The end of an edit is posted to the view (message 0x406).
    editor.SetDoneCallback([this](EditableText* label) {
        // Queued, so that the editor has returned from its own handler before the edit is
        // finished. The call is tied to the view and is dropped if the view is gone by then.
        QMetaObject::invokeMethod(
            this, [this, label] { OnNameEditDone(label); }, Qt::QueuedConnection);
    });
}

// With null the painter falls back to m_defaultDisplay, while the wire and chip settings stay as
// they are. The wire settings are copied into the sheet, so a later change to them needs another
// call.
void CKD20View::SetPreferences(Preferences* prefs) {
    m_prefs = prefs;
    m_painter = std::make_unique<SheetPainter>(prefs ? prefs->display : m_defaultDisplay);
    m_sheet->SetSelectionColour(m_painter->GetSelectionColour());
    if (prefs) {
        m_sheet->WirePrefs() = prefs->wire;
        m_sheet->SetChipDefaults(
            ChipDefaults{prefs->chip.defaultFrequency, prefs->chip.offsetNullingDefault != 0});
    }
    InvalidateSheet();
}

SchematicSheet& CKD20View::GetSheet() {
    return *m_sheet;
}

GrafUtil* CKD20View::GetGrafUtil() const {
    return &m_sheet->GetLayer();
}

double CKD20View::GetZoom() const {
    return m_sheet->GetLayer().GetZoom();
}

// False when there is no state or the state does not take the command, so the caller can handle it
// otherwise.
bool CKD20View::RouteCommand(int commandId) {
    return m_state && m_state->OnCommand(commandId, 0);
}

// ---- zoom and scrolling --------------------------------------------------------------------

void CKD20View::ZoomIn() {
    setFocus();
    // The state is told before the scale changes, while its feedback still matches what is on the
    // screen; AfterZoom makes the closing call.
    if (m_state)
        m_state->BeforeScroll();
    m_sheet->ZoomIn();
    AfterZoom(m_sheet->GetLayer().GetScrollOrigin());
}

void CKD20View::ZoomOut() {
    setFocus();
    if (m_state)
        m_state->BeforeScroll();
    m_sheet->ZoomOut();
    AfterZoom(m_sheet->GetLayer().GetScrollOrigin());
}

// The layer kept the centre and scrolled there (ScrollTo, which widens the
// scroll range for the new zoom first). The state's feedback (a band, a
// wire's preview) follows at once, as after a scroll, on the sheet painted
// for the new zoom (laid out, its wires routed again).
void CKD20View::AfterZoom(IPoint) {
    UpdateScrollRange();
    SyncScrollOrigin();
    InvalidateSheet();
    if (m_state) {
        // Paints at once instead of waiting for the paint event, because AfterScroll works with
        // the positions that the paint settles.
        PaintSheet();
        m_state->AfterScroll();
    }
    emit zoomChanged(GetZoom());
}

// The scroll bars hold the true position and the layer follows them. Code that changes a bar or
// its range must end with this call.
void CKD20View::SyncScrollOrigin() {
    if (m_sheet)
        m_sheet->GetLayer().SetScrollOrigin(
            IPoint{horizontalScrollBar()->value(), verticalScrollBar()->value()});
}

void CKD20View::UpdateScrollRange() {
    if (!m_sheet)
        return;
    // The least extent, so that an empty sheet or one with small contents still has a fixed size.
    // Chips alone widen it.
    double right = kMinSheetWidth, bottom = kMinSheetHeight;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        const DRect r = c->GetSheetRect();
        right = std::max(right, std::max(r.left, r.right) + kSheetMargin);
        bottom = std::max(bottom, std::max(r.top, r.bottom) + kSheetMargin);
    }
    const IPoint extent = m_sheet->GetLayer().WorldToDevice(DPoint(right, bottom), false);
    const QSize page = viewport()->size();
    // The range is what does not fit: an extent that ends at pixel 900 in an 800-pixel viewport
    // scrolls from 0 to 100, and one that fits gives 0. A shrinking range can move the bar's
    // value, which is why callers sync the layer's origin afterwards.
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(extent.x) - page.width()));
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(extent.y) - page.height()));
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

IPoint CKD20View::ScrollTo(IPoint origin) {
    if (!m_sheet) // the layer is being made
        return IPoint{0, 0};
    // Comes first because setValue clamps to the current range, which may still belong to another
    // zoom.
    UpdateScrollRange();
    horizontalScrollBar()->setValue(static_cast<int>(origin.x));
    verticalScrollBar()->setValue(static_cast<int>(origin.y));
    SyncScrollOrigin();
    // Returns where the bars ended, not what was asked: a request for x = 500 with a maximum of
    // 200 yields 200.
    return IPoint{horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

IPoint CKD20View::GetScrollLimit() const {
    return IPoint{horizontalScrollBar()->maximum(), verticalScrollBar()->maximum()};
}

// Qt calls this when a bar's value changes. The distances are not used, since the new origin is
// read from the bars, and the base class is not called because the whole sheet is redrawn instead
// of shifted.
void CKD20View::scrollContentsBy(int, int) {
    if (!m_sheet)
        return;
    if (m_state)
        m_state->BeforeScroll();
    SyncScrollOrigin();
    InvalidateSheet();
    if (m_state)
        m_state->AfterScroll();
}

void CKD20View::wheelEvent(QWheelEvent* event) {
    event->ignore(); // the wheel does not scroll the sheet
}

void CKD20View::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const QSize s = viewport()->size();
    // The layer learns the new size before the scroll range is worked out from its coordinates.
    m_sheet->GetLayer().HandleSize(0, s.width(), s.height());
    UpdateScrollRange();
    SyncScrollOrigin();
    InvalidateSheet();
}

// ---- painting --------------------------------------------------------------------------------

void CKD20View::InvalidateSheet() {
    // Only marks and requests; several changes in one event end in a single redraw at the next
    // paint.
    m_sheetDirty = true;
    viewport()->update();
}

// The rectangle is ignored, as the sheet is redrawn as a whole. During a paint the request is
// dropped, since that paint already shows the change.
void CKD20View::Invalidate(const IRect&, bool) {
    if (!m_painting)
        InvalidateSheet();
}

// The sheet calls this and the next two hooks from its Paint. They go through m_painter each time,
// so SetPreferences can replace the painter without the sheet knowing.
void CKD20View::DrawChip(chip& c, GrafUtil& layer) {
    m_painter->DrawChip(c, layer);
}

void CKD20View::DrawCam(CAMg& cam, GrafUtil& layer) {
    m_painter->DrawCam(cam, layer);
}

void CKD20View::DrawResourceMeter(chip& c, GrafUtil& layer) {
    m_painter->DrawResourceMeter(c, layer);
}

void CKD20View::PaintSheet() {
    // Selected wires and labels take the display page's colour, as the CAMs do.
    m_sheet->SetSelectionColour(m_painter->GetSelectionColour());
    GrafTarget* target = m_backBuffer.Begin(viewport()->size());
    m_backBuffer.Fill(m_background);
    GrafUtil& layer = m_sheet->GetLayer();
    // Must be set before the layer gets the target and cleared after it is taken away, so that
    // nothing drawn or laid out in between invalidates the sheet.
    m_painting = true;
    layer.PushDC(target);
    m_sheet->Paint();
    // The layer has to let go of the target before End finishes the drawing that the target
    // belongs to.
    layer.PushDC(nullptr);
    m_painting = false;
    m_backBuffer.End();
    m_sheetDirty = false;
}

QImage CKD20View::Frame() const {
    // A copy: QImage shares its pixels until one side is drawn on, so the bands and the drag
    // picture do not reach the back buffer.
    QImage frame = m_backBuffer.Image();
    if (!m_overlay.IsEmpty())
        m_overlay.DrawInto(frame);
    if (!m_dragPicture.isNull()) {
        QPainter p(&frame);
        p.drawImage(m_dragPicturePos, m_dragPicture);
    }
    return frame;
}

DRect CKD20View::CircuitExtent() {
    GrafUtil& layer = m_sheet->GetLayer();
    bool any = false;
    DRect extent(0, 0, 0, 0);
    auto unite = [&](DRect r) {
        r.NormalizeRect();
        // A rectangle is skipped when it has neither width nor height. A straight horizontal wire,
        // 50 wide and 0 high, still counts.
        if (r.Width() <= 0 && r.Height() <= 0)
            return;
        // The first rectangle replaces the zero one; uniting with it would pull the sheet's origin
        // into every extent.
        extent = any ? DRect(std::min(extent.left, r.left), std::min(extent.top, r.top),
                             std::max(extent.right, r.right), std::max(extent.bottom, r.bottom))
                     : r;
        any = true;
    };
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        DRect r = c->GetSheetRect();
        r.NormalizeRect();
        // The type text above the chip and the name label below it lie outside the chip's own
        // rectangle, so their heights are added to keep them in view.
        unite(DRect(r.left, r.top - m_sheet->ChipTypeTextHeight(*c), r.right,
                    r.bottom + m_sheet->ChipNameLabelHeight(*c)));
        if (const ChipResourcePanel* panel = c->GetResourcePanel())
            if (!panel->GetShownRect().IsRectEmpty())
                unite(layer.DeviceToWorldRect(panel->GetShownRect()));
    }
    const CAMManager& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        CAMg* cam = *it;
        unite(cam->GetBounds());
        if (cam->GetObjectType() == kObjectIOCell)
            unite(SheetPainter::IOCellNameRect(*cam, layer));
    }
    for (CompoundWire* w : m_sheet->GetWires())
        unite(w->GetBounds());
    return extent;
}

void CKD20View::FitCircuitToWindow() {
    const QSize page = viewport()->size();
    const DRect extent = CircuitExtent();
    GrafUtil& layer = m_sheet->GetLayer();
    const double zoom = layer.GetZoom();
    // Leaves the zoom alone for an empty circuit, one that lies wholly left of or above the
    // origin, or a viewport that has no size yet.
    if (extent.right <= 0 || extent.bottom <= 0 || zoom <= 0 || page.isEmpty())
        return;
    // Pixels per sheet unit at zoom 1; a margin of one unit beyond the circuit.
    const DPoint unit(layer.GetScale().x / zoom, layer.GetScale().y / zoom);
    // Measured from the sheet's origin, not from the extent's left and top, because the view is
    // scrolled to the origin below. With 2 pixels per unit, an extent to 399 by 299 and a page of
    // 800 by 900 pixels, the widths give 800 / 800 = 1.0 and the heights 900 / 600 = 1.5; the
    // smaller value, 1.0, shows both whole.
    const double fit = std::min(page.width() / ((extent.right + 1) * unit.x),
                                page.height() / ((extent.bottom + 1) * unit.y));
    layer.SetZoom(std::clamp(fit, kFitLeastZoom, kFitLargestZoom), 0, 0); // then to the origin
    ScrollTo(IPoint{0, 0});
    m_sheet->m_rerouteOnDraw = true;
    InvalidateSheet();
    emit zoomChanged(GetZoom());
}

void CKD20View::paintEvent(QPaintEvent* event) {
    if (m_fitPending) {
        // Cleared before the fit, which itself requests a paint. The fit waits for this moment
        // because the viewport has its real size by now, and it marks the sheet dirty, so the
        // redraw follows below.
        m_fitPending = false;
        FitCircuitToWindow();
    }
    // While a CAM's parameter dialog runs the sheet shows its last drawing
    // (the CAM is half way between two settings).
    if (m_backBuffer.Image().size() != viewport()->size() ||
        (m_sheetDirty && !CAM_Dialog::s_dialogOpen))
        PaintSheet();
    QPainter p(viewport());
    // The copy that Frame makes is needed only while something lies over the sheet; otherwise the
    // exposed part comes straight from the buffer.
    if (m_overlay.IsEmpty() && m_dragPicture.isNull())
        p.drawImage(event->rect(), m_backBuffer.Image(), event->rect());
    else
        p.drawImage(event->rect(), Frame(), event->rect());
}

void CKD20View::UpdateNow() {
    // Paints before it returns, where update() would wait for the event loop.
    viewport()->repaint();
}

// ---- the document side -------------------------------------------------------------------------

void CKD20View::PostFileNew() {
    // An automation call starts the new circuit itself before it answers.
    if (m_doc && !m_doc->IsAutomationCall())
        QMetaObject::invokeMethod(
            m_doc, [doc = m_doc] { doc->OnFileNew(); }, Qt::QueuedConnection);
}

void CKD20View::ShowNotice(const std::string& notice) {
    // Notices add up while they are suppressed and are shown together by the next call that is
    // not: "A" suppressed and then "B" appear as "AB".
    m_noticeText += notice;
    if (m_noticeText.empty() || m_suppressNotices)
        return;
    HideSplashScreen();
    ShowMessageBox("Notice:\r\n\r\n" + m_noticeText, kCaption, kMbOk | kMbIconInformation);
    m_noticeText.clear();
}

// The document calls this after it has settled the path. An empty path gives a new circuit, with
// default chips if they are wanted, and any other path is loaded. On a failed load the function
// returns early with m_errorText set and a new circuit requested, so the closing steps do not run.
void CKD20View::OnInitialUpdate() {
    // What the other subsystems keep per circuit starts afresh (the C code
    // generator's function bank and options among them).
    Singleton<CircuitBlocks>::Instance().ResetAll();
    TakeFocus();
    // The state, the name editor and the command list may refer to objects of the old circuit, so
    // they are cleared before ResetForNewCircuit. No state exists until SetState below.
    m_state.reset();
    Singleton<CNameEdit>::Instance().DestroyWindow();
    Singleton<CommandManager>::Instance().Clear();
    m_sheet->ResetForNewCircuit();
    SetState(std::make_unique<EditState>(*this));
    // Must be empty before the load, because the document takes any text left here afterwards as a
    // failed open.
    m_errorText.clear();
    const std::string path = m_doc ? m_doc->GetPathName() : std::string();
    // A new circuit starts at zoom 1; an opened one is fitted to the window at
    // its first paint (FitCircuitToWindow).
    m_fitPending = false;
    if (path.empty() && GetZoom() != 1.0) {
        // Anchored at the corner, scrolled to the origin below: no centre for
        // the next Zoom In or Out to keep.
        m_sheet->GetLayer().SetZoom(1.0, 0, 0);
        emit zoomChanged(GetZoom());
    }
    ScrollTo(IPoint{0, 0});

    if (!path.empty()) {
        // The length is tested first, since size() - 4 would wrap round for a shorter path. The
        // comparison is case-sensitive: "a.KD2" is refused.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".kd2") != 0) {
            m_errorText = "Invalid file type.";
            ShowMessageBox(m_errorText, kCaption, kMbOk | kMbIconStop);
            PostFileNew();
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        OpenResult result;
        {
            // The assignment yields a reference to m_opening, which the guard binds; its
            // destructor clears the flag on every way out of the block, an exception included.
            struct Opening {
                bool& flag;
                ~Opening() { flag = false; }
            } opening{m_opening = true};
            result = OpenCircuit(*m_sheet, path);
        }
        QApplication::restoreOverrideCursor();
        if (!result.Ok()) {
            m_errorText = result.report;
            HideSplashScreen();
            ShowRtfMessage(result.report, nullptr, nullptr, kMbIconStop, true, "");
            PostFileNew();
            return;
        }
        EditState::ApplyActiveChipRule();
        // The fit is left to the first paint, when the window has its final size.
        m_fitPending = true;
        ShowNotice(result.notice);
    } else if (GetPlaceDefaultChips() && m_prefs) {
        try {
            if (m_autoplace) {
                // The board's chips, the first reported loaded last.
                m_autoplace = false;
                // The flag is dropped first, so the board's chips are placed once and later new
                // circuits get the default chip.
                const std::vector<std::string> names =
                    boardChipNames ? boardChipNames() : std::vector<std::string>();
                const int count = static_cast<int>(names.size());
                for (int i = 0; i < count; ++i) {
                    // Load orders count down: three names get 3, 2 and 1. A name without a known
                    // type is passed over and its number stays unused.
                    const int type = GetChipTypeFromName(names[static_cast<std::size_t>(i)]);
                    if (type >= 0)
                        m_sheet->CreateChip(type)->SetLoadOrder(count - i);
                }
            } else {
                m_sheet->CreateChip(m_prefs->chip.defaultChipType);
            }
        } catch (const KvError& e) {
            ShowMessageBox(e.what(), kCaption, kMbOk | kMbIconExclamation);
        }
        EditState::ApplyActiveChipRule();
    }
    m_sheet->m_rerouteOnDraw = true;
    UpdateScrollRange();
    SyncScrollOrigin();
    InvalidateSheet();
    // Comes after the load or the placing of chips, which may have set the flag through the
    // modified callback; a circuit just shown must not ask to be saved.
    m_sheet->SetModifiedFlag(false);
    if (onCircuitShown)
        onCircuitShown();
}

bool CKD20View::SaveCircuit(const std::string& path) {
    std::string error;
    // The leading :: picks the free function, not this method. On failure the reason stays in
    // m_errorText, and the document shows its own message.
    if (::SaveCircuit(*m_sheet, path, &error))
        return true;
    m_errorText = error;
    return false;
}

bool CKD20View::LoadAsUntitled(const std::string& path) {
    // The state is removed before the load replaces the objects it may point to, and a fresh one
    // is set whether or not the load succeeds, so the view keeps reacting to input. Path, title
    // and modified flag are left to CKD20Doc::OpenAsUntitled.
    m_state.reset();
    const OpenResult result = OpenCircuit(*m_sheet, path);
    SetState(std::make_unique<EditState>(*this));
    UpdateScrollRange();
    SyncScrollOrigin();
    InvalidateSheet();
    if (!result.Ok()) {
        m_errorText = result.report;
        ShowRtfMessage(result.report, nullptr, nullptr, kMbIconStop, true, "");
        return false;
    }
    EditState::ApplyActiveChipRule();
    m_fitPending = true;
    ShowNotice(result.notice);
    return true;
}

bool CKD20View::SetSuppressNotices(bool suppress) {
    const bool old = m_suppressNotices;
    m_suppressNotices = suppress;
    // The earlier value lets the caller restore it, which keeps nested suppressions working.
    return old;
}

// ---- GrafWindow ---------------------------------------------------------------------------------

ISize CKD20View::GetClientSize() {
    const QSize s = viewport()->size();
    return ISize{s.width(), s.height()};
}

void CKD20View::SetStatusText(const std::string& text, bool) {
    if (m_statusBar)
        m_statusBar->showMessage(QString::fromStdString(text));
    // Passed on even when no status bar is set.
    Feedback().StatusText(text);
}

std::string CKD20View::GetStatusText() {
    return m_statusBar ? m_statusBar->currentMessage().toStdString() : std::string();
}

int CKD20View::SetCursorResource(int resourceId) {
    // m_cursor is shared with SetCursorSystem, so the id returned is whatever either of the two
    // set last.
    const int old = m_cursor;
    m_cursor = resourceId;
    viewport()->setCursor(CursorShapeOf(resourceId));
    return old;
}

int CKD20View::SetCursorSystem(int systemCursorId) {
    const int old = m_cursor;
    m_cursor = systemCursorId;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (systemCursorId) {
    case CompoundWire::kCursorSizeWE:
        shape = Qt::SizeHorCursor;
        break;
    case CompoundWire::kCursorSizeNS:
        shape = Qt::SizeVerCursor;
        break;
    case CompoundWire::kCursorSizeAll:
        shape = Qt::SizeAllCursor;
        break;
    case CompoundWire::kCursorNo:
        shape = Qt::ForbiddenCursor;
        break;
    default:
        break;
    }
    viewport()->setCursor(shape);
    return old;
}

bool CKD20View::ChooseColour(KvColour& colour) {
    // Red sits in the lowest byte: 0x4080FF is red 255, green 128, blue 64. The same order is used
    // to pack the answer, and a cancelled dialog leaves colour as it was.
    const QColor start(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                       static_cast<int>((colour >> 16) & 0xFF));
    QColorDialog dialog(start, this);
    dialog.setWindowTitle("Color");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (Feedback().RunDialog(dialog) != QDialog::Accepted)
        return false;
    const QColor c = dialog.currentColor();
    colour = static_cast<KvColour>(c.red()) | (static_cast<KvColour>(c.green()) << 8) |
             (static_cast<KvColour>(c.blue()) << 16);
    return true;
}

// ---- ViewHost -----------------------------------------------------------------------------------

void CKD20View::SetState(std::unique_ptr<ViewState> state) {
    // The new state was built by the caller, so its constructor ran while the old state was still
    // current; a constructor must not count on the old one being gone.
    TakeFocus();
    m_state.reset(); // the old state undoes what it started
    // A plain assignment would put the new state into m_state before destroying the old one. With
    // the reset first, calls made from the old state's destructor cannot land in the new state.
    m_state = std::move(state);
}

void CKD20View::TakeFocus() {
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
}

void CKD20View::PostViewCommand(int commandId) {
    // Queued, so a state can ask for its own end from one of its handlers without being destroyed
    // in the middle of that call.
    QMetaObject::invokeMethod(
        this,
        [this, commandId] {
            // The installed handler gets the command first. If it declines, ending the state is
            // the one command the view carries out itself; others are dropped.
            if (m_runCommand && m_runCommand(commandId))
                return;
            if (commandId == kCommandEndState)
                EndCurrentState();
        },
        Qt::QueuedConnection);
}

void CKD20View::SetViewTimer(int timerId, int milliseconds) {
    // A reference into the map: an unknown id creates an empty slot, which is filled below, and a
    // known id reuses its timer, so start() simply restarts it with the new interval.
    QTimer*& timer = m_timers[timerId];
    if (!timer) {
        timer = new QTimer(this);
        // Looks up the state at each tick, so after a change of state the new one receives the
        // ticks. The timer repeats until KillViewTimer.
        connect(timer, &QTimer::timeout, this, [this, timerId] {
            if (m_state)
                m_state->OnViewTimer(timerId);
        });
    }
    timer->start(milliseconds);
}

void CKD20View::KillViewTimer(int timerId) {
    auto it = m_timers.find(timerId);
    // Stopped but kept for the next SetViewTimer; the destructor deletes it.
    if (it != m_timers.end())
        it->second->stop();
}

IPoint CKD20View::GetCursorPosition() const {
    // The result may lie outside the viewport, with negative values or values beyond its size, so
    // callers that need a point on the sheet must check it.
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    return IPoint{p.x(), p.y()};
}

void CKD20View::PlaySoundFile(const std::string& path) {
    if (m_prefs && !m_prefs->display.soundOn)
        return;
    // The path is relative to the program folder. A sound that cannot be played is replaced by a
    // beep; without preferences, sound counts as on.
    if (!Feedback().PlaySound(Folders::ProgramFolder() + path))
        Feedback().Beep();
}

namespace {
QColor ColourOf(KvColour c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The pictures of the wire menu: a colour swatch (the custom one in its grey
// frame) or the path of a route method.
QIcon MenuBitmap(int id) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QRect swatch(2, 2, 11, 11);
    switch (id) {
    case CompoundWire::kBitmapGreen:
        p.fillRect(swatch, ColourOf(kWireGreen));
        break;
    case CompoundWire::kBitmapYellow:
        p.fillRect(swatch, ColourOf(kWireYellow));
        break;
    case CompoundWire::kBitmapBlue:
        p.fillRect(swatch, ColourOf(kWireBlue));
        break;
    case CompoundWire::kBitmapCustom:
        p.setPen(ColourOf(0xC0C0C0));
        p.drawRect(swatch);
        // The outline drawn around the swatch covers pixels 2 to 13, and this fill covers 3 to 12,
        // so the grey frame stays visible.
        p.fillRect(swatch.adjusted(1, 1, 0, 0),
                   ColourOf(Singleton<WireColours>::Instance().customWireColour));
        break;
    default: {
        const int* methods = CompoundWire::kBitmapRouteMethod;
        QPen pen(Qt::black, 2);
        p.setPen(pen);
        // y grows downwards, so the three pictures are a straight diagonal, up and then right, and
        // right and then up. Any other id gives an empty icon.
        if (id == methods[0])
            p.drawLine(2, 13, 13, 2);
        else if (id == methods[1])
            p.drawPolyline(QPolygon({QPoint(3, 13), QPoint(3, 3), QPoint(13, 3)}));
        else if (id == methods[2])
            p.drawPolyline(QPolygon({QPoint(3, 13), QPoint(13, 13), QPoint(13, 3)}));
        else
            return {};
        break;
    }
    }
    p.end();
    return QIcon(pixmap);
}

void FillMenu(QMenu& into, const std::vector<ContextMenuItem>& items) {
    for (const ContextMenuItem& item : items) {
        if (item.IsPopup()) {
            QMenu* popup = into.addMenu(QString::fromStdString(item.text));
            if (item.bitmap)
                popup->menuAction()->setIcon(MenuBitmap(item.bitmap));
            // Submenus are filled by the same function, to any depth.
            FillMenu(*popup, item.children);
            continue;
        }
        if (item.id == 0) {
            into.addSeparator();
            continue;
        }
        QAction* a = into.addAction(QString::fromStdString(item.text));
        // The id is attached to the action as its data, so a chosen action can be traced back to
        // its command.
        a->setData(item.id);
        a->setStatusTip(QString::fromUtf8(kd20::CommandStatusTip(item.id)));
        a->setEnabled(!item.greyed);
        // Checkable only when checked, so an unchecked item shows no empty box.
        a->setCheckable(item.checked);
        a->setChecked(item.checked);
        if (item.bitmap)
            a->setIcon(MenuBitmap(item.bitmap));
    }
}
} // namespace

int CKD20View::RunContextMenu(const ContextMenu& menu, int x, int y) {
    QMenu popup(this);
    popup.setTitle(QString::fromStdString(menu.title));
    FillMenu(popup, menu.Items());
    // The status bar shows the text of the item under the mouse, as it does for
    // the menu bar's, and its own message again when the menu closes.
    const QString before = m_statusBar ? m_statusBar->currentMessage() : QString();
    QList<QMenu*> menus = popup.findChildren<QMenu*>();
    // findChildren returns the submenus at all depths but not the popup itself, which is added by
    // hand so that its own items show their status text too.
    menus.prepend(&popup);
    for (QMenu* m : menus)
        connect(m, &QMenu::hovered, this, [this](QAction* a) {
            if (m_statusBar)
                m_statusBar->showMessage(a->statusTip());
        });
    // x and y are viewport pixels. The call lasts until the menu closes, which is why the earlier
    // status text can be put back right after it.
    const int chosen = Feedback().RunMenu(popup, viewport()->mapToGlobal(QPoint(x, y)));
    if (m_statusBar)
        m_statusBar->showMessage(before);
    return chosen;
}

void CKD20View::DrawFocusRect(const IRect& r) {
    OverlayShape band;
    band.kind = OverlayShape::Rect;
    band.box = r;
    band.style = kPenDot;
    m_overlay.Toggle(band);
    // Requests a paint without marking the sheet dirty: the band lives in the overlay, so moving
    // it costs a copy of the buffer and no redraw of the circuit. The two methods below work the
    // same way.
    viewport()->update();
}

void CKD20View::DrawRubberPath(const std::vector<IPoint>& points, KvColour colour) {
    OverlayShape path;
    path.kind = OverlayShape::Polyline;
    path.path = points;
    path.colour = colour;
    m_overlay.Toggle(path);
    viewport()->update();
}

void CKD20View::DrawRubberMarker(const IRect& box, KvColour colour) {
    OverlayShape marker;
    marker.kind = OverlayShape::Ellipse;
    marker.box = box;
    marker.colour = colour;
    marker.filled = true;
    m_overlay.Toggle(marker);
    viewport()->update();
}

void CKD20View::Post(std::function<void()> task) {
    // The task runs from the event loop after the current handler, and not at all if the view has
    // been destroyed by then.
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

// The outlines of the selected chips, CAMs and wires within the bounds (device
// pixels), as a picture of the bounds' size; null when it would be empty or huge.
QImage CKD20View::SelectionOutlines(const IRect& bounds) const {
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // At 4 bytes a pixel, a picture of 8192 by 8192 already takes 256 MiB.
    constexpr long kLargest = 8192;
    if (width <= 0 || height <= 0 || width > kLargest || height > kLargest)
        return QImage();
    QImage picture(static_cast<int>(width), static_cast<int>(height),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // Objects report viewport pixels; the shift puts the bounds' top-left corner at the picture's
    // (0, 0).
    p.translate(-static_cast<double>(bounds.left), -static_cast<double>(bounds.top));
    const KvColour colour = m_sheet->GetSelectionColour();
    p.setPen(QPen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF), 1));
    auto rect = [&p](const IRect& r) {
        // An IRect ends before its right and bottom, while a QRect made of two points includes
        // both: 10 to 20 becomes 10 to 19, still 10 pixels wide.
        p.drawRect(QRect(QPoint(static_cast<int>(r.left), static_cast<int>(r.top)),
                         QPoint(static_cast<int>(r.right) - 1, static_cast<int>(r.bottom) - 1))
                       .normalized());
    };
    GrafUtil& layer = m_sheet->GetLayer();
    for (Drawable* obj : Singleton<SelectionManager>::Instance().GetObjects()) {
        switch (obj->GetObjectType()) {
        case kObjectChip: {
            int l = 0, t = 0, r = 0, b = 0;
            static_cast<chip*>(obj)->GetDeviceRect(l, t, r, b);
            rect(IRect{l, t, r, b});
            break;
        }
        case kObjectCam:
        case kObjectIOCell:
            rect(static_cast<CAMg*>(obj)->GetSymbolExtent());
            break;
        case kObjectCompoundWire: {
            QPolygon line;
            for (const DPoint& point : static_cast<CompoundWire*>(obj)->GetPoints()) {
                const IPoint d = layer.WorldToDevice(point, true);
                line << QPoint(static_cast<int>(d.x), static_cast<int>(d.y));
            }
            p.drawPolyline(line);
            break;
        }
        default:
            break;
        }
    }
    return picture;
}

void CKD20View::ShowObstacles() {
    // The rectangles are drawn into the back buffer itself, so it must hold the current sheet
    // first. They stay visible until the next PaintSheet.
    if (m_sheetDirty || m_backBuffer.Image().size() != viewport()->size())
        PaintSheet();
    GrafTarget* target = m_backBuffer.Begin(viewport()->size());
    target->SetPen(PenSpec{kColourWhite, 1, kPenSolid});
    target->SetBrush(BrushSpec{});
    const GrafUtil& layer = m_sheet->GetLayer();
    for (const AvoidanceObject& record : *m_sheet->GetAvoidanceObjects()) {
        DRect r = record.rect;
        r.NormalizeRect();
        target->Rectangle(layer.WorldToDeviceRect(r, true), true, false);
    }
    m_backBuffer.End();
    viewport()->update();
}

// The clipboard's picture of the selection: the selected objects alone within
// the bounds, on white or on black.
QImage CKD20View::SelectionBitmap(const IRect& bounds, bool onBlack) {
    const QRect area = QRect(QPoint(static_cast<int>(bounds.left), static_cast<int>(bounds.top)),
                             QPoint(static_cast<int>(bounds.right) - 1,
                                    static_cast<int>(bounds.bottom) - 1))
                           .normalized();
    if (area.isEmpty())
        return QImage();
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(onBlack ? Qt::black : Qt::white);
    QPainter p(&picture);
    p.translate(-area.topLeft());
    QtGrafTarget target(&p);
    GrafUtil& layer = m_sheet->GetLayer();
    // Borrows the layer for a picture of its own: with m_painting set, the drawing does not
    // invalidate the sheet, and the layer is given back before the painter ends.
    m_painting = true;
    layer.PushDC(&target);
    Singleton<SelectionManager>::Instance().DrawSelectionPicture();
    layer.PushDC(nullptr);
    m_painting = false;
    p.end();
    return picture;
}

// The selected objects alone, drawn unselected on black, within the area;
// black is transparent.
QImage CKD20View::SelectionPicture(const QRect& area) {
    GrafBackBuffer buffer;
    // Drawn at the viewport's size, so that the objects keep their screen positions, and cut down
    // to the area afterwards.
    GrafTarget* target = buffer.Begin(viewport()->size());
    buffer.Fill(0);
    GrafUtil& layer = m_sheet->GetLayer();
    m_painting = true;
    layer.PushDC(target);
    Singleton<SelectionManager>::Instance().DrawSelectionPicture();
    layer.PushDC(nullptr);
    m_painting = false;
    buffer.End();
    QImage picture = buffer.Image().copy(area).convertToFormat(QImage::Format_ARGB32);
    // Turns the black background transparent: a pixel 0xFF000000 has no colour bits and becomes 0.
    // Black parts of the objects become transparent as well.
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0)
                line[x] = 0;
    }
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The moved selection's picture: the selected objects as painted within the bounds.
bool CKD20View::BeginSelectionImage(const IRect& bounds, IPoint hotSpot, IPoint at) {
    // The selection is drawn at its current positions below, so a stale sheet is painted first to
    // bring layout and wires up to date.
    if (m_sheetDirty)
        PaintSheet();
    const QRect area = QRect(QPoint(static_cast<int>(bounds.left), static_cast<int>(bounds.top)),
                             QPoint(static_cast<int>(bounds.right) - 1,
                                    static_cast<int>(bounds.bottom) - 1))
                           .intersected(QRect(QPoint(0, 0), m_backBuffer.Image().size()));
    if (area.isEmpty()) {
        // Nothing of it is visible yet (a new chip made off the visible part,
        // pasted objects): the outlines of the selected objects follow the pointer.
        m_selectionPicture = m_dragPicture = SelectionOutlines(bounds);
        // The outlines cover the whole bounds with nothing cut off, so the hot spot is used as
        // given.
        m_dragHotSpot = QPoint(static_cast<int>(hotSpot.x), static_cast<int>(hotSpot.y));
        MoveSelectionImage(at);
        return true;
    }
    const QImage picture = SelectionPicture(area);
    // Half transparent, as a drag image.
    QImage faded(picture.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    {
        QPainter p(&faded);
        p.setOpacity(0.6);
        p.drawImage(0, 0, picture);
    }
    // Two copies are held: m_dragPicture is what Frame shows, and m_selectionPicture lets
    // ShowSelectionImage bring it back after a hide.
    m_selectionPicture = faded;
    m_dragPicture = faded;
    // The picture may have been cut at the viewport's edge, so the hot spot moves by the part
    // lost. With bounds from -30 and an area from 0, a hot spot at 50 becomes 50 - 30 = 20, and
    // the objects stay under the pointer.
    m_dragHotSpot = QPoint(static_cast<int>(hotSpot.x) - (area.left() - static_cast<int>(bounds.left)),
                           static_cast<int>(hotSpot.y) - (area.top() - static_cast<int>(bounds.top)));
    MoveSelectionImage(at);
    return true;
}

void CKD20View::MoveSelectionImage(IPoint at) {
    // A hidden picture is not moved; ShowSelectionImage gives it a new position when it returns.
    if (m_dragPicture.isNull())
        return;
    Move(at);
}

bool CKD20View::HideSelectionImage() {
    m_dragPicture = QImage();
    viewport()->update();
    return true;
}

bool CKD20View::ShowSelectionImage(IPoint at) {
    // No picture is not an error: after EndSelectionImage there is nothing to bring back, and the
    // answer is still true.
    if (m_selectionPicture.isNull())
        return true;
    m_dragPicture = m_selectionPicture;
    Move(at);
    return true;
}

void CKD20View::EndSelectionImage() {
    m_selectionPicture = QImage();
    End();
}

void CKD20View::SetWaitCursor(bool on) {
    // Qt stacks override cursors, so each one set needs exactly one restore. Repeated calls with
    // the same value are ignored to keep the two in balance.
    if (on == m_waitCursor)
        return;
    m_waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool CKD20View::IsErrorBeepOn() const {
    return !m_prefs || m_prefs->display.soundOn;
}

void CKD20View::Beep() {
    Feedback().Beep();
}

bool CKD20View::CreateChipToPlace(int chipType) {
    chip* c = nullptr;
    try {
        // Made with its top-left corner at the pointer when the pointer is
        // over the view, else at the visible part's top-left corner.
        IPoint cursor = GetCursorPosition();
        const QSize size = viewport()->size();
        // A pointer off the view, for example over a toolbar, would put the chip out of sight; (0,
        // 0) is the corner of the visible part, and DeviceToWorld turns it into a sheet position.
        if (cursor.x < 0 || cursor.y < 0 || cursor.x >= size.width() || cursor.y >= size.height())
            cursor = IPoint{0, 0};
        const DPoint at = m_sheet->GetLayer().DeviceToWorld(cursor.x, cursor.y, true);
        c = m_sheet->NewChipAt(chipType, at.x, at.y);
    } catch (const KvError& e) {
        ShowMessageBox(e.what(), kCaption, kMbOk | kMbIconExclamation);
        return false;
    }
    // The chip is laid out before the drag starts, since the drag works with its place on the
    // screen.
    m_sheet->LayOut();
    InvalidateSheet();
    // In any other state the chip simply stays where it was made, and the result is still true.
    if (auto* edit = dynamic_cast<EditState*>(m_state.get()))
        edit->StartChipDrag(c);
    return true;
}

void CKD20View::EndCurrentState() {
    // EditState is the resting state; the state being ended undoes its own work when SetState
    // destroys it.
    SetState(std::make_unique<EditState>(*this));
    InvalidateSheet();
}

double CKD20View::GetLargestChipClock() const {
    const IPoint p = GetCursorPosition();
    // The chip under the pointer is passed on as a hint; null stands for no chip there or no
    // state.
    const chip* under = m_state ? m_state->ChipAt(static_cast<int>(p.x), static_cast<int>(p.y), 0)
                                : nullptr;
    return LargestChipClock(under);
}

int CKD20View::ContextHelpTopicAt(QPoint viewportPoint) const {
    const int x = viewportPoint.x(), y = viewportPoint.y();
    Drawable* object = m_state ? m_state->ObjectAt(x, y, 0) : nullptr;
    const bool chipUnder = m_state && m_state->ChipAt(x, y, 0);
    // -1 stands for "not a label"; the cast also gives null when there is no object at all.
    int labelHelpId = -1;
    if (const auto* label = dynamic_cast<const EditableText*>(object))
        labelHelpId = label->GetHelpId();
    const int topic =
        WhatsThisTopic(object ? object->GetObjectType() : kObjectNone, chipUnder, labelHelpId);
    // A label without a topic of its own answers as the sheet does.
    return topic < 0 ? WhatsThisTopic(kObjectNone, false, -1) : topic;
}

void CKD20View::OnNameEditDone(EditableText* label) {
    // A refused edit is signalled by a sound instead of a message box, and the sheet is redrawn
    // either way because the edit control has covered part of it.
    if (!Singleton<CNameEdit>::Instance().FinishEdit(label))
        PlaySoundFile(kErrorSound);
    InvalidateSheet();
}

// ---- the drag picture of a label ------------------------------------------------------------

bool CKD20View::Begin(EditableText& label, IPoint hotSpot, IPoint at) {
    const IRect r = label.GetBoundingRect();
    // A label without an area has nothing to drag, and any picture already shown stays untouched.
    if (r.IsRectEmpty())
        return false;
    QImage picture(static_cast<int>(r.Width()), static_cast<int>(r.Height()),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(label.IsTransparent() ? QColor(Qt::transparent)
                                       : ToQColor(label.GetBackgroundColour()));
    {
        // The block ends the painter before the picture is stored below, and the layer drops the
        // target before that target goes out of scope.
        QPainter painter(&picture);
        QtGrafTarget target(&painter);
        GrafUtil& layer = label.Layer();
        layer.PushDC(&target);
        label.DrawDragPicture(layer);
        layer.PushDC(nullptr);
    }
    m_dragPicture = picture;
    m_dragPicturePos = QPoint(static_cast<int>(at.x - hotSpot.x), static_cast<int>(at.y - hotSpot.y));
    m_dragHotSpot = QPoint(static_cast<int>(hotSpot.x), static_cast<int>(hotSpot.y));
    viewport()->update();
    return true;
}

void CKD20View::Move(IPoint at) {
    // The hot spot stays under the pointer: at (100, 80) with a hot spot of (10, 5) the picture's
    // corner goes to (90, 75).
    m_dragPicturePos = QPoint(static_cast<int>(at.x), static_cast<int>(at.y)) - m_dragHotSpot;
    viewport()->update();
}

void CKD20View::End() {
    // Leaves m_selectionPicture alone; for a moved selection, EndSelectionImage clears that as
    // well.
    m_dragPicture = QImage();
    viewport()->update();
}

// ---- input ---------------------------------------------------------------------------------------

void CKD20View::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int flags = MouseFlags(event->buttons(), event->modifiers());
    if (!m_state)
        return;
    // Other buttons, the middle one among them, start nothing, but they still appear in the flags.
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        m_state->OnLButtonDown(flags, p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        m_state->OnRButtonDown(flags, p.x(), p.y());
    }
}

void CKD20View::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !m_state)
        return;
    setFocus(Qt::MouseFocusReason);
    // Qt sends this event in place of the second press, so the state sees down, up, double click,
    // up and no second OnLButtonDown.
    m_state->OnLButtonDblClk(MouseFlags(event->buttons(), event->modifiers()), p.x(), p.y());
}

void CKD20View::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // At a release Qt no longer lists the released button, so the flags name just the buttons that
    // are still down.
    const int flags = MouseFlags(event->buttons(), event->modifiers());
    if (!m_state)
        return;
    if (event->button() == Qt::LeftButton)
        m_state->OnLButtonUp(flags, p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        m_state->OnRButtonUp(flags, p.x(), p.y());
}

void CKD20View::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (m_state)
        m_state->OnMouseMove(MouseFlags(event->buttons(), event->modifiers()), p.x(), p.y());
}

void CKD20View::keyPressEvent(QKeyEvent* event) {
    if (!m_state) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int repeat = 1; // one message a key press, auto-repeated or not
    const int flags = MouseFlags(Qt::NoButton, event->modifiers());
    // A key can produce two calls: pressing A without Shift gives OnKeyDown with 65 and then
    // OnChar with 97. The key comes first, so if it changes the state, the character goes to the
    // new one.
    if (const int key = VirtualKeyOf(event->key()))
        m_state->OnKeyDown(key, repeat, flags);
    // Control characters are held back except return and backspace: Escape (0x1B) and Ctrl+C
    // (0x03) reach the state through OnKeyDown alone.
    for (const QChar ch : event->text())
        if (ch.unicode() >= 0x20 || ch.unicode() == '\r' || ch.unicode() == '\b')
            m_state->OnChar(ch.unicode(), repeat, flags);
}

void CKD20View::keyReleaseEvent(QKeyEvent* event) {
    if (m_state)
        if (const int key = VirtualKeyOf(event->key()))
            m_state->OnKeyUp(key, 1, MouseFlags(Qt::NoButton, event->modifiers()));
}

// A popup menu of the view itself (an object's or the sheet's context menu,
// the drag's Copy Here / Move Here) takes the keyboard while it shows; the
// view has not lost the focus, and the command chosen there finds the edit
// state and the selection as they were.
bool CKD20View::IsOwnPopupShowing() const {
    // Climbs the parents, so a submenu of the view's own menu is recognised too, while a popup of
    // the menu bar is not.
    for (const QWidget* w = QApplication::activePopupWidget(); w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void CKD20View::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason && IsOwnPopupShowing())
        return;
    if (m_state && m_state->EndsOnFocusLoss())
        PostViewCommand(kCommandEndState);
}

namespace {
// The first .cam file of a drag's data, or "".
std::string CamFileOf(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    // Other files in the same drag are passed over, and the ending may be in any case, such as
    // "X.CAM"; of several .cam files the first one counts.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && url.toLocalFile().endsWith(".cam", Qt::CaseInsensitive))
            return url.toLocalFile().toStdString();
    return {};
}
} // namespace

void CKD20View::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted only when a handler is installed, so the pointer does not promise a drop that
    // nobody would take.
    if (m_camFileDropped && !CamFileOf(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        QAbstractScrollArea::dragEnterEvent(event);
}

// A .cam file dropped onto the view: a new CAM that follows the pointer.
void CKD20View::dropEvent(QDropEvent* event) {
    const std::string path = CamFileOf(event->mimeData());
    if (path.empty() || !m_camFileDropped) {
        QAbstractScrollArea::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // Queued with its own copy of the path, so the drop is finished with its source before the new
    // CAM starts to follow the pointer.
    QMetaObject::invokeMethod(
        this, [this, path] { m_camFileDropped(path); }, Qt::QueuedConnection);
}

// Tool tips: the information text of the object under the pointer.
bool CKD20View::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && !m_toolTips) {
        // With tips switched off, the event is consumed and a tip still on the screen is removed.
        QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::ToolTip && m_state) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Viewport events carry viewport positions, which are the coordinates the state's hit test
        // expects.
        Drawable* object = m_state->ObjectAt(help->pos().x(), help->pos().y(), 0);
        if (!object) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // The last argument is the display time in milliseconds, so the tip stays for up to 32
        // seconds, which leaves time to read a long text.
        QToolTip::showText(help->globalPos(), QString::fromStdString(object->GetInfoText()),
                           viewport(), QRect(), 32000);
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
