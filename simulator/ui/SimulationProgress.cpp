#include "simulator/ui/SimulationProgress.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

SimulationProgress::SimulationProgress(QWidget* mainWindow, QWidget* scope)
    : m_main(mainWindow), m_scope(scope) {
    m_window = new QWidget(mainWindow, Qt::Tool | Qt::WindowTitleHint);
    m_window->setObjectName("SimulationProgress");
    m_window->setWindowTitle("Simulation");
    auto* layout = new QVBoxLayout(m_window);
    m_label = new QLabel("Iteration:", m_window);
    m_bar = new QProgressBar(m_window);
    m_bar->setRange(0, 1000);
    m_stop = new QPushButton("Stop", m_window);
    m_stop->setObjectName("StopSimulation");
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addWidget(m_stop);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_pending = Pump::Stop; });
    m_started.start();
    m_lastPump.start();
    qApp->installEventFilter(this);
}

SimulationProgress::~SimulationProgress() {
    qApp->removeEventFilter(this);
    delete m_window;
}

// The main window and what opens from it without being a window of its own:
// its menus (popups), floating tool bars and docks. A box or dialog, even one
// owned by the main window, is a window of its own.
bool SimulationProgress::IsShutOut(const QWidget* widget) const {
    if (!m_main || !widget)
        return false;
    for (const QWidget* w = widget->window(); w;) {
        if (w == m_main)
            return true;
        const bool belongsToParent = w->windowType() == Qt::Popup ||
                                     qobject_cast<const QToolBar*>(w) ||
                                     qobject_cast<const QDockWidget*>(w);
        if (!belongsToParent || !w->parentWidget())
            return false;
        w = w->parentWidget()->window();
    }
    return false;
}

// Input reaches a widget through its top-level window object first (which
// hands it on to the widget) and a shortcut reaches its action or shortcut
// object; only the widget and the action tell whose the input is.
bool SimulationProgress::IsShutOut(QObject* object) const {
    if (object->isWidgetType())
        return IsShutOut(static_cast<const QWidget*>(object));
    if (auto* action = qobject_cast<QAction*>(object)) {
        for (QObject* o : action->associatedObjects())
            if (o->isWidgetType() && IsShutOut(static_cast<const QWidget*>(o)))
                return true;
        return false;
    }
    if (auto* shortcut = qobject_cast<QShortcut*>(object))
        return IsShutOut(qobject_cast<const QWidget*>(shortcut->parent()));
    return false;
}

// Esc asks in the windows of the run: the main window, the progress window
// and the oscilloscope. A box or another dialog keeps its own Esc.
bool SimulationProgress::AsksOnEscape(const QObject* object) const {
    if (!object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    const QWidget* window = widget->window();
    return IsShutOut(widget) || window == m_window || (m_scope && window == m_scope);
}

bool SimulationProgress::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Taken as a key press (dropped or asked about below), never as a
        // shortcut of the main window.
        const bool escape = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (IsShutOut(watched) || (escape && AsksOnEscape(watched))) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && AsksOnEscape(watched)) {
            if (m_pending == Pump::Continue)
                m_pending = Pump::AskToStop;
            return true;
        }
        return IsShutOut(watched);
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return IsShutOut(watched); // no editing, no menus during a run
    case QEvent::Close:
        if (watched == m_main) {
            if (m_pending == Pump::Continue)
                m_pending = Pump::AskToStop;
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

SimulationHost::Pump SimulationProgress::PumpMessages() {
    if (m_lastPump.elapsed() >= 25) {
        m_lastPump.restart();
        // A KD20 whose window is hidden (one that serves automation) shows no progress either.
        if (!m_window->isVisible() && m_started.elapsed() >= 500 && (!m_main || m_main->isVisible()))
            m_window->show();
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const Pump pending = m_pending;
    m_pending = Pump::Continue;
    return pending;
}

void SimulationProgress::Progress(long long done, long long total) {
    if (total > 0)
        m_bar->setValue(static_cast<int>(1000.0 * static_cast<double>(done) / total));
    m_label->setText(QString("Iteration:  %1 of %2 (Press Esc to terminate)").arg(done).arg(total));
}
