/*
 * Wraps the text naming the CAMs that differ from their library in a label, or makes no widget
 * when that text is empty.
 */
#include "ccode/ui/ForeignCodeNotice.h"

#include <QLabel>

#include "cam/CamLibraryCompare.h"

QLabel* MakeForeignCodeNotice(QWidget* parent) {
    const std::string text = CamsDifferingFromLibraryText();
    if (text.empty())
        return nullptr;
    auto* label = new QLabel(QString::fromStdString(text).trimmed(), parent);
    label->setObjectName("ForeignCode");
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}
