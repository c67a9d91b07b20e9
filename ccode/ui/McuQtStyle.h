// The display manager's colours and font descriptions as Qt colours and fonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "ccode/McuDisplayManager.h"

inline QColor McuQColor(const McuColor& c) {
    return QColor(c.r, c.g, c.b);
}

inline QString McuColorName(const McuColor& c) {
    return McuQColor(c).name();
}

// Height in tenths of a point; weight 700 bold.
inline QFont McuQFont(const McuFontSpec& f) {
    QFont font(QString::fromStdString(f.face));
    font.setPointSizeF(f.height / 10.0);
    font.setBold(f.weight >= 700);
    return font;
}
