/*
 * Holds the one KD20 connection and decides what a failed call leads to: a message, a restart or
 * silence. Attach, AttachShown and Start each drop the held connection first and end with an empty
 * link on a client error, but only Start reports it. ReportAutomationError may call
 * ReportConnectionLost, which calls Start, which reports its own failure through
 * ReportAutomationError again; the three restart flags end that circle. They last until
 * BeginCommand clears two of them, so it has to run at the start of each user command.
 */
#include "filtertool/link/DesignerLink.h"

namespace kfilter {

namespace {

const char* const kStartHeading = "Could not start KorvaneDesigner2:";
const char* const kNotStartedText =
    "The KorvaneDesigner2 automation interface could not be started.\n\n"
    " - The automation interface may not be installed, or\n"
    " - KorvaneDesigner2 may have been moved since it was installed.\n\n"
    "Run \"KD20 -regserver\" to install it.";
const char* const kLostText = "The connection to KorvaneDesigner2 has been lost.\n\n"
                              "KorvaneFilter will attempt to restart KorvaneDesigner2.";

int Low(long hresult) {
    // Drops the upper half of the code: 0x800706BA becomes 0x06BA, which the switch in
    // ReportAutomationError compares.
    return static_cast<int>(static_cast<unsigned long>(hresult) & 0xFFFFu);
}

} // namespace

DesignerError ToDesignerError(const Kd20Error& error) {
    return DesignerError(kd20::ResultCode(error), error.Text().toStdString());
}

DesignerLink::DesignerLink() : m_starter([] { return Kd20Connection::Start(); }) {}

DesignerLink& DesignerLink::Instance() {
    static DesignerLink link;
    return link;
}

DesignerLink& DesignerLink::Attach() {
    Clear();
    // Zero is the initial value and means that no process id was set, so the link stays empty.
    if (m_processId == 0)
        return *this;
    try {
        m_application = Kd20Connection::Attach(m_processId);
    } catch (const Kd20Error&) {
        Clear();
    }
    return *this;
}

DesignerLink& DesignerLink::AttachShown() {
    Clear();
    try {
        m_application = Kd20Connection::AttachShown();
    } catch (const Kd20Error&) {
        Clear();
    }
    return *this;
}

DesignerLink& DesignerLink::Start() {
    Clear();
    try {
        Kd20Connection started = m_starter();
        if (!started.IsConnected())
            throw DesignerError(kDesignerEPointer, "");
        started.Root().Set("IApplication", "Visible", true);
        // Kept only once it is visible; a KD20 that cannot be shown never becomes the held one.
        m_application = started;
    } catch (const Kd20Error& e) {
        // Clear must precede the report, because the report may restart KD20 and a later Clear
        // would drop that new connection.
        Clear();
        ReportAutomationError(ToDesignerError(e), kStartHeading, "", true);
    } catch (const DesignerError& e) {
        Clear();
        ReportAutomationError(e, kStartHeading, "", true);
    }
    return *this;
}

void DesignerLink::BeginCommand() {
    m_restartMade = false;
    m_restartFailed = false;
}

bool DesignerLink::IsLostLink(long hresult) const {
    return hresult == kHrDisconnected || hresult == kHrServerUnavailable ||
           hresult == kHrNoInterface;
}

void DesignerLink::ReportAutomationError(const DesignerError& error, const std::string& heading,
                                         std::string hint, bool show) {
    const std::string description = error.GetDescription();
    const std::string message = SystemMessageText(error.GetHResult());
    if (!show || m_restartFailed)
        return;
    // Inside the restart every failure is the restart's failure: shown once, then quiet.
    if (m_restarting)
        m_restartFailed = true;
    // A restart is tried only when none is running and none was made in this command; otherwise
    // the failure gets the plain error box.
    const auto lost = [&] {
        if (m_restarting || m_restartMade)
            ShowAutomationErrorBox(heading, message, description, hint);
        else
            ReportConnectionLost();
    };
    switch (Low(error.GetHResult())) {
    case 0x01F3:
    case 0x01F5:
    case 0x01FE:
        if (m_feedback)
            m_feedback->ShowError(kNotStartedText);
        return;
    case 0x0108: {
        // KD20 may still answer: only the object was gone.
        long probe = 0;
        // Reads a property of the held application as a test. Success leaves probe at 0, and the
        // original error is then shown in the ordinary box.
        try {
            if (!IsLinked())
                throw DesignerError(kDesignerEPointer, "");
            m_application.Root().Get("IApplication", "Parent");
        } catch (const Kd20Error& e) {
            probe = ToDesignerError(e).GetHResult();
        } catch (const DesignerError& e) {
            probe = e.GetHResult();
        }
        if (probe != 0 && IsLostLink(probe)) {
            lost();
            return;
        }
        break;
    }
    case 0x06BA:
    case 0x4002:
        lost();
        return;
    default:
        break;
    }
    // Replaces any hint the caller passed.
    if (description.find("dialog is active.") != std::string::npos)
        hint = "Close the dialog and try again.";
    ShowAutomationErrorBox(heading, message, description, hint);
}

void DesignerLink::ReportConnectionLost() {
    if (m_restartMade)
        return;
    // Set before Start, so that a failure reported from inside it cannot begin a second restart.
    m_restartMade = true;
    if (m_feedback)
        m_feedback->ShowWarning(kLostText);
    m_restarting = true;
    Start();
    m_restarting = false;
    if (IsLinked() && m_feedback)
        m_feedback->BringToFront();
}

void DesignerLink::ShowAutomationErrorBox(const std::string& heading, const std::string& message,
                                          const std::string& description, const std::string& hint) {
    if (m_feedback)
        m_feedback->ShowError(AutomationErrorText(heading, message, description, hint));
}

} // namespace kfilter
