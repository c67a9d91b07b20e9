#include "pidtool/ui/ContextHelp.h"

#include "pidtool/ui/PidDocHost.h"

#include <QWidget>

#include <map>

namespace {
// The control texts of the string table.
const std::map<int, const char*>& Strings() {
    static const std::map<int, const char*> strings = {
        {144, "Hide \\ Show this tool window"},
        {1030, "Type of PID controller to implement.  Can be one of the following:\n\n   P\n   "
               "PI\n   PD\n   PID\n"},
    };
    return strings;
}
} // namespace

const char* PidHelpString(int id) {
    const auto it = Strings().find(id);
    return it == Strings().end() ? nullptr : it->second;
}

QString HelpPopupText(const QString& text) {
    const qsizetype last = text.lastIndexOf('\n');
    return last < 0 ? text : text.left(last);
}

int HelpStringId(int id) {
    return id >= 145 && id <= 163 ? 144 : id;
}

int ControlIdOf(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        const QString name = w->objectName();
        bool ok = false;
        const int id = name.startsWith("id") ? name.mid(2).toInt(&ok) : 0;
        if (ok)
            return id;
    }
    return 0;
}

int HelpHitTest(const CPIDSubView& window, const QWidget* child) {
    const int id = ControlIdOf(child, &window);
    if (id != 0 && PidHelpString(id))
        return kHelpContextId + id;
    return window.HelpId != 0 ? kHelpContextTopic + window.HelpId : 0;
}

std::string HelpTopicPage(int helpId) {
    switch (helpId) {
    case 104: // Input
    case 105: // Filter
    case 107: // System
    case 108: // Properties
        return "KorvanePID.html#pages";
    case 166: // Design Notes
    case 170: // transfer function
    case 171: // block diagram
        return "KorvanePID.html#windows";
    default:
        return "KorvanePID.html";
    }
}
