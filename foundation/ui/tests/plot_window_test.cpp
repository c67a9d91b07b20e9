// The plot base: the drawing sequence on screen and on images, the mouse
// modes (zoom rectangle, click zoom, pan, item drag) and the status texts.
#include "foundation/PlotAxis.h"
#include "foundation/ui/PlotWindow.h"
#include "foundation/ui/UiFeedback.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class RecordingPlot : public PlotWindow {
public:
    std::vector<std::string> calls;
    std::vector<DRect> zooms;
    std::vector<DRect> areas;
    std::vector<bool> zoomFromClick;
    std::vector<std::pair<DPoint, DPoint>> pans;
    bool grabItems = false;
    int drags = 0, tracks = 0, ends = 0, dragStarts = 0;

    using PlotWindow::Draw;
    using PlotWindow::plotArea;

protected:
    void Layout() override {
        PlotWindow::Layout();
        calls.push_back(IsExternalTarget() ? "Layout ext" : "Layout");
        areas.push_back(plotArea);
    }
    void DrawBackground(bool external) override { calls.push_back("Background"); }
    void DrawGrid(bool external) override { calls.push_back("Grid"); }
    void DrawData(bool external) override {
        calls.push_back("Data");
        // A horizontal red line through the middle of the plot area.
        GrafUtil& g = Drawing();
        const PenSpec old = g.SelectPen(0x0000FF, 1);
        const double y = (plotArea.top + plotArea.bottom) / 2;
        g.DrawLine(DPoint(plotArea.left, y), DPoint(plotArea.right, y));
        g.SelectPenEx(old);
    }
    void DrawCursor(bool external) override { calls.push_back("Cursor"); }
    void DrawFrame(bool external) override {
        PlotWindow::DrawFrame(external);
        calls.push_back("Frame");
    }
    void DrawOverlay(bool external) override { calls.push_back("Overlay"); }
    void ZoomToRect(const DRect& r, bool fromClick) override {
        zooms.push_back(r);
        zoomFromClick.push_back(fromClick);
    }
    void Pan(const DPoint& from, const DPoint& to, int flags) override { pans.push_back({from, to}); }
    bool BeginItemDrag(int flags, const DPoint& p) override {
        ++drags;
        return grabItems;
    }
    bool TrackItem(int flags, const DPoint& p) override {
        ++tracks;
        return false;
    }
    bool EndItemDrag(int flags, const DPoint& p) override {
        ++ends;
        return PlotWindow::EndItemDrag(flags, p);
    }
    void OnDragStarted() override { ++dragStarts; }
    void ShowPointText(const DPoint& world, std::string& text) override {
        text = IsInPlotArea(world) ? "inside\r\nplot" : "";
        PlotWindow::ShowPointText(world, text);
    }
};

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

void Drag(QWidget* w, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    Send(w, QEvent::MouseButtonPress, from, button, button);
    Send(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
    Send(w, QEvent::MouseMove, to, Qt::NoButton, button);
    Send(w, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

class PlotWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallUiFeedback(&m_feedback);
        m_plot.resize(400, 300);
        m_plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_plot));
    }
    void TearDown() override { InstallUiFeedback(nullptr); }
    TestModeFeedback m_feedback;
    RecordingPlot m_plot;
};

TEST_F(PlotWindowTest, DrawsTheSequenceOnScreenAndOnAnImage) {
    m_plot.calls.clear();
    m_plot.repaint();
    const std::vector<std::string> screen = {"Layout", "Background", "Grid", "Data",
                                             "Cursor", "Frame",      "Overlay"};
    EXPECT_EQ(m_plot.calls, screen);

    m_plot.calls.clear();
    m_plot.areas.clear();
    const QImage image = m_plot.RenderToImage(200, 150);
    ASSERT_EQ(image.size(), QSize(200, 150));
    std::vector<std::string> external = screen;
    external[0] = "Layout ext";
    EXPECT_EQ(m_plot.calls, external);
    // White where nothing is drawn (no black margins on an image), the line
    // of DrawData where the plot area's middle lies on the image.
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
    ASSERT_EQ(m_plot.areas.size(), 1u);
    DRect a = m_plot.areas[0];
    const int y = int(std::lround((a.top + a.bottom) / 2 * 150 / 100));
    const int x = int(std::lround((a.left + a.right) / 2 * 200 / 100));
    EXPECT_EQ(image.pixel(x, y), qRgb(255, 0, 0));
    // The window's own layer is back after the image.
    EXPECT_FALSE(m_plot.IsExternalTarget());
    EXPECT_EQ(m_plot.Drawing().GetClientSize(), (ISize{400, 300}));

    // On screen the margins are black and the line is where the layer maps it.
    a = m_plot.PlotArea();
    const QImage shot = m_plot.grab().toImage();
    EXPECT_EQ(shot.pixel(1, 1), qRgb(0, 0, 0));
    const IPoint mid = m_plot.Drawing().WorldToDevice(
        DPoint((a.left + a.right) / 2, (a.top + a.bottom) / 2));
    EXPECT_EQ(shot.pixel(int(mid.x), int(mid.y)), qRgb(255, 0, 0));
}

TEST_F(PlotWindowTest, ToolbarStripIsLeftOutOfTheDrawableArea) {
    m_plot.CreateToolBar();
    EXPECT_NEAR(m_plot.ToolbarHeight(), 100.0 * 30 / 300, 1e-9);
    m_plot.areas.clear();
    m_plot.repaint();
    ASSERT_EQ(m_plot.areas.size(), 1u);
    const DRect screen = m_plot.areas[0];
    EXPECT_LT(screen.bottom, 90.0);
    EXPECT_EQ(m_plot.GetImageRect(), QRect(0, 0, 400, 270));
    // An image of the same size has no strip: its plot area reaches 10 world
    // units further down.
    m_plot.RenderToImage(400, 300);
    ASSERT_EQ(m_plot.areas.size(), 2u);
    EXPECT_NEAR(m_plot.areas[1].bottom - screen.bottom, 10.0, 1e-9);
    EXPECT_EQ(m_plot.PlotArea(), screen);
}

TEST_F(PlotWindowTest, ZoomRectangleIsNormalisedAndClicksZoomAboutThePoint) {
    m_plot.repaint();
    m_plot.SetMouseMode(PlotWindow::MouseMode::ZoomArea);
    Drag(&m_plot, QPoint(300, 200), QPoint(100, 60)); // bottom-right to top-left
    ASSERT_EQ(m_plot.zooms.size(), 1u);
    EXPECT_NEAR(m_plot.zooms[0].left, 25.0, 1e-9);
    EXPECT_NEAR(m_plot.zooms[0].right, 75.0, 1e-9);
    EXPECT_NEAR(m_plot.zooms[0].top, 20.0, 1e-9);
    EXPECT_NEAR(m_plot.zooms[0].bottom, 200.0 / 3, 1e-9);
    EXPECT_FALSE(m_plot.zoomFromClick[0]);
    EXPECT_GE(m_plot.dragStarts, 1);

    // A click (diagonal below one world unit): half the plot area about the
    // point with the left button, twice with the right one.
    const DRect a = m_plot.PlotArea();
    Drag(&m_plot, QPoint(200, 150), QPoint(201, 150));
    Drag(&m_plot, QPoint(200, 150), QPoint(200, 150), Qt::RightButton);
    ASSERT_EQ(m_plot.zooms.size(), 3u);
    EXPECT_TRUE(m_plot.zoomFromClick[1]);
    EXPECT_NEAR(m_plot.zooms[1].Width(), a.Width() * 0.5, 1e-9);
    EXPECT_NEAR(m_plot.zooms[1].Height(), a.Height() * 0.5, 1e-9);
    EXPECT_LT(m_plot.zooms[1].top, m_plot.zooms[1].bottom);
    EXPECT_NEAR(m_plot.zooms[2].Width(), a.Width() * 2, 1e-9);
}

TEST_F(PlotWindowTest, PanModePansOnEveryMove) {
    m_plot.repaint();
    m_plot.SetMouseMode(PlotWindow::MouseMode::Pan);
    Drag(&m_plot, QPoint(100, 100), QPoint(200, 100));
    // The press point to the middle, the middle to the end, the end to itself.
    ASSERT_EQ(m_plot.pans.size(), 3u);
    EXPECT_NEAR(m_plot.pans[0].first.x, 25.0, 1e-9);
    EXPECT_NEAR(m_plot.pans[0].second.x, 37.5, 1e-9);
    EXPECT_NEAR(m_plot.pans[1].second.x, 50.0, 1e-9);
    EXPECT_TRUE(m_plot.zooms.empty());
}

TEST_F(PlotWindowTest, ItemDragsStartOnlyInsideThePlotArea) {
    m_plot.repaint();
    m_plot.grabItems = true;
    Drag(&m_plot, QPoint(200, 150), QPoint(220, 150));
    EXPECT_EQ(m_plot.drags, 1);
    EXPECT_EQ(m_plot.ends, 1);
    EXPECT_GE(m_plot.tracks, 2);
    EXPECT_FALSE(m_plot.IsDraggingItem());
    Drag(&m_plot, QPoint(2, 2), QPoint(20, 20)); // in the margin
    EXPECT_EQ(m_plot.drags, 1);
    EXPECT_EQ(m_plot.ends, 1);
    m_plot.grabItems = false; // a press that grabs nothing ends nothing
    Drag(&m_plot, QPoint(200, 150), QPoint(220, 150));
    EXPECT_EQ(m_plot.drags, 2);
    EXPECT_EQ(m_plot.ends, 1);
}

TEST_F(PlotWindowTest, ReadoutGoesToTheStatusBarFlattened) {
    EXPECT_EQ(PlotWindow::FlattenStatusText("a\r\nb\r\n\r\nc  d"), "a || b || c d");
    QMainWindow main;
    auto* plot = new RecordingPlot;
    main.setCentralWidget(plot);
    main.resize(400, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    plot->repaint();
    Send(plot, QEvent::MouseMove, QPoint(plot->width() / 2, plot->height() / 2), Qt::NoButton,
         Qt::NoButton);
    EXPECT_EQ(main.statusBar()->currentMessage(), "inside || plot");
    EXPECT_EQ(plot->LastPointText(), "inside\r\nplot");
    Send(plot, QEvent::MouseMove, QPoint(plot->width() / 2, plot->height() / 2 + 1), Qt::NoButton,
         Qt::NoButton);
    // The same text again is not recorded twice.
    EXPECT_EQ(m_feedback.RecordsStartingWith("status inside").size(), 1u);
}

TEST(PlotAxisTest, MapsLinearAndLogarithmicValues) {
    const PlotAxis lin(0, 10000, 10, 90);
    EXPECT_DOUBLE_EQ(lin.ToWorld(5000, false), 50);
    EXPECT_DOUBLE_EQ(lin.ToWorld(20000, true), 90);
    EXPECT_DOUBLE_EQ(lin.ToValue(30, false), 2500);
    const PlotAxis log(100, 10000, 10, 90, PlotAxis::Scale::Log10);
    EXPECT_DOUBLE_EQ(log.ToWorld(1000, false), 50);
    EXPECT_DOUBLE_EQ(log.ToWorld(0, true), 10); // at or below 0: at lo when clamped
    EXPECT_NEAR(log.ToValue(70, false), std::pow(10.0, 3.5), 1e-9);
    EXPECT_DOUBLE_EQ(log.ToValue(200, true), 10000);
    // A vertical axis with its start at the bottom.
    const PlotAxis up(-90, 10, 80, 0);
    EXPECT_DOUBLE_EQ(up.ToWorld(10, false), 0);
    EXPECT_DOUBLE_EQ(up.ToWorld(-200, true), 80);
    EXPECT_EQ(DecadesOf(150, 10000), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(DecadesOf(0, 10).empty());
    EXPECT_DOUBLE_EQ(ClampToRange(5, 3, 4), 4); // lower applied last
}

} // namespace
