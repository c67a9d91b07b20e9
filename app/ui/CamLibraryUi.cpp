/*
 * Leads from the Insert New CAM command to a new CAM on the sheet. InstallCamLibrary prepares the
 * shared CamLibraryIndex and hooks the chip selection and the new-CAM command up to it and to the
 * choosers. InsertCamFromLibrary runs one of two modal choosers, both set up by CamChooserHostOf,
 * and passes the chosen path to InsertCamFile. The function that reads the lock keys is shared
 * state and can be replaced.
 */
#include "app/ui/CamLibraryUi.h"

#include "app/NewCamCommand.h"
#include "app/ui/CKD20App.h"
#include "app/ui/CKD20View.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/EditCommands.h"
#include "app/ui/StartupDialogs.h"
#include "cam/CamDialog.h"
#include "cam/CamLibraryIndex.h"
#include "cam/ui/CamBrowserDlg.h"
#include "cam/ui/SelectCamDlg.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/KeyboardLocks.h"

#include <QDialog>

namespace {

bool KeyboardAllOn() {
    const KeyboardLocks locks = ReadKeyboardLocks();
    return locks.capsLock && locks.numLock && locks.scrollLock;
}

// A function-local static is initialised on first use, so the reader is valid however early
// SetLockKeysReader is called.
std::function<bool()>& LockReader() {
    static std::function<bool()> reader = KeyboardAllOn;
    return reader;
}

int CountForPart(const std::string& partName) {
    return Singleton<CamLibraryIndex>::Instance().CountCamsForPart(partName);
}

} // namespace

bool LockKeysNotAllOn() {
    return !LockReader()();
}

void SetLockKeysReader(std::function<bool()> allOn) {
    // An empty function is swapped for KeyboardAllOn, so LockKeysNotAllOn can call the reader
    // without testing it.
    LockReader() = allOn ? std::move(allOn) : std::function<bool()>(KeyboardAllOn);
}

void InstallCamLibrary(CKD20App& app) {
    CamLibraryIndex& index = Singleton<CamLibraryIndex>::Instance();
    // A second call keeps the existing index. The folder is set before Build, which has to know
    // where to look.
    if (!index.IsBuilt()) {
        index.SetLibrariesFolder(app.GetLibrariesFolder());
        index.Build();
    }
    ChipSelectionDlg::SetCamCounter(CountForPart);
    NewCAMCmd::SetEndObserver([] { CamChooserDlg::EndDrag(); });
}

void ShowCamDocumentation(const std::string& camPath) {
    CamDialogServices& services = Singleton<CamDialogServices>::Instance();
    const CamDocumentationLookup lookup =
        FindCamDocumentation(camPath, services.LibrariesFolder());
    // The message is skipped only if a document was found, an opener is installed and the opener
    // reports success. The opener is tested before it is called.
    if (lookup.status == CamDocumentationLookup::kFound && services.documentOpener &&
        services.documentOpener->OpenDocument(lookup.path))
        return;
    ShowMessageBox(std::string(CAM_Dialog::kNoDocumentationText) + lookup.path,
                   CAM_Dialog::kCaption, kMbOk);
}

CamChooserHost CamChooserHostOf(CKD20App& app) {
    CamChooserHost host;
    host.mainWindow = app.MainFrame();
    host.placementView = app.View();
    host.profile = &app.GetProfile();
    // The documentation command is offered while the program can open a
    // document with the desktop's handler.
    if (Singleton<CamDialogServices>::Instance().documentOpener)
        host.showDocumentation = ShowCamDocumentation;
    return host;
}

void InsertCamFromLibrary(CKD20App& app) {
    if (CamChooserDlg::DragActive())
        return; // a dragged CAM is being placed
    auto create = [&app](const std::string& path) { return InsertCamFile(app, path); };
    if (LockKeysNotAllOn()) {
        CamBrowserDlg browser(CamChooserHostOf(app));
        if (Feedback().RunDialog(browser) == QDialog::Accepted)
            CamBrowserDlg::CreateCam(browser.ChosenPath(), create);
        return;
    }
    SelectCamDlg selector(CamChooserHostOf(app), app.GetPreferences().chip.defaultChipType);
    // An accepted selector may still have no path, in which case no CAM is created.
    if (Feedback().RunDialog(selector) == QDialog::Accepted && !selector.ChosenPath().empty())
        create(selector.ChosenPath());
}
