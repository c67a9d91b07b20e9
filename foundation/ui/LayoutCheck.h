// LayoutCheck: what a user sees as a broken window, found in a shown window.
//
// CheckWindowLayout walks the window's visible widgets and reports, one line
// each as "<window>: <widget>: <what>":
// - two visible sibling widgets that overlap (a widget wholly inside a
//   sibling group box and clear of its title is framed by it, not over it; a
//   size grip floats in its corner);
// - a widget that lies partly outside its parent (the contents of a scroll
//   area may be larger than its viewport);
// - a text wider (or a wrapped text taller) than its room: labels, buttons,
//   check boxes and radio buttons, group box titles, the current text of a
//   combo box, the text of a read-only line edit without a tool tip, column
//   headers and item view cells without a tool tip (an item view elides a cut
//   text, so the tool tip is the only way to read it);
// - for the custom-painted views, which report the texts they draw to the
//   DrawnTextLog (foundation/DrawnTextLog.h): two texts drawn over each
//   other, or a text drawn past the view's edge. Each widget is painted once,
//   alone, while the log listens.
// Widgets are named by their object name, else by their class and text, after
// the names of their parents.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

QStringList CheckWindowLayout(QWidget* window);

// The drawn-text faults (as CheckWindowLayout's) of a view that draws into a
// picture of its own and shows that picture later: paint is the call that
// draws it anew.
QStringList CheckPaintedTexts(QWidget* view, const std::function<void()>& paint);

// What CheckWindowsOpenedBy found: the faults of every window checked and the
// names of those windows (WindowName).
struct WindowSweep {
    QStringList faults;
    QStringList windows;
};

// Runs the action and checks every top-level window that appears meanwhile:
// a modal dialog while the action waits for it (and the dialogs it opens in
// turn), a modeless window that the action leaves open. Each window is checked
// once it has been shown and its layout has settled; then a dialog's buttons
// that open further dialogs (their texts end in "...") are pressed in turn and
// what they open is checked alike; then the window is closed (a dialog is
// rejected, as Esc does). Menus that open are closed unchecked, and so are
// Qt's own standard dialogs (files, colours, fonts, printers), which the
// desktop's own dialogs replace (a file dialog of the program's own class, with
// fields of its own, is checked). At most
// maxWindows windows are checked; the others are closed unchecked. With a
// folder given, a picture of each window checked is saved there as PNG
// (SaveWindowPicture).
WindowSweep CheckWindowsOpenedBy(const std::function<void()>& action, int maxWindows = 20,
                                 const QString& pictures = QString());

// Saves a picture of the window as <folder>/<name>.png, the name made of the
// window's name (letters, digits, '-' and '_'; a number added when taken).
void SaveWindowPicture(QWidget* window, const QString& folder);

// The window's name in the check's lines: its title, else its object name or class.
QString WindowName(const QWidget* window);
// The widget's name below its window (see above).
QString WidgetName(const QWidget* widget);

class QToolBar;

// The texts of the toolbar's buttons that show no picture (their icon draws
// nothing at the toolbar's icon size), for the toolbars whose buttons all
// have one.
QStringList ButtonsWithoutPicture(const QToolBar* bar);
