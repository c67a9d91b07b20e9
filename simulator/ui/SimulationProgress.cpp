#include "simulator/ui/SimulationProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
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

// The progress window, the oscilloscope and a box the run itself shows (its
// questions) take input.
bool SimulationProgress::IsOurs(QObject* object) const {
    QWidget* modal = QApplication::activeModalWidget();
    for (QObject* o = object; o; o = o->parent())
        if (o == m_window || (m_scope && o == m_scope) || (modal && o == modal))
            return true;
    return false;
}

bool SimulationProgress::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (m_pending == Pump::Continue)
                m_pending = Pump::AskToStop;
            return true;
        }
        [[fallthrough]];
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        return !IsOurs(watched); // no editing, no menus during a run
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
        if (!m_window->isVisible() && m_started.elapsed() >= 500)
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
