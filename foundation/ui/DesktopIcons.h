// The pictures of the suite's commands on a Linux desktop.
//
// A command names its picture by a freedesktop icon name ("document-open");
// DesktopIcon asks the desktop's icon theme for it (QIcon::fromTheme) and
// falls back to the suite's own picture of that name when the theme has none
// (a desktop without an icon theme, as a bare X server is). A name that
// starts with ":/" is a resource of the program's own; "kv-..." names the
// suite's own pictures of things no theme has (":/kvicons/kv-...svg").
#pragma once

#include <QIcon>
#include <QString>

QIcon DesktopIcon(const QString& name);

// Whether the suite has a picture of its own under the name.
bool HasOwnIcon(const QString& name);
