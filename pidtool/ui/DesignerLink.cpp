/*
 * Holds the one connection to KD20, restarts KD20 when it has gone, and turns failed calls into
 * message boxes. A Kd20Error given to ReportAutomationError makes it probe the connection; if KD20
 * no longer answers, LostConnection runs Start and then restores the document's circuit. Errors
 * during that restore come back into ReportAutomationError, so restarting_ and the pair action_
 * and restartedIn_ keep the two functions from calling each other without end. The chip functions
 * reach KD20 through Application() and let its errors pass to their callers, apart from the name
 * search in AddTargetChip.
 */
#include "pidtool/ui/DesignerLink.h"

#include "foundation/Guid.h"
#include "foundation/RtfMessage.h"
#include "pidtool/PidCircuitBuilder.h"
#include "pidtool/ui/PidDocHost.h"

#include <QWidget>

#include <memory>

namespace {

constexpr const char* kPointerError = "com.korvane.KorvaneDesigner2.Error.E80004003";

// What a user can do about it follows the hint: KorvaneFilter's box says the same.
constexpr const char* kNotStartedText =
    "The KorvaneDesigner2 automation interface could not be started.\n\n"
    " - The automation interface may not be installed\n"
    " - KorvaneDesigner2 may have been moved since it was installed.\n\n"
    "Run \"KD20 -regserver\" to install it.";

// The holder is created at first use. After Destroy() it is empty, and the next Instance() makes a
// fresh link with no process id, document or window, so these must be set again.
std::unique_ptr<DesignerLink>& Slot() {
    static std::unique_ptr<DesignerLink> link;
    return link;
}

// The bus's failures that may mean KD20 is gone (the probe decides).
bool MayBeGone(const Kd20Error& e) {
    // Ruled out before the code is looked at, so such an error never causes a restart, whatever
    // result code it carries.
    if (e.IsAutomationError())
        return false;
    const long code = kd20::ResultCode(e); // an UnknownObject is also a KD20 that is closing
    return code == kd20::kHrServerUnavailable || code == kd20::kHrDisconnected;
}

} // namespace

DesignerLink& DesignerLink::Instance() {
    if (!Slot())
        Slot().reset(new DesignerLink);
    return *Slot();
}

void DesignerLink::Destroy() {
    Slot().reset();
}

Kd20Object DesignerLink::Application() const {
    if (!IsConnected())
        throw Kd20Error(kPointerError, "KorvaneDesigner2 is not connected.", "IApplication");
    return connection_.Root();
}

void DesignerLink::AttachRunning() {
    Disconnect();
    connection_ = Kd20Connection::Attach(processId_);
}

void DesignerLink::Start() {
    Disconnect();
    try {
        Kd20Connection started = Kd20Connection::Start();
        started.Root().Set("IApplication", "Visible", true);
        // Stored only after KD20 has accepted Visible, so IsConnected() stays false when either
        // call above throws.
        connection_ = started;
    } catch (const Kd20Error& e) {
        Disconnect();
        if (e.Member() == "Start")
            ReportAutomationError(e, "Could not start KorvaneDesigner2:", {}, true);
        else // the new KD20 refused to show or went at once: no restart of a restart
            ShowComErrorBox("Could not start KorvaneDesigner2:", AutomationMessage(e),
                            AutomationDescription(e), {});
    }
}

bool DesignerLink::LostConnection() {
    // restarting_ catches re-entry from the restore below, restartedIn_ a second loss in the same
    // action. If action_ is 5, the first loss sets restartedIn_ to 5 and later ones return false
    // until BeginUserAction() makes action_ 6.
    if (restarting_ || restartedIn_ == action_)
        return false;
    restarting_ = true;
    // Marked before Start(), so a failed attempt also uses up this action's one restart.
    restartedIn_ = action_;
    PidMessageBox("The connection to KorvaneDesigner2 has been lost.\n\n"
                  "KorvanePID will attempt to restart KorvaneDesigner2.",
                  kMbIconExclamation);
    Start();
    if (IsConnected() && doc_) {
        try {
            if (!doc_->GetLinkedCircuitPath().empty()) {
                Application()
                    .Ref("IApplication", "Document")
                    .Call(
                        "IDocument", "Open", {QString::fromStdString(doc_->GetLinkedCircuitPath())},
                        {{"saveChanges", -2}, {"addToRecentFiles", true}, {"revertIfSame", false}},
                        true);
            } else {
                // Without a linked file the builder is reset, given the tag of a newly added chip,
                // and only then run on the document. A chip type of -1 means no target chip, so
                // nothing is added.
                PidCircuitBuilder& builder = PidCircuitBuilder::Instance();
                builder.Reset();
                if (doc_->GetTargetChipType() != -1) {
                    const Kd20Object chip = AddTargetChip({}, doc_->GetTargetChipType());
                    builder.SetTargetChipGuid(
                        GetOrCreateTag(chip.Ref("IChip", "CustomProperties")));
                    builder.Rebuild(*doc_);
                }
            }
        } catch (const Kd20Error& e) {
            // restarting_ is still true here, so this report cannot begin another restart, nor is
            // it silenced as a repeat of the same action.
            ReportAutomationError(e, "Problem restarting KorvaneDesigner2:", {}, true);
        }
    }
    if (window_) {
        window_->raise();
        window_->activateWindow();
    }
    restarting_ = false;
    return true;
}

std::string AutomationMessage(const Kd20Error& e) {
    if (!e.IsAutomationError())
        return e.ErrorName().toStdString();
    return kd20::SystemMessageText(kd20::ResultCode(e));
}

std::string AutomationDescription(const Kd20Error& e) {
    return e.Text().toStdString();
}

std::string ComErrorText(const std::string& heading, const std::string& message,
                         const std::string& description, const std::string& trailer) {
    return kd20::AutomationErrorText(heading, message, description, trailer);
}

void ShowComErrorBox(const std::string& heading, const std::string& message,
                     const std::string& description, const std::string& trailer) {
    PidMessageBox(ComErrorText(heading, message, description, trailer), kMbIconStop);
}

void ReportAutomationError(const Kd20Error& error, const std::string& heading,
                           const std::string& trailer, bool show) {
    const std::string message = AutomationMessage(error);
    const std::string description = AutomationDescription(error);
    if (!show)
        return;
    DesignerLink& link = DesignerLink::Instance();
    // A restart of this action failed and was reported: nothing more.
    if (!link.IsConnected() && link.restartedIn_ == link.action_ && !link.restarting_)
        return;
    if (error.Member() == "Start") {
        // The bus could not start KD20 (no service file, or it did not run).
        PidMessageBox(kNotStartedText, kMbIconStop);
        return;
    }
    if (MayBeGone(error)) {
        // A KD20 that still answers means that only this call failed, so the error is shown and
        // the connection kept.
        if (link.IsConnected() && link.Connection().IsAlive()) {
            ShowComErrorBox(heading, message, description, trailer);
            return;
        }
        // When LostConnection() returns true the user has already been told of the loss, so the
        // original error is dropped; the failed call is not repeated.
        if (!link.LostConnection() && link.IsConnected())
            ShowComErrorBox(heading, message, description, trailer);
        return;
    }
    std::string tail = trailer;
    // This advice replaces the caller's trailer instead of being added to it.
    if (description.find("dialog is active.") != std::string::npos)
        tail = "You should close the dialog before pressing OK.";
    ShowComErrorBox(heading, message, description, tail);
}

bool ChipNameExists(const std::string& name) {
    const Kd20Object chips = DesignerLink::Instance()
                                 .Application()
                                 .Ref("IApplication", "Workspace")
                                 .Ref("IWorkspace", "Chips");
    for (int i = 0; i < chips.Get("IChips", "Count").toInt(); ++i) {
        const Kd20Object chip = chips.CallRef("IChips", "Item", {Variant(i)});
        if (chip.Get("IChip", "Name").toString().toStdString() == name)
            return true;
    }
    return false;
}

std::string UniqueChipName(const std::string& base) {
    if (!ChipNameExists(base))
        return base;
    // With "KorvanePID" and "KorvanePID1" taken, the result is "KorvanePID2". Each try walks the
    // chips of the workspace again.
    for (int n = 1;; ++n) {
        const std::string name = base + std::to_string(n);
        if (!ChipNameExists(name))
            return name;
    }
}

Kd20Object AddTargetChip(std::string name, int chipType) {
    if (name.empty()) {
        try {
            // A failed search only costs the name: the chip is then added without the Name option.
            // A name passed in by the caller is not checked for duplicates.
            name = UniqueChipName("KorvanePID");
        } catch (const Kd20Error&) {
            name.clear();
        }
    }
    QVariantMap options;
    if (!name.empty())
        options["Name"] = QString::fromStdString(name);
    return DesignerLink::Instance()
        .Application()
        .Ref("IApplication", "Workspace")
        .Ref("IWorkspace", "Chips")
        .CallRef("IChips", "Add", {chipType}, options, true);
}
