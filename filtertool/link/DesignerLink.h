// DesignerLink: KorvaneFilter's one link to a running KD20 over KD20's automation service
// (automation/client/Kd20Client.h), and the one routine that turns a failed call into what
// the user sees (ReportAutomationError).
//
//   DesignerLink& link = DesignerLink::Instance();
//   link.SetProcessId(commandLine.processId);
//   link.Attach();                       // the KD20 that started the tool, if any
//   if (!link.IsLinked()) link.AttachShown(); // else one its user works with (Connect...)
//   if (!link.IsLinked()) link.Start();  // else a new KD20, shown
//
// A failed call arrives as DesignerError (HRESULT and description, ToDesignerError turns
// the client's Kd20Error into one). A call that finds KD20 gone leads to one restart of KD20
// per user command (BeginCommand starts a command); when that restart fails too, its failure
// is shown once and the rest of the command stays quiet.
#pragma once

#include "automation/client/Kd20Client.h"
#include "automation/client/Kd20Errors.h"
#include "filtertool/FilterDesigner.h"

#include <functional>
#include <string>

namespace kfilter {

// Result codes the link tells apart (shared with the client, Kd20Errors.h).
using kd20::kHrAppDidntRegister;
using kd20::kHrAppNotFound;
using kd20::kHrClassString;
using kd20::kHrDisconnected;
using kd20::kHrException;
using kd20::kHrFail;
using kd20::kHrNoInterface;
using kd20::kHrServerUnavailable;

// What the link shows: message boxes in the program, a record in the tests.
class LinkFeedback {
public:
    virtual ~LinkFeedback() = default;
    virtual void ShowError(const std::string& text) = 0;   // error icon
    virtual void ShowWarning(const std::string& text) = 0; // warning icon
    // Brings the tool's main window back to the front.
    virtual void BringToFront() = 0;
};

// The failure of a call through the client as a result code (kd20::ResultCode) and KD20's
// description.
DesignerError ToDesignerError(const Kd20Error& error);
// The system's text for a result code and the text of the automation error box (the
// client's, Kd20Errors.h).
using kd20::AutomationErrorText;
using kd20::SystemMessageText;

class DesignerLink {
public:
    static DesignerLink& Instance();

    void SetProcessId(int processId) { m_processId = processId; }
    int ProcessId() const { return m_processId; }
    // Looks up the KD20 of the process id; never reports anything.
    DesignerLink& Attach();
    // Looks up a KD20 whose window its user sees (Kd20Connection::AttachShown); never
    // reports anything.
    DesignerLink& AttachShown();
    // Starts a new KD20 and shows it; failures are reported under "Could not start
    // KorvaneDesigner2:" and leave the link empty.
    DesignerLink& Start();
    // The held KD20 (not connected when there is none).
    const Kd20Connection& Application() const { return m_application; }
    bool IsLinked() const { return m_application.IsConnected(); }
    // Drops the held KD20.
    void Clear() { m_application = Kd20Connection(); }

    // A new user command: one restart of a lost KD20 is allowed again.
    void BeginCommand();
    // Shows the failed call under the heading (and restores a lost link); nothing at all
    // when show is false.
    void ReportAutomationError(const DesignerError& error, const std::string& heading,
                               std::string hint, bool show);
    // Tells the user that the link is lost and starts a new KD20 (once per command).
    void ReportConnectionLost();
    void ShowAutomationErrorBox(const std::string& heading, const std::string& message,
                                const std::string& description, const std::string& hint);

    // Where messages go (null: nowhere). The program installs its message boxes.
    void SetFeedback(LinkFeedback* feedback) { m_feedback = feedback; }
    // How a new KD20 is started (the bus's service activation unless replaced).
    void SetStarter(std::function<Kd20Connection()> starter) { m_starter = std::move(starter); }

private:
    DesignerLink();
    bool IsLostLink(long hresult) const;

    Kd20Connection m_application;
    int m_processId = 0;
    LinkFeedback* m_feedback = nullptr;
    std::function<Kd20Connection()> m_starter;
    bool m_restartMade = false;   // in this command
    bool m_restarting = false;    // inside the restart's Start
    bool m_restartFailed = false; // shown already in this command
};

} // namespace kfilter
