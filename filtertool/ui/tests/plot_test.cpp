// The plots in the running program: the Bode plot's sweep against the engine, the
// pole-zero plot's roots against the engine's, zoom, readout, CSV export, drags of
// a requirement line and of a pole, and screenshots whose curve pixels lie where
// the axes map the curve's values.
#include "FilterFixture.h"

#include "filtertool/ui/FilterCommands.h"
#include "filtertool/ui/PlotDialogs.h"

#include "foundation/NumberFormat.h"

#include <QStatusBar>
#include <QToolButton>

#include <cmath>
#include <fstream>
#include <sstream>

namespace kfilter {
namespace {

constexpr double kTwoPi = 6.283185307179586;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True when a pixel of the colour lies within `radius` pixels of the point.
bool ColourNear(const QImage& image, QPoint p, QRgb colour, int radius = 2) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (image.rect().contains(q) && (image.pixel(q) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
        }
    return false;
}

class PlotTest : public FilterAppTest {
protected:
    void StartLowPass() {
        ShowBothPlots();
        ASSERT_TRUE(Start());
        EnterParameter(1038, "2k");
        EnterParameter(1036, "6k");
        EnterParameter(1021, "40");
        ASSERT_TRUE(PoleZero().isVisible());
        ASSERT_TRUE(Bode().isVisible());
        QApplication::processEvents();
        Bode().repaint();
        PoleZero().repaint();
    }
    // The device pixel of a world point of a plot.
    static QPoint Device(PlotWindow& plot, const DPoint& world) { return plot.DeviceOf(world); }
};

TEST_F(PlotTest, TheBodeSweepIsTheEnginesResponse) {
    StartLowPass();
    const Filter& f = ActiveFilter();
    const PlotData& data = Bode().IdealData();
    ASSERT_EQ(data.GetSize(), 1000);
    // At the edges of the requirements the plotted magnitude is the engine's.
    for (double edge : {f.CenterFreq, f.GetStopBandFreq()}) {
        const int i = data.FrequencyToIndex(edge);
        const double fi = data[PlotData::kFrequency].values[i];
        EXPECT_NEAR(data[PlotData::kMagnitudeDb].values[i],
                    f.GetTransferFunction().Magnitude(kTwoPi * fi, true), 1e-9);
    }
    // The ripple and attenuation hold at the edges (the design meets its requirement).
    EXPECT_NEAR(f.GetTransferFunction().Magnitude(kTwoPi * f.CenterFreq, true),
                -f.PassBandRipple, 1e-6);
    EXPECT_LE(f.GetTransferFunction().Magnitude(kTwoPi * f.GetStopBandFreq(), true),
              -f.StopBandAttenuation + 1e-6);
    // The fitted frequency axis spans a decade beyond the requirements' frequencies.
    const FrequencyScaleSettings& axis = m_app->Document().GetFrequencyScaleSettings(-1);
    EXPECT_DOUBLE_EQ(axis.Start, 100);
    EXPECT_DOUBLE_EQ(axis.Stop, 100000);
}

TEST_F(PlotTest, ThePoleZeroPlotShowsTheEnginesPoles) {
    StartLowPass();
    const TransferFunction& tf = ActiveFilter().GetTransferFunction();
    std::vector<Complex> engine;
    for (int i = 0; i < tf.GetSectionCount(); ++i) {
        Complex roots[2];
        const int n = tf.GetBiquad(i).GetPoles(roots, 2);
        engine.insert(engine.end(), roots, roots + n);
    }
    const std::vector<Complex>& shown = PoleZero().IdealPoints().GetPoles();
    ASSERT_EQ(shown.size(), engine.size());
    for (size_t i = 0; i < engine.size(); ++i)
        EXPECT_LT(std::abs(shown[i] - engine[i]), 1e-6 * std::abs(engine[i])) << i;
    // Every pole's mark was drawn where the axes put it.
    PoleZeroScales s = PoleZero().Scales();
    for (int i = 0; i < PoleZero().IdealPoints().GetPoleCount(); ++i) {
        const IRect r = PoleZero().IdealPoints().GetPoleRect(i);
        ASSERT_FALSE(r.IsRectEmpty()) << i;
        const QPoint centre = Device(PoleZero(), s.PlaneToWorld(shown[i].real(), shown[i].imag(),
                                                                false, false));
        EXPECT_NEAR((r.left + r.right) / 2.0, centre.x(), 1.0);
        EXPECT_NEAR((r.top + r.bottom) / 2.0, centre.y(), 1.0);
    }
}

TEST_F(PlotTest, ScreenshotsShowTheDesignedFilter) {
    StartLowPass();
    const QImage form = m_app->MainFrame()->grab().toImage();
    ASSERT_FALSE(form.isNull());
    // The Bode plot: the darkened ideal magnitude colour where the axes map the
    // sweep's magnitude, at frequencies across the plot.
    const QImage bode = Bode().grab().toImage();
    BodeScales s = Bode().Scales();
    const PlotData& data = Bode().IdealData();
    const QRgb ideal = qRgb(55, 150, 0);
    int checked = 0;
    for (int i = 50; i < data.GetSize(); i += 90) {
        const double f = data[PlotData::kFrequency].values[i];
        const double db = data[PlotData::kMagnitudeDb].values[i];
        const double y = s.MagnitudeToY(db, true, false);
        if (y <= s.area.top + 1 || y >= s.area.bottom - 1)
            continue; // clamped to the frame
        const QPoint p = Device(Bode(), DPoint(s.FrequencyToX(f, true), y));
        EXPECT_TRUE(ColourNear(bode, p, ideal)) << "f " << f << " at " << p.x() << "," << p.y();
        ++checked;
    }
    EXPECT_GE(checked, 5);
    // Off the curve (a decade above the stop band, 5 dB) there is grid or black, no curve.
    const QPoint off = Device(Bode(), DPoint(s.FrequencyToX(20000, true),
                                             s.MagnitudeToY(5, true, false)));
    EXPECT_FALSE(ColourNear(bode, off, ideal));
    // The red stop-band requirement line at the stop-band frequency.
    const QPoint stopLine = Device(Bode(), DPoint(s.FrequencyToX(6000, true),
                                                  s.MagnitudeToY(-20, true, false)));
    EXPECT_TRUE(ColourNear(bode, stopLine, qRgb(220, 20, 0)));

    // The pole-zero plot: a white pole mark at each pole.
    const QImage pz = PoleZero().grab().toImage();
    PoleZeroScales ps = PoleZero().Scales();
    for (const Complex& pole : PoleZero().IdealPoints().GetPoles()) {
        const QPoint p = Device(PoleZero(), ps.PlaneToWorld(pole.real(), pole.imag(), false, false));
        EXPECT_TRUE(ColourNear(pz, p, qRgb(255, 255, 255), 3)) << pole.real() << "," << pole.imag();
    }

    // An exported image uses the page colours: the darkened (80,140,20) curve on white.
    const QImage exported = Bode().RenderToImage(650, 550);
    ASSERT_EQ(exported.size(), QSize(650, 550));
    // The image's own plot area is laid out for its size: find the curve by its colour
    // in the column of 1 kHz.
    const QRgb printed = qRgb(5, 65, 0);
    int found = 0;
    for (int y = 0; y < exported.height(); ++y)
        for (int x = 0; x < exported.width(); ++x)
            if ((exported.pixel(x, y) & 0xFFFFFF) == (printed & 0xFFFFFF))
                ++found;
    EXPECT_GT(found, 300);
    EXPECT_EQ(exported.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu); // white, not the screen's black
}

TEST_F(PlotTest, ReadoutAndZoom) {
    StartLowPass();
    BodeScales s = Bode().Scales();
    const QPoint p = Device(Bode(), DPoint(s.FrequencyToX(3000, false), (s.area.top + s.area.bottom) / 2));
    Mouse(&Bode(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    const std::string readout = Bode().LastPointText();
    const double f = s.XToFrequency(Bode().WorldOf(p).x, true);
    EXPECT_EQ(readout.substr(0, readout.find("\r\n")),
              "Frequency: " + FormatWithUnitPrefix(f, 3, kUnitPrefixForm) + "Hz");
    const int i = Bode().IdealData().FrequencyToIndex(f);
    EXPECT_NE(readout.find("Magnitude: " +
                           FormatWithUnitPrefix(Bode().IdealData()[PlotData::kMagnitudeDb].values[i],
                                                3, kUnitExponentForm) +
                           "dB"),
              std::string::npos);
    EXPECT_EQ(m_app->MainFrame()->statusBar()->currentMessage().toStdString(),
              PlotWindow::FlattenStatusText(readout));
    EXPECT_NEAR(PlotState().cursorFrequency, f, 1e-9);

    // Zoom Area: the frequency axis (automatic zoom switched off) takes the rectangle.
    Execute(ID_AUTO_FREQUENCY);
    ASSERT_FALSE(m_app->Document().GetFrequencyScaleSettings(-1).Auto);
    Execute(ID_ZOOM_AREA);
    ASSERT_TRUE(PlotState().zoomAreaMode);
    const QPoint a = Device(Bode(), DPoint(s.FrequencyToX(1000, false), s.area.top + 5));
    const QPoint b = Device(Bode(), DPoint(s.FrequencyToX(10000, false), s.area.bottom - 5));
    // The scales read the axis in place: the expected range is taken before the zoom.
    const double fa = s.XToFrequency(Bode().WorldOf(a).x, true);
    const double fb = s.XToFrequency(Bode().WorldOf(b).x, true);
    Mouse(&Bode(), QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    Mouse(&Bode(), QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    Mouse(&Bode(), QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    const FrequencyScaleSettings& axis = m_app->Document().GetFrequencyScaleSettings(-1);
    EXPECT_NEAR(axis.Start, fa, 1e-6 * fa);
    EXPECT_NEAR(axis.Stop, fb, 1e-6 * fb);
    EXPECT_TRUE(m_app->Document().IsModified());
    // The range buttons show while the axis is not automatic, their arrows seen on the
    // plot's black frame beside the ends of the axis, clear of the plot's toolbar.
    EXPECT_TRUE(Bode().RangeButton(1212)->isVisible());
    EXPECT_FALSE(Bode().RangeButton(1216)->isVisible());
    Bode().repaint();
    const QImage shown = Bode().grab().toImage();
    shown.save(KV_BINARY_DIR "/tests/filtertool/range-buttons.png");
    for (int id = 1212; id <= 1215; ++id) {
        const QRect r = Bode().RangeButton(id)->geometry();
        EXPECT_TRUE(Bode().GetImageRect().contains(r)) << id;
        const QRgb arrow = Bode().RangeButton(id)->isEnabled() ? qRgb(192, 192, 192)
                                                               : qRgb(90, 90, 90);
        int lit = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                lit += (shown.pixel(x, y) & 0xFFFFFF) == (arrow & 0xFFFFFF);
        EXPECT_GT(lit, 20) << id;
        // The arrow points to its side: its tip column is the narrow one.
        const int tipX = id % 2 == 0 ? r.left() + 3 : r.right() - 3;
        const int baseX = id % 2 == 0 ? r.right() - 3 : r.left() + 3;
        auto column = [&](int x) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                n += (shown.pixel(x, y) & 0xFFFFFF) == (arrow & 0xFFFFFF);
            return n;
        };
        EXPECT_LT(column(tipX), column(baseX)) << id;
    }
    const double start = axis.Start;
    Bode().RangeButton(1212)->click();
    EXPECT_LT(axis.Start, start);
    // Pan Area turns the zoom mode off.
    Execute(ID_PAN_AREA);
    EXPECT_TRUE(PlotState().panMode);
    EXPECT_FALSE(PlotState().zoomAreaMode);
}

TEST_F(PlotTest, CsvExportWritesTheSweepOrReportsTheFailure) {
    StartLowPass();
    Answer("file " + Path("response.csv"));
    ASSERT_TRUE(Execute(ID_EXPORT_CSV));
    const std::string csv = ReadFile(Path("response.csv"));
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Frequency (Hz),Magnitude (dB)");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1001);
    const std::vector<std::string> files = Records().RecordsStartingWith("file ");
    ASSERT_FALSE(files.empty());
    EXPECT_NE(files.back().find("|DudurAva_filt0.csv -> "), std::string::npos)
        << files.back();
    // A folder that does not exist: the system's message.
    Answer("file " + Path("none/response.csv"));
    Answer("ok");
    Execute(ID_EXPORT_CSV);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().find("Can't write to file " + Path("none/response.csv") +
                                  ", error = 2"),
              std::string::npos)
        << Boxes().back();
}

TEST_F(PlotTest, DraggingTheStopBandLineChangesTheFilter) {
    StartLowPass();
    BodeScales s = Bode().Scales();
    const double y = s.MagnitudeToY(-20, true, false); // between the gain and the attenuation
    const QPoint from = Device(Bode(), DPoint(s.FrequencyToX(6000, false), y));
    const QPoint to = Device(Bode(), DPoint(s.FrequencyToX(9000, false), y));
    Mouse(&Bode(), QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Bode().HighlightedParameter(), 5);
    EXPECT_TRUE(Bode().IsParameterHighlighted(1036));
    // A jump from the press straight to the end grabs nothing (the line claims only a
    // pointer near it until it is dragged): the drag moves in steps, as a mouse does.
    Mouse(&Bode(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const QPoint step = from + QPoint(2, 0);
    Mouse(&Bode(), QEvent::MouseMove, step, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Bode().DragMode(), 5);
    EXPECT_NEAR(ActiveFilter().GetStopBandFreq(), s.XToFrequency(Bode().WorldOf(step).x, true),
                1e-9 * 6000);
    Mouse(&Bode(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    const double expected = s.XToFrequency(Bode().WorldOf(to).x, true);
    Mouse(&Bode(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(ActiveFilter().GetStopBandFreq(), expected, 1e-9 * expected);
    EXPECT_EQ(View().Edit(1036)->text().toStdString(),
              FormatWithUnitPrefix(ActiveFilter().GetStopBandFreq(), 3, kUnitPrefixForm));
    EXPECT_TRUE(m_app->Document().IsModified());
    EXPECT_EQ(Bode().DragMode(), RequirementLines::kNone);
}

TEST_F(PlotTest, DraggingAPoleMakesACustomFilter) {
    StartLowPass();
    const PoleZeroSet& points = PoleZero().IdealPoints();
    // A pole of a pair, away from the real axis.
    int index = -1;
    for (int i = 0; i < points.GetPoleCount(); ++i)
        if (points.GetPoles()[i].imag() > 0)
            index = i;
    ASSERT_GE(index, 0);
    const IRect r = points.GetPoleRect(index);
    const QPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const QPoint to = from + QPoint(-15, -10);
    Mouse(&PoleZero(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(&PoleZero(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(&PoleZero(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(ActiveFilter().FilterType, kCustom);
    const Complex moved = PoleZero().Scales().WorldToPlane(PoleZero().WorldOf(to), true, false);
    bool found = false;
    const TransferFunction& tf = ActiveFilter().GetTransferFunction();
    for (int i = 0; i < tf.GetSectionCount(); ++i) {
        Complex roots[2];
        const int n = tf.GetBiquad(i).GetPoles(roots, 2);
        for (int k = 0; k < n; ++k)
            found = found || std::abs(roots[k] - moved) < 1e-6 * std::abs(moved);
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(View().Edit(1038)->isEnabled()); // a custom filter has no parameters
}

TEST_F(PlotTest, ImageExportReportsWhatCannotBeSaved) {
    StartLowPass();
    Answer("fill width 320");
    Answer("fill height 200");
    Answer("fill path " + Path("bode.png"));
    Answer("dialog OK");
    ASSERT_TRUE(Execute(ID_EXPORT_BODE_IMAGE));
    QImage saved(QString::fromStdString(Path("bode.png")));
    EXPECT_EQ(saved.size(), QSize(320, 200));
    // A file in a folder that does not exist.
    Answer("fill path " + Path("none/bode.png"));
    Answer("dialog OK");
    Answer("ok");
    Execute(ID_EXPORT_BODE_IMAGE);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().find("Can't save image file " + Path("none/bode.png")),
              std::string::npos)
        << Boxes().back();
    // An extension no encoder writes.
    Answer("fill path " + Path("bode.xyz"));
    Answer("dialog OK");
    Answer("ok");
    Execute(ID_EXPORT_BODE_IMAGE);
    EXPECT_NE(Boxes().back().find("names no image format"), std::string::npos);
    // The sizes stay within their bounds.
    ExportImageDlg dialog("bmp", "x");
    dialog.SetImageSize(0, 100000);
    EXPECT_EQ(dialog.imageWidth, 1);
    EXPECT_EQ(dialog.imageHeight, kMaxImageSide);
    EXPECT_EQ(dialog.GetPathName(), "x.bmp");
}

TEST_F(PlotTest, TheReportIsExportedWithItsTwoImages) {
    StartLowPass();
    Answer("file " + Path("rep.html"));
    ASSERT_TRUE(Execute(ID_EXPORT_REPORT));
    const std::string html = ReadFile(Path("rep.html"));
    EXPECT_NE(html.find("<img src=\"rep_bode.png\" />"), std::string::npos);
    EXPECT_NE(html.find("<img src=\"rep_pole_zero.png\" />"), std::string::npos);
    EXPECT_NE(html.find("<title>DudurAva - Filter Instance 1 of 1 (filt0) - KorvaneFilter</title>"),
              std::string::npos);
    EXPECT_NE(html.find(">2 kHz</td>"), std::string::npos); // the design's corner
    EXPECT_EQ(QImage(QString::fromStdString(Path("rep_bode.png"))).size(), QSize(650, 550));
    EXPECT_EQ(QImage(QString::fromStdString(Path("rep_pole_zero.png"))).size(), QSize(650, 550));
}

TEST_F(PlotTest, HidingAPlotIsKeptInTheProfile) {
    StartLowPass();
    m_app->Commands().UpdateStates();
    EXPECT_TRUE(m_app->Commands().Action(ID_BODE_PLOT)->isChecked());
    ASSERT_TRUE(Execute(ID_POLE_ZERO_PLOT));
    EXPECT_FALSE(PoleZero().isVisible());
    EXPECT_EQ(Profile().GetProfileInt("PoleZeroPlot", "Visible", 1), 0);
    // The last plot cannot be hidden.
    m_app->Commands().UpdateStates();
    EXPECT_FALSE(m_app->Commands().Action(ID_BODE_PLOT)->isEnabled());
    EXPECT_EQ(View().PlotPageCount(), 1);
}

} // namespace
} // namespace kfilter
