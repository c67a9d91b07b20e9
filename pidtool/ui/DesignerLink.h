// KorvanePID's link to KD20 over its automation service on the session bus:
// the one DesignerLink of the process (the KD20 of /processid:<pid>, or one it
// starts), the reporting of failed calls (ReportAutomationError, which also
// notices that KD20 went away and restarts it: LostConnection), and the chip
// and tag operations the tool uses wherever it adds chips or marks KD20's
// objects as its own.
//
// A lost connection restarts KD20 at most once per user action, and never
// from inside a restart: a KD20 that cannot be started again is reported once,
// and the further failures of the same action show nothing.
#pragma once

#include "automation/client/Kd20Client.h"
#include "automation/client/Kd20Errors.h"
#include "pidtool/synthesis/PidPrimitives.h" // GetOrCreateTag

#include <functional>
#include <string>

class CPIDDoc;
class QWidget;

class DesignerLink {
public:
    static DesignerLink& Instance();
    // Deletes the process's link (at exit, and by tests); KD20 keeps running.
    static void Destroy();

    void SetProcessId(long long pid) { processId_ = pid; }
    long long ProcessId() const { return processId_; }
    bool IsConnected() const { return connection_.IsConnected(); }
    const Kd20Connection& Connection() const { return connection_; }
    // KD20's /Application; throws Kd20Error with E_POINTER when not connected.
    Kd20Object Application() const;
    void Disconnect() { connection_ = Kd20Connection(); }

    // Looks for the KD20 of ProcessId; not finding it leaves the link empty.
    void AttachRunning();
    // Starts a new KD20 and shows it; a failure is reported and leaves the
    // link empty.
    void Start();

    // The document restored after a restart and the window brought to the
    // front (installed by the main frame).
    void SetDocument(CPIDDoc* doc) { doc_ = doc; }
    void SetMainWindow(QWidget* window) { window_ = window; }

    // A new user action begins: it may restart a lost KD20 once.
    void BeginUserAction() { ++action_; }
    // Warns that KD20 went away, starts a new one and restores the linked
    // circuit (or rebuilds the controller on a new chip of the last type).
    // False when this action has already restarted KD20 (or a restart runs).
    bool LostConnection();

private:
    DesignerLink() = default;
    friend void ReportAutomationError(const Kd20Error&, const std::string&, const std::string&,
                                      bool);
    Kd20Connection connection_;
    long long processId_ = 0;
    CPIDDoc* doc_ = nullptr;
    QWidget* window_ = nullptr;
    unsigned action_ = 1;
    unsigned restartedIn_ = 0; // the action that last restarted KD20
    bool restarting_ = false;
};

// The system's text of a failed call ("Message: ") and KD20's own text
// ("Description: ").
std::string AutomationMessage(const Kd20Error& error);
std::string AutomationDescription(const Kd20Error& error);

// The error box's text (kd20::AutomationErrorText): the heading, a blank
// line, "Message: " and the message, "\nDescription: " and the description, a
// blank line and the trailer (each part only when it is not empty).
std::string ComErrorText(const std::string& heading, const std::string& message,
                         const std::string& description, const std::string& trailer);
void ShowComErrorBox(const std::string& heading, const std::string& message,
                     const std::string& description, const std::string& trailer);

// The one place where failed KD20 calls are shown to the user.
void ReportAutomationError(const Kd20Error& error, const std::string& heading,
                           const std::string& trailer = {}, bool show = true);

// Chips and tags; every failed call throws Kd20Error (also without a link).
bool ChipNameExists(const std::string& name);
std::string UniqueChipName(const std::string& base);
Kd20Object AddTargetChip(std::string name, int chipType);
