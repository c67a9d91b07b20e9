// KD20's automation service on the D-Bus session bus (never the system bus,
// never TCP).
//
// Every KD20 owns the bus name com.korvane.KorvaneDesigner2.Pid<pid> (the
// running-object entry "KorvaneDesigner2:<pid>"), so that a tool started from
// the Tools menu with /processid:<pid> finds it. A KD20 started with
// -Automation (by the service file of the name
// com.korvane.KorvaneDesigner2.Application, written by -regserver) owns that
// name too until its first client call, so that the next client that asks for
// the name starts a KD20 of its own. Every KD20 ends, discarding unsaved changes,
// about a second after its last client left the bus, unless its window is shown
// (so a KD20 that its user started ends only when a client hid its window); a hidden
// KD20 ends too when its session bus has gone.
//
// The objects live under /Application: one virtual object answers every path
// from the object table of the model-side AutomationServer, with the standard
// Introspectable and Properties interfaces. A failure is the D-Bus error
// com.korvane.KorvaneDesigner2.Error.E<HRESULT> with the system's text.
#pragma once

#include "automation/AutomationHost.h"

#include <memory>
#include <string>

namespace automation {

// The service file's name and text for the program file.
std::string ServiceFileName();
std::string ServiceFileText(const std::string& programFile);
// $XDG_DATA_HOME/dbus-1/services/ (the user's session services).
std::string UserServiceFolder();

// The service installed by KD20's main, over the program's host.
std::unique_ptr<AutomationService> MakeDbusAutomationService(std::unique_ptr<AutomationHost> host);

} // namespace automation
