// The pictures of KorvanePID's block diagram and transfer function views as
// data: what is drawn where, in inches in an 8 by 4 inch area with y growing
// downwards. The views (pidtool/ui) paint these lists; tests read them.
#pragma once

#include "pidtool/PIDDoc.h"
#include "pidtool/PidCircuitBuilder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The shared colour table of both views, ARGB; while grey printing is on
// (a two-colour printer) red, green and blue become their mean.
struct DiagramArgb {
    int a, r, g, b;
    bool operator==(const DiagramArgb&) const = default;
};
DiagramArgb DiagramColour(int kind);
void SetGreyPrinting(bool on);
bool GreyPrinting();

struct DiagramPoint {
    double x = 0, y = 0;
    bool operator==(const DiagramPoint&) const = default;
};

// A polyline with an arrow cap at its end and an optional sign ('+', '-' or
// blank) beside the end.
struct DiagramArrow {
    std::vector<DiagramPoint> points;
    bool startCap = false;
    bool endCap = true;
    char endSign = ' ';
};

enum class ElementKind {
    SummingJunction,
    ProportionalBlock,
    IntegralBlock,
    DerivativeBlock,
    OutputFilterBlock,
    PlantBlock,
    ChipFrame,
    SetPointSource,
    PvScaling,
    SpScaling,
};

struct DiagramElement {
    ElementKind kind;
    DiagramPoint at; // top-left
};

// What the diagram is drawn from: the document and the realised values.
struct BlockDiagram {
    std::vector<DiagramArrow> arrows;     // in creation order
    std::vector<DiagramElement> elements; // in creation order
};
BlockDiagram BuildBlockDiagram(const CPIDDoc& doc);

// The caption and unit of the output filter block from a FilterUnitName:
// "s (Tau)" gives "Tau:" and "s ".
void SplitFilterUnit(int unit, std::string& caption, std::string& unitText);

// The typeset transfer function: texts and shapes in drawing order. Items
// drawn at once come first in `immediate` (boxes, operators, the prefix, the
// fraction bars); `placed` texts are drawn after them; the frame is last.
struct FormulaText {
    std::string text;
    std::string family; // "Times New Roman", "CMMI7"
    double size;        // points
    double x, y;        // top-left, inches
};
struct FormulaShape {
    enum Kind { Text, TermBox, Line } kind = Text;
    int term = 0;                      // TermBox: 0 P, 1 I, 2 D
    FormulaText text;                  // Text
    double x = 0, y = 0, w = 0, h = 0; // TermBox rectangle, or Line from (x, y) to (x + w, y + h)
};
struct FormulaPicture {
    std::vector<FormulaShape> immediate;
    std::vector<FormulaText> placed;
    // The frame ends at the drawing area's bottom edge (4 inches), where its
    // part number stays in view.
    double frameX = 0.4, frameY = 0.0, frameW = 0, frameH = 4.0;
    double lineEnd[2] = {0, 0}; // the final w of each line
};
// The advance in inches of a text in a font family at a size in points.
using FormulaMeasure =
    std::function<double(const std::string& text, const std::string& family, double points)>;
// The layout advances past the numbers of the second line (and the subscript
// of G past the G) by their estimated widths; with a measure, by at least the
// room they take in the font drawn.
FormulaPicture LayoutTransferFunction(int controllerType, const PidLimits& limits,
                                      const FormulaMeasure& measure = {});

// The Design Notes page's rich text (RTF composed by the program).
const std::string& DesignNotesRtf();
