// CommandTable: the one table of a program's commands, keyed by command id.
//
// Each command has its menu text (with "&" mnemonics and, after a tab, the
// accelerator text the system shows), its shortcuts, an icon and a status tip;
// the program binds a handler and a state handler to it. Menus, toolbars and
// context menus all use the table's QActions, so a command is enabled, checked
// or renamed in one place. A command without a handler is disabled: it is
// present in the menus but never pretends to work.
//
// Execute() first offers the command to the router (the view, which offers it
// to its current edit state); when the router does not consume it, the
// handler runs.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QEvent;
class QMenu;
class QTimer;
class QToolBar;
class QWidget;

struct CommandSpec {
    int id = 0;
    const char* text = "";      // menu text; a tab and the accelerator text may follow
    const char* shortcuts = ""; // QKeySequence texts separated by "; " ("Del; Shift+Del")
    const char* icon = "";      // a theme icon name or a ":/" resource; empty: none
    const char* statusTip = "";
    bool checkable = false;
};

struct CommandState {
    bool enabled = true;
    bool checked = false;
    std::optional<QString> text; // replaces the menu text when set
};

class CommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using StateHandler = std::function<CommandState()>;
    // Offered each command first; true when it consumed it.
    using Router = std::function<bool(int id)>;

    explicit CommandTable(QObject* parent = nullptr);

    // Defines the command (or replaces its texts when it exists).
    QAction* Define(const CommandSpec& spec);
    void DefineAll(const std::vector<CommandSpec>& specs);
    QAction* Action(int id) const;
    bool IsDefined(int id) const { return m_commands.count(id) != 0; }
    std::vector<int> Ids() const;

    void SetHandler(int id, Handler handler, StateHandler state = {});
    void ClearHandler(int id);
    bool HasHandler(int id) const;
    // Whether the command's state is asked of a state handler (every command
    // of a menu or toolbar has one: its own, or the disabled state of a
    // command that is not built yet).
    bool HasStateHandler(int id) const;
    // The command is enabled only while the condition holds as well (on top
    // of its state handler; a command without one gets the enabled state).
    void AddCondition(int id, std::function<bool()> condition);
    // A command that is not built yet: it keeps its menu places, disabled,
    // until a handler is bound.
    void SetNotBuilt(int id);
    void SetRouter(Router router) { m_router = std::move(router); }

    // Asks every state handler and sets the actions (no handler: disabled).
    void UpdateStates();
    // UpdateStates at the next turn of the event loop (several requests, one run).
    void ScheduleUpdate();
    // Keeps the actions current as the program runs: a state is asked again
    // after every mouse button release and key release of the application and
    // whenever the desktop's clipboard changes (another program may put data
    // there), so that a shortcut or toolbar button works as soon as its
    // command can (a disabled action ignores its shortcut).
    void UpdateStatesOnInput();
    CommandState StateOf(int id) const;
    // Runs the command when it is enabled: the router first, then the
    // handler. Returns whether anything ran.
    bool Execute(int id);

    // The text shown for the command without mnemonics and accelerator.
    static QString PlainText(const QString& menuText);

    // Adds the actions to a menu or toolbar: 0 is a separator.
    void AddTo(QMenu* menu, const std::vector<int>& ids) const;
    void AddTo(QToolBar* bar, const std::vector<int>& ids) const;
    // Every shortcut of the table works in this window (menus alone only
    // work while the menu bar is shown).
    void AddShortcutsTo(QWidget* window) const;

signals:
    void commandExecuted(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QAction* action = nullptr;
        Handler handler;
        StateHandler state;
        QString baseText;
    };
    std::map<int, Entry> m_commands;
    Router m_router;
    QTimer* m_updateTimer = nullptr;
};
