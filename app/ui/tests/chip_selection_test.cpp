/*
 * Checks the chip selection dialog at two levels: the HTML rows as plain text, and the live dialog
 * with those rows in its page. The row test needs no window, because the builder takes the
 * selected type and a callback for the CAM count. The dialog test waits until the page is written,
 * then either accepts it untouched or sends a double click by script. Chip types go in and out as
 * ints, while the page knows them by row id.
 */
#include "app/ui/StartupDialogs.h"

#include "circuit/ChipTypes.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

int ThreeCams(const std::string& part) {
    return part == "KV642R4" ? 3 : 0;
}

// Lets events run in 10 ms slices between checks. The condition is evaluated once more at the end,
// so one that turns true right at the time limit still counts.
template <class F> bool WaitUntil(F condition, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QTest::qWait(10);
    return condition();
}

} // namespace

TEST(ChipSelectionPage, RowsInTheSystemsFormat) {
    const std::string rows = BuildChipSelectionRows(9, ThreeCams);
    // The first subheading and chip row, byte for byte.
    EXPECT_EQ(rows.substr(0, rows.find("\t<tr class='' id='KV541R4'>")),
              "\t<tr class='subheading'> \t\t<td colspan='6'>KorvaneZephan Devices</td> \t</tr> "
              "\t<tr class='' id='KV641R4'> \t\t<td>KV641R4</td> \t\t<td>4</td> "
              "\t\t<td>Dynamic</td> \t\t<td>0</td> \t\t<td nowrap>5.0V (+/-&nbsp;5%)</td> "
              "\t\t<td></td> \t</tr> ");
    EXPECT_NE(rows.find("\t<tr class='' id='KV642R4'> \t\t<td>KV642R4</td> \t\t<td>4</td> "
                        "\t\t<td>Dynamic</td> \t\t<td>3</td> "),
              std::string::npos);
    EXPECT_NE(rows.find("id='KV642R2'> \t\t<td>KV642R2</td> \t\t<td>2</td> "), std::string::npos);
    EXPECT_NE(rows.find("id='KV541R4'> \t\t<td>KV541R4</td> \t\t<td>4</td> \t\t<td>Static</td>"),
              std::string::npos);
    // The given type is the selected row (not always the third row).
    EXPECT_NE(rows.find("<tr class='selected' id='KV672R4'>"), std::string::npos);
    EXPECT_EQ(rows.find("<tr class='selected' id='KV642R4'>"), std::string::npos);
    EXPECT_NE(rows.find("<td nowrap>3.3V (+/-&nbsp;5%)</td> \t\t<td>Single-ended version of the "
                        "KV672R4</td>"),
              std::string::npos);
    EXPECT_NE(rows.find("<td colspan='6'>Tonalith\xE2\x84\xA2 Audio Devices</td>"),
              std::string::npos);
    // Thirteen chip rows and three subheadings, in the table's order.
    size_t chipRows = 0, pos = 0;
    // Chip rows carry an id and subheadings do not, so ids count the chips. Without the step past
    // the match, find would return the same row forever.
    while ((pos = rows.find(" id='", pos)) != std::string::npos) {
        ++chipRows;
        ++pos;
    }
    EXPECT_EQ(chipRows, 13u);
    EXPECT_LT(rows.find("KV642R2"), rows.find("KV672R4"));
    EXPECT_LT(rows.find("KV575R4"), rows.find("KV648R4"));
}

TEST(ChipSelectionDlg, OkWithoutClickKeepsTheGivenTypeAndDoubleClickChooses) {
    for (int given : {2, 9, 4}) {
        ChipSelectionDlg d(given);
        d.show();
        QSignalSpy written(&d, &HtmlDlgBase::documentWritten);
        ASSERT_TRUE(written.wait(20000));
        // exec() blocks, so accept() is queued first and runs from the event loop that exec()
        // starts.
        QTimer::singleShot(0, &d, [&d] { d.accept(); });
        EXPECT_EQ(d.exec(), QDialog::Accepted);
        EXPECT_EQ(d.GetChipType(), given);
    }
    ChipSelectionDlg d(2);
    d.show();
    QSignalSpy written(&d, &HtmlDlgBase::documentWritten);
    ASSERT_TRUE(written.wait(20000));
    // A double click on a chip cell of KV575R4 closes the dialog with it.
    bool clicked = false;
    d.RunScript("var c=document.getElementById('KV575R4').cells[1];"
                "c.dispatchEvent(new MouseEvent('dblclick',{bubbles:true}));true",
                [&](const QVariant&) { clicked = true; });
    // Waits for both, as the callback writes to a local variable and may run before or after the
    // dialog closes.
    ASSERT_TRUE(WaitUntil([&] { return clicked && d.result() == QDialog::Accepted; }));
    EXPECT_EQ(d.GetChipType(), 12);
}
