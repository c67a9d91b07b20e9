/*
 * Connects the state-driven method dialog to the program: one function supplies its options page,
 * the other binds the menu command that runs it.
 */
#include "app/ui/StateDrivenUi.h"

#include "app/ui/CKD20App.h"
#include "app/ui/CKD20Doc.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/KD20Commands.h"

#include "ccode/ui/McuOutputSettingsDlg.h"
#include "configdata/StateDrivenOptions.h"
#include "configdata/StateDrivenPersist.h"
#include "configdata/ui/StateDrivenDlg.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/UiFeedback.h"

#include <QApplication>

using namespace kd20;

void InstallStateDrivenServices(CKD20App&) {
    OutputSettingsDlg::SetPageMaker([](QWidget* parent) {
        auto* page = new McuPageGeneral(parent);
        page->OnInitDialog();
        // The page comes with a closure that applies it. Failed validation returns false before
        // anything is stored, and the circuit is marked modified only when OnOK returns true. The
        // closure holds a plain pointer, so it must not be called after the page is gone.
        return OutputSettingsDlg::Page{page, [page] {
                                           if (!page->Validate())
                                               return false;
                                           if (page->OnOK())
                                               MarkStateDrivenCircuitModified();
                                           return true;
                                       }};
    });
}

void BindStateDrivenCommands(CKD20App& app, CommandTable& commands) {
    commands.SetHandler(ID_STATE_DRIVEN_METHOD, [&app] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        StateDrivenDlg dialog(app.MainFrame());
        // The wait cursor covers only the building of the dialog. Override cursors stack, so this
        // call must match the one above and come before the modal run.
        QApplication::restoreOverrideCursor();
        Feedback().RunDialog(dialog);
    });
}
