// CDoredaVazDlg ("DoredaVaz"): the transfer-function editor. The user edits a
// transfer function section by section as raw coefficients (numerator and
// denominator s^2, s and constant), inserts, deletes and steps through sections,
// while a rich-text view shows the whole function in one of three forms (simple
// coefficients, normalized, pole-zero) with the current section in blue and bold.
//
// The dialog edits the transfer function it is given in place (or one of its own
// when given none); every keystroke stores all six boxes into the current section.
// A box that is not a number leaves the section and the display as they were.
#pragma once

#include "filtertool/TransferFunction.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextBrowser;

namespace kfilter {

class CDoredaVazDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDoredaVazDlg(TransferFunction* transferFunction, QWidget* parent = nullptr);

    TransferFunction& GetTransferFunction() { return *m_tf; }
    int CurrentSection() const { return m_currentSection; }
    // The rich text shown (the document given to the display).
    const std::string& DisplayRtf() const { return m_rtf; }
    QTextBrowser* Display() const { return m_display; }

    // The buttons' operations.
    void InsertBefore();
    void InsertAfter();
    void Previous();
    void Next();
    void Delete();

private:
    // To the controls (fromControls false) or from them; false when a box is no number.
    bool Exchange(bool fromControls);
    void RebuildDisplay();
    void UpdateButtons();

    std::unique_ptr<TransferFunction> m_own;
    TransferFunction* m_tf;
    int m_currentSection = 0;
    bool m_normalizedForm = false;
    bool m_poleZeroForm = false;
    bool m_exchanging = false;
    std::array<QLineEdit*, 6> m_boxes{};
    std::array<QRadioButton*, 3> m_forms{};
    QPushButton* m_insertBefore = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_insertAfter = nullptr;
    QTextBrowser* m_display = nullptr;
    std::string m_rtf;
};

// The rich-text document of a transfer function with the section highlighted.
std::string TransferFunctionRtf(const TransferFunction& tf, int currentSection, bool normalized,
                                bool poleZero);

} // namespace kfilter
