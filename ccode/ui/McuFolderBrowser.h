// McuFolderBrowser: the folder picker of the C code windows (and of the other
// windows that choose an output folder). Folders only are listed; the folder
// the user gives is checked as the picker's Open button checks it:
//   - an existing folder is accepted;
//   - an existing file: "<text>\nThis is a file not a directory.", the picker
//     stays;
//   - a missing folder: "<text>\nThis folder does not exist.\n\nDo you want to
//     create it?" (Yes/No); Yes creates it with every missing parent and
//     accepts it (a failure: "You do not have permission\nto create this
//     folder."); No, or a failure, and the picker stays.
// The accepted folder always ends in "/". The dialog itself is the platform's
// folder dialog through the UI feedback (so the test mode answers it).
#pragma once

#include <string>

class QWidget;

class McuFolderBrowser {
public:
    McuFolderBrowser(const std::string& initialFolder, const std::string& filter, QWidget* parent);
    // 1 (IDOK) when a folder was accepted, else 2.
    int DoModal();
    const std::string& GetFolderPath() const { return m_folder; }

    enum class Check { kAccepted, kStays };
    // The Open button's check of a given text (asks and creates as above).
    static Check CheckFolder(const std::string& text);

private:
    std::string m_folder;
    std::string m_filter;
    QWidget* m_parent;
};
