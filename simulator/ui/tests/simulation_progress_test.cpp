// The run's pump and its window rule: during a run only the main window (its
// widgets, its menus, its floating tool bars) is shut out; every other window
// (a box, a dialog of the main window, the progress window, the oscilloscope,
// any other window) takes the mouse and the keys. Esc in the main window, the
// progress window or the oscilloscope asks; Stop stops.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <vector>

#include "simulator/ui/SimulationProgress.h"

namespace {

// What reached an object past the application's filters.
class Received : public QObject {
public:
    // Qt runs the application's event filters before those installed on the receiver, so an event
    // swallowed there is not recorded here. Returning false lets the event go on to the target,
    // whose own handlers then really run.
    bool eventFilter(QObject*, QEvent* event) override {
        types.push_back(event->type());
        return false;
    }
    bool Got(QEvent::Type type) const {
        return std::find(types.begin(), types.end(), type) != types.end();
    }
    std::vector<QEvent::Type> types;
};

// Builds a main window with a sheet, a menu, a tool bar and an action, and around it the windows a
// run leaves usable. The tests send events straight to these objects and read two results: whether
// the event arrived, and what PumpMessages() then reports. The SimulationProgress under test is
// made last, so its rule is in force from the first line of a test's body.
class RunWindows : public ::testing::Test {
protected:
    RunWindows() {
        main.setObjectName("main");
        sheet = new QLineEdit(&main);
        main.setCentralWidget(sheet);
        menu = main.menuBar()->addMenu("&Simulation");
        toolbar = main.addToolBar("tools");
        toolbar->setFloatable(true);
        command = main.addAction("Begin Simulation");
        dialog = new QDialog(&main);
        dialogButton = new QPushButton("OK", dialog);
        // A QMenu is a top-level popup even with a parent, so its window() is the menu itself.
        // What ties it to the dialog, and the other menu to the main window, is the chain of
        // parents.
        dialogMenu = new QMenu(dialogButton);
        dialogAction = new QAction("Yes", dialog);
        dialog->addAction(dialogAction);
        box = new QMessageBox(QMessageBox::Critical, "Simulation Error", "text", QMessageBox::Ok,
                              &main);
        // Qt::Window makes this a window of its own although its parent is the main window. Like
        // the dialog and the box, it shows that having the main window as parent is not enough to
        // be shut out.
        other = new QWidget(&main, Qt::Window); // another window of the program
        otherButton = new QPushButton("STEP", other);
        scopeButton = new QPushButton("Grid", &scope);
        progress = std::make_unique<SimulationProgress>(&main, &scope);
    }

    // Sends the event to the object; whether it reached it.
    bool Delivered(QObject* target, QEvent& event) {
        // The return value of sendEvent() can't answer the question: it is true when a filter
        // swallowed the event as well as when the target handled it. Hence the probe on the
        // target, which is asked after the synchronous send.
        Received seen;
        target->installEventFilter(&seen);
        QCoreApplication::sendEvent(target, &event);
        target->removeEventFilter(&seen);
        return seen.Got(event.type());
    }
    bool Pressed(QWidget* target) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        return Delivered(target, press);
    }
    bool Typed(QObject* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_A ? "a" : "");
        return Delivered(target, event);
    }

    // The raw pointers below belong to main or scope through Qt's parent tree and are not deleted
    // by hand. Members die in reverse order, so progress, declared last, goes while the two
    // windows it was given still exist.
    QMainWindow main;
    QWidget scope;
    QLineEdit* sheet = nullptr;
    QMenu* menu = nullptr;
    QToolBar* toolbar = nullptr;
    QAction* command = nullptr;
    QDialog* dialog = nullptr;
    QPushButton* dialogButton = nullptr;
    QMenu* dialogMenu = nullptr;
    QAction* dialogAction = nullptr;
    QMessageBox* box = nullptr;
    QWidget* other = nullptr;
    QPushButton* otherButton = nullptr;
    QPushButton* scopeButton = nullptr;
    std::unique_ptr<SimulationProgress> progress;
};

} // namespace

TEST_F(RunWindows, OnlyTheMainWindowIsShutOut) {
    struct Case {
        const char* name;
        QWidget* widget;
        bool takesInput;
    };
    const Case cases[] = {
        {"the sheet", sheet, false},
        {"the main window", &main, false},
        {"a menu of the main window", menu, false},
        {"the menu bar", main.menuBar(), false},
        {"a tool bar", toolbar, false},
        {"a dialog of the main window", dialogButton, true},
        {"a menu of that dialog", dialogMenu, true},
        {"a box of the main window", box, true},
        {"another window of the program", otherButton, true},
        {"the progress window's Stop", progress->StopButton(), true},
        {"the oscilloscope", scopeButton, true},
    };
    // Each widget gets a press, a key press, a key release, a wheel turn of one notch (120 eighths
    // of a degree, 15 degrees) and a context menu request. One flag covers the five, so a window
    // can't take the mouse and lose the keys.
    for (const Case& c : cases) {
        EXPECT_EQ(Pressed(c.widget), c.takesInput) << c.name;
        EXPECT_EQ(Typed(c.widget, Qt::Key_A), c.takesInput) << c.name;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
        EXPECT_EQ(Delivered(c.widget, release), c.takesInput) << c.name;
        QWheelEvent wheel(QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        EXPECT_EQ(Delivered(c.widget, wheel), c.takesInput) << c.name;
        QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
        EXPECT_EQ(Delivered(c.widget, context), c.takesInput) << c.name;
    }
    // Stop got a press without a release, which makes no click, and plain keys ask for nothing, so
    // no request is pending here.
    EXPECT_EQ(progress->PumpMessages(), SimulationHost::Pump::Continue) << "nothing asked";
}

TEST_F(RunWindows, InputPassesTheWindowObjectOnToItsWidgets) {
    // A press reaches the top-level window object before its widget; it
    // decides nothing there, whichever window it is.
    main.show();
    // The native window behind windowHandle() is created by show(); without it the handle is null.
    // show() also returns at once, where exec() would wait for an answer to the box.
    box->show();
    ASSERT_NE(main.windowHandle(), nullptr);
    ASSERT_NE(box->windowHandle(), nullptr);
    for (QWindow* window : {main.windowHandle(), box->windowHandle()}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        Received seen;
        window->installEventFilter(&seen);
        QCoreApplication::sendEvent(window, &press);
        window->removeEventFilter(&seen);
        EXPECT_TRUE(seen.Got(QEvent::MouseButtonPress)) << window->title().toStdString();
    }
    box->hide();
    main.hide();
}

TEST_F(RunWindows, ShortcutsOfTheMainWindowAreDropped) {
    // The key comes as a plain key press (dropped) instead of the main
    // window's shortcut; a dialog's shortcut works.
    QKeyEvent overrideSheet(QEvent::ShortcutOverride, Qt::Key_F5, Qt::NoModifier);
    // A new event starts out accepted. Clearing the flag first means that an accepted event
    // afterwards was claimed by someone during delivery, which tells Qt to send the key as an
    // ordinary press instead of looking for a shortcut.
    overrideSheet.ignore();
    Delivered(sheet, overrideSheet);
    EXPECT_TRUE(overrideSheet.isAccepted()) << "F5 on the sheet is no shortcut";
    QKeyEvent overrideDialog(QEvent::ShortcutOverride, Qt::Key_F5, Qt::NoModifier);
    overrideDialog.ignore();
    EXPECT_TRUE(Delivered(dialogButton, overrideDialog));
    EXPECT_FALSE(overrideDialog.isAccepted()) << "the dialog's own shortcuts stay";

    // Shortcut events go to a QAction or QShortcut, which is not a widget, so the decision depends
    // on the widget that object belongs to.
    QShortcutEvent toMain(QKeySequence(Qt::Key_F5), false);
    EXPECT_FALSE(Delivered(command, toMain)) << "an action of the main window";
    QShortcutEvent toDialog(QKeySequence(Qt::Key_Y), false);
    EXPECT_TRUE(Delivered(dialogAction, toDialog)) << "an action of a dialog";
    QShortcut* sheetShortcut = new QShortcut(QKeySequence(Qt::Key_Delete), sheet);
    QShortcutEvent toSheetShortcut(QKeySequence(Qt::Key_Delete), false);
    EXPECT_FALSE(Delivered(sheetShortcut, toSheetShortcut));
    // The same Delete key as on the sheet, now owned by another window: the owner decides, not the
    // key.
    QShortcut* otherShortcut = new QShortcut(QKeySequence(Qt::Key_Delete), other);
    QShortcutEvent toOtherShortcut(QKeySequence(Qt::Key_Delete), false);
    EXPECT_TRUE(Delivered(otherShortcut, toOtherShortcut));
}

TEST_F(RunWindows, EscAsksInTheRunsWindowsAndClosesABox) {
    struct Case {
        const char* name;
        QWidget* widget;
        bool asks;
    };
    const Case cases[] = {
        {"the sheet", sheet, true},
        {"the progress window", progress->StopButton(), true},
        {"the oscilloscope", scopeButton, true},
        {"a box", box, false},
        {"a dialog", dialogButton, false},
        {"another window", otherButton, false},
    };
    // For the sheet the override is accepted, the press is swallowed, and the pump gives AskToStop
    // and then Continue. For the box the override stays unaccepted, the press arrives and both
    // pumps give Continue. The second pump also proves the request was used up, so the next case
    // starts with none.
    for (const Case& c : cases) {
        QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
        shortcut.ignore();
        Delivered(c.widget, shortcut);
        EXPECT_EQ(shortcut.isAccepted(), c.asks) << c.name << ": Esc comes as a key press";
        EXPECT_EQ(Typed(c.widget, Qt::Key_Escape), !c.asks) << c.name;
        EXPECT_EQ(progress->PumpMessages(),
                  c.asks ? SimulationHost::Pump::AskToStop : SimulationHost::Pump::Continue)
            << c.name;
        EXPECT_EQ(progress->PumpMessages(), SimulationHost::Pump::Continue) << "asked once";
    }
}

TEST_F(RunWindows, TheCloseBoxAsksAndStopStops) {
    // A close event starts out accepted, and an accepted one would let the window close. The check
    // below therefore shows that the flag was cleared, not just that the event was held back.
    QCloseEvent close;
    EXPECT_FALSE(Delivered(&main, close));
    EXPECT_FALSE(close.isAccepted()) << "the main window stays";
    EXPECT_EQ(progress->PumpMessages(), SimulationHost::Pump::AskToStop);
    QCloseEvent closeDialog;
    EXPECT_TRUE(Delivered(dialog, closeDialog)) << "a dialog closes as ever";
    EXPECT_EQ(progress->PumpMessages(), SimulationHost::Pump::Continue);

    // click() fires the button without mouse events, so this tests what Stop does, apart from the
    // window rule.
    progress->StopButton()->click();
    EXPECT_EQ(progress->PumpMessages(), SimulationHost::Pump::Stop) << "no question";
    progress->Stop();
    EXPECT_EQ(progress->PumpMessages(), SimulationHost::Pump::Stop) << "the automation's Stop";

    // Destroying the object lifts the rule. The pointer is empty from here on, so nothing after
    // this may use progress.
    progress.reset();
    EXPECT_TRUE(Pressed(sheet)) << "after the run the main window takes input again";
}
