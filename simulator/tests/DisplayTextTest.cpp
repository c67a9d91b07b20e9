// The model side of the step text dialog.
#include "simulator/DisplayText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A window that presses one button (or closes otherwise) and records the text shown.
class ScriptedWindow : public DisplayTextWindow {
public:
    explicit ScriptedWindow(std::function<void(DisplayText&)> press) : press_(std::move(press)) {}
    // Stands in for the modal loop: it presses at most one button and returns, so DoModal gets
    // control back without a user.
    void RunModal(DisplayText& dialog) override {
        shown = dialog.GetDisplayedText();
        // Read before the press, because a button closes the dialog.
        openWhileShown = !dialog.IsClosed();
        // The row without a button passes nullptr, which makes an empty function; calling it would
        // throw std::bad_function_call.
        if (press_)
            press_(dialog);
        closedByPress = dialog.IsClosed();
    }
    std::string shown;
    bool openWhileShown = false;
    bool closedByPress = false; // the window's loop ends when a button closes the dialog

private:
    std::function<void(DisplayText&)> press_;
};

} // namespace

// CR and LF each end a line and empty lines are dropped, so the pair in "a\r\nb" leaves no gap.
// Each kept line ends in CR LF, even a last one that had no break.
TEST(DisplayText, LinesAsTheTextBoxShowsThem) {
    const struct {
        const char* text;
        const char* shown;
    } rows[] = {
        {"", ""},
        {"one", "one\r\n"},
        {"first\n\nsecond", "first\r\nsecond\r\n"},
        {"a\r\nb\rc\n", "a\r\nb\r\nc\r\n"},
        {"\n\r\n\r", ""},
        {"  blanks kept  \nx", "  blanks kept  \r\nx\r\n"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DisplayText::FormatLines(row.text), row.shown) << row.text;
}

// STEP and closing otherwise both leave the flag at 0; only DoModal's result tells them apart.
TEST(DisplayText, ButtonsSetTheRunFlag) {
    const struct {
        const char* what;
        std::function<void(DisplayText&)> press;
        int result;
        int runFlag;
    } rows[] = {
        {"RUN", [](DisplayText& d) { d.OnRun(); }, DisplayText::kResultOk, 1},
        {"STEP", [](DisplayText& d) { d.OnStep(); }, DisplayText::kResultOk, 0},
        {"closed otherwise", nullptr, DisplayText::kResultCancel, 0},
    };
    for (const auto& row : rows) {
        DisplayText dialog("Vout = 2;\n\nVout 2.0000000000");
        EXPECT_EQ(dialog.GetRunFlag(), 0) << row.what;
        ScriptedWindow window(row.press);
        EXPECT_EQ(dialog.DoModal(window), row.result) << row.what;
        EXPECT_EQ(dialog.GetRunFlag(), row.runFlag) << row.what;
        // Holds without a button too: RunModal then returns with the dialog still open, and it
        // must be closed once DoModal is done.
        EXPECT_TRUE(dialog.IsClosed()) << row.what;
        EXPECT_TRUE(window.openWhileShown) << row.what;
        EXPECT_EQ(window.closedByPress, row.press != nullptr) << row.what;
        EXPECT_EQ(window.shown, "Vout = 2;\r\nVout 2.0000000000\r\n") << row.what;
    }
}
