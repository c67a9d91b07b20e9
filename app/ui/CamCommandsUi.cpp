/*
 * Connects the CAM commands to the running program's windows and binds three developer switches to
 * flags of the sheet. BindCamCommands installs a window object in the shared CamServices, through
 * which the CAM code opens the C-code dialog or asks for a file name. Application and view are
 * looked up at the moment of use, so a missing one is handled in each call.
 */
#include "app/ui/CamCommandsUi.h"

#include "app/ui/CCodeUi.h"
#include "app/ui/CKD20App.h"
#include "app/ui/CKD20View.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/KD20Commands.h"
#include "cam/CAMg.h"
#include "cam/CamServices.h"
#include "ccode/ui/McuBrowser.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/UiFeedback.h"

using namespace kd20;

namespace {

// The program's windows of the CAM commands; they reach the running program
// when they are used (the services outlive it).
class KD20CamWindows : public CamCommandWindows {
public:
    void RunCCodeFunctions(CAMg& cam) override {
        CKD20App* app = CKD20App::Instance();
        if (!app)
            return;
        // The dialog works on the caller's CAM by reference and lives only for this call.
        McuModuleSettingsDlg dialog(cam, app->CCode().Context());
        Feedback().RunDialog(dialog);
    }
    std::string AskCamFileName(const std::string& proposedName) override {
        CKD20App* app = CKD20App::Instance();
        FileDialogRequest request;
        request.save = true;
        request.title = "Save CAM to File";
        // Folder and name are joined as they stand, with no separator added. Without a running
        // program the proposed name is used alone and the dialog has no parent.
        request.proposedPath = (app ? app->GetLastFolder() : std::string()) + proposedName;
        request.filter = "CAM File (*.cam)";
        request.defaultSuffix = "cam";
        request.parent = app ? app->MainFrame() : nullptr;
        // An empty string tells the caller that no file name was chosen.
        return Feedback().AskFileName(request).value_or(std::string());
    }
};

} // namespace

void BindCamCommands(CommandTable& c, CKD20App& app) {
    Singleton<CamServices>::Instance().commandWindows = std::make_unique<KD20CamWindows>();
    // The developer switches of the view (accelerators only): each toggles
    // one flag of the sheet, which its command shows as checked.
    struct Switch {
        int id;
        void (SchematicSheet::*toggle)();
        bool (SchematicSheet::*isOn)() const;
    };
    // Both lambdas copy s, since the list it refers to is gone after the loop, but they hold app
    // by reference, so app must outlive the handlers.
    for (const Switch& s : {
             Switch{ID_DEV_CAM_TEXT, &SchematicSheet::ToggleDiagnosticSwitch,
                    &SchematicSheet::IsDiagnosticSwitchOn},
             Switch{ID_DEV_DIALOG_EQUATIONS, &SchematicSheet::ToggleEquationDisplay,
                    &SchematicSheet::IsEquationDisplayOn},
             Switch{ID_DEV_CAM_MENU, &SchematicSheet::ToggleCamMenuSwitch,
                    &SchematicSheet::IsCamMenuSwitchOn},
         })
        c.SetHandler(
            s.id,
            [&app, s] {
                if (CKD20View* view = app.View())
                    (view->GetSheet().*s.toggle)();
            },
            [&app, s] {
                CKD20View* view = app.View();
                // The command stays enabled even without a view; it is then just shown unchecked,
                // and running it does nothing.
                return CommandState{true, view && (view->GetSheet().*s.isOn)(), std::nullopt};
            });
}
