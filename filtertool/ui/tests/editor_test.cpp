// The transfer-function editor ("DoredaVaz"): stepping, inserting and deleting
// sections, the coefficient boxes that store into the section, the display forms, and
// the view's command that makes the edited function the filter's.
#include "FilterFixture.h"

#include "filtertool/ui/CDoredaVazDlg.h"
#include "filtertool/ui/FilterCommands.h"

#include <QPushButton>
#include <QTextBrowser>

namespace kfilter {
namespace {

class EditorTest : public FilterAppTest {
protected:
    static QPushButton* Button(CDoredaVazDlg& d, const char* name) {
        return d.findChild<QPushButton*>(name);
    }
    static QLineEdit* Box(CDoredaVazDlg& d, const char* name) {
        return d.findChild<QLineEdit*>(name);
    }
    // Types the text into a coefficient box, replacing what it holds.
    static void Type(CDoredaVazDlg& d, const char* name, const QString& text) {
        QLineEdit* box = Box(d, name);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // Sections whose denominator constants are 1, 2, 3, ... (to tell them apart).
    static TransferFunction Numbered(int count) {
        std::vector<std::unique_ptr<Biquad>> sections;
        for (int i = 0; i < count; ++i)
            sections.push_back(std::make_unique<Biquad>(Polynomial(0, 0, 1),
                                                        Polynomial(1, 1, double(i + 1))));
        return TransferFunction(std::move(sections));
    }
    static double DenominatorConstant(const TransferFunction& tf, int i) {
        return tf.GetBiquad(i).Denominator().Coefficient(0);
    }
};

TEST_F(EditorTest, AnEmptyFunctionStartsWithItsFirstSection) {
    ASSERT_TRUE(Start()); // the test mode answers the warnings
    TransferFunction tf;
    tf.DeleteAllSections();
    CDoredaVazDlg dialog(&tf);
    EXPECT_TRUE(Box(dialog, "num2")->text().isEmpty());
    EXPECT_FALSE(Button(dialog, "delete")->isEnabled());
    EXPECT_FALSE(Button(dialog, "previous")->isEnabled());
    EXPECT_FALSE(Button(dialog, "next")->isEnabled());
    EXPECT_TRUE(dialog.Display()->toPlainText().trimmed().isEmpty());
    Button(dialog, "insertAfter")->click();
    ASSERT_EQ(tf.GetSectionCount(), 1);
    EXPECT_EQ(dialog.CurrentSection(), 0);
    // A unity section: 0 S^2 + 0 S + 1 over the same.
    EXPECT_EQ(Box(dialog, "num0")->text(), "1");
    EXPECT_EQ(Box(dialog, "den2")->text(), "0");
    EXPECT_TRUE(Button(dialog, "delete")->isEnabled());
}

TEST_F(EditorTest, InsertStepAndDeleteSections) {
    ASSERT_TRUE(Start()); // the test mode answers the warnings
    TransferFunction tf = Numbered(3);
    CDoredaVazDlg dialog(&tf);
    EXPECT_EQ(Box(dialog, "den0")->text(), "1");
    Button(dialog, "next")->click();
    Button(dialog, "next")->click();
    EXPECT_EQ(dialog.CurrentSection(), 2);
    EXPECT_FALSE(Button(dialog, "next")->isEnabled());
    // "+<" on section 2 inserts a unity section there; the old one becomes 3.
    Button(dialog, "insertBefore")->click();
    ASSERT_EQ(tf.GetSectionCount(), 4);
    EXPECT_EQ(dialog.CurrentSection(), 2);
    EXPECT_EQ(DenominatorConstant(tf, 2), 1); // the unity section
    EXPECT_EQ(tf.GetBiquad(2).Denominator().Coefficient(1), 0);
    EXPECT_EQ(DenominatorConstant(tf, 3), 3);
    // ">+" inserts after the current one.
    Button(dialog, "insertAfter")->click();
    EXPECT_EQ(dialog.CurrentSection(), 3);
    EXPECT_EQ(tf.GetSectionCount(), 5);
    EXPECT_EQ(DenominatorConstant(tf, 4), 3);
    // Deleting the last section makes the one before it current.
    Button(dialog, "next")->click();
    Button(dialog, "delete")->click();
    EXPECT_EQ(tf.GetSectionCount(), 4);
    EXPECT_EQ(dialog.CurrentSection(), 3);
    Button(dialog, "previous")->click();
    EXPECT_EQ(dialog.CurrentSection(), 2);
}

TEST_F(EditorTest, BoxesStoreIntoTheSectionAndANonNumberIsRefused) {
    ASSERT_TRUE(Start()); // the test mode answers the warnings
    TransferFunction tf = Numbered(2);
    CDoredaVazDlg dialog(&tf);
    Type(dialog, "den1", "3");
    Type(dialog, "den0", "2");
    EXPECT_EQ(tf.GetBiquad(0).Denominator().Coefficient(1), 3);
    EXPECT_EQ(DenominatorConstant(tf, 0), 2);
    EXPECT_EQ(DenominatorConstant(tf, 1), 2); // the other section untouched
    // The pole-zero form shows the factored denominator (S + 1)*(S + 2).
    dialog.findChild<QRadioButton*>("form2")->click();
    EXPECT_NE(dialog.DisplayRtf().find("(S + 1)*(S + 2)"), std::string::npos)
        << dialog.DisplayRtf();
    // The current section is blue and bold in the display's document.
    EXPECT_NE(dialog.DisplayRtf().find("\\cf13 \\b "), std::string::npos);
    // A lone minus sign while typing: the section keeps its value, with the warning.
    Type(dialog, "den0", "-");
    EXPECT_EQ(DenominatorConstant(tf, 0), 2);
    EXPECT_FALSE(Records().RecordsStartingWith("box ").empty());
    EXPECT_NE(Boxes().back().find("Please enter a number."), std::string::npos);
    // The form stays while stepping.
    Type(dialog, "den0", "5");
    Button(dialog, "next")->click();
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("form2")->isChecked());
    EXPECT_EQ(DenominatorConstant(tf, 0), 5);
}

TEST_F(EditorTest, TheEditedFunctionMakesTheFilterCustom) {
    ASSERT_TRUE(Start());
    const int sections = ActiveFilter().GetTransferFunction().GetSectionCount();
    ASSERT_GT(sections, 1);
    Answer("fill den0 7");
    Answer("dialog reject");
    ASSERT_TRUE(Execute(ID_TRANSFER_FUNCTION));
    // Closed by Esc: the edit is kept all the same.
    EXPECT_EQ(ActiveFilter().FilterType, kCustom);
    ASSERT_EQ(ActiveFilter().GetTransferFunction().GetSectionCount(), sections);
    EXPECT_EQ(DenominatorConstant(ActiveFilter().GetTransferFunction(), 0), 7);
    EXPECT_TRUE(m_app->Document().IsModified());
    EXPECT_FALSE(View().Edit(1038)->isEnabled());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(View().Control(1010))->isChecked());
}

} // namespace
} // namespace kfilter
