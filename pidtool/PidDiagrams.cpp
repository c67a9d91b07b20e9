/*
 * Computes the block diagram and the typeset transfer function as lists of coordinates in inches,
 * along with their colours and the notes text. BuildBlockDiagram appends arrows and elements
 * through Builder, from the set point on the left to the plant on the right.
 * LayoutTransferFunction runs one Layout over two lines, first with symbols and then with numbers,
 * while a pen position moves right past each term. Nothing is painted here; the one state that
 * changes between calls is the grey printing switch, which DiagramColour reads each time.
 */
#include "pidtool/PidDiagrams.h"

#include <algorithm>
#include <iterator>

namespace {
bool g_greyPrinting = false;

struct Builder {
    BlockDiagram d;
    void Arrow(std::initializer_list<DiagramPoint> pts, char sign = ' ') {
        DiagramArrow a;
        a.points = pts;
        a.endSign = sign;
        d.arrows.push_back(std::move(a));
    }
    void Element(ElementKind kind, double x, double y) { d.elements.push_back({kind, {x, y}}); }
};

// The colours by kind; kinds past the table (and below 0) are black.
constexpr DiagramArgb kBlack{255, 0, 0, 0}, kWhite{255, 255, 255, 255};
// The position in the table is the kind number callers pass, so an entry inserted in the middle
// would shift the colours of the kinds after it. Alpha comes first in each entry.
constexpr DiagramArgb kColours[] = {
    kBlack,               // 0 arrows and signs
    {255, 0, 0, 128},     // 1 chip frame and its name
    {100, 220, 220, 255}, // 2 chip frame fill
    kBlack,               // 3 summing junction outline
    {255, 200, 200, 200}, // 4 summing junction fill
    {255, 0, 128, 0},     // 5 P
    {255, 128, 0, 0},     // 6 I
    {255, 128, 128, 0},   // 7 D
    {255, 80, 80, 150},   // 8 output filter
    kBlack,               // 9 filter sketch axes
    {255, 200, 200, 200}, // 10 filter sketch line
    {150, 200, 200, 200}, // 11 filter sketch fill
    {255, 128, 128, 128}, // 12 plant outline and text
    {255, 220, 220, 220}, // 13 plant fill
    {255, 0, 0, 128},     // 14 scaling outline
    {255, 100, 100, 168}, // 15 scaling fill and texts
    {255, 30, 35, 40},    // 16 set point source
    kWhite,               // 17 set point source signs
    kWhite,               // 18 background
};
} // namespace

DiagramArgb DiagramColour(int kind) {
    DiagramArgb c =
        kind >= 0 && kind < static_cast<int>(std::size(kColours)) ? kColours[kind] : kBlack;
    if (g_greyPrinting) {
        // Integer mean with the remainder dropped and alpha kept: the P colour {255, 0, 128, 0}
        // becomes {255, 42, 42, 42}.
        const int grey = (c.r + c.g + c.b) / 3;
        c = {c.a, grey, grey, grey};
    }
    return c;
}

// The switch is process-wide and stays as set, so a caller that turns it on for a print must turn
// it off before painting in colour again.
void SetGreyPrinting(bool on) {
    g_greyPrinting = on;
}
bool GreyPrinting() {
    return g_greyPrinting;
}

BlockDiagram BuildBlockDiagram(const CPIDDoc& doc) {
    Builder b;
    // 1. Set point.
    if (doc.GetSetPointInternal()) {
        // A negative set point puts the source above the signal line with its arrow running down;
        // zero and positive values put it below with the arrow running up.
        if (doc.GetSetPointVoltage() < 0) {
            b.Element(ElementKind::SetPointSource, 0.7, 1.2);
            b.Arrow({{0.85, 1.5}, {0.85, 1.8}, {1.3, 1.8}}, '+');
        } else {
            b.Element(ElementKind::SetPointSource, 0.7, 2.1);
            b.Arrow({{0.85, 2.1}, {0.85, 1.8}, {1.3, 1.8}}, '+');
        }
    } else {
        b.Arrow({{0.3, 1.8}, {1.3, 1.8}}, '+');
    }
    // 2. Input summing junction; 3. the branches by controller type.
    b.Element(ElementKind::SummingJunction, 1.3, 1.7);
    // Type 0 has P alone on the centre line at y = 1.8. Types 1 to 3 move P up, with I (1 and 3)
    // on the centre line and D (2 and 3) below it. Another type draws no branch, which leaves the
    // second junction without an input arrow.
    const int type = doc.GetControllerType();
    if (type == 0) {
        b.Arrow({{1.5, 1.8}, {2.5, 1.8}});
        b.Element(ElementKind::ProportionalBlock, 2.5, 1.4);
        b.Arrow({{3.4, 1.8}, {3.8, 1.8}}, '+');
    } else if (type >= 1 && type <= 3) {
        b.Arrow({{1.5, 1.8}, {2.0, 1.8}, {2.0, 0.6}, {2.5, 0.6}});
        b.Element(ElementKind::ProportionalBlock, 2.5, 0.2);
        b.Arrow({{3.4, 0.6}, {3.9, 0.6}, {3.9, 1.7}}, '+');
        if (type == 1 || type == 3) {
            // Starts at x = 2.0 because the P arrow has already drawn the stretch from 1.5 to 2.0,
            // where the branches part.
            b.Arrow({{2.0, 1.8}, {2.5, 1.8}});
            b.Element(ElementKind::IntegralBlock, 2.5, 1.4);
            b.Arrow({{3.4, 1.8}, {3.8, 1.8}}, '+');
        }
        if (type == 2 || type == 3) {
            b.Arrow({{2.0, 1.8}, {2.0, 3.0}, {2.5, 3.0}});
            b.Element(ElementKind::DerivativeBlock, 2.5, 2.6);
            b.Arrow({{3.4, 3.0}, {3.9, 3.0}, {3.9, 1.9}}, '+');
        }
    }
    // 4. Output summing junction; 5. the output filter.
    b.Element(ElementKind::SummingJunction, 3.8, 1.7);
    if (!doc.HasOutputFilter()) {
        b.Arrow({{4.0, 1.8}, {5.8, 1.8}});
    } else {
        b.Arrow({{4.0, 1.8}, {4.2, 1.8}});
        b.Element(ElementKind::OutputFilterBlock, 4.2, 1.4);
        b.Arrow({{5.1, 1.8}, {5.8, 1.8}});
    }
    // 6. Plant and feedback; 7. chip frame; 8. scaling.
    b.Element(ElementKind::PlantBlock, 5.5, 1.2);
    b.Arrow({{7.0, 1.8}, {8.0, 1.8}});
    // Feedback leaves the output arrow at x = 7.5, runs along the bottom edge of the area and
    // enters the first junction from below.
    b.Arrow({{7.5, 1.8}, {7.5, 4.0}, {1.4, 4.0}, {1.4, 1.9}}, '-');
    b.Element(ElementKind::ChipFrame, 0.5, 0.1);
    if (doc.GetPvScaling().Enabled)
        b.Element(ElementKind::PvScaling, 1.4, 3.65);
    if (doc.GetSpScaling().Enabled)
        b.Element(ElementKind::SpScaling, 0.55, 1.8);
    return b.d;
}

void SplitFilterUnit(int unit, std::string& caption, std::string& unitText) {
    const std::string name = FilterUnitName(unit);
    const std::size_t open = name.find('('), close = name.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        caption = name;
        unitText.clear();
        return;
    }
    caption = name.substr(open + 1, close - open - 1) + ":";
    unitText = name.substr(0, open);
}

namespace {
// The layout state of one paint of the transfer function.
struct Layout {
    FormulaPicture pic;
    int line = 0;
    double S = 36, cur = 36, f1 = 0.0095, f2 = 0.013;
    double w = 0.4, y = 0.8;
    FormulaMeasure measure;

    // The room of a text in inches in the font drawn (0 without a measure).
    double Room(const std::string& text, double size) const {
        return measure ? measure(text, "Times New Roman", size) : 0.0;
    }

    // Placed texts are painted after everything in immediate, so a term can add its box last, once
    // its width is known, and the box still lies beneath the text.
    void Place(std::string text, const char* family, double size, double x, double yy) {
        pic.placed.push_back({std::move(text), family, size, x, yy});
    }
    void DrawText(std::string text, double size, double x, double yy) {
        FormulaShape s;
        s.kind = FormulaShape::Text;
        s.text = {std::move(text), "Times New Roman", size, x, yy};
        pic.immediate.push_back(std::move(s));
    }
    void Box(int term, double x, double yy, double bw, double bh) {
        FormulaShape s;
        s.kind = FormulaShape::TermBox;
        s.term = term;
        s.x = x;
        s.y = yy;
        s.w = bw;
        s.h = bh;
        pic.immediate.push_back(std::move(s));
    }
    void Bar(double x, double yy, double len) {
        FormulaShape s;
        s.kind = FormulaShape::Line;
        s.x = x;
        s.y = yy;
        s.w = len;
        s.h = 0;
        pic.immediate.push_back(std::move(s));
    }
    void Prefix() {
        const std::string text = line == 0 ? "G (s) = " : "         =";
        if (measure) {
            MeasuredPrefix(text);
            return;
        }
        DrawText(text, cur, w, y);
        if (line == 0) {
            const double h = f1 * cur;
            DrawText("c", 0.75 * cur, w + 0.9 * h, y + 0.75 * h);
        }
        // Eight characters at 36 points move the pen by 0.65 * 8 * 0.342 = 1.778, from 0.4 to
        // 2.178; the ten of the second line take it to 2.623.
        w += 0.65 * static_cast<double>(text.size()) * f1 * cur;
    }
    // The same in the font drawn: the subscript past the G's ink, "(s) =" past
    // the subscript, the second line's "=" under the first's and its P box
    // where the first line's begins (the estimate where that lies further).
    double equalsX = 0, prefixEnd = 0;
    void MeasuredPrefix(const std::string& text) {
        const double estimate = w + 0.65 * static_cast<double>(text.size()) * f1 * cur;
        if (line == 0) {
            const double h = f1 * cur;
            DrawText("G", cur, w, y);
            const double cx = w + std::max(0.9 * h, Room("G", cur));
            DrawText("c", 0.75 * cur, cx, y + 0.75 * h);
            const double rx = std::max(w + Room("G ", cur), cx + Room("c", 0.75 * cur) + 0.02);
            DrawText("(s) = ", cur, rx, y);
            equalsX = rx + Room("(s) ", cur);
            w = prefixEnd = std::max(estimate, rx + Room("(s) = ", cur));
        } else {
            DrawText("=", cur, std::max(w + Room("         ", cur), equalsX), y);
            // The added 1.3 * f1 * cur is what PTerm subtracts on this line, so its box begins at
            // prefixEnd. The first line must have run before, since it sets prefixEnd and equalsX.
            w = std::max(estimate, prefixEnd + 1.3 * f1 * cur);
        }
    }
    void Plus() {
        DrawText("+", cur, w, y);
        w += 1.5 * f1 * cur;
    }
    // "K" and its subscript (lowered by subscriptDy) at w on the first line.
    void SymbolK(const char* subscript, double subscriptDy) {
        cur = S;
        Place("K", "CMMI7", S, w, y);
        w += f2 * S;
        cur = S / 2;
        Place(subscript, "Times New Roman", S / 2, w, y + subscriptDy);
        w += f1 * S / 2;
    }
    void PTerm(double value) {
        const double x0 = w, y0 = y;
        double start = x0;
        if (line == 0) {
            SymbolK("0", 0.015 * S / 2);
            w += 0.2;
        } else {
            // Steps back over the two characters the second prefix has more (2 * 0.65 = 1.3), so
            // the box starts where it does on the first line: 2.623 - 0.445 = 2.178.
            start = w - 1.3 * f1 * cur;
            cur = S;
            const std::string text = FormatConstant(value);
            const double x = start + 0.25 * f1 * S;
            Place(text, "Times New Roman", S, x, y0);
            w = std::max(x + 0.5 * static_cast<double>(text.size()) * f1 * S, x + Room(text, S)) +
                0.35;
        }
        Box(0, start, y0 - 0.4, w - start, 1.3);
        cur = S;
    }
    // Draws a fraction with the constant above the bar and s below it. n is the bar's length,
    // fixed for the symbol and grown to fit a number: four characters without a measure give 0.007
    // * 4 * 36 + 0.2 = 1.208.
    void ITerm(double value) {
        const double x0 = w, y0 = y, a = x0 + 0.05;
        double n = 0.9;
        if (line == 0) {
            cur = S;
            const double kx = a + 0.125 * f2 * S, ky = y0 - 0.35 * f2 * S;
            Place("K", "CMMI7", S, kx, ky);
            cur = S / 2;
            Place("i", "Times New Roman", S / 2, kx + f2 * S, ky + 1.4 * f1 * S / 2);
        } else {
            // The smaller estimate stays in force for the rest of the second line, so a plus sign
            // and D term that follow use it too.
            f1 = 0.007;
            cur = S;
            const std::string text = FormatConstant(value);
            n = std::max(0.007 * static_cast<double>(text.size()) * S, Room(text, S) + 0.05) + 0.2;
            Place(text, "Times New Roman", S, a + 0.05, y0 - 0.35 * f2 * S);
        }
        w = a + n + 0.05;
        Box(1, x0, y0 - 0.4, n + 0.1, 1.3);
        cur = 40;
        Place("s", "Times New Roman", 40, a + 0.45 * n - 0.5 * 40 * f1,
              line == 0 ? y0 + 0.8 * 40 * f1 : y0 + 40 * f1);
        Bar(a, y0 + 0.4, n);
        cur = S;
    }
    void DTerm(double value) {
        const double x0 = w, y0 = y;
        double start = x0;
        if (line == 0) {
            SymbolK("d", 1.4 * f1 * S / 2);
        } else {
            f1 = 0.007;
            start = x0 + 0.00315 * cur;
            cur = S;
            const std::string text = FormatConstant(value);
            Place(text, "Times New Roman", S, start, y0);
            w = start + std::max(0.85 * static_cast<double>(text.size()) * f1 * S, Room(text, S)) +
                0.05;
        }
        cur = 40;
        Place("s", "Times New Roman", 40, w, y0 - 10 * f1);
        w += 0.85 * 40 * f1 + 0.15;
        Box(2, start, y0 - 0.4, w - start, 1.3);
        w += 0.25;
        cur = S;
    }
    void Line(int type, const PidLimits& l) {
        Prefix();
        PTerm(l.P);
        if (type == 1) {
            Plus();
            ITerm(l.I);
        } else if (type == 2) {
            Plus();
            DTerm(l.D);
        } else if (type == 3) {
            Plus();
            ITerm(l.I);
            Plus();
            DTerm(l.D);
        }
    }
};
} // namespace

FormulaPicture LayoutTransferFunction(int controllerType, const PidLimits& limits,
                                      const FormulaMeasure& measure) {
    Layout l;
    l.measure = measure;
    l.line = 0;
    l.w = 0.4;
    l.y = 0.8;
    l.Line(controllerType, limits);
    l.pic.lineEnd[0] = l.w;
    l.line = 1;
    // Only the pen is put back: the first line leaves f1 unchanged and cur at S, so the second
    // starts with the same sizes.
    l.w = 0.4;
    l.y = 2.8;
    l.Line(controllerType, limits);
    l.pic.lineEnd[1] = l.w;
    // The frame starts at x = 0.4, so its right edge lies 0.25 past the longer line: line ends of
    // 3.0 and 3.3 give a width of 3.15 and an edge at 3.55.
    l.pic.frameW = std::max(l.pic.lineEnd[0], l.pic.lineEnd[1]) + 0.25 - 0.4;
    return std::move(l.pic);
}

const std::string& DesignNotesRtf() {
    // Built on the first call and kept, so the returned reference stays valid. The blank after a
    // \par closes that control word; without it the letters of the next piece would join the word.
    static const std::string text =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20"
        "{\\b\\fs28 Design Notes}\\par\\par "
        "KorvanePID implements the PID block diagram in KorvaneDesigner2 in a way that is optimal "
        "for the chip but not obvious at first sight. For example, the differential term uses a "
        "phase-delayed half-cycle gain CAM together with a SumDiff CAM.\\par\\par "
        "The constants that the chip realises are:\\par "
        "\\tab Kp = G2 - G*G1 (Kp = G2 for the P and PI options)\\par "
        "\\tab Ki = K*G3\\par "
        "\\tab Kd = G*G1/Fc\\par\\par "
        "where G is the gain of \"PID component 4\" (GainHalf CAM), G1, G2 and G3 are input "
        "gains of \"PID component 1\" (SumDiff CAM), K comes from \"PID component 3\" "
        "(Integrator CAM) and Fc is the clock frequency.\\par\\par "
        "See the help files for more on each CAM and on extending the limits of the PID "
        "constants.\\par}";
    return text;
}
