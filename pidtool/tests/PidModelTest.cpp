// The window-free rules of KorvanePID: limits, observers, page and dialog
// arithmetic, layout rules, and the block diagram and formula as data.
#include "pidtool/DesignRules.h"
#include "pidtool/PidCircuitBuilder.h"
#include "pidtool/PidDiagrams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Registration lasts as long as the object: the constructor adds it and the destructor removes it.
// The builder is held by reference and must therefore outlive the observer.
class CountingObserver : public CircuitObserver {
public:
    explicit CountingObserver(PidCircuitBuilder& b) : builder(b) { builder.AddObserver(this); }
    ~CountingObserver() override { builder.RemoveObserver(this); }
    void OnCircuitChanged() override {
        // The call is counted before onCall runs, so the count is right even when the callback
        // changes the set of observers. An empty onCall is skipped, since calling an empty
        // std::function throws.
        ++calls;
        if (onCall)
            onCall();
    }
    PidCircuitBuilder& builder;
    int calls = 0;
    std::function<void()> onCall;
};

} // namespace

TEST(PidLimits, BeforeAnyBuildAllAreZero) {
    const PidLimits l = ComputeLimits(RealizedValues{}, 3);
    // Comparing with 0.0 also catches a NaN, which would come from dividing zero by zero and is
    // equal to nothing.
    for (double v : {l.PMin, l.PMax, l.P, l.IMin, l.IMax, l.I, l.DMin, l.DMax, l.D})
        EXPECT_EQ(v, 0.0);
}

TEST(PidLimits, FormulasByControllerType) {
    RealizedValues v;
    v.ProportionalSumGLow = 0.1;
    v.ProportionalSumGHigh = 10;
    v.ProportionalSumGRealized = 2;
    v.DerivativeSumGRealized = 4;
    v.DerivativeStageGRealized = 0.5; // DP = 2
    v.DerivativeSumGLow = 0.2;
    v.DerivativeSumGHigh = 8;
    v.DerivativeStageGLow = 0.1;
    v.DerivativeStageGHigh = 2;
    v.IntegralSumGLow = 0.5;
    v.IntegralSumGHigh = 4;
    v.IntegralSumGRealized = 1;
    v.IntegratorKLow = 0.01;
    v.IntegratorKHigh = 2;
    v.IntegratorKRealized = 0.25;
    v.RealizedClock = 100;
    // Type 1 has no derivative path, so the proportional limits are taken as they are. The
    // integral limits are products of sum gain and integrator constant: 4 * 2 = 8, 0.5 * 0.01 =
    // 0.005 and 1 * 0.25 = 0.25.
    const PidLimits pi = ComputeLimits(v, 1);
    EXPECT_EQ(pi.PMax, 10);
    EXPECT_EQ(pi.P, 2);
    EXPECT_EQ(pi.IMax, 8);
    EXPECT_EQ(pi.IMin, 0.005);
    EXPECT_EQ(pi.I, 0.25);
    // With a derivative path its gain DP = 4 * 0.5 = 2 is taken off the proportional values: 10 -
    // 2 = 8 for PMax and 2 - 2 = 0 for P. D is DP divided by the clock, 2 / 100 = 0.02.
    const PidLimits pid = ComputeLimits(v, 3);
    EXPECT_EQ(pid.PMax, 8);
    EXPECT_EQ(pid.PMin, 0.0); // 0.1 - 2 is negative
    EXPECT_EQ(pid.P, 0.0);
    EXPECT_DOUBLE_EQ(pid.D, 0.02);
    // The upper limit is the smaller of 8 * 2 = 16 and the room left under the proportional limit,
    // 10 - 0, which gives 0.1. The lower limit is the larger of 0.2 * 0.1 = 0.02 and 0.1, which
    // gives 0.001.
    EXPECT_DOUBLE_EQ(pid.DMax, std::min(16.0, 10.0 - 0.0) / 100);
    EXPECT_DOUBLE_EQ(pid.DMin, std::max(0.02, 0.1 - 0.0) / 100);
    // A derivative path wider than the proportional upper limit: PMax 0.
    v.DerivativeSumGRealized = 40;
    // DP is now 40 * 0.5 = 20, and 10 - 20 is cut off at 0. Type 7 gives the same result as type
    // 2, so the derivative path counts for it too.
    EXPECT_EQ(ComputeLimits(v, 2).PMax, 0.0);
    EXPECT_EQ(ComputeLimits(v, 7).PMax, 0.0);
    v.RealizedClock = 0;
    // A clock of 0 gives 0 for the derivative values instead of a division by zero.
    EXPECT_EQ(ComputeLimits(v, 3).D, 0.0);
    EXPECT_EQ(ComputeLimits(v, 3).DMax, 0.0);
    // Three significant digits are kept, and large numbers change to exponent form.
    EXPECT_EQ(FormatConstant(0.000123456), "0.000123");
    EXPECT_EQ(FormatConstant(1234567), "1.23e+06");
}

TEST(PidCircuitBuilderTest, ObserversLeaveInTheirDestructors) {
    // The builder is one shared instance, so it is destroyed first to keep observers or values of
    // earlier tests out of the counts.
    PidCircuitBuilder::Destroy();
    PidCircuitBuilder& b = PidCircuitBuilder::Instance();
    CPIDDoc doc;
    {
        CountingObserver a(b);
        b.AddObserver(&a); // once only
        EXPECT_EQ(b.ObserverCount(), 1u);
        b.NotifyObservers();
        EXPECT_EQ(a.calls, 1);
    }
    EXPECT_EQ(b.ObserverCount(), 0u);
    b.NotifyObservers(); // nobody dead is called

    {
        // An observer that destroys another during the notification.
        std::unique_ptr<CountingObserver> second;
        CountingObserver killer(b);
        killer.onCall = [&] { second.reset(); };
        second = std::make_unique<CountingObserver>(b);
        CountingObserver first(b);
        b.NotifyObservers(); // the killed one is never called
        EXPECT_EQ(first.calls, 1);
        // The destroyed observer removed itself during the notification, which leaves killer and
        // first. Later notifications reset an already empty pointer, which does nothing.
        EXPECT_EQ(b.ObserverCount(), 2u);

        // Without a synthesis, Rebuild builds nothing and tells nobody.
        EXPECT_FALSE(b.HasSynthesis());
        b.Rebuild(doc);
        EXPECT_EQ(first.calls, 1);
        EXPECT_EQ(b.TargetChipType(), -1);
        // The number that the synthesis returns becomes the target chip type, and the observers
        // are told once after the build.
        b.SetSynthesis([](PidCircuitBuilder&, CPIDDoc&) { return 2; });
        b.Rebuild(doc);
        EXPECT_EQ(first.calls, 2);
        EXPECT_EQ(b.TargetChipType(), 2);
        b.Values().PvRealizedMin = 1;
        // Reset undoes both the value changed through the reference and the chip type, which goes
        // back to -1 for none.
        b.Reset();
        EXPECT_EQ(b.Values().PvRealizedMin, -3.3);
        EXPECT_EQ(b.TargetChipType(), -1);
    }
    // By now the inner block has ended and its observers have left; their destructors still needed
    // the builder.
    PidCircuitBuilder::Destroy();
}

TEST(DesignRules, FilterConstantConversions) {
    const double twoPi = 6.283185307179586;
    // Unit 0 is a time constant in seconds, 1 a frequency in Hz and 2 an angular frequency in
    // rad/s. So 1000 Hz is about 6283 rad/s or 0.000159 s. An equal or unknown target unit returns
    // the number unchanged.
    EXPECT_DOUBLE_EQ(ConvertFilterConstant(1000, 1, 2), twoPi * 1000);
    EXPECT_DOUBLE_EQ(ConvertFilterConstant(ConvertFilterConstant(1000, 1, 2), 2, 1), 1000);
    EXPECT_DOUBLE_EQ(ConvertFilterConstant(1000, 1, 0), 1 / (twoPi * 1000));
    EXPECT_DOUBLE_EQ(ConvertFilterConstant(1 / (twoPi * 1000), 0, 1), 1000);
    EXPECT_EQ(ConvertFilterConstant(5, 2, 2), 5);
    EXPECT_EQ(ConvertFilterConstant(5, 1, 9), 5);
}

TEST(DesignRules, ClockTexts) {
    // The text is the master clock itself, held between 0.5 and 4000 and written with two
    // decimals: 16000 is cut to 4000, and 0.1 is raised to 0.50.
    EXPECT_EQ(MaxSignalPathClockText(16000), "4000.00");
    EXPECT_EQ(MaxSignalPathClockText(4000), "4000.00");
    EXPECT_EQ(MaxSignalPathClockText(1234.567), "1234.57");
    EXPECT_EQ(MaxSignalPathClockText(0.1), "0.50");
    EXPECT_EQ(ReadNumber("4000.00"), 4000);
}

TEST(DesignRules, SliderArithmetic) {
    // The value is min + (max - min) * position / steps: -100 + 200 * 75 / 100 = 50.
    // SliderPosition turns this round, and 9.99 of 10 gives 99.9, which is cut to 99.
    EXPECT_EQ(SliderValue(-100, 100, 50, 100), 0);
    EXPECT_EQ(SliderValue(-100, 100, 75, 100), 50);
    EXPECT_EQ(SliderPosition(-100, 100, 50, 100), 75);
    EXPECT_LT(SliderPosition(0, 10, -5, 100), 0);    // the slider clamps it to 0
    EXPECT_EQ(SliderPosition(0, 10, 9.99, 100), 99); // truncated
    // max == min: no division by zero.
    EXPECT_EQ(SliderValue(2, 2, 60, 100), 2);
    // An empty range has no meaningful position, so 0 is returned even for a value outside it.
    EXPECT_EQ(SliderPosition(2, 2, 7, 100), 0);
    // Tiny limits and a value far outside them: a position far past the end, no overflow.
    EXPECT_EQ(SliderPosition(0, 1e-12, 5, 100), 1000000000);
    EXPECT_EQ(SliderPosition(0, 1e-12, -5, 100), -1000000000);
    // The quotient is too large even for a double and becomes infinite, so the limit of 1000000000
    // has to be applied before the conversion to int, whose result would otherwise be undefined.
    EXPECT_EQ(SliderPosition(0, 1e-300, 1e300, 100), 1000000000);
}

TEST(DesignRules, ScalingRangeColouring) {
    // The arguments are the range pair and then the scale pair. -5 lies below the lowest allowed
    // -4, so only that one value is marked.
    const ScalingFaults low = CheckScaling(-5, 3, -3.3, 3.3);
    EXPECT_TRUE(low.rangeMin);
    EXPECT_FALSE(low.rangeMax);
    // Both values are within -4 to 4, but the minimum is above the maximum. As either could be the
    // wrong one, both are marked, while the scale pair is judged separately.
    const ScalingFaults crossed = CheckScaling(2, 1, -3.3, 3.3);
    EXPECT_TRUE(crossed.rangeMin);
    EXPECT_TRUE(crossed.rangeMax);
    EXPECT_FALSE(crossed.scaleMin);
    // -4 and 4 themselves are allowed; above them not.
    const ScalingFaults edge = CheckScaling(-4, 4, -4, 4.0001);
    EXPECT_FALSE(edge.rangeMin);
    EXPECT_FALSE(edge.rangeMax);
    EXPECT_FALSE(edge.scaleMin);
    EXPECT_TRUE(edge.scaleMax);
}

TEST(DesignRules, CommandLine) {
    struct Row {
        std::vector<std::string> args;
        bool kd2;
        int pid;
        std::size_t others;
    };
    // A switch may start with "-", "--" or "/" and its case does not matter. A process id that is
    // missing or no number reads as 0, yet the argument is still consumed. "-kd2x" is no exact
    // match and lands among the others.
    const Row rows[] = {
        {{"-processid:1234", "-kd2"}, true, 1234, 0},
        {{"/PROCESSID:1234", "/KD2"}, true, 1234, 0},
        {{"--processid:"}, false, 0, 0},
        {{"-processid:abc"}, false, 0, 0},
        {{"/home/u/design.kpd"}, false, 0, 1}, // never opened
        {{"-kd2x"}, false, 0, 1},
    };
    for (const Row& r : rows) {
        const PidCommandLine line = ParsePidCommandLine(r.args);
        EXPECT_EQ(line.StartedByKD20, r.kd2) << r.args[0];
        EXPECT_EQ(line.ProcessId, r.pid) << r.args[0];
        EXPECT_EQ(line.Others.size(), r.others) << r.args[0];
    }
}

TEST(DesignRules, TilingAndColumns) {
    const TileLayout t = TileWithKD20Layout(1280, 1024);
    // The two windows share the edge at 805 and fill the screen without a gap: 805 + 475 = 1280.
    EXPECT_EQ(t.kd20Left, 805);
    EXPECT_EQ(t.kd20Width, 475);
    EXPECT_EQ(t.kd20Height, 1024);
    EXPECT_EQ(t.toolRight, 805);
    EXPECT_EQ(t.toolBottom, 1024);
    // 658 pixels are two short of 2 * 330 and still count as two columns. The result does not fall
    // below 1 for very narrow columns.
    EXPECT_EQ(FittingColumns(658, 330), 2);
    EXPECT_EQ(FittingColumns(1000, 330), 3);
    EXPECT_EQ(FittingColumns(1000, 1), 1); // a column 1 pixel wide: no division by zero
    EXPECT_EQ(FittingColumns(1000, 0), 1);
}

TEST(DesignRules, DrawingAreaCentresThePicture) {
    // The picture is 8 by 4 inches. The scale is the smaller of 16 / 8 and 4 / 4, so 1, and the
    // spare 8 inches across are split into 4 on each side. In the 4 by 4 window the width decides:
    // scale 0.5, and (4 - 2) / 2 = 1 above and below.
    const DrawingArea wide = ComputeDrawingArea(1600, 400, 100, 100); // 16 x 4 inches
    EXPECT_FLOAT_EQ(wide.scale, 1);
    EXPECT_FLOAT_EQ(wide.offsetX, 4);
    EXPECT_FLOAT_EQ(wide.offsetY, 0);
    const DrawingArea tall = ComputeDrawingArea(400, 400, 100, 100);
    EXPECT_FLOAT_EQ(tall.scale, 0.5);
    EXPECT_FLOAT_EQ(tall.offsetY, 1);
}

// The margin of 0.1 inch around the picture: the band of -0.1 .. 8.1 by
// -0.1 .. 4.1 inches stays inside the window (exactly so in the direction that
// the window fills), the picture centred in it.
TEST(DesignRules, TheEdgeMarginKeepsTheBandAroundThePictureInView) {
    const DrawingArea wide = WithEdgeMargin(ComputeDrawingArea(1600, 400, 100, 100), 0.1);
    // The height is the tight direction: 4 inches of picture plus 0.1 on both edges make 4.2
    // inches that must fit into 4.
    const double k = 4 / 4.2;
    EXPECT_FLOAT_EQ(wide.scale, k);
    EXPECT_FLOAT_EQ(wide.offsetY - 0.1f * wide.scale, 0);
    EXPECT_FLOAT_EQ(4.1f * wide.scale + wide.offsetY, 4);
    EXPECT_FLOAT_EQ(wide.offsetX, 4 + 4 * (1 - k)); // still centred across
    EXPECT_GE(-0.1f * wide.scale + wide.offsetX, 0);
    EXPECT_LE(8.1f * wide.scale + wide.offsetX, 16);
    const DrawingArea tall = WithEdgeMargin(ComputeDrawingArea(400, 400, 100, 100), 0.1);
    EXPECT_GE(-0.1f * tall.scale + tall.offsetX, 0); // 8 by 4 fills the width
    EXPECT_LE(8.1f * tall.scale + tall.offsetX, 4);
    // The picture's centre, (4, 2) in its own inches, must land on the window's centre at (2, 2).
    EXPECT_FLOAT_EQ(2 * tall.scale + tall.offsetY, 2); // the centre stays
    EXPECT_FLOAT_EQ(4 * tall.scale + tall.offsetX, 2);
}

TEST(DesignRules, ControlAnchors) {
    // Anchored at (100, 100) without a bottom-right anchor: moves, same size.
    const AnchorEntry moving =
        MakeAnchor({300, 200, 350, 220}, 400, 300, 100, 100, kNoAnchor, kNoAnchor);
    EXPECT_EQ(ArrangeAnchor(moving, 400, 300), (AnchorRect{300, 200, 350, 220}));
    // The window grows by 50 and 20 pixels, and an anchor of 100 percent passes all of it on to
    // every side: 300 + 50 = 350 and 200 + 20 = 220.
    EXPECT_EQ(ArrangeAnchor(moving, 450, 320), (AnchorRect{350, 220, 400, 240}));
    // From (0, 0) to (100, 0): grows in width only.
    const AnchorEntry slider = MakeAnchor({10, 50, 390, 70}, 400, 300, 0, 0, 100, 0);
    // The right edge follows the extra 100 pixels, 390 + 100 = 490. The height also grew by 100,
    // but both vertical anchors are 0, so top and bottom stay.
    EXPECT_EQ(ArrangeAnchor(slider, 500, 400), (AnchorRect{10, 50, 490, 70}));
    // (0, 0) to (100, 100): every side follows.
    const AnchorEntry text = MakeAnchor({5, 5, 395, 295}, 400, 300, 0, 0, 100, 100);
    EXPECT_EQ(ArrangeAnchor(text, 600, 500), (AnchorRect{5, 5, 595, 495}));
}

TEST(DiagramColourTest, TableAndGreyPrinting) {
    struct Row {
        int kind;
        DiagramArgb colour;
    };
    // A colour is alpha, red, green, blue. Kind 40 is not in the table and gives opaque black.
    const Row rows[] = {
        {0, {255, 0, 0, 0}},        {1, {255, 0, 0, 128}},      {2, {100, 220, 220, 255}},
        {3, {255, 0, 0, 0}},        {4, {255, 200, 200, 200}},  {5, {255, 0, 128, 0}},
        {6, {255, 128, 0, 0}},      {7, {255, 128, 128, 0}},    {8, {255, 80, 80, 150}},
        {9, {255, 0, 0, 0}},        {10, {255, 200, 200, 200}}, {11, {150, 200, 200, 200}},
        {12, {255, 128, 128, 128}}, {13, {255, 220, 220, 220}}, {14, {255, 0, 0, 128}},
        {15, {255, 100, 100, 168}}, {16, {255, 30, 35, 40}},    {17, {255, 255, 255, 255}},
        {18, {255, 255, 255, 255}}, {19, {255, 0, 0, 0}},       {40, {255, 0, 0, 0}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DiagramColour(r.kind), r.colour) << r.kind;
    SetGreyPrinting(true);
    // Grey is the mean of the three colours without its fraction: (220 + 220 + 255) / 3 = 231.67
    // becomes 231. Alpha is not changed.
    EXPECT_EQ(DiagramColour(2), (DiagramArgb{100, 231, 231, 231}));
    EXPECT_EQ(DiagramColour(16), (DiagramArgb{255, 35, 35, 35}));
    // The setting is global, so it must be switched off again or other code asking for colours in
    // this process would get greys.
    SetGreyPrinting(false);
    EXPECT_EQ(DiagramColour(16), (DiagramArgb{255, 30, 35, 40}));
}

TEST(BlockDiagramModel, PControllerExternalSetPoint) {
    CPIDDoc doc;
    doc.SetControllerType(0);
    const BlockDiagram d = BuildBlockDiagram(doc);
    ASSERT_EQ(d.elements.size(), 5u); // junction, P, junction, plant, chip frame
    EXPECT_EQ(d.elements[1].kind, ElementKind::ProportionalBlock);
    EXPECT_EQ(d.elements[1].at, (DiagramPoint{2.5, 1.4}));
    EXPECT_EQ(d.arrows.size(), 6u);
    // The first arrow is the set point coming in from the left edge with a plus. The last is the
    // feedback path, which runs through four points and enters with a minus.
    EXPECT_EQ(d.arrows.front().points.front(), (DiagramPoint{0.3, 1.8}));
    EXPECT_EQ(d.arrows.front().endSign, '+');
    EXPECT_EQ(d.arrows.back().endSign, '-');
    EXPECT_EQ(d.arrows.back().points.size(), 4u);
}

TEST(BlockDiagramModel, PidBranchesFilterSetPointAndScaling) {
    CPIDDoc doc;
    doc.SetOutputFilter(1, 1000, 1, 0);
    doc.SetSetPoint(1, -1.0);
    InputScaling s;
    s.Enabled = 1;
    doc.SetPvScaling(s);
    doc.SetSpScaling(s);
    const BlockDiagram d = BuildBlockDiagram(doc);
    // Gives the first element of a kind, or null. The checks below use the pointer directly, so
    // each kind they ask for has to be present in this design.
    auto find = [&](ElementKind k) -> const DiagramElement* {
        for (const DiagramElement& e : d.elements)
            if (e.kind == k)
                return &e;
        return nullptr;
    };
    // The branches are stacked 1.2 apart, with the integral one on the middle line at 1.4, where
    // the P block stands when it is alone.
    EXPECT_EQ(find(ElementKind::ProportionalBlock)->at.y, 0.2);
    EXPECT_EQ(find(ElementKind::IntegralBlock)->at.y, 1.4);
    EXPECT_EQ(find(ElementKind::DerivativeBlock)->at.y, 2.6);
    EXPECT_EQ(find(ElementKind::OutputFilterBlock)->at, (DiagramPoint{4.2, 1.4}));
    EXPECT_EQ(find(ElementKind::SetPointSource)->at, (DiagramPoint{0.7, 1.2}));
    EXPECT_EQ(find(ElementKind::PvScaling)->at, (DiagramPoint{1.4, 3.65}));
    EXPECT_EQ(find(ElementKind::SpScaling)->at, (DiagramPoint{0.55, 1.8}));
    EXPECT_EQ(d.arrows.front().points.front(), (DiagramPoint{0.85, 1.5}));
    doc.SetSetPoint(1, 0.0);
    // With a set point of 0.0 instead of -1.0 the first element is drawn lower, at y 2.1.
    const BlockDiagram zero = BuildBlockDiagram(doc);
    EXPECT_EQ(zero.elements.front().at, (DiagramPoint{0.7, 2.1}));
    std::string caption, unit;
    SplitFilterUnit(0, caption, unit);
    // The caption is the symbol from the parentheses of the unit's name plus a colon. The unit
    // keeps the space that stood before the parenthesis.
    EXPECT_EQ(caption, "Tau:");
    EXPECT_EQ(unit, "s ");
    SplitFilterUnit(2, caption, unit);
    EXPECT_EQ(caption, "Wo:");
    EXPECT_EQ(unit, "rad/s ");
}

TEST(TransferFunctionModel, PTermBoxesLineUp) {
    const FormulaPicture p = LayoutTransferFunction(0, PidLimits{});
    std::vector<const FormulaShape*> boxes;
    for (const FormulaShape& s : p.immediate)
        if (s.kind == FormulaShape::TermBox)
            boxes.push_back(&s);
    ASSERT_EQ(boxes.size(), 2u);
    // "G (s) = " has 8 characters, so the term starts at 0.4 + 0.65 * 8 * 0.342 = 2.1784. Both
    // lines must begin their box there for the terms to stand under each other.
    const double x = 0.4 + 0.65 * 8 * 0.0095 * 36;
    EXPECT_NEAR(boxes[0]->x, x, 1e-12);
    EXPECT_NEAR(boxes[1]->x, x, 1e-12);
    EXPECT_NEAR(boxes[0]->x, 2.18, 0.01);
    EXPECT_EQ(p.placed.front().text, "K");
    EXPECT_EQ(p.placed.front().family, "CMMI7");
    EXPECT_NEAR(p.placed.front().x, x, 1e-12);
    EXPECT_EQ(p.frameY, 0.0);
    EXPECT_EQ(p.frameH, 4.0); // inside the 4-inch area: its part number shows
    EXPECT_EQ(p.immediate.front().text.text, "G (s) = ");
}

TEST(TransferFunctionModel, PidThreeTermsAndOperators) {
    // These three values have exact binary forms and short texts, so "1.5" can be looked up
    // literally further down.
    PidLimits l;
    l.P = 1.5;
    l.I = 0.25;
    l.D = 0.125;
    const FormulaPicture p = LayoutTransferFunction(3, l);
    std::vector<const FormulaShape*> boxes, pluses, bars;
    for (const FormulaShape& s : p.immediate) {
        if (s.kind == FormulaShape::TermBox)
            boxes.push_back(&s);
        else if (s.kind == FormulaShape::Line)
            bars.push_back(&s);
        else if (s.text.text == "+")
            pluses.push_back(&s);
    }
    ASSERT_EQ(boxes.size(), 6u);
    ASSERT_EQ(pluses.size(), 4u);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(boxes[1]->term, 1);
    EXPECT_DOUBLE_EQ(boxes[1]->w, 1.0);      // line 1's I box
    EXPECT_DOUBLE_EQ(bars[0]->y, 0.8 + 0.4); // 0.4 below the line's top
    // Line 2: the "+" after P advances 1.5 * 0.0095 * 36, the one after I 1.5 * 0.007 * 36.
    EXPECT_NEAR(boxes[4]->x - pluses[2]->text.x, 1.5 * 0.0095 * 36, 1e-12);
    // The "+" advances 1.5 * 0.007 * 36 = 0.378. The box starts another 0.00315 * 36 = 0.1134
    // further right, which is taken off before comparing.
    EXPECT_NEAR(boxes[5]->x - 0.00315 * 36 - pluses[3]->text.x, 1.5 * 0.007 * 36, 1e-12);
    EXPECT_EQ(pluses[2]->text.y, 2.8);
    bool numbers = false;
    for (const FormulaText& t : p.placed)
        numbers |= t.text == "1.5" && t.y == 2.8;
    EXPECT_TRUE(numbers);
    // The frame has to reach the end of the longer of the two lines, whichever that is, less 0.15.
    EXPECT_NEAR(p.frameW, std::max(p.lineEnd[0], p.lineEnd[1]) - 0.15, 1e-12);
}
