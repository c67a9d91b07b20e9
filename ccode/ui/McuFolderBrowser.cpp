/*
 * Repeats the platform's folder dialog until the chosen path passes a directory check or the
 * dialog is cancelled. DoModal hands each choice to CheckFolder, which shows the messages and
 * creates missing folders. Only an accepted choice replaces m_folder, so a cancel leaves the
 * earlier folder in place.
 */
#include "ccode/ui/McuFolderBrowser.h"

#include <filesystem>
#include <optional>

#include "foundation/RtfMessage.h"
#include "foundation/ui/UiFeedback.h"

namespace fs = std::filesystem;

namespace {

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

} // namespace

McuFolderBrowser::McuFolderBrowser(const std::string& initialFolder, const std::string& filter,
                                   QWidget* parent)
    : m_folder(initialFolder), m_filter(filter), m_parent(parent) {}

McuFolderBrowser::Check McuFolderBrowser::CheckFolder(const std::string& text) {
    std::string path = text;
    // Trailing slashes are dropped for the file system calls, so "/a/b//" is tested as "/a/b"; the
    // size test keeps the root "/" whole.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // With an error_code these calls report failure in ec instead of throwing, so an unreadable
    // path ends in a message.
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return Check::kAccepted;
    if (fs::exists(path, ec)) {
        ShowMessageBox(text + "\nThis is a file not a directory.", nullptr, kMbOk);
        return Check::kStays;
    }
    if (ShowMessageBox(text + "\nThis folder does not exist.\n\nDo you want to create it?", nullptr,
                       kMbYesNo) != kIdYes)
        return Check::kStays;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) {
        ShowMessageBox("You do not have permission\nto create this folder.", nullptr, kMbOk);
        return Check::kStays;
    }
    return Check::kAccepted;
}

int McuFolderBrowser::DoModal() {
    // The picker stays open until a folder passes the check or the user cancels.
    for (;;) {
        FileDialogRequest request;
        request.title = "Select Folder";
        request.folder = true;
        request.proposedPath = m_folder;
        request.filter = m_filter;
        request.parent = m_parent;
        const std::optional<std::string> chosen = Feedback().AskFileName(request);
        if (!chosen)
            return kIdCancel;
        if (CheckFolder(*chosen) == Check::kAccepted) {
            // An accepted "/a/b" is kept as "/a/b/".
            m_folder = WithSlash(*chosen);
            return kIdOk;
        }
    }
}
