// MeshLabel: the text label that shows a net's name on the sheet.
//
// A net owns its label (WireMeshManager's MeshEntry). The label keeps what the
// net and its file block need: the text, the reference position (world
// units), the alignment code that says which point of the text box sits at the
// position, the font (face, weight, italic), the scale (1.0 = a 12-point text),
// the colour, the shown flag, the maximum length of an in-place edit, the
// context-help id, the validator of edited texts and the snap paths.
//
// Alignment codes 0..8: column = code / 3 (0 left edge, 1 centre, 2 right edge
// at the position), row = code % 3 (0 top, 1 middle, 2 bottom). So 1 is
// left-middle (text to the right), 3 centre-top (text below), 5 centre-bottom
// (text above), 7 right-middle (text to the left).
//
// The sheet's text objects (the label editor of the window code) derive from
// this class and install a factory (Singleton<MeshLabelFactory>), so that net
// labels take part in their hit tests, drawing and in-place editing; without
// one a net gets a plain MeshLabel, which measures and draws through the wiring
// layer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/GrafUtil.h"

// A snap path of a label: a segment (kind 2) from start to end, or a point
// (kind 3) at start; the alignment the label takes when it snaps to it.
struct TextPath {
    DPoint start;
    DPoint end;
    int kind = 2;
    int alignment = 1;
};

class MeshLabel {
public:
    using Validator = std::function<bool(const std::string& text, int context)>;
    static constexpr int kDefaultMaxLength = 20;

    MeshLabel() = default;
    MeshLabel(const MeshLabel&) = delete;
    MeshLabel& operator=(const MeshLabel&) = delete;
    virtual ~MeshLabel() = default;

    const std::string& GetText() const { return m_text; }
    // Returns the previous text (kept as the label's previous text).
    virtual std::string SetText(const std::string& text);
    const std::string& GetPreviousText() const { return m_previousText; }
    DPoint GetPosition() const { return m_position; }
    virtual void SetPosition(const DPoint& p);
    int GetAlignment() const { return m_alignment; }
    virtual void SetAlignment(int alignment);
    double GetScale() const { return m_scale; }
    virtual void SetScale(double scale);
    const std::string& GetFontFace() const { return m_face; }
    int GetFontWeight() const { return m_weight; }
    bool IsItalic() const { return m_italic; }
    // Face (cut to 31 characters), weight and italic flag.
    virtual void SetFont(const std::string& face, int weight, bool italic);
    KvColour GetTextColour() const { return m_colour; }
    void SetTextColour(KvColour c) { m_colour = c; }
    bool IsShown() const { return m_shown; }
    void SetVisible(bool shown) { m_shown = shown; }
    int GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int n) { m_maxLength = n; }
    int GetHelpId() const { return m_helpId; }
    void SetHelpId(int id) { m_helpId = id; }

    void SetValidator(Validator v, int context) {
        m_validator = std::move(v);
        m_validatorContext = context;
    }
    int GetValidatorContext() const { return m_validatorContext; }
    // The validator's answer for the current text (true without one).
    bool Validate() const;
    // An edit in place: takes the text, and takes the previous one back when
    // the validator refuses it. Returns whether the new text was kept.
    bool EditText(const std::string& text);

    void ClearPaths() { m_paths.clear(); }
    void AddPath(const TextPath& path) { m_paths.push_back(path); }
    const std::vector<TextPath>& GetPaths() const { return m_paths; }

    // The text box's origin: the left end of its vertical middle line, for a
    // measured width and height (world units).
    DPoint OriginFor(double width, double height) const;
    // The device rectangle of the text as last laid out or drawn.
    const IRect& GetBoundingRect() const { return m_deviceRect; }
    // Measures the text on the wiring layer and stores its device rectangle.
    virtual void RecalcLayout();
    // Repaints the label's area (its device rectangle grown by 3 pixels).
    virtual void Invalidate();
    // Draws the text on the layer (nothing when hidden); returns the device
    // rectangle.
    virtual IRect Draw(GrafUtil& layer);

protected:
    FontSpec MakeFont() const;

    std::string m_text = "no name";
    std::string m_previousText;
    DPoint m_position{0, 0};
    int m_alignment = 1;
    double m_scale = 1.0;
    std::string m_face = "Times New Roman";
    int m_weight = 400;
    bool m_italic = false;
    KvColour m_colour = 0x0000FF;
    bool m_shown = true;
    int m_maxLength = kDefaultMaxLength;
    int m_helpId = -1;
    Validator m_validator;
    int m_validatorContext = -1;
    std::vector<TextPath> m_paths;
    IRect m_deviceRect{};
};

// Makes the labels of new nets (Singleton<MeshLabelFactory>). Empty: plain
// MeshLabel objects.
struct MeshLabelFactory {
    std::function<std::unique_ptr<MeshLabel>()> create;
    std::unique_ptr<MeshLabel> Make() const;
};
