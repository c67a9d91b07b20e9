/*
 * Draws world coordinates on a stack of device targets, using the zoom, the scroll origin and
 * either a base scale or, in Plot mapping, the client size. Pen, brush and modes are stored as the
 * caller chose them; substitutes for printing are worked out only when state goes to a target, and
 * the state is sent again when the top target or the printing flag changes. Fonts travel with each
 * text call instead. Drawn text is also reported word by word to a log while that log is
 * listening. The recording target at the end turns drawing calls into text lines and measures text
 * with a fixed cell.
 */
#include "foundation/GrafUtil.h"

#include "foundation/DrawnTextLog.h"

#include "foundation/KvAssert.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 10.0;

// The bounds of the rectangle turned counter-clockwise about the point by
// tenths of a degree (a text's escapement).
IRect TurnedAbout(const IRect& r, IPoint centre, int tenths) {
    const double a = tenths / 10.0 * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    for (const auto& [px, py] : {std::pair<long, long>{r.left, r.top}, {r.right, r.top},
                                 {r.left, r.bottom}, {r.right, r.bottom}}) {
        const double dx = static_cast<double>(px - centre.x);
        const double dy = static_cast<double>(py - centre.y);
        // Device y grows downward, so the sine terms have the opposite signs to the usual formula.
        // At 900 tenths about (0,0) the corner (10,0) lands on (0,-10), which is straight up on
        // the screen.
        const double x = centre.x + dx * c + dy * s;
        const double y = centre.y - dx * s + dy * c;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    return IRect{std::lround(minX), std::lround(minY), std::lround(maxX), std::lround(maxY)};
}

std::string PointText(IPoint p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

std::string RectText(const IRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Writes six hex digits from the highest down and drops the bits above them, so 0xFF8000 becomes
// "#FF8000".
std::string ColourText(KvColour c) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "#";
    for (int shift = 20; shift >= 0; shift -= 4)
        s.push_back(digits[(c >> shift) & 0xF]);
    return s;
}

} // namespace

// A null target passes here because ApplyStateTo skips it, but GetTarget requires a real one, so
// one must be pushed before the first pen, brush or drawing call.
GrafUtil::GrafUtil(GrafTarget* target, GrafWindow* window, Mapping mapping)
    : m_window(window), m_mapping(mapping) {
    m_targets.push_back(target);
    if (m_window)
        m_client = m_window->GetClientSize();
    ApplyStateTo(target);
}

// --- mapping ---------------------------------------------------------------

void GrafUtil::SetBaseScale(double sx, double sy) {
    // World positions are found by dividing by the scale, so neither factor may be zero.
    KV_ASSERT(sx > 0.0 && sy > 0.0);
    m_baseX = sx;
    m_baseY = sy;
}

DPoint GrafUtil::ScaleAt(double zoom) const {
    // In Plot mapping 100 world units fill the client area at zoom 1. A client of 800 by 600 at
    // zoom 2 gives 16 and 12 pixels per unit.
    if (m_mapping == Mapping::Plot) {
        const ISize c = GetClientSize();
        // A window not yet shown has no size; keep the scale finite.
        const double w = std::max<long>(c.cx, 1), h = std::max<long>(c.cy, 1);
        return DPoint(w / 100.0 * zoom, h / 100.0 * zoom);
    }
    return DPoint(m_baseX * zoom, m_baseY * zoom);
}

DPoint GrafUtil::GetScale() const {
    return ScaleAt(m_zoom);
}

// Changes the zoom while keeping the world point under the anchor at the same device position, as
// far as scrolling allows. The anchor (-1,-1) means the middle of the client area. Plot mapping
// has no scroll origin, so there only the factor changes.
void GrafUtil::SetZoom(double zoom, long anchorX, long anchorY) {
    // std::clamp would hand NaN through, and every later conversion would then yield NaN or 0.
    if (std::isnan(zoom))
        return;
    const double z = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (m_mapping == Mapping::Plot) {
        m_zoom = z;
        return;
    }
    IPoint anchor{anchorX, anchorY};
    const bool centred = anchorX == -1 && anchorY == -1;
    const ISize client = GetClientSize();
    if (centred)
        anchor = IPoint{client.cx / 2, client.cy / 2};
    // This has to be read before m_zoom changes, since DeviceToWorld uses the current scale.
    DPoint fixed = DeviceToWorld(anchor.x, anchor.y, true);
    // A window at its scroll limit may refuse the wanted origin, and the visible middle then
    // differs from the intended one. While neither origin nor client size has changed since, the
    // intended centre is used again, so zooming out and back in by centred steps does not drift.
    if (centred && m_zoomCentreKept && m_origin == m_zoomOrigin && client == m_zoomClient)
        fixed = m_zoomCentre; // where the last zoom stopped short, not where the view stopped
    m_zoom = z;
    const DPoint s = GetScale();
    // With a base scale of 1, origin 0 and anchor 100, going from zoom 1 to 2 gives 100 * 2 - 100
    // = 100: world 100 still shows at device 100. Negative origins are cut to 0.
    IPoint origin{std::max(0L, RoundToLong(fixed.x * s.x) - anchor.x),
                  std::max(0L, RoundToLong(fixed.y * s.y) - anchor.y)};
    m_origin = m_window ? m_window->ScrollTo(origin) : origin;
    // A zoom about a given anchor clears this flag, so the next centred zoom starts from what is
    // then visible.
    m_zoomCentreKept = centred;
    m_zoomCentre = fixed;
    // Stores the origin the window accepted, not the one requested; otherwise the comparison in
    // the next centred zoom would fail after each refused scroll.
    m_zoomOrigin = m_origin;
    m_zoomClient = client;
}

// The product is rounded before the whole-pixel origin is subtracted. Scrolling therefore shifts
// everything by the same number of pixels, and gaps between shapes do not change by one.
IPoint GrafUtil::WorldToDevice(const DPoint& p, bool subtractOrigin) const {
    const DPoint s = GetScale();
    IPoint d{RoundToLong(p.x * s.x), RoundToLong(p.y * s.y)};
    if (subtractOrigin) {
        d.x -= m_origin.x;
        d.y -= m_origin.y;
    }
    return d;
}

IRect GrafUtil::WorldToDeviceRect(const DRect& r, bool subtractOrigin) const {
    // Each corner is converted by itself instead of adding a rounded width, so two rectangles that
    // share a world edge also share the device edge.
    const IPoint a = WorldToDevice(DPoint(r.left, r.top), subtractOrigin);
    const IPoint b = WorldToDevice(DPoint(r.right, r.bottom), subtractOrigin);
    return IRect{a.x, a.y, b.x, b.y};
}

DPoint GrafUtil::DeviceToWorld(long x, long y, bool addOrigin) const {
    const DPoint s = GetScale();
    double dx = static_cast<double>(x), dy = static_cast<double>(y);
    if (addOrigin) {
        dx += static_cast<double>(m_origin.x);
        dy += static_cast<double>(m_origin.y);
    }
    return DPoint(dx / s.x, dy / s.y);
}

DRect GrafUtil::DeviceToWorldRect(const IRect& r, bool addOrigin) const {
    const DPoint a = DeviceToWorld(r.left, r.top, addOrigin);
    const DPoint b = DeviceToWorld(r.right, r.bottom, addOrigin);
    return DRect(a.x, a.y, b.x, b.y);
}

DPoint GrafUtil::GetPixelSize() const {
    const DPoint s = GetScale();
    return DPoint(1.0 / s.x, 1.0 / s.y);
}

// The scroll origin is a whole number of pixels and cannot affect the rounding, so it is left out.
// At scale 4, x = 1.1 becomes 4.4, then 4, then 1.0.
DPoint GrafUtil::SnapToPixel(const DPoint& p) const {
    const DPoint s = GetScale();
    return DPoint(static_cast<double>(RoundToLong(p.x * s.x)) / s.x,
                  static_cast<double>(RoundToLong(p.y * s.y)) / s.y);
}

void GrafUtil::SetAspectRatio(double r) {
    // Zero, negative, NaN and infinite ratios leave the old value in place, because the two
    // functions below divide by it.
    if (r > 0.0 && std::isfinite(r))
        m_aspect = r;
}

DPoint GrafUtil::ApplyAspectRatio(const DPoint& p) const {
    // One axis is shrunk and the other left alone: ratio 2 turns (10,10) into (10,5), ratio 0.5
    // turns it into (5,10). RemoveAspectRatio undoes this only with the same ratio still set.
    return m_aspect >= 1.0 ? DPoint(p.x, p.y / m_aspect) : DPoint(p.x * m_aspect, p.y);
}

DPoint GrafUtil::RemoveAspectRatio(const DPoint& p) const {
    return m_aspect >= 1.0 ? DPoint(p.x, p.y * m_aspect) : DPoint(p.x / m_aspect, p.y);
}

// Takes the origin as given without telling the window, whereas ScrollToPosition lets the window
// move and limit it.
void GrafUtil::SetScrollOrigin(IPoint origin) {
    if (m_mapping == Mapping::Sheet)
        m_origin = origin;
}

// The result is the origin before the call, suited to scrolling back later; it does not tell how
// far the window went.
IPoint GrafUtil::ScrollToPosition(IPoint origin) {
    const IPoint previous = m_origin;
    if (m_mapping == Mapping::Sheet)
        m_origin = m_window ? m_window->ScrollTo(origin) : origin;
    return previous;
}

void GrafUtil::HandleSize(int sizeType, long width, long height) {
    m_client = ISize{std::max(0L, width), std::max(0L, height)};
}

ISize GrafUtil::GetClientSize() const {
    // While an external target is active, the size given to BeginExternalTarget counts instead of
    // the window's, and the Plot scale follows it.
    if (m_window && !m_external)
        return m_window->GetClientSize();
    return m_client;
}

// --- drawing state -----------------------------------------------------------

int GrafUtil::SetDrawMode(int mode) {
    // The mode the caller chose, not the copy mode that printing forces, so
    // that restoring it after a print leaves the chosen mode in place.
    const int previous = m_drawMode;
    // A mode outside 1 to 16 is ignored, and the return value looks the same as for an accepted
    // one.
    if (mode < 1 || mode > 16)
        return previous;
    m_drawMode = mode;
    GetTarget()->SetRasterMode(EffectiveDrawMode());
    return previous;
}

int GrafUtil::GetDrawMode() const {
    return EffectiveDrawMode();
}

// Only the flag changes here; the stored pen and brush keep the caller's colours. Sending the
// state again makes the substitutes take effect at once, and switching back brings the chosen
// colours back.
bool GrafUtil::SetPrinting(bool printing) {
    const bool old = m_printing;
    m_printing = printing;
    ApplyStateTo(GetTarget());
    return old;
}

bool GrafUtil::SetPixelSnapping(bool snapping) {
    const bool old = m_snapping;
    m_snapping = snapping;
    return old;
}

// Must be applied once, to the caller's own colour: black becomes white, and a second pass would
// turn that white into black. White and yellow both end as black, so the step cannot be reversed.
KvColour GrafUtil::PrintPenColour(KvColour c) {
    c &= 0xFFFFFF;
    if (c == kColourBlack)
        return kColourWhite;
    if (c == kColourWhite || c == kColourYellow)
        return kColourBlack;
    return c;
}

// Only black changes. White areas stay white, unlike white lines, and other colours pass through
// with their upper bits intact.
KvColour GrafUtil::PrintBrushColour(KvColour c) {
    return (c & 0xFFFFFF) == kColourBlack ? kColourWhite : c;
}

KvColour GrafUtil::EffectivePenColour() const {
    return m_printing ? PrintPenColour(m_pen.colour) : m_pen.colour;
}

PenSpec GrafUtil::SelectPen(KvColour colour, int width, int style) {
    return SelectPenEx(PenSpec{colour, width, style});
}

// Returns the pen the caller had chosen, not its printing substitute. Passing the result back
// later therefore restores it properly, where a converted colour would be converted a second time.
PenSpec GrafUtil::SelectPenEx(const PenSpec& pen) {
    const PenSpec previous = m_pen;
    m_pen = pen;
    PenSpec effective = m_pen;
    effective.colour = EffectivePenColour();
    GetTarget()->SetPen(effective);
    return previous;
}

BrushSpec GrafUtil::SelectBrush(KvColour colour) {
    return SelectBrushEx(BrushSpec{colour, false});
}

BrushSpec GrafUtil::SelectBrushEx(const BrushSpec& brush) {
    const BrushSpec previous = m_brush;
    m_brush = brush;
    BrushSpec effective = m_brush;
    // The substitute goes into the copy for the target, so m_brush still holds the chosen colour
    // once printing ends.
    if (m_printing)
        effective.colour = PrintBrushColour(effective.colour);
    GetTarget()->SetBrush(effective);
    return previous;
}

FontSpec GrafUtil::SelectFont(const FontSpec& font) {
    const FontSpec previous = m_font;
    m_font = font; // the scaled font goes to the target with each text call
    return previous;
}

int GrafUtil::SetBackgroundMode(int mode) {
    const int previous = m_backgroundMode;
    m_backgroundMode = mode;
    GetTarget()->SetBackgroundMode(mode);
    return previous;
}

// A target that comes to the top may hold other settings, so all four are sent. The current
// position is not carried over: a line started on one target needs a new MoveTo on the next.
void GrafUtil::ApplyStateTo(GrafTarget* t) {
    if (!t)
        return;
    PenSpec pen = m_pen;
    pen.colour = EffectivePenColour();
    BrushSpec brush = m_brush;
    if (m_printing)
        brush.colour = PrintBrushColour(brush.colour);
    t->SetPen(pen);
    t->SetBrush(brush);
    t->SetRasterMode(EffectiveDrawMode());
    t->SetBackgroundMode(m_backgroundMode);
}

FontSpec GrafUtil::ScaledFont(double size) const {
    FontSpec f = m_font;
    // Text height follows the size factor and the zoom but not the base or Plot scale. Height 12
    // at size 1 and zoom 2 gives 24; results below 1 become 1, so text keeps a usable height at
    // small zooms.
    f.height = std::max(1L, RoundToLong(static_cast<double>(m_font.height) * size * m_zoom));
    return f;
}

// --- targets -------------------------------------------------------------------

void GrafUtil::PushDC(GrafTarget* target) {
    // A null target means pop. The bottom target stays, and so does an active external target:
    // with an external depth of 2, a pop needs at least three entries. Only EndExternalTarget
    // takes the external one off.
    if (target) {
        m_targets.push_back(target);
        ApplyStateTo(target);
    } else if (m_targets.size() > 1 && m_targets.size() > m_externalDepth) {
        m_targets.pop_back();
        ApplyStateTo(GetTarget());
    }
}

GrafTarget* GrafUtil::GetTarget() const {
    KV_ASSERT(!m_targets.empty() && m_targets.back() != nullptr);
    return m_targets.back();
}

void GrafUtil::BeginExternalTarget(GrafTarget* target, ISize size) {
    // There is one saved client size and one depth, so external outputs cannot be nested.
    KV_ASSERT(target != nullptr && !m_external);
    m_savedClient = m_client;
    m_client = size;
    m_external = true;
    m_targets.push_back(target);
    // The depth counts the external target itself, which is why EndExternalTarget resizes to one
    // less.
    m_externalDepth = m_targets.size();
    ApplyStateTo(target);
}

// Does nothing when no external target is active. Pen, brush and modes chosen in the meantime are
// not rolled back; they are sent on to the target below.
void GrafUtil::EndExternalTarget() {
    if (!m_external)
        return;
    m_targets.resize(m_externalDepth - 1); // drops what was pushed above it too
    m_externalDepth = 0;
    m_external = false;
    m_client = m_savedClient;
    ApplyStateTo(GetTarget());
}

// --- drawing -------------------------------------------------------------------

void GrafUtil::MoveTo(const DPoint& p) {
    GetTarget()->MoveTo(WorldToDevice(Snapped(p)));
}

void GrafUtil::LineTo(const DPoint& p) {
    GetTarget()->LineTo(WorldToDevice(Snapped(p)));
}

// The target draws from its current position, so the move has to come first.
void GrafUtil::DrawLine(const DPoint& from, const DPoint& to) {
    MoveTo(from);
    LineTo(to);
}

IRect GrafUtil::DrawRect(const DRect& r, int kind) {
    DRect n = r;
    n.NormalizeRect();
    const IRect d =
        WorldToDeviceRect(DRect(Snapped(n.TopLeft()).x, Snapped(n.TopLeft()).y,
                                Snapped(n.BottomRight()).x, Snapped(n.BottomRight()).y));
    // With kShapeNone nothing is drawn, but the device rectangle is still returned, so a caller
    // can ask for the extent alone.
    if (kind != kShapeNone)
        GetTarget()->Rectangle(d, kind == kShapeOutline || kind == kShapeBoth,
                               kind == kShapeFill || kind == kShapeBoth);
    return d;
}

IRect GrafUtil::DrawCenteredRect(const DPoint& centre, double width, double height) {
    return DrawRect(DRect(centre.x - width / 2, centre.y - height / 2, centre.x + width / 2,
                          centre.y + height / 2),
                    kShapeBoth);
}

IRect GrafUtil::DrawCircle(const DPoint& centre, double radius, int kind) {
    // The sign of the radius is ignored. The axes scale separately, so in Plot mapping a client of
    // 800 by 400 at zoom 1 turns radius 10 into an ellipse about 160 by 80 pixels.
    const double r = std::fabs(radius);
    const IRect d =
        WorldToDeviceRect(DRect(centre.x - r, centre.y - r, centre.x + r, centre.y + r));
    if (kind != kShapeNone)
        GetTarget()->Ellipse(d, kind == kShapeOutline || kind == kShapeBoth,
                             kind == kShapeFill || kind == kShapeBoth);
    return d;
}

IRect GrafUtil::DrawEllipse(const DRect& r) {
    DRect n = r;
    n.NormalizeRect();
    const IRect d = WorldToDeviceRect(n);
    GetTarget()->Ellipse(d, true, true);
    return d;
}

// Divides the pixel extent by the scale to get world units. The font height is rounded to whole
// pixels, so the result can vary slightly with the zoom and should not be kept across a zoom
// change.
DPoint GrafUtil::MeasureText(const std::string& text, double size) {
    const ISize e = GetTarget()->MeasureText(text, ScaledFont(size));
    const DPoint s = GetScale();
    return DPoint(static_cast<double>(e.cx) / s.x, static_cast<double>(e.cy) / s.y);
}

DPoint GrafUtil::DrawTextAt(const std::string& text, const DPoint& origin, double size, int mode) {
    // These modes draw nothing, and the result is then the width and height of the text, not a
    // position.
    if (mode == 1 || mode == 2)
        return MeasureText(text, size);
    const IRect r = GetTarget()->DrawText(text, WorldToDevice(Snapped(origin)), ScaledFont(size),
                                          EffectivePenColour());
    ReportText(text, r, size);
    const DPoint s = GetScale();
    // Gives the point just behind the text, so the next piece can start there: 40 pixels at scale
    // 2 from x = 10 give x = 30.
    return DPoint(origin.x + static_cast<double>(r.Width()) / s.x, origin.y);
}

IRect GrafUtil::DrawTextInRect(const std::string& text, const DRect& box, double size, int flags) {
    DRect n = box;
    n.NormalizeRect();
    // The target places the text inside the box by the flags. The log entries start from the
    // rectangle it returns, so that has to be where the text really landed.
    const IRect r = GetTarget()->DrawTextInRect(text, WorldToDeviceRect(n), flags,
                                                ScaledFont(size), EffectivePenColour());
    ReportText(text, r, size);
    return r;
}

IRect GrafUtil::DrawTextInRect(const std::string& text, const DPoint& topLeft, double size,
                               int flags) {
    const IRect r = GetTarget()->DrawText(text, WorldToDevice(Snapped(topLeft)), ScaledFont(size),
                                          EffectivePenColour());
    ReportText(text, r, size);
    return r;
}

void GrafUtil::ReportText(const std::string& text, const IRect& drawn, double size) {
    DrawnTextLog& log = DrawnTextLog::Instance();
    // Leaving early spares the measuring of each word when nobody listens.
    if (!log.IsListening())
        return;
    const FontSpec font = ScaledFont(size);
    const ISize client = GetClientSize();
    const bool scrolls = m_mapping == Mapping::Sheet && !m_external;
    // Word by word: a subscript may sit in the blank between two words.
    for (std::size_t begin = text.find_first_not_of(' '); begin != std::string::npos;) {
        // For the last word find returns npos, which the minimum turns into the text length.
        const std::size_t end = std::min(text.find(' ', begin), text.size());
        const std::string word = text.substr(begin, end - begin);
        // Measures everything before the word in one piece, blanks included. In "ab cd" the second
        // word begins at index 3, so its offset is the width of "ab ".
        const long advance = begin > 0 ? GetTarget()->MeasureText(text.substr(0, begin), font).cx : 0;
        IRect r = GetTarget()->InkRect(word, IPoint{drawn.left + advance, drawn.top}, font);
        // Words are first laid out along a level line and then all turned about the start of the
        // whole text; turning each about its own corner would break up the slanted line.
        if (font.escapement != 0)
            r = TurnedAbout(r, IPoint{drawn.left, drawn.top}, font.escapement);
        log.Report(DrawnText{word, r, IRect{0, 0, client.cx, client.cy}, this, scrolls});
        begin = text.find_first_not_of(' ', end);
    }
}

IRect GrafUtil::DrawBitmap(const BitmapRef& bitmap, const DPoint& topLeft, double widthFactor,
                           double heightFactor, bool transparent, int option) {
    const IPoint p = WorldToDevice(Snapped(topLeft));
    const long w =
        widthFactor == 0.0 ? bitmap.width : RoundToLong(widthFactor * bitmap.width * m_zoom);
    const long h =
        heightFactor == 0.0 ? bitmap.height : RoundToLong(heightFactor * bitmap.height * m_zoom);
    const IRect dest{p.x, p.y, p.x + w, p.y + h};
    GetTarget()->DrawBitmap(bitmap, dest, transparent, option);
    return dest;
}

IRect GrafUtil::DrawBitmapResource(int resourceId, const DPoint& topLeft, const DPoint& scale,
                                   bool transparent, int option) {
    const ISize size = GetTarget()->BitmapResourceSize(resourceId);
    // A resource without a usable size is not drawn, and the caller gets an empty rectangle at
    // 0,0.
    if (size.cx <= 0 || size.cy <= 0)
        return IRect{};
    const IPoint p = WorldToDevice(Snapped(topLeft));
    const long w = scale.x == 0.0 ? size.cx : RoundToLong(scale.x * size.cx * m_zoom);
    const long h = scale.y == 0.0 ? size.cy : RoundToLong(scale.y * size.cy * m_zoom);
    const IRect dest{p.x, p.y, p.x + w, p.y + h};
    GetTarget()->DrawBitmapResource(resourceId, dest, transparent, option);
    return dest;
}

// --- window services -------------------------------------------------------------

void GrafUtil::SetStatusText(const std::string& text, bool redraw) {
    // The text is kept even without a window, so GetStatusText can still answer; with a window,
    // the window's own text is returned.
    m_statusText = text;
    if (m_window)
        m_window->SetStatusText(text, redraw);
}

std::string GrafUtil::GetStatusText() const {
    return m_window ? m_window->GetStatusText() : m_statusText;
}

int GrafUtil::SetCursorResource(int resourceId) {
    return m_window ? m_window->SetCursorResource(resourceId) : 0;
}

int GrafUtil::SetCursorSystem(int systemCursorId) {
    return m_window ? m_window->SetCursorSystem(systemCursorId) : 0;
}

void GrafUtil::CaptureMouse() {
    if (m_window)
        m_window->CaptureMouse();
}

// Scales the distance by the zoom alone. Base scale and Plot client size play no part, so limits
// compared with the result must be in the same measure.
double SegmentDistance(const DPoint& a, const DPoint& b, const DPoint& p, const GrafUtil& layer) {
    return SegmentDistance(a, b, p, layer.GetZoom());
}

// --- targets -----------------------------------------------------------------------

IRect GrafTarget::InkRect(const std::string& text, IPoint topLeft, const FontSpec& font) {
    // Starts from the extent of the whole text and takes off the measured width of leading and
    // trailing blanks. Text made up only of blanks, or empty text, gives a rectangle without width
    // or height at the start point.
    const ISize whole = MeasureText(text, font);
    IRect r{topLeft.x, topLeft.y, topLeft.x + whole.cx, topLeft.y + whole.cy};
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return IRect{topLeft.x, topLeft.y, topLeft.x, topLeft.y};
    const std::size_t last = text.find_last_not_of(' ');
    if (first > 0)
        r.left += MeasureText(text.substr(0, first), font).cx;
    if (last + 1 < text.size())
        r.right -= MeasureText(text.substr(last + 1), font).cx;
    return r;
}

// --- recording target ------------------------------------------------------------

void RecordingGrafTarget::SetPen(const PenSpec& pen) {
    calls.push_back("pen " + ColourText(pen.colour) + " " + std::to_string(pen.width) + " " +
                    std::to_string(pen.style));
}

void RecordingGrafTarget::SetBrush(const BrushSpec& brush) {
    calls.push_back("brush " + ColourText(brush.colour) + (brush.hollow ? " hollow" : ""));
}

void RecordingGrafTarget::SetRasterMode(int mode) {
    calls.push_back("mode " + std::to_string(mode));
}

void RecordingGrafTarget::SetBackgroundMode(int mode) {
    calls.push_back("bkmode " + std::to_string(mode));
}

void RecordingGrafTarget::MoveTo(IPoint p) {
    calls.push_back("moveto " + PointText(p));
}

void RecordingGrafTarget::LineTo(IPoint p) {
    calls.push_back("lineto " + PointText(p));
}

void RecordingGrafTarget::Rectangle(const IRect& r, bool outline, bool fill) {
    calls.push_back("rect " + RectText(r) + (outline ? " outline" : "") + (fill ? " fill" : ""));
}

void RecordingGrafTarget::Ellipse(const IRect& r, bool outline, bool fill) {
    calls.push_back("ellipse " + RectText(r) + (outline ? " outline" : "") + (fill ? " fill" : ""));
}

ISize RecordingGrafTarget::MeasureText(const std::string& text, const FontSpec& font) {
    // Characters of a fixed cell that grows with the font height.
    const long w = textCellSize.cx * font.height / 13;
    return ISize{w * static_cast<long>(text.size()), textCellSize.cy * font.height / 13};
}

IRect RecordingGrafTarget::DrawText(const std::string& text, IPoint topLeft, const FontSpec& font,
                                    KvColour colour) {
    const ISize e = MeasureText(text, font);
    calls.push_back("text " + PointText(topLeft) + " h" + std::to_string(font.height) + " " +
                    ColourText(colour) + " " + text);
    return IRect{topLeft.x, topLeft.y, topLeft.x + e.cx, topLeft.y + e.cy};
}

IRect RecordingGrafTarget::DrawTextInRect(const std::string& text, const IRect& box, int flags,
                                          const FontSpec& font, KvColour colour) {
    const ISize e = MeasureText(text, font);
    calls.push_back("textrect " + RectText(box) + " f" + std::to_string(flags) + " h" +
                    std::to_string(font.height) + " " + text);
    // The flags are recorded but do not move the result, which starts at the top left of the box
    // and may reach beyond it.
    return IRect{box.left, box.top, box.left + e.cx, box.top + e.cy};
}

void RecordingGrafTarget::DrawBitmap(const BitmapRef& bitmap, const IRect& dest, bool transparent,
                                     int option) {
    calls.push_back("bitmap " + RectText(dest) + (transparent ? " transparent" : "") + " o" +
                    std::to_string(option));
}

ISize RecordingGrafTarget::BitmapResourceSize(int resourceId) {
    // The first entry with the id wins. An unknown id gives size 0 by 0, on which GrafUtil skips
    // the drawing call, so no "resource" line appears.
    for (const auto& [id, size] : resources)
        if (id == resourceId)
            return size;
    return ISize{};
}

void RecordingGrafTarget::DrawBitmapResource(int resourceId, const IRect& dest, bool transparent,
                                             int option) {
    calls.push_back("resource " + std::to_string(resourceId) + " " + RectText(dest));
}

void RecordingGrafTarget::SetStatusText(const std::string& text, bool redraw) {
    statusText = text;
    calls.push_back("status " + text);
}

// Resource and system cursors share one field, so the returned value may be of either kind. Cursor
// changes add no line to the calls.
int RecordingGrafTarget::SetCursorResource(int resourceId) {
    const int previous = cursor;
    cursor = resourceId;
    return previous;
}

int RecordingGrafTarget::SetCursorSystem(int systemCursorId) {
    const int previous = cursor;
    cursor = systemCursorId;
    return previous;
}

void RecordingGrafTarget::CaptureMouse() {
    calls.push_back("capture");
}

IPoint RecordingGrafTarget::ScrollTo(IPoint origin) {
    // Acts like a window with scroll limits: a request of 500 with a limit of 300 gives 300. The
    // limits must not be negative, since std::clamp needs its lower bound to be no greater than
    // the upper.
    return IPoint{std::clamp(origin.x, 0L, scrollMax.x), std::clamp(origin.y, 0L, scrollMax.y)};
}
