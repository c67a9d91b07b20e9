/*
 * Keeps one entry per command id with its QAction, its handler and an optional state callback.
 * Menus, toolbars and windows share that action, so one update reaches them all. A trigger goes to
 * Execute, which asks the router first and then the handler. Input and clipboard changes only
 * start a timer, so a burst of events costs one pass over the states. Definition and handler may
 * come in either order, since both create the entry.
 */
#include "foundation/ui/CommandTable.h"

#include "foundation/ui/DesktopIcons.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

CommandTable::CommandTable(QObject* parent) : QObject(parent) {}

QAction* CommandTable::Define(const CommandSpec& spec) {
    Entry& e = m_commands[spec.id];
    // A repeated definition keeps the action, so menus that hold it show the new text and the
    // trigger is not connected twice.
    if (!e.action) {
        e.action = new QAction(this);
        const int id = spec.id;
        e.action->setData(id);
        connect(e.action, &QAction::triggered, this, [this, id] { Execute(id); });
    }
    QString text = QString::fromUtf8(spec.text);
    const int tab = text.indexOf('\t');
    if (tab >= 0)
        text = text.left(tab);
    e.baseText = text;
    e.action->setText(text);
    QList<QKeySequence> keys;
    for (const QString& k : QString::fromUtf8(spec.shortcuts).split("; ", Qt::SkipEmptyParts))
        keys.append(QKeySequence(k));
    e.action->setShortcuts(keys);
    e.action->setShortcutContext(Qt::WindowShortcut);
    const QString icon = QString::fromUtf8(spec.icon);
    if (!icon.isEmpty())
        e.action->setIcon(DesktopIcon(icon));
    e.action->setStatusTip(QString::fromUtf8(spec.statusTip));
    e.action->setCheckable(spec.checkable);
    e.action->setEnabled(static_cast<bool>(e.handler));
    return e.action;
}

void CommandTable::DefineAll(const std::vector<CommandSpec>& specs) {
    for (const CommandSpec& s : specs)
        Define(s);
}

// Null for an unknown id, and also for one that has a handler but was never defined.
QAction* CommandTable::Action(int id) const {
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second.action;
}

std::vector<int> CommandTable::Ids() const {
    std::vector<int> ids;
    for (const auto& [id, e] : m_commands)
        ids.push_back(id);
    return ids;
}

// Replaces both callbacks, so conditions added earlier are lost; AddCondition has to come after
// this call.
void CommandTable::SetHandler(int id, Handler handler, StateHandler state) {
    Entry& e = m_commands[id];
    e.handler = std::move(handler);
    e.state = std::move(state);
    if (e.action)
        e.action->setEnabled(StateOf(id).enabled);
}

void CommandTable::ClearHandler(int id) {
    SetHandler(id, {}, {});
}

bool CommandTable::HasHandler(int id) const {
    auto it = m_commands.find(id);
    return it != m_commands.end() && static_cast<bool>(it->second.handler);
}

bool CommandTable::HasStateHandler(int id) const {
    auto it = m_commands.find(id);
    return it != m_commands.end() && static_cast<bool>(it->second.state);
}

// Wraps the present state callback, so conditions add up and all must hold. The action itself
// changes at the next update.
void CommandTable::AddCondition(int id, std::function<bool()> condition) {
    Entry& e = m_commands[id];
    StateHandler previous = e.state ? e.state : [] { return CommandState{}; };
    e.state = [previous = std::move(previous), condition = std::move(condition)] {
        CommandState s = previous();
        if (s.enabled && !condition())
            s.enabled = false;
        return s;
    };
}

void CommandTable::SetNotBuilt(int id) {
    // StateOf never reaches this callback while there is no handler, but it makes HasStateHandler
    // true, unlike after ClearHandler.
    SetHandler(id, {}, [] { return CommandState{false, false, std::nullopt}; });
}

CommandState CommandTable::StateOf(int id) const {
    auto it = m_commands.find(id);
    if (it == m_commands.end() || !it->second.handler)
        return CommandState{false, false, std::nullopt};
    if (it->second.state)
        return it->second.state();
    return CommandState{};
}

void CommandTable::UpdateStates() {
    for (auto& [id, e] : m_commands) {
        if (!e.action)
            continue;
        const CommandState s = StateOf(id);
        e.action->setEnabled(s.enabled);
        if (e.action->isCheckable())
            e.action->setChecked(s.checked);
        // The defined text returns as soon as the callback gives none.
        e.action->setText(s.text ? *s.text : e.baseText);
    }
}

void CommandTable::ScheduleUpdate() {
    if (!m_updateTimer) {
        m_updateTimer = new QTimer(this);
        m_updateTimer->setSingleShot(true);
        m_updateTimer->setInterval(0);
        connect(m_updateTimer, &QTimer::timeout, this, [this] { UpdateStates(); });
    }
    // The zero interval fires once control is back in the event loop, and requests until then join
    // the pending one.
    if (!m_updateTimer->isActive())
        m_updateTimer->start();
}

void CommandTable::UpdateStatesOnInput() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // A filter on the application sees the events of its objects before they do. Calling this
    // again adds neither a second filter nor a second clipboard connection.
    app->installEventFilter(this);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &CommandTable::ScheduleUpdate, Qt::UniqueConnection);
}

bool CommandTable::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        // The release has not reached its target yet, so the states are read later, after it has
        // been handled.
        ScheduleUpdate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool CommandTable::Execute(int id) {
    // The router may take ids that have no entry, and no enabled state is checked for them.
    if (m_router && m_router(id)) {
        emit commandExecuted(id);
        return true;
    }
    auto it = m_commands.find(id);
    if (it == m_commands.end() || !it->second.handler)
        return false;
    // Asked afresh, since the action may show an older state and callers can come here without it.
    if (!StateOf(id).enabled)
        return false;
    Handler h = it->second.handler; // the handler may replace itself
    h();
    emit commandExecuted(id);
    return true;
}

QString CommandTable::PlainText(const QString& menuText) {
    QString t = menuText;
    const int tab = t.indexOf('\t');
    if (tab >= 0)
        t = t.left(tab);
    t.remove('&');
    return t;
}

// Id 0 gives a separator, and ids without an action are skipped.
void CommandTable::AddTo(QMenu* menu, const std::vector<int>& ids) const {
    for (int id : ids) {
        if (id == 0)
            menu->addSeparator();
        else if (QAction* a = Action(id))
            menu->addAction(a);
    }
}

void CommandTable::AddTo(QToolBar* bar, const std::vector<int>& ids) const {
    for (int id : ids) {
        if (id == 0)
            bar->addSeparator();
        else if (QAction* a = Action(id))
            bar->addAction(a);
    }
}

// A window shortcut works only while its action belongs to a widget of that window, so commands in
// no menu need this. Actions already there are passed over, which allows repeated calls.
void CommandTable::AddShortcutsTo(QWidget* window) const {
    for (const auto& [id, e] : m_commands)
        if (e.action && !e.action->shortcuts().isEmpty() && !window->actions().contains(e.action))
            window->addAction(e.action);
}
