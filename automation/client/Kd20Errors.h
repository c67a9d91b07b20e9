// What both companion tools make of a failed call through the client (Kd20Client.h): the
// result codes their links tell apart, the result code of a Kd20Error, the system's text of
// a result code (the "Message: " line) and the text of the automation error box. Each tool
// keeps its own headings, hints and boxes; only the mechanism is shared.
//
//   catch (const Kd20Error& e) {
//       const long code = kd20::ResultCode(e);          // kd20::kHrServerUnavailable, ...
//       Show(kd20::AutomationErrorText("Problem adding new chip:", kd20::SystemMessageText(code),
//                                      e.Text().toStdString(), ""));
//   }
#pragma once

#include "automation/client/Kd20Client.h"

#include <string>

namespace kd20 {

// Result codes the links tell apart (as the tools hold them: a signed long).
inline constexpr long kHrClassString = static_cast<long>(0x800401F3L);
inline constexpr long kHrAppNotFound = static_cast<long>(0x800401F5L);
inline constexpr long kHrAppDidntRegister = static_cast<long>(0x800401FEL);
inline constexpr long kHrDisconnected = static_cast<long>(0x80010108L);
inline constexpr long kHrServerUnavailable = static_cast<long>(0x800706BAL);
inline constexpr long kHrNoInterface = static_cast<long>(0x80004002L);
inline constexpr long kHrFail = static_cast<long>(0x80004005L);
inline constexpr long kHrException = static_cast<long>(0x80020009L);

// The result code of a failed call: KD20's refusals keep their HRESULT; a KD20 that has left
// the bus is an unavailable server, an object that has left it a disconnected object; a bus
// that cannot start KD20 gives "application not found" (no service file) or "did not
// register" (it did not come up); any other failure of the bus is kHrFail.
long ResultCode(const Kd20Error& error);

// The system's text for a result code ("" for 0; "Error 0x%08X." for a code it does not know).
std::string SystemMessageText(long hresult);

// The text of the automation error box: the heading and "\n\n"; then "Message: " and the
// message, "\nDescription: " and the description, "\n\n" and the hint, each only when not
// empty.
std::string AutomationErrorText(const std::string& heading, const std::string& message,
                                const std::string& description, const std::string& hint);

} // namespace kd20
