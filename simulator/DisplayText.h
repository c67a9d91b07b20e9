// DisplayText: the "Text Display" dialog in which a CAM step shows its
// equations and returned data (or its run-time error) while "Display
// Equations During Simulation Run" is on.
//
// This is the dialog's state; the window belongs to the application shell,
// which implements DisplayTextWindow. The window shows GetDisplayedText() in
// a read-only text box with both scroll bars and offers two buttons:
//   "STEP" (the default; click or double click): OnStep(), show the next
//          evaluation;
//   "RUN": OnRun(), stop showing the evaluations for the rest of the run.
// Closing the window in any other way leaves the run flag at 0.
#pragma once

#include <string>

class DisplayText;

// The window that shows a DisplayText modally; returns when it closes.
class DisplayTextWindow {
public:
    virtual ~DisplayTextWindow() = default;
    virtual void RunModal(DisplayText& dialog) = 0;
};

class DisplayText {
public:
    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 2;

    explicit DisplayText(std::string text);

    // The text as the text box shows it: split at every line feed or carriage
    // return, empty lines dropped, each line followed by "\r\n".
    static std::string FormatLines(const std::string& text);
    std::string GetDisplayedText() const { return FormatLines(text); }
    const std::string& GetText() const { return text; }

    // The buttons: each sets the run flag (RUN 1, STEP 0) and closes with OK.
    void OnRun();
    void OnStep();
    bool IsClosed() const { return closed; }

    // Shows the dialog in the window; the result is kResultOk after RUN or
    // STEP, else kResultCancel. Afterwards GetRunFlag() tells the choice.
    int DoModal(DisplayTextWindow& window);
    // 1 RUN, 0 STEP (and after any other way of closing).
    int GetRunFlag() const { return runFlag; }

private:
    int runFlag = 0;
    std::string text;
    int result = kResultCancel;
    bool closed = false;
};
