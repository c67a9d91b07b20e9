/*
 * Lays out, draws and validates a text label placed at an aligned position on the wiring layer.
 * Changes to text, position, alignment, scale or font go through setters that end in RecalcLayout,
 * which measures the text and stores the covered device rectangle. Invalidate relies on that
 * stored rectangle, and Draw computes it again for the layer it is given.
 */
#include "wiring/MeshLabel.h"

#include "wiring/WireSheet.h"

std::string MeshLabel::SetText(const std::string& text) {
    std::string old = m_text;
    m_previousText = m_text;
    m_text = text;
    RecalcLayout();
    return old;
}

void MeshLabel::SetPosition(const DPoint& p) {
    m_position = p;
    RecalcLayout();
}

void MeshLabel::SetAlignment(int alignment) {
    m_alignment = alignment;
    RecalcLayout();
}

void MeshLabel::SetScale(double scale) {
    m_scale = scale;
    RecalcLayout();
}

void MeshLabel::SetFont(const std::string& face, int weight, bool italic) {
    m_face = face.substr(0, 31);
    m_weight = weight;
    m_italic = italic;
    RecalcLayout();
}

bool MeshLabel::Validate() const {
    return !m_validator || m_validator(m_text, m_validatorContext);
}

bool MeshLabel::EditText(const std::string& text) {
    std::string before = m_text;
    SetText(text);
    // The validator is given m_text, so the new text has to be in place before the check and is
    // taken back on refusal.
    if (Validate())
        return true;
    SetText(before);
    return false;
}

// Returns the left edge and vertical middle of the text. Alignment 5 is column 1, row 2: at
// position (100,50) with w 40 and h 10, the origin is (80,45) and the text spans y 40 to 50.
DPoint MeshLabel::OriginFor(double w, double h) const {
    DPoint o = m_position;
    int column = m_alignment / 3, row = m_alignment % 3;
    if (column == 1)
        o.x -= w / 2;
    else if (column == 2)
        o.x -= w;
    if (row == 0)
        o.y += h / 2;
    else if (row == 2)
        o.y -= h / 2;
    o.Sync();
    return o;
}

FontSpec MeshLabel::MakeFont() const {
    FontSpec f;
    f.face = m_face;
    f.weight = m_weight;
    f.italic = m_italic;
    return f;
}

void MeshLabel::RecalcLayout() {
    GrafUtil& layer = WiringLayer();
    FontSpec previous = layer.SelectFont(MakeFont());
    DPoint extent = layer.MeasureText(m_text, m_scale);
    // The layer is shared, so its earlier font is put back after measuring.
    layer.SelectFont(previous);
    DPoint o = OriginFor(extent.x, extent.y);
    m_deviceRect = layer.WorldToDeviceRect(
        DRect(o.x, o.y - extent.y / 2, o.x + extent.x, o.y + extent.y / 2), true);
}

void MeshLabel::Invalidate() {
    if (WireSheet* sheet = GetActiveWireSheet()) {
        IRect r = m_deviceRect;
        sheet->InvalidateDeviceRect(IRect{r.left - 3, r.top - 3, r.right + 3, r.bottom + 3}, false);
    }
}

IRect MeshLabel::Draw(GrafUtil& layer) {
    if (!m_shown)
        return m_deviceRect;
    PenSpec pen = layer.SelectPen(m_colour);
    FontSpec font = layer.SelectFont(MakeFont());
    int background = layer.SetBackgroundMode(kBackgroundTransparent);
    DPoint extent = layer.MeasureText(m_text, m_scale);
    DPoint o = OriginFor(extent.x, extent.y);
    layer.DrawTextAt(m_text, DPoint(o.x, o.y - extent.y / 2), m_scale);
    m_deviceRect = layer.WorldToDeviceRect(
        DRect(o.x, o.y - extent.y / 2, o.x + extent.x, o.y + extent.y / 2), true);
    layer.SetBackgroundMode(background);
    layer.SelectFont(font);
    layer.SelectPenEx(pen);
    return m_deviceRect;
}

std::unique_ptr<MeshLabel> MeshLabelFactory::Make() const {
    if (create)
        if (auto label = create())
            return label;
    return std::make_unique<MeshLabel>();
}
