/*
 * Lets the user edit a transfer function in place, one section at a time, through six coefficient
 * boxes. Exchange moves data both ways between the boxes and the current section, then has the
 * rich text rebuilt with that section highlighted. The step and insert operations share one order:
 * store the boxes, change the current index, load the boxes again, refresh the buttons. The
 * m_exchanging flag keeps box signals raised during a load from being taken for user input.
 */
#include "filtertool/ui/CDoredaVazDlg.h"

#include "filtertool/BodeRules.h"
#include "foundation/RtfMessage.h"
#include "foundation/ui/RtfToHtml.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <charconv>

namespace kfilter {

namespace {

// A whole number text, blanks around it allowed.
bool ParseNumber(const QString& text, double& value) {
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return false;
    // std::from_chars takes a leading minus but no plus, so "+2.5" is read from the "2".
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(begin, s.data() + s.size(), value);
    // The whole text must be used up: "1.5x" and "1,5" stop early and are refused, whatever the
    // locale.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

} // namespace

std::string TransferFunctionRtf(const TransferFunction& tf, int current, bool normalized,
                                bool poleZero) {
    // The prefix switches to colour 13 and bold, and the suffix undoes both, so the sections after
    // the current one appear plain again.
    TxFuncHighlightInfo highlight;
    highlight.index = current;
    highlight.prefix = "\\cf13 \\b ";
    highlight.suffix = "\\b0 \\cf0 ";
    const std::string body = tf.ToString(normalized, poleZero, true, {highlight}, false);
    return RtfHeader() + "\\f1 " + body + std::string(kRtfClosing);
}

CDoredaVazDlg::CDoredaVazDlg(TransferFunction* transferFunction, QWidget* parent)
    : QDialog(parent) {
    setObjectName("CDoredaVazDlg");
    setWindowTitle("DoredaVaz");
    // From here on m_tf is never null. A transfer function passed in is not owned and must outlive
    // the dialog.
    if (!transferFunction) {
        m_own = std::make_unique<TransferFunction>(); // a single unity section
        transferFunction = m_own.get();
    }
    m_tf = transferFunction;

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* coefficients = new QGridLayout;
    const char* names[6] = {"num2", "num1", "num0", "den2", "den1", "den0"};
    for (int k = 0; k < 6; ++k) {
        m_boxes[k] = new QLineEdit(this);
        m_boxes[k]->setObjectName(names[k]);
        // The numerator goes to row 0 and the denominator to row 2, leaving row 1 for the fraction
        // line. Boxes take the even columns and their labels the odd ones: k = 4 (den1) lands in
        // row 2, column 2, with "S + " in column 3.
        const int row = k < 3 ? 0 : 2;
        const int column = (k % 3) * 2;
        coefficients->addWidget(m_boxes[k], row, column);
        if (k % 3 == 0)
            coefficients->addWidget(new QLabel("S^2 + ", this), row, column + 1);
        else if (k % 3 == 1)
            coefficients->addWidget(new QLabel("S + ", this), row, column + 1);
        connect(m_boxes[k], &QLineEdit::textChanged, this, [this] { Exchange(true); });
    }
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    coefficients->addWidget(line, 1, 0, 1, 5);
    left->addLayout(coefficients);
    auto* buttons = new QHBoxLayout;
    m_insertBefore = new QPushButton("+<", this);
    m_previous = new QPushButton("<", this);
    m_delete = new QPushButton("X", this);
    m_next = new QPushButton(">", this);
    m_insertAfter = new QPushButton(">+", this);
    const char* buttonNames[5] = {"insertBefore", "previous", "delete", "next", "insertAfter"};
    QPushButton* all[5] = {m_insertBefore, m_previous, m_delete, m_next, m_insertAfter};
    for (int i = 0; i < 5; ++i) {
        all[i]->setObjectName(buttonNames[i]);
        // Otherwise Enter in a coefficient box would press one of these buttons, as auto-default
        // buttons do in a QDialog.
        all[i]->setAutoDefault(false);
        buttons->addWidget(all[i]);
    }
    left->addLayout(buttons);
    auto* display = new QGroupBox("Display", this);
    auto* forms = new QVBoxLayout(display);
    auto* group = new QButtonGroup(this);
    const char* formNames[3] = {"Simple coefficients", "Normalized Form", "Pole-Zero Form"};
    for (int i = 0; i < 3; ++i) {
        m_forms[i] = new QRadioButton(formNames[i], display);
        m_forms[i]->setObjectName(QString("form%1").arg(i));
        group->addButton(m_forms[i], i);
        forms->addWidget(m_forms[i]);
    }
    connect(group, &QButtonGroup::idClicked, this, [this] { Exchange(true); });
    left->addWidget(display);
    layout->addLayout(left);
    m_display = new QTextBrowser(this);
    m_display->setObjectName("display");
    // The section texts are laid out in columns of blanks.
    m_display->document()->setDefaultStyleSheet("p { white-space: pre; }");
    m_display->setMinimumWidth(420);
    layout->addWidget(m_display, 1);

    connect(m_insertBefore, &QPushButton::clicked, this, &CDoredaVazDlg::InsertBefore);
    connect(m_insertAfter, &QPushButton::clicked, this, &CDoredaVazDlg::InsertAfter);
    connect(m_previous, &QPushButton::clicked, this, &CDoredaVazDlg::Previous);
    connect(m_next, &QPushButton::clicked, this, &CDoredaVazDlg::Next);
    connect(m_delete, &QPushButton::clicked, this, &CDoredaVazDlg::Delete);

    // The first load has to wait until the boxes, radio buttons and display exist, since it writes
    // to them all.
    Exchange(false);
    UpdateButtons();
}

bool CDoredaVazDlg::Exchange(bool fromControls) {
    // Filling a box emits textChanged, which calls back into this method; the nested call must end
    // here.
    if (m_exchanging)
        return false;
    m_exchanging = true;
    const int count = m_tf->GetSectionCount();
    bool ok = true;
    // Without a section the boxes are left alone, but the display is still rebuilt and the result
    // is true.
    if (count > 0 && m_currentSection >= 0 && m_currentSection < count) {
        Biquad& section = m_tf->GetBiquad(m_currentSection);
        if (fromControls) {
            double v[6];
            // All six texts are parsed before anything is stored, so a bad one cannot leave the
            // section half changed.
            for (int k = 0; k < 6 && ok; ++k)
                ok = ParseNumber(m_boxes[k]->text(), v[k]);
            if (!ok) {
                // This early exit must clear the flag too, or every later exchange would return at
                // once.
                m_exchanging = false;
                ShowMessageBox("Please enter a number.", nullptr, kMbOk | kMbIconExclamation);
                return false;
            }
            section.NumeratorRef().Assign(Polynomial(v[0], v[1], v[2]));
            section.DenominatorRef().Assign(Polynomial(v[3], v[4], v[5]));
            m_poleZeroForm = m_forms[2]->isChecked();
            m_normalizedForm = m_forms[1]->isChecked();
        } else {
            const Polynomial& n = section.Numerator();
            const Polynomial& d = section.Denominator();
            const double v[6] = {n.Coefficient(2), n.Coefficient(1), n.Coefficient(0),
                                 d.Coefficient(2), d.Coefficient(1), d.Coefficient(0)};
            // Each setText signals a change. Without the guard the first one would store the other
            // five boxes while they still hold the previous section's values.
            for (int k = 0; k < 6; ++k)
                m_boxes[k]->setText(QString::fromStdString(FormatPrecision(v[k], 15)));
            // Pole-zero takes precedence over normalized; with neither flag set, simple
            // coefficients are chosen.
            m_forms[m_poleZeroForm ? 2 : m_normalizedForm ? 1 : 0]->setChecked(true);
        }
    }
    RebuildDisplay();
    m_exchanging = false;
    return ok;
}

void CDoredaVazDlg::RebuildDisplay() {
    m_rtf = TransferFunctionRtf(*m_tf, m_currentSection, m_normalizedForm, m_poleZeroForm);
    m_display->setHtml(QString::fromStdString(RtfToHtml(m_rtf)));
}

void CDoredaVazDlg::UpdateButtons() {
    const int count = m_tf->GetSectionCount();
    // With three sections, index 0 allows only next and index 2 only previous. With none, just the
    // two insert buttons stay enabled.
    m_previous->setEnabled(m_currentSection > 0);
    m_next->setEnabled(m_currentSection + 1 < count);
    m_delete->setEnabled(count > 0);
    for (QLineEdit* box : m_boxes)
        box->setEnabled(count > 0);
}

void CDoredaVazDlg::InsertBefore() {
    // The result is not checked: after the message about an unreadable box the insertion goes on,
    // and the section keeps its last stored values.
    Exchange(true);
    m_currentSection = m_tf->InsertSection(std::make_unique<Biquad>(), m_currentSection);
    Exchange(false);
    UpdateButtons();
}

void CDoredaVazDlg::InsertAfter() {
    Exchange(true);
    // Deleting the last section leaves the index at 0; -1 makes the insert position below 0
    // instead of 1.
    if (m_tf->GetSectionCount() == 0)
        m_currentSection = -1;
    m_currentSection = m_tf->InsertSection(std::make_unique<Biquad>(), m_currentSection + 1);
    Exchange(false);
    UpdateButtons();
}

void CDoredaVazDlg::Previous() {
    // Must come before the index moves, because Exchange stores into whichever section is current.
    Exchange(true);
    if (m_currentSection > 0)
        --m_currentSection;
    Exchange(false);
    UpdateButtons();
}

void CDoredaVazDlg::Next() {
    // As in Previous, the boxes are stored while the index still names their section.
    Exchange(true);
    if (m_currentSection + 1 < m_tf->GetSectionCount())
        ++m_currentSection;
    Exchange(false);
    UpdateButtons();
}

void CDoredaVazDlg::Delete() {
    // The boxes are not stored first, since their section is about to go.
    const int count = m_tf->GetSectionCount();
    if (count > 0) {
        m_tf->RemoveSection(std::clamp(m_currentSection, 0, count - 1));
        // Keeps the index on a section: deleting index 2 of three gives min(2, 1) = 1. Deleting
        // the only one gives min(0, -1) = -1, raised to 0.
        m_currentSection = std::max(0, std::min(m_currentSection, m_tf->GetSectionCount() - 1));
    }
    Exchange(false);
    UpdateButtons();
}

} // namespace kfilter
