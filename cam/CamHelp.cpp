/*
 * Searches a small table for the page of a help context, then checks the page's file and hands it
 * to the shared document opener. ShowCamHelp ends in ShowHelpPage, so an unknown context and a
 * missing file lead to the same message.
 */
#include "cam/CamHelp.h"

#include "cam/CamDialog.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"

#include <filesystem>

namespace {

struct HelpPage {
    int context;
    const char* page;
};

constexpr HelpPage kPages[] = {
    {kCamDialogHelpContext, "KD20_CAM_Parameters.html"},
    {kCamSelectionHelpContext, "KD20_CAM_Selection.html"},
};

} // namespace

std::string CamHelpPage(int context) {
    for (const HelpPage& page : kPages)
        if (page.context == context)
            return page.page;
    return {};
}

bool ShowCamHelp(int context, const void* parent) {
    return ShowHelpPage(CamHelpPage(context), {}, parent);
}

bool ShowHelpPage(const std::string& page, const std::string& anchor, const void* parent) {
    const std::string path = Folders::ProgramFolder() + "help/" + page;
    std::error_code error;
    CamDialogServices& services = Singleton<CamDialogServices>::Instance();
    // The tests run left to right: an empty page stops before the file check, the error code keeps
    // that check from throwing, and a null opener is never called.
    if (!page.empty() && std::filesystem::is_regular_file(path, error) && services.documentOpener &&
        services.documentOpener->OpenHelpPage(path, anchor))
        return true;
    ShowMessageBox(kHelpLaunchFailedText, "KorvaneDesigner2", kMbOk | kMbIconExclamation, parent);
    return false;
}
