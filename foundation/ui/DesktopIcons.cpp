#include "foundation/ui/DesktopIcons.h"

#include <QFile>

namespace {
QString OwnIconPath(const QString& name) {
    return ":/kvicons/" + name + ".svg";
}
} // namespace

static void LoadOwnIcons() {
    // The pictures are compiled into this static library: their resource is
    // registered once, on first use.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(kvicons);
        return true;
    }();
    (void)loaded;
}

bool HasOwnIcon(const QString& name) {
    LoadOwnIcons();
    return QFile::exists(OwnIconPath(name));
}

QIcon DesktopIcon(const QString& name) {
    if (name.isEmpty())
        return QIcon();
    if (name.startsWith(":/"))
        return QIcon(name);
    const QIcon own = HasOwnIcon(name) ? QIcon(OwnIconPath(name)) : QIcon();
    if (name.startsWith("kv-"))
        return own;
    return QIcon::fromTheme(name, own);
}
