/*
 * Runs the settings sheet of the active chip and shows the result. RunActiveChipSettings does the
 * editing through a ChipSettingsSheets object and returns an outcome, from which the redraw and
 * any status message follow.
 */
#include "app/ui/ChipCommands.h"

#include "app/ChipSettings.h"
#include "app/ui/CKD20App.h"
#include "app/ui/CKD20View.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/ChipSettingsDlg.h"
#include "app/ui/KD20Commands.h"
#include "circuit/chip.h"
#include "foundation/ui/CommandTable.h"

using namespace kd20;

namespace {

void OnActiveChipSettings(CKD20App& app) {
    CKD20View* view = app.View();
    if (!view)
        return;
    ChipSettingsSheets sheets(app.MainFrame());
    const ChipSettingsOutcome outcome = RunActiveChipSettings(view->GetSheet(), sheets);
    // Without a target chip there is nothing to redraw or report.
    if (!outcome.target)
        return;
    view->InvalidateSheet();
    // The router's own message is preferred, and a general sentence with the chip's name stands in
    // when it is empty.
    if (outcome.routing.status == RouteStatus::Failed)
        view->SetStatusText(outcome.routing.message.empty()
                                ? "The chip " + outcome.target->GetName() + " could not be routed."
                                : outcome.routing.message,
                            true);
}

} // namespace

void BindChipCommands(CommandTable& c, CKD20App& app) {
    c.SetHandler(ID_ACTIVE_CHIP_SETTINGS, [&app] { OnActiveChipSettings(app); });
}
