/*
 * Keeps the path, title and modified state around the circuit and runs the new, open, save and
 * revert sequences; the view owns the sheet and does the reading and writing. Replacing the
 * circuit passes SaveModified first, then clears the sheet's flag, updates m_pathName and calls
 * the view's OnInitialUpdate, which looks at that path to decide what to load, so the order
 * matters. The automation forms settle the modified flag by the caller's choice before they enter
 * the same sequences. Most of them hold m_automationCall and m_noRecentFile for the length of the
 * call, and the nested steps read these members instead of taking more arguments.
 */
#include "app/ui/CKD20Doc.h"

#include "app/ui/CKD20View.h"

#include "foundation/RtfMessage.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/RecentFileList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

// The view reads this when it shows a circuit without a path. The automation calls turn it off
// just around OnFileNew, which works because OnFileNew reaches the view directly and not through
// the event queue.
bool g_placeDefaultChips = true;

constexpr const char* kCaption = "KorvaneDesigner2";
constexpr int kRecentCount = 4;

// "/home/a/x.kd2" gives "x.kd2"; a path without a slash comes back whole, and one that ends in a
// slash gives an empty string.
std::string FileNamePart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

void SetPlaceDefaultChips(bool on) {
    g_placeDefaultChips = on;
}

bool GetPlaceDefaultChips() {
    return g_placeDefaultChips;
}

// Looks at the owner's write bit alone: mode 0444 is read-only, 0644 is not. A missing file counts
// as read-only too, so callers that must tell the two apart ask FileExists first.
bool FileIsReadOnly(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return true; // the attributes cannot be read
    return (st.st_mode & S_IWUSR) == 0;
}

bool ClearReadOnly(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // Adds one bit and keeps the others, so 0444 becomes 0644. The call fails when the process may
    // not change the file's mode.
    return ::chmod(path.c_str(), st.st_mode | S_IWUSR) == 0;
}

// --- DocumentManager ---------------------------------------------------------------

std::string DocumentManager::GetLastFolder() const {
    return m_profile.GetProfileString("KorvaneDesigner2", "LastFolder", Folders::CircuitsFolder());
}

void DocumentManager::SetLastFolder(const std::string& folder) {
    m_profile.WriteProfileString("KorvaneDesigner2", "LastFolder", folder);
}

// On a cancelled dialog the result is false, but fileName may already have been completed with the
// folder, so a caller must not use it then.
bool DocumentManager::DoPromptFileName(std::string& fileName, const std::string& title, bool open) {
    if (fileName.find('/') == std::string::npos) {
        std::string folder = GetLastFolder();
        // The stored folder may lack its last slash: "/home/a" and "x.kd2" still give
        // "/home/a/x.kd2".
        if (folder.empty() || folder.back() != '/')
            folder += "/";
        fileName = folder + (fileName.empty() ? std::string("*.kd2") : fileName);
    }
    FileDialogRequest request;
    request.save = !open;
    request.title = title;
    request.proposedPath = fileName;
    request.filter = "Circuit Files (*.kd2)";
    request.defaultSuffix = "kd2";
    const std::optional<std::string> chosen = Feedback().AskFileName(request);
    if (!chosen)
        return false;
    fileName = *chosen;
    const auto slash = fileName.find_last_of('/');
    if (slash != std::string::npos)
        SetLastFolder(fileName.substr(0, slash + 1));
    return true;
}

// --- CKD20Doc ----------------------------------------------------------------------

CKD20Doc::CKD20Doc(Profile& profile, DocumentManager& manager, QObject* parent)
    : QObject(parent), m_profile(profile), m_manager(manager), m_title("Untitled") {}

void CKD20Doc::SetTitle(const std::string& title) {
    m_title = title;
    emit titleChanged();
}

bool CKD20Doc::IsModified() const {
    return m_view && m_view->GetSheet().IsModified();
}

void CKD20Doc::StoreModified(bool modified) {
    if (m_view)
        m_view->GetSheet().SetModifiedFlag(modified);
}

// Also the target of the sheet's modified callback, which the view installs. Clearing the flag
// does not call OnDocumentModified; code that must set the flag without that call uses
// StoreModified.
void CKD20Doc::SetModifiedFlag(bool modified) {
    StoreModified(modified);
    // A set flag re-runs the design checks (the check sheet comes with the
    // design-check code and installs its refresh here).
    if (modified && m_view)
        m_view->OnDocumentModified();
}

void CKD20Doc::SetPathName(const std::string& given, bool addToRecent) {
    // The member overrides the argument because DoSave calls this with the default, so an
    // automation call's wish to stay out of the list still holds there.
    if (m_noRecentFile)
        addToRecent = false;
    // A document's path is always absolute, whoever names the file (a command
    // line, a dialog, a recent file, a drop, the bus): the circuit's folder is
    // where its C code and state-driven output go.
    const std::string path = Folders::FullPath(given);
    m_pathName = path;
    m_title = FileNamePart(path);
    if (addToRecent)
        AddToRecentFiles(path);
    if (FileIsReadOnly(path))
        m_title += " (Read Only)";
    // A non-empty m_savedTitle means that an override is shown. The new file title is then parked
    // there and the override put back: with "Demo" shown, opening b.kd2 keeps "Demo", and removing
    // the override later reveals "b.kd2".
    if (!m_savedTitle.empty()) {
        m_savedTitle = m_title;
        m_title = m_titleOverride;
    }
    emit titleChanged();
}

bool CKD20Doc::IsReadOnlyFile() const {
    // The test for an empty path is needed because FileIsReadOnly answers true for a path it
    // cannot examine.
    return !m_pathName.empty() && m_pathName.find('/') != std::string::npos &&
           FileIsReadOnly(m_pathName);
}

std::string CKD20Doc::GetFileTitle() const {
    // Takes the name from the path and not from m_title, so neither an override nor the " (Read
    // Only)" ending shows up in it.
    if (!m_pathName.empty() && m_pathName.find('/') != std::string::npos)
        return FileNamePart(m_pathName);
    return m_title;
}

void CKD20Doc::SetTitleOverride(const std::string& title) {
    m_titleOverride = title;
    if (!title.empty()) {
        // Kept from the first override only; a second override must not overwrite the real title
        // with the first one.
        if (m_savedTitle.empty())
            m_savedTitle = m_title;
        m_title = title;
    } else if (!m_savedTitle.empty()) {
        m_title = m_savedTitle;
        m_savedTitle.clear();
    }
    emit titleChanged();
}

std::vector<std::string> CKD20Doc::GetRecentFiles() const {
    return RecentFileList(m_profile, kRecentCount).Files();
}

void CKD20Doc::AddToRecentFiles(const std::string& path) {
    if (path.empty())
        return;
    RecentFileList(m_profile, kRecentCount).Add(path);
    emit recentFilesChanged();
}

// The gate before the circuit is replaced. After No the flag is still set, and the caller clears
// it when it goes on; a cancelled file dialog or a failed write comes back as false through
// DoFileSave.
bool CKD20Doc::SaveModified() {
    if (!IsModified())
        return true;
    const std::string name = m_pathName.empty() ? m_title : FileNamePart(m_pathName);
    const int answer = ShowMessageBox("Save changes to " + name + "?", kCaption,
                                      kMbYesNoCancel | kMbIconExclamation);
    if (answer == kIdCancel)
        return false;
    if (answer == kIdYes)
        return DoFileSave();
    return true;
}

// The result is true even if the view could not read the circuit. That failure shows in the view's
// GetErrorText, which OpenCircuitForAutomation checks.
bool CKD20Doc::InitialUpdate() {
    if (m_view)
        m_view->OnInitialUpdate();
    return true;
}

bool CKD20Doc::OnFileNew() {
    if (!SaveModified())
        return false;
    // Cleared before InitialUpdate, since the view would otherwise load the old file again.
    m_pathName.clear();
    StoreModified(false);
    if (m_savedTitle.empty())
        m_title = "Untitled";
    else
        m_savedTitle = "Untitled";
    emit titleChanged();
    return InitialUpdate();
}

bool CKD20Doc::OnFileOpen() {
    std::string path;
    if (!m_manager.DoPromptFileName(path, "Open", true))
        return false;
    return OpenDocumentFile(path);
}

bool CKD20Doc::OpenDocumentFile(const std::string& path, bool addToRecent) {
    if (!SaveModified())
        return false;
    // A pipe, device or folder is never opened: opening a pipe for reading
    // waits for a writer, which would hold the program for ever.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (!m_automationCall)
            ShowMessageBox(path + "\nThis file cannot be opened: it is not a regular file.",
                           kCaption, kMbOk | kMbIconExclamation);
        return false;
    }
    // The framework's open step reads nothing but needs a readable file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (!m_automationCall)
            ShowMessageBox(path + "\nThis file cannot be opened. Please check the path and the "
                                  "file name.",
                           kCaption, kMbOk | kMbIconExclamation);
        return false;
    }
    in.close();
    // Up to here a failure leaves the old circuit, its path and its flag untouched. From here the
    // old circuit is given up, and the path must be set before the view's update reads it.
    StoreModified(false);
    SetPathName(path, addToRecent);
    return InitialUpdate();
}

bool CKD20Doc::OpenAsUntitled(const std::string& path) {
    if (!SaveModified())
        return false;
    if (m_view && !m_view->LoadAsUntitled(path))
        return false;
    m_pathName.clear();
    m_title = "Untitled";
    emit titleChanged();
    // Comes after the load, so that the recovered circuit counts as unsaved whatever the load did
    // to the flag.
    SetModifiedFlag(true);
    return true;
}

bool CKD20Doc::DoFileSave() {
    if (m_pathName.empty() || FileIsReadOnly(m_pathName))
        return DoSave(std::string());
    return DoSave(m_pathName);
}

bool CKD20Doc::DoSave(const std::string& path, bool replace) {
    std::string newName = path;
    if (newName.empty()) {
        newName = m_pathName.empty() ? FileNamePart(m_title) : m_pathName;
        // The ending belongs to the title shown, not to the file's name, so it must not reach the
        // proposal.
        const auto ro = newName.find(" (Read Only)");
        if (ro != std::string::npos)
            newName.erase(ro);
        // A title such as "Untitled" is proposed as "Untitled.kd2".
        if (replace && newName.find('.') == std::string::npos)
            newName += ".kd2";
        if (!m_manager.DoPromptFileName(newName, replace ? "Save As" : "Save Copy As", false))
            return false;
    }
    if (!OnSaveDocument(newName))
        return false;
    // Saving a copy skips this, so the document keeps its own path and title.
    if (replace)
        SetPathName(newName);
    return true;
}

bool CKD20Doc::OnSaveDocument(const std::string& path) {
    // Shortened for the question's text; the file is written under the full path.
    const std::string fileName = FileNamePart(path).substr(0, 260);
    // Existence is asked first because FileIsReadOnly is also true for a missing file, and a new
    // file must not raise the question.
    if (FileExists(path) && FileIsReadOnly(path)) {
        const int answer = ShowMessageBox("The file \"" + fileName + "\" is read only.\n\n" +
                                              "Attempt to overwrite this file?",
                                          kCaption, kMbYesNo | kMbIconQuestion | kMbDefButton2);
        if (answer != kIdYes)
            return false;
        if (!ClearReadOnly(path)) {
            ShowMessageBox("Could not overwrite the file.", kCaption, kMbOk);
            return false;
        }
    }
    if (m_view && m_view->SaveCircuit(path)) {
        SetModifiedFlag(false);
        return true;
    }
    ShowMessageBox("Could not write to the file:  \n\n" + path, kCaption,
                   kMbOk | kMbIconInformation);
    return false;
}

// --- automation --------------------------------------------------------------------

bool CKD20Doc::ApplySaveChoice(int choice) {
    // Clearing the flag makes the later SaveModified pass without a question. With -2 the flag
    // stays set, so SaveModified asks, and the main window is brought up beforehand.
    if (choice == 0) {
        StoreModified(false);
    } else if (choice == -1) {
        if (IsModified()) {
            // Such a save leads to the file dialog, which needs the window on screen. An empty
            // path counts as read-only here, so an untitled circuit brings the window up as well.
            if (FileIsReadOnly(m_pathName) && showMainWindow)
                showMainWindow();
            if (!DoFileSave())
                return false;
        }
    } else if (choice == -2) {
        if (IsModified() && showMainWindow)
            showMainWindow();
    }
    return true;
}

bool CKD20Doc::NewForAutomation(int choice) {
    if (!ApplySaveChoice(choice))
        return false;
    SetPlaceDefaultChips(false);
    const bool ok = OnFileNew();
    SetPlaceDefaultChips(true);
    return ok;
}

bool CKD20Doc::OpenForAutomation(const std::string& path, bool addToRecent, int choice) {
    if (!ApplySaveChoice(choice))
        return false;
    m_noRecentFile = !addToRecent;
    m_automationCall = true;
    bool suppressed = false;
    if (m_view)
        suppressed = m_view->SetSuppressNotices(true);
    bool kept = false;
    const bool ok = OpenCircuitForAutomation(path, addToRecent, kept);
    // Puts back the value found before the call instead of false, so an outer suppression
    // survives.
    if (m_view)
        m_view->SetSuppressNotices(suppressed);
    m_noRecentFile = false;
    m_automationCall = false;
    return ok;
}

bool CKD20Doc::OpenCircuitForAutomation(const std::string& path, bool addToRecent, bool& kept) {
    kept = true;
    // A failure at this point means that the file was refused before the view was touched, hence
    // kept stays true.
    if (!OpenDocumentFile(path, addToRecent))
        return false;
    kept = false;
    // A circuit that could not be read (its box has been shown) leaves a new circuit, as the
    // ordinary open does; here at once, so that the client's next call finds it, and the open
    // fails.
    if (m_view && !m_view->GetErrorText().empty()) {
        SetPlaceDefaultChips(false);
        OnFileNew();
        SetPlaceDefaultChips(true);
        return false;
    }
    return true;
}

bool CKD20Doc::SaveForAutomation(bool addToRecent) {
    m_automationCall = true;
    m_noRecentFile = !addToRecent;
    // Forces the branch below for an untitled circuit, so a name is asked for even when nothing
    // was changed. An unmodified circuit that has a path returns true without being written.
    if (m_pathName.empty())
        StoreModified(true);
    bool ok = true;
    if (IsModified()) {
        if (IsReadOnlyFile() && showMainWindow)
            showMainWindow();
        ok = DoFileSave();
    }
    m_automationCall = false;
    m_noRecentFile = false;
    return ok;
}

bool CKD20Doc::SaveAsForAutomation(const std::string& path, bool addToRecent) {
    m_automationCall = true;
    m_noRecentFile = !addToRecent;
    const bool ok = DoSave(path, true);
    m_automationCall = false;
    m_noRecentFile = false;
    return ok;
}

bool CKD20Doc::RevertToSaved() {
    if (!IsModified())
        return true;
    const std::string kept = m_pathName;
    // With the flag cleared, the SaveModified inside the new or open step does not ask about the
    // very changes that are being dropped.
    StoreModified(false);
    m_pathName.clear();
    m_noRecentFile = true;
    bool ok = false;
    if (kept.empty()) {
        ok = OnFileNew();
    } else if (m_automationCall) {
        bool circuitKept = false;
        ok = OpenCircuitForAutomation(kept, false, circuitKept);
        // A saved file that cannot be opened leaves the circuit as it was: it keeps its path
        // and its changes, so that nothing is lost unnoticed.
        if (!ok && circuitKept) {
            SetPathName(kept, false);
            SetModifiedFlag(true);
        }
    } else {
        ok = OpenDocumentFile(kept);
    }
    m_noRecentFile = false;
    return ok;
}

bool CKD20Doc::RunWithAutomationFlag() {
    m_automationCall = true;
    const bool ok = RevertToSaved();
    m_automationCall = false;
    return ok;
}
