// KorvanePID's context help: the string-table texts that "What's This?" shows
// for a control or a command, the help contexts a tool window answers for a
// point (a control's text, else the window's own topic), and the help pages
// those topics open.
#pragma once

#include "foundation/ui/HelpViewer.h" // HelpPopupText

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

class QWidget;
class CPIDSubView;

// A help context of a command or control id (a popup of its string) and of a
// window's topic (a page of the help).
inline constexpr int kHelpContextId = 0x10000;
inline constexpr int kHelpContextTopic = 0x20000;
// The frame's own topic (F1 with no tool window in focus).
inline constexpr int kFrameHelpId = 102;

// The string-table text of a control or placeholder id, or null when it has none; a
// control of a tool window is looked up with its window's HelpId first (the pages'
// templates number their controls apart).
const char* PidHelpString(int id, int windowHelpId = 0);
// The id whose string a command or control shows: the tool-window items 145
// to 163 share the string of their placeholder 144.
int HelpStringId(int id);
// The help context of a point of a tool window, `child` being the control
// under it (or null): kHelpContextId + the control's id when that id has a
// string in this window, else kHelpContextTopic + the window's HelpId when it has one, else 0.
int HelpHitTest(const CPIDSubView& window, const QWidget* child);
// The control id of a widget named "id<number>" (or of its nearest such
// parent below `window`); 0 when none.
int ControlIdOf(const QWidget* widget, const QWidget* window);
// The help page (with its anchor) of a topic id.
std::string HelpTopicPage(int helpId);

// A section of the program's help pages (a heading with an id, up to the
// next one; a page without such headings is one section).
struct HelpSection {
    std::string page;  // the topic to open: the page, and "#" and the id
    std::string title; // the heading's text
    std::string text;  // the section's text without its markup
};
// The sections of the help pages beside the program, page by page in name order.
std::vector<HelpSection> HelpSections();
// The sections whose title or text holds every word of the query (letter case
// aside); an empty query finds none.
std::vector<HelpSection> SearchHelp(const std::string& query);

// The full-text search of the help (Help > Search...): a query, empty at
// first; "&List Topics" lists the sections that hold it; "&Display" (or a
// double click) opens the chosen one.
class HelpSearchDlg : public QDialog {
    Q_OBJECT
public:
    explicit HelpSearchDlg(QWidget* parent = nullptr);
    QLineEdit* Query() const { return query_; }
    QListWidget* Topics() const { return topics_; }
    void ListTopics();
    // Opens the chosen topic; false when none is chosen or it cannot be opened.
    bool Display();

private:
    QLineEdit* query_;
    QListWidget* topics_;
    std::vector<HelpSection> found_;
};
