#include "filtertool/link/DesignerLink.h"

#include <cstdint>
#include <cstdio>

namespace kfilter {

namespace {

const char* const kBusError = "org.freedesktop.DBus.Error.";
const char* const kStartHeading = "Could not start KorvaneDesigner2:";
const char* const kNotStartedText =
    "The KorvaneDesigner2 automation interface could not be started.\n\n"
    " - The automation interface may not be installed, or\n";
const char* const kLostText = "The connection to KorvaneDesigner2 has been lost.\n\n"
                              "KorvaneFilter will attempt to restart KorvaneDesigner2.";

int Low(long hresult) {
    return static_cast<int>(static_cast<unsigned long>(hresult) & 0xFFFFu);
}

} // namespace

DesignerError ToDesignerError(const Kd20Error& error) {
    const std::string text = error.Text().toStdString();
    if (error.IsAutomationError()) // the HRESULT as the link's constants hold it
        return DesignerError(static_cast<long>(static_cast<std::uint32_t>(error.Result())), text);
    const QString name = error.ErrorName();
    const bool starting = error.Member() == "Start";
    if (starting && name == QString(kBusError) + "ServiceUnknown")
        return DesignerError(kHrAppNotFound, text);
    if (name.startsWith(QString(kBusError) + "Spawn."))
        return DesignerError(kHrAppDidntRegister, text);
    if (name == QString(kBusError) + "UnknownObject")
        return DesignerError(kHrDisconnected, text);
    for (const char* gone : {"ServiceUnknown", "NameHasNoOwner", "NoReply", "Disconnected",
                             "NoServer", "Timeout", "TimedOut"}) {
        if (name == QString(kBusError) + gone)
            return DesignerError(kHrServerUnavailable, text);
    }
    return DesignerError(kHrFail, text);
}

std::string SystemMessageText(long hresult) {
    struct Entry {
        unsigned long code;
        const char* text;
    };
    static const Entry kTexts[] = {
        {0x80020009ul, "Exception occurred."},
        {0x80020005ul, "Type mismatch."},
        {0x8002000Aul, "Out of present range."},
        {0x80004003ul, "Invalid pointer."},
        {0x80004005ul, "Unspecified error."},
        {0x80004002ul, "No such interface supported."},
        {0x800706BAul, "The automation server is unavailable."},
        {0x80010108ul, "The object invoked has disconnected from its clients."},
        {0x800401F3ul, "Invalid class string."},
        {0x800401F5ul, "Application not found."},
        {0x800401FEul, "The application was started but did not register."},
    };
    const unsigned long code = static_cast<unsigned long>(hresult) & 0xFFFFFFFFul;
    for (const Entry& e : kTexts) {
        if (e.code == code)
            return e.text;
    }
    if (code == 0)
        return "";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Error 0x%08lX.", code);
    return buffer;
}

std::string AutomationErrorText(const std::string& heading, const std::string& message,
                                const std::string& description, const std::string& hint) {
    std::string text = heading + "\n\n";
    if (!message.empty())
        text += "Message: " + message;
    if (!description.empty())
        text += "\nDescription: " + description;
    if (!hint.empty())
        text += "\n\n" + hint;
    return text;
}

DesignerLink::DesignerLink() : m_starter([] { return Kd20Connection::Start(); }) {}

DesignerLink& DesignerLink::Instance() {
    static DesignerLink link;
    return link;
}

DesignerLink& DesignerLink::Attach() {
    Clear();
    if (m_processId == 0)
        return *this;
    try {
        m_application = Kd20Connection::Attach(m_processId);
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
        m_application = started;
    } catch (const Kd20Error& e) {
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
    if (description.find("dialog is active.") != std::string::npos)
        hint = "Close the dialog and try again.";
    ShowAutomationErrorBox(heading, message, description, hint);
}

void DesignerLink::ReportConnectionLost() {
    if (m_restartMade)
        return;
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
