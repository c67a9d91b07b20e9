/*
 * Shows an oScope model on screen: a plot that draws its traces, grid, cursor and stale notice,
 * and a window of controls around that plot. Both widgets hold a reference to the same model,
 * which must outlive them, and the settings live there, not in the widgets. A control that changes
 * a setting writes it to the model and calls Refresh, which reads the fields back from the model
 * and repaints. Mouse actions on the plot take the same way round: they go to the model in pixels,
 * then a signal triggers Refresh. Showing the window also renews its caption and tells the model
 * the size of the plot.
 */
#include "simulator/ui/oScopeWindow.h"

#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

#include "document/SchematicSheet.h"
#include "foundation/RtfMessage.h"
#include "foundation/ui/UiFeedback.h"
#include "simulator/oScope.h"

namespace {

// A spin box that shows the label of a table row instead of its index.
class LabelSpinBox : public QSpinBox {
public:
    LabelSpinBox(std::function<QString(int)> label, QWidget* parent)
        : QSpinBox(parent), m_label(std::move(label)) {
        // Only the text is locked; the arrows, the wheel and the up and down keys still step
        // through the rows.
        lineEdit()->setReadOnly(true);
    }

protected:
    QString textFromValue(int value) const override { return m_label(value); }
    // A label can't be turned back into an index, so when the spin box reads its own text again it
    // gets the value it already has.
    int valueFromText(const QString&) const override { return value(); }
    // Accepts whatever text stands in the field; the check of QSpinBox expects a number and would
    // turn labels down.
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }

private:
    // Turns an index into its label. It is also asked for the ends of the range when the box works
    // out its size, so it must cope with each index in the range.
    std::function<QString(int)> m_label;
};

QLineEdit* ReadOnlyEdit(QWidget* parent, int width) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setMinimumWidth(width);
    QFont bold = e->font();
    bold.setWeight(QFont::Black);
    e->setFont(bold);
    return e;
}

// A read-only field in a colour of the scope (a COLORREF, 0x00BBGGRR) on black.
void ShowInColour(QWidget* w, const char* type, std::uint32_t colour) {
    // The lowest byte is red: 0x0000FFFF gives red 255, green 255, blue 0, which name() writes as
    // #ffff00.
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    // The type selector must name the widget's Qt class or a base of it; "QSpinBox" therefore also
    // reaches a LabelSpinBox.
    w->setStyleSheet(QString("%1 { color: %2; background: black; }").arg(type, c.name()));
    QFont bold = w->font();
    bold.setWeight(QFont::Black);
    w->setFont(bold);
}

// Reads the bytes as UTF-8.
QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// ---- the display ----------------------------------------------------------------

oScopeDisplay::oScopeDisplay(oScope& scope, QWidget* parent) : PlotWindow(parent), m_scope(scope) {
    setObjectName("oScopeDisplay");
    setMinimumSize(320, 200);
    showCursor = true;
}

// Turns the model's pixels into the plot's 0 to 100 range: with a width of 400, x = 100 becomes
// 25. A width or height of 0 counts as 1, so the division holds before the display has a size.
DPoint oScopeDisplay::World(double x, double y) const {
    const double w = std::max(1, m_scope.GetDisplayWidth());
    const double h = std::max(1, m_scope.GetDisplayHeight());
    return DPoint(x * 100.0 / w, y * 100.0 / h);
}

// The inverse of World. Rounding, not cutting off, brings a pixel back to itself: 7 of 300 becomes
// 2.333 and returns as 7 even if the product falls just short of it.
int oScopeDisplay::PixelX(const DPoint& world) const {
    return static_cast<int>(std::lround(world.x * m_scope.GetDisplayWidth() / 100.0));
}

int oScopeDisplay::PixelY(const DPoint& world) const {
    return static_cast<int>(std::lround(world.y * m_scope.GetDisplayHeight() / 100.0));
}

// Gives the plot the full 0 to 100 range without margins, which World and the two pixel functions
// count on.
void oScopeDisplay::Layout() {
    plotArea = DRect(0, 0, 100, 100);
}

void oScopeDisplay::DrawBackground(bool external) {
    if (!external)
        return; // the base has filled the screen black
}

void oScopeDisplay::DrawGrid(bool) {
    if (!m_scope.IsGridOn())
        return;
    GrafUtil& g = Drawing();
    // The old pen is put back at the end, so that what is drawn next doesn't inherit the dotted
    // one.
    const PenSpec old = g.SelectPen(oScope::kGridColour, 1, kPenDot);
    const int w = m_scope.GetDisplayWidth(), h = m_scope.GetDisplayHeight();
    // A division of 0 would never advance the loop, hence the test. With a height of 200 and a
    // division of 50 the lines fall at 0, 50, 100 and 150.
    if (m_scope.GetDivV() > 0)
        for (int y = 0; y < h; y += m_scope.GetDivV())
            g.DrawLine(World(0, y), World(w, y));
    if (m_scope.GetDivH() > 0)
        for (int x = 0; x < w; x += m_scope.GetDivH())
            g.DrawLine(World(x, 0), World(x, h));
    g.SelectPenEx(old);
}

void oScopeDisplay::DrawData(bool) {
    GrafUtil& g = Drawing();
    for (int n = 1; n <= oScope::kChannels; ++n) {
        const oScopeChannel& c = m_scope.Channel(n);
        // The test for at least one point also protects the read of p[0] below.
        if (!m_scope.IsChannelPressed(n) || !c.IsDrawnFlag() || c.GetPointCount() < 1)
            continue;
        const PenSpec old = g.SelectPen(c.GetColor(), 2, kPenSolid);
        const std::vector<IPoint>& p = c.GetPoints();
        g.MoveTo(World(static_cast<double>(p[0].x), static_cast<double>(p[0].y)));
        // The count of the channel, not the size of the vector, ends the trace, so it must not
        // exceed that size. A single point makes no line.
        for (std::size_t i = 1; i < c.GetPointCount(); ++i)
            g.LineTo(World(static_cast<double>(p[i].x), static_cast<double>(p[i].y)));
        g.SelectPenEx(old);
    }
}

void oScopeDisplay::DrawCursor(bool) {
    if (!m_scope.IsCursorOn())
        return;
    GrafUtil& g = Drawing();
    const PenSpec old = g.SelectPen(oScope::kCursorColour, 2, kPenSolid);
    g.DrawLine(World(m_scope.GetCursorX(), 0),
               World(m_scope.GetCursorX(), m_scope.GetDisplayHeight()));
    g.SelectPenEx(old);
}

void oScopeDisplay::DrawOverlay(bool) {
    if (!m_scope.AreTracesStale())
        return;
    GrafUtil& g = Drawing();
    const PenSpec old = g.SelectPen(0xAFAFAF, 1, kPenSolid); // RGB(175, 175, 175)
    // The offsets are pixels passed through World, so the two lines keep their distance from the
    // corner and from each other when the window is resized.
    g.DrawTextAt(oScope::kStaleLine1, World(5, 5), 1.0);
    g.DrawTextAt(oScope::kStaleLine2, World(5, 20), 1.0);
    g.SelectPenEx(old);
}

// Press, drag and release each go to the model first and are signalled afterwards, so that Refresh
// shows the state the model has reached.
bool oScopeDisplay::BeginItemDrag(int, const DPoint& world) {
    m_scope.MouseDown(PixelX(world), PixelY(world));
    emit changedByMouse();
    return true;
}

bool oScopeDisplay::TrackItem(int flags, const DPoint& world) {
    m_scope.MouseMove(PixelX(world), PixelY(world), (flags & kMkLButton) != 0);
    emit changedByMouse();
    return false;
}

bool oScopeDisplay::EndItemDrag(int flags, const DPoint& world) {
    PlotWindow::EndItemDrag(flags, world);
    m_scope.MouseUp();
    emit changedByMouse();
    return true;
}

// Handles plain hovering; moves with the left button down reach the model through TrackItem. No
// signal is sent, so hovering changes the pointer's shape but doesn't refresh the controls.
void oScopeDisplay::OnWorldMouseMove(int flags, const DPoint& world) {
    if (flags & kMkLButton)
        return;
    m_scope.MouseMove(PixelX(world), PixelY(world), false);
    // Asked after MouseMove, so that the shape fits the new position.
    setCursor(m_scope.GetClassCursor() == oScope::kCursorHand ? Qt::PointingHandCursor
                                                              : Qt::ArrowCursor);
}

void oScopeDisplay::resizeEvent(QResizeEvent* event) {
    PlotWindow::resizeEvent(event);
    // The model works in the widget's pixels. It needs the new size before the signal, because the
    // refresh reads from the model.
    m_scope.SetDisplaySize(width(), height());
    emit changedByMouse();
}

// ---- the window -------------------------------------------------------------------

oScopeWindow::oScopeWindow(oScope& scope, std::function<SimulationResults()> results,
                           std::function<std::string()> title, QWidget* parent)
    : QWidget(parent, Qt::Window), m_scope(scope), m_results(std::move(results)),
      m_title(std::move(title)) {
    setObjectName("oScopeWindow");
    setWindowTitle("Oscilloscope");
    m_refresh = new QTimer(this);
    // Fires once for each start; ScheduleRefresh starts it again when needed.
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(40);
    connect(m_refresh, &QTimer::timeout, this, &oScopeWindow::Refresh);
    Build();
    resize(1000, 380);
}

oScopeWindow::~oScopeWindow() = default;

void oScopeWindow::Build() {
    auto* grid = new QGridLayout(this);
    m_display = new oScopeDisplay(m_scope, this);
    connect(m_display, &oScopeDisplay::changedByMouse, this, &oScopeWindow::Refresh);
    grid->addWidget(m_display, 0, 0);

    auto* below = new QHBoxLayout;
    below->addWidget(new QLabel("Start:", this));
    m_start = ReadOnlyEdit(this, 90);
    below->addWidget(m_start);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName("Trackbar");
    m_slider->setMinimumWidth(160); // panning needs room beside the buttons
    below->addWidget(m_slider, 1);
    m_startSpin = new QSpinBox(this);
    m_startSpin->setObjectName("StartSpin");
    below->addWidget(m_startSpin);
    below->addWidget(new QLabel("End:", this));
    m_end = ReadOnlyEdit(this, 90);
    below->addWidget(m_end);
    m_grid = new QPushButton("Grid", this);
    m_grid->setCheckable(true);
    m_cursor = new QPushButton("Cursor", this);
    m_cursor->setCheckable(true);
    m_save = new QPushButton("Save", this);
    m_save->setObjectName("SaveButton");
    m_close = new QPushButton("Close", this);
    for (QPushButton* b : {m_grid, m_cursor, m_save, m_close})
        below->addWidget(b);
    grid->addLayout(below, 1, 0);

    auto* box = new QGroupBox(this);
    auto* rows = new QGridLayout(box);
    const char* captions[] = {"Display Data", "Volts Per Division", "Position", "Voltage"};
    for (int c = 0; c < 4; ++c)
        rows->addWidget(new QLabel(captions[c], box), 0, c);
    // Channels count from 1. The captions take row 0 of the grid, so channel n sits in row n.
    for (int n = 1; n <= oScope::kChannels; ++n) {
        m_channel[n] = new QPushButton(QString("CH%1").arg(n), box);
        m_channel[n]->setObjectName(QString("CH%1").arg(n));
        m_channel[n]->setCheckable(true);
        m_volts[n] = new LabelSpinBox(
            [](int i) {
                // The clamp keeps the table lookup in bounds whatever index Qt asks for: -1 shows
                // the first label.
                return QString::fromLatin1(
                    oScope::VoltsTable()[static_cast<std::size_t>(
                                             std::clamp(i, 0, oScope::kVoltsDivisions - 1))]
                        .label);
            },
            box);
        // Set before valueChanged is connected below, so building the window changes nothing in
        // the model.
        m_volts[n]->setRange(0, oScope::kVoltsDivisions - 1);
        m_position[n] = new QSpinBox(box);
        m_readout[n] = ReadOnlyEdit(box, 90);
        ShowInColour(m_volts[n], "QSpinBox", oScope::ChannelColour(n));
        ShowInColour(m_position[n], "QSpinBox", oScope::ChannelColour(n));
        ShowInColour(m_readout[n], "QLineEdit", oScope::ChannelColour(n));
        rows->addWidget(m_channel[n], n, 0);
        rows->addWidget(m_volts[n], n, 1);
        rows->addWidget(m_position[n], n, 2);
        rows->addWidget(m_readout[n], n, 3);
        // clicked comes from a press of the button, not from setChecked, so this handler needs no
        // m_syncing test; the same holds for Grid and Cursor.
        connect(m_channel[n], &QPushButton::clicked, this, [this, n](bool on) {
            m_scope.SetChannelPressed(n, on);
            Refresh();
        });
        // valueChanged also fires when Refresh sets the value. Without the test, that would write
        // back to the model and start Refresh again from inside itself.
        connect(m_volts[n], qOverload<int>(&QSpinBox::valueChanged), this, [this, n](int v) {
            if (!m_syncing) {
                m_scope.SetVoltsDivIndex(n, v);
                Refresh();
            }
        });
        connect(m_position[n], qOverload<int>(&QSpinBox::valueChanged), this, [this, n](int v) {
            if (!m_syncing) {
                m_scope.SetPosition(n, v);
                Refresh();
            }
        });
    }
    auto* right = new QVBoxLayout;
    right->addWidget(box);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel("Time Per Division:", this));
    m_timeDiv = new LabelSpinBox(
        [](int i) {
            return QString::fromLatin1(oScope::TimeTable()[static_cast<std::size_t>(std::clamp(
                                                               i, 0, oScope::kTimeDivisions - 1))]
                                           .label);
        },
        this);
    m_timeDiv->setObjectName("TimePerDivision");
    timeRow->addWidget(m_timeDiv);
    timeRow->addWidget(new QLabel("Time:", this));
    m_time = ReadOnlyEdit(this, 100);
    ShowInColour(m_time, "QLineEdit", oScope::kCursorColour);
    timeRow->addWidget(m_time);
    right->addLayout(timeRow);
    right->addStretch(1);
    // Spans both rows, beside the display and the line of controls below it.
    grid->addLayout(right, 0, 1, 2, 1);
    // Extra width goes to the display's column.
    grid->setColumnStretch(0, 1);

    connect(m_timeDiv, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!m_syncing) {
            m_scope.SetTimeDivIndex(v);
            Refresh();
        }
    });
    connect(m_startSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (!m_syncing) {
            m_scope.SetStartDivisions(v);
            Refresh();
        }
    });
    // The slider's value is passed as an absolute thumb position, for mouse, keyboard and page
    // steps alike.
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        if (!m_syncing) {
            m_scope.Pan(oScope::kThumbTrack, v);
            Refresh();
        }
    });
    connect(m_grid, &QPushButton::clicked, this, [this](bool on) {
        m_scope.SetGrid(on);
        Refresh();
    });
    connect(m_cursor, &QPushButton::clicked, this, [this](bool on) {
        m_scope.SetCursor(on);
        Refresh();
    });
    connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
    // Close only hides the window; the object and the model's settings stay for the next show.
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
}

// A call while the timer runs is dropped and doesn't restart it, so a steady stream of calls can't
// put the refresh off. Calls at 0, 10 and 30 ms give one refresh at about 40 ms.
void oScopeWindow::ScheduleRefresh() {
    if (!m_refresh->isActive())
        m_refresh->start();
}

void oScopeWindow::Refresh() {
    // From here until it is cleared, the spin box and slider handlers ignore the changes made
    // below.
    m_syncing = true;
    for (int n = 1; n <= oScope::kChannels; ++n) {
        const bool enabled = m_scope.IsChannelEnabled(n);
        const bool pressed = m_scope.IsChannelPressed(n);
        m_channel[n]->setEnabled(enabled);
        m_channel[n]->setChecked(pressed);
        // These follow the pressed state, not the enabled one: a channel that is available but
        // switched off has them greyed.
        for (QWidget* w : {static_cast<QWidget*>(m_volts[n]), static_cast<QWidget*>(m_position[n]),
                           static_cast<QWidget*>(m_readout[n])})
            w->setEnabled(pressed);
        m_volts[n]->setValue(m_scope.GetVoltsDivIndex(n));
        const int p = m_scope.GetPosition(n);
        // Widened when the model's position lies beyond the limit, since setValue would cut it to
        // the range. With a limit of 100 and a position of 130 the range is -100 to 130. The range
        // must come before the value.
        m_position[n]->setRange(std::min(-oScope::kPositionLimit, p),
                                std::max(oScope::kPositionLimit, p));
        m_position[n]->setValue(p);
        m_readout[n]->setText(Text(m_scope.GetReadoutText(n)));
    }
    const int index = m_scope.GetTimeDivIndex();
    // Keeps the current index showable even above the model's maximum: a maximum of 5 with index 8
    // gives 0 to 8.
    m_timeDiv->setRange(0, std::max(m_scope.GetTimeSpinMax(), index));
    m_timeDiv->setValue(index);
    // Not widened like the spin boxes: a position past the maximum shows the slider at its end,
    // while the model keeps its own value.
    m_slider->setRange(0, m_scope.GetTrackbarMax());
    m_slider->setValue(m_scope.GetSliderPosition());
    m_startSpin->setRange(0, std::max(m_scope.GetTrackbarMax(), m_scope.GetStartDivisions()));
    m_startSpin->setValue(m_scope.GetStartDivisions());
    m_start->setText(Text(m_scope.GetStartText()));
    m_end->setText(Text(m_scope.GetEndText()));
    m_time->setText(Text(m_scope.GetTimeText()));
    m_grid->setChecked(m_scope.IsGridOn());
    m_cursor->setChecked(m_scope.IsCursorOn());
    m_syncing = false;
    // Only queues a repaint, so several refreshes in a row can end in one paint.
    m_display->update();
}

void oScopeWindow::ShowAndFocus() {
    // An empty function can't be called; without one the model's present caption is used. The
    // caption and Refresh are repeated here because a window that is already visible may get no
    // show event.
    if (m_title)
        m_scope.UpdateCaption(m_title());
    setWindowTitle(Text(m_scope.GetCaption()));
    showNormal();
    raise();
    activateWindow();
    Refresh();
}

void oScopeWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_title)
        m_scope.UpdateCaption(m_title());
    setWindowTitle(Text(m_scope.GetCaption()));
    // Hands over the size the layout gave the display before Refresh reads the model, also when
    // the window is shown by another way than ShowAndFocus.
    m_scope.SetDisplaySize(m_display->width(), m_display->height());
    Refresh();
}

void oScopeWindow::keyPressEvent(QKeyEvent* event) {
    // During a run, the event filter of SimulationProgress takes Esc first if this window is its
    // scope; the key then asks about ending the run and doesn't hide the window.
    if (event->key() == Qt::Key_Escape) {
        hide(); // the Close of the dialog's cancel
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returns the path written, or an empty string both when the user cancels and when writing fails;
// only a failure shows a message.
std::string oScopeWindow::Save() {
    FileDialogRequest request;
    request.save = true;
    request.title = "Save As";
    request.filter = "Comma Delimited File (*.csv);;All Files (*)";
    request.defaultSuffix = "csv";
    request.parent = this;
    const std::optional<std::string> path = Feedback().AskFileName(request);
    if (!path)
        return {};
    // Fetched after the file name is chosen, so cancelling costs no results. Without a results
    // function, default results are used.
    const SimulationResults r = m_results ? m_results() : SimulationResults{};
    const std::string error = m_scope.SaveCsv(*path, r.completedSteps, r.timeStep);
    if (!error.empty()) {
        ShowMessageBox(error, nullptr, kMbOk);
        return {};
    }
    return *path;
}
