// NameEditBox: the edit control of the in-place name editor (CNameEdit,
// app/NameEdit.h) on the Qt side: a frameless line edit over the view's sheet
// in the label's font and colours. It reports its text changes, Enter and
// Esc and the loss of the focus to the editor, which holds the rules.
#pragma once

#include "app/NameEdit.h"

#include <QLineEdit>

class QWidget;

class NameEditBox : public QLineEdit, public NameEditControl {
    Q_OBJECT
public:
    explicit NameEditBox(QWidget* sheet);

    void Open(const IRect& rect, const Look& look, const std::string& text,
              int maxLength) override;
    IRect GetRect() const override;
    void Move(const IRect& rect) override;
    std::string GetText() const override;
    void Hide() override { hide(); }
    void FocusParent() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QWidget* m_sheet;
};
