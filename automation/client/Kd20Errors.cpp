/*
 * Maps a Kd20Error to one result code and turns codes and message parts into the text a user
 * reads. The checks in the mapping run from the most specific to the general, ending in kHrFail,
 * and none of the functions touches the bus.
 */
#include "automation/client/Kd20Errors.h"

#include <cstdint>
#include <cstdio>

namespace kd20 {

namespace {

const char* const kBusError = "org.freedesktop.DBus.Error.";

} // namespace

long ResultCode(const Kd20Error& error) {
    // Going through uint32_t avoids sign extension: where long has 64 bits, a direct cast of the
    // negative Result() would give 0xFFFFFFFF80020009, which differs from kHrException.
    if (error.IsAutomationError()) // the HRESULT as the constants hold it
        return static_cast<long>(static_cast<std::uint32_t>(error.Result()));
    const QString name = error.ErrorName();
    const bool starting = error.Member() == "Start";
    // Must come before the loop below, which maps the same ServiceUnknown to an unavailable
    // server. Calls on objects name themselves "Interface.Member", so a bare "Start" comes from
    // Kd20Connection::Start.
    if (starting && name == QString(kBusError) + "ServiceUnknown")
        return kHrAppNotFound;
    if (name.startsWith(QString(kBusError) + "Spawn."))
        return kHrAppDidntRegister;
    if (name == QString(kBusError) + "UnknownObject")
        return kHrDisconnected;
    for (const char* gone : {"ServiceUnknown", "NameHasNoOwner", "NoReply", "Disconnected",
                             "NoServer", "Timeout", "TimedOut"}) {
        if (name == QString(kBusError) + gone)
            return kHrServerUnavailable;
    }
    return kHrFail;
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
        {0x80004001ul, "Not implemented."},
        {0x80004003ul, "Invalid pointer."},
        {0x80004005ul, "Unspecified error."},
        {0x80004002ul, "No such interface supported."},
        {0x800706BAul, "The automation server is unavailable."},
        {0x80010108ul, "The object invoked has disconnected from its clients."},
        {0x800401F3ul, "Invalid class string."},
        {0x800401F5ul, "Application not found."},
        {0x800401FEul, "The application was started but did not register."},
    };
    // Keeps the low 32 bits, so a code held as a negative long finds the same entry as its
    // positive form.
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
    // The line breaks belong to the parts that follow, so a description without a message still
    // starts with its own newline after the heading's two.
    if (!message.empty())
        text += "Message: " + message;
    if (!description.empty())
        text += "\nDescription: " + description;
    if (!hint.empty())
        text += "\n\n" + hint;
    return text;
}

} // namespace kd20
