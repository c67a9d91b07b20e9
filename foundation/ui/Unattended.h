// Boxes that nobody can answer.
//
// Two situations leave no person to click a box: the program is answering another program's
// call over the bus (UnattendedCall, one per call), and the program's main window is hidden
// from its user (a program started for automation, or hidden by a client; the program tells
// it through SetWindowHiddenTest). Then Feedback() answers in front of the installed feedback:
//
//   box with OK only    never shown. With the stop icon it is a failure: during a call it is
//                       kept for the call, which reports it as its error. Every such box (a
//                       failure or a notice) is written to the log.
//   question            (a box with a choice), file dialog, dialog, context menu: with the
//                       window hidden nothing is shown: the question is answered with the
//                       choice that abandons (Cancel, else No), the file dialog cancelled, the
//                       dialog closed, the menu closed, each written to the log. With the
//                       window shown they reach the user at the window, also during a call
//                       (the calls that ask the user bring the window forward first).
//   status texts, sounds, beeps  pass to the installed feedback.
//
// Log lines have the test mode's record form ("box <caption>|<type hex>|<plain text> ->
// <answer>", "file <title>|<proposed> -> cancel", "dialog <title> -> reject", "menu <title>
// -> none"), each behind "[<process id>] " in the file that SetUnattendedLog names (none:
// no file). The file is moved aside to <name>.old when it has grown past 1 MiB.
#pragma once

#include <functional>
#include <string>
#include <vector>

class UiFeedback;

// The feedback that answers for nobody, or null when somebody can answer (no call is being
// answered and the window is not hidden). Feedback() puts it in front of the installed one.
UiFeedback* UnattendedFeedbackOver(UiFeedback& installed);

// The program's test of whether its main window is hidden from its user; none: never.
void SetWindowHiddenTest(std::function<bool()> hidden);
// The log file of the boxes answered for nobody; empty: no file.
void SetUnattendedLog(const std::string& path);

// One call of another program: from construction to End() (or destruction) no box waits,
// and the failures raised meanwhile are kept. Calls nest (a call answered while another
// waits); a box belongs to the innermost one.
class UnattendedCall {
public:
    UnattendedCall();
    ~UnattendedCall();
    UnattendedCall(const UnattendedCall&) = delete;
    UnattendedCall& operator=(const UnattendedCall&) = delete;

    // The call is answered: later boxes are no longer its own.
    void End();
    // The plain texts of the failure boxes raised during the call, in order.
    const std::vector<std::string>& Failures() const { return m_failures; }
    // The failures joined by a blank line; empty when there was none.
    std::string FailureText() const;

    void AddFailure(const std::string& text) { m_failures.push_back(text); }

private:
    bool m_open = true;
    std::vector<std::string> m_failures;
};
