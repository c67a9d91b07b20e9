/*
 * A line edit laid over the sheet for typing a name in place. Open() styles, fills and focuses it;
 * from then on text changes, Return, Escape and loss of focus are passed to the CNameEdit
 * singleton, which holds the editing state.
 */
#include "app/ui/NameEditBox.h"

#include "app/ViewState.h"
#include "foundation/Singleton.h"
#include "foundation/ui/QtGrafTarget.h"

#include <QFocusEvent>
#include <QKeyEvent>

NameEditBox::NameEditBox(QWidget* sheet) : QLineEdit(sheet), m_sheet(sheet) {
    setObjectName("CNameEdit");
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    hide();
    connect(this, &QLineEdit::textChanged, this,
            [] { Singleton<CNameEdit>::Instance().OnUpdate(); });
}

void NameEditBox::Open(const IRect& rect, const Look& look, const std::string& text,
                       int maxLength) {
    Qt::Alignment align = Qt::AlignLeft;
    if (look.alignColumn == 1)
        align = Qt::AlignHCenter;
    else if (look.alignColumn == 2)
        align = Qt::AlignRight;
    setAlignment(align | Qt::AlignVCenter);
    QFont font = ToQFont(look.font);
    // At least 1, because Qt rejects a pixel size of zero or less.
    font.setPixelSize(std::max(1, look.font.height));
    setFont(font);
    const QColor textColour = ToQColor(look.textColour);
    const QString background =
        look.transparent ? QString("transparent") : ToQColor(look.backgroundColour).name();
    setStyleSheet(QString("QLineEdit { border: none; padding: 0px; color: %1; background: %2; }")
                      .arg(textColour.name(), background));
    // Set before the text, so a longer opening text is cut to this length.
    setMaxLength(maxLength);
    {
        const QSignalBlocker quiet(this); // the opening text is no edit
        setText(QString::fromStdString(text));
    }
    setGeometry(ToQRect(rect));
    selectAll();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

IRect NameEditBox::GetRect() const {
    return FromQRect(geometry());
}

void NameEditBox::Move(const IRect& rect) {
    setGeometry(ToQRect(rect));
}

std::string NameEditBox::GetText() const {
    return text().toStdString();
}

// Moving the focus normally ends the edit through focusOutEvent; the test below avoids ending it
// twice.
void NameEditBox::FocusParent() {
    m_sheet->setFocus(Qt::OtherFocusReason);
    // When the focus did not move (an inactive window), the edit ends all the same.
    CNameEdit& editor = Singleton<CNameEdit>::Instance();
    if (editor.IsEditing() && editor.GetControl() == this)
        editor.OnKillFocus();
}

// Every key typed here is the editor's, never a shortcut of the window.
bool NameEditBox::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key as ordinary input: M types a letter here
    // instead of inserting a CAM.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void NameEditBox::keyPressEvent(QKeyEvent* event) {
    // Covers the main and the keypad key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Singleton<CNameEdit>::Instance().OnKeyDown(kVkReturn);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Singleton<CNameEdit>::Instance().OnKeyDown(kVkEscape);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NameEditBox::focusOutEvent(QFocusEvent* event) {
    // The base class finishes its own focus handling before the editor is told.
    QLineEdit::focusOutEvent(event);
    Singleton<CNameEdit>::Instance().OnKillFocus();
}
