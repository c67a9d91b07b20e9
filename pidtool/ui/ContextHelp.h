// KorvanePID's context help: the string-table texts that "What's This?" shows
// for a control or a command, the help contexts a tool window answers for a
// point (a control's text, else the window's own topic), and the help pages
// those topics open.
#pragma once

#include <QString>

#include <string>

class QWidget;
class CPIDSubView;

// A help context of a command or control id (a popup of its string) and of a
// window's topic (a page of the help).
inline constexpr int kHelpContextId = 0x10000;
inline constexpr int kHelpContextTopic = 0x20000;
// The frame's own topic (F1 with no tool window in focus).
inline constexpr int kFrameHelpId = 102;

// The string-table text of a control or placeholder id, or null when it has none.
const char* PidHelpString(int id);
// The popup text of a string: the text before its last newline (the part
// after it is a tooltip), or the whole text when it has no newline.
QString HelpPopupText(const QString& text);
// The id whose string a command or control shows: the tool-window items 145
// to 163 share the string of their placeholder 144.
int HelpStringId(int id);
// The help context of a point of a tool window, `child` being the control
// under it (or null): kHelpContextId + the control's id when that id has a
// string, else kHelpContextTopic + the window's HelpId when it has one, else 0.
int HelpHitTest(const CPIDSubView& window, const QWidget* child);
// The control id of a widget named "id<number>" (or of its nearest such
// parent below `window`); 0 when none.
int ControlIdOf(const QWidget* widget, const QWidget* window);
// The help page (with its anchor) of a topic id.
std::string HelpTopicPage(int helpId);
