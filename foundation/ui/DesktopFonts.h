// The fonts of the suite's windows and drawings on a Linux desktop.
//
// The system names its fonts by their Windows families (Arial, MS Sans Serif,
// Times New Roman, Courier New). FontFamilyFor asks fontconfig for a family
// that keeps the named one's metrics: the family itself when it is installed,
// else one of the families that fontconfig's rules declare metric-compatible
// with it (Liberation Sans for Arial, Liberation Serif for Times New Roman,
// Liberation Mono for Courier New). When there is none (MS Sans Serif has no
// free twin), the desktop's own font family stands in, so that a window never
// gets whatever sans-serif fontconfig would pick last. Answers are cached per
// family name.
//
// DialogUnits converts a layout given in dialog units to pixels of a font, as
// dialog units are defined: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height. A window
// placed this way grows with its font, so its texts keep their room.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>

// The installed family that stands in for the named one (see above).
QString FontFamilyFor(const std::string& face);

// The named family (FontFamilyFor) at the point size, weight (100 .. 900, 400
// regular, 700 bold) and slant.
QFont SystemFont(const std::string& face, double pointSize, int weight = 400,
                 bool italic = false);

// The same with the height in pixels, as the drawing layer gives it.
QFont SystemPixelFont(const std::string& face, int pixelHeight, int weight = 400,
                      bool italic = false);

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    // The font's average character width (the advance of the 52 letters
    // A..Z a..z over 26, plus one, halved) and its height, in pixels.
    int BaseWidth() const { return m_baseX; }
    int BaseHeight() const { return m_baseY; }

    int X(int units) const; // rounded as MulDiv rounds
    int Y(int units) const;
    // A rectangle given as left, top, width, height in dialog units.
    QRect Rect(int left, int top, int width, int height) const;
    // A size given in dialog units (a dialog template's).
    QSize Size(int width, int height) const { return QSize(X(width), Y(height)); }

private:
    int m_baseX;
    int m_baseY;
};
