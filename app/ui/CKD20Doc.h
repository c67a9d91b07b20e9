// CKD20Doc: the one document of KD20. It holds no circuit (the circuit lives in
// the manager singletons and is read and written by the view): it keeps the
// file path, the title and the modified flag and the behaviour around them
// (read-only files, the title override of automation, the save prompts, the
// open/new/save/revert operations and their automation forms).
//
// DocumentManager is the file dialog of the document: it starts in the last
// folder used and offers "*.kd2".
//
// Paths are Linux paths; "the folder of a path" is everything up to its last
// "/".
#pragma once

#include <QObject>

#include <functional>
#include <string>

class CKD20View;
class Profile;

// The default-chip flag: a new empty circuit receives its default chips only
// while it is set.
void SetPlaceDefaultChips(bool on);
bool GetPlaceDefaultChips();

class DocumentManager {
public:
    explicit DocumentManager(Profile& profile) : m_profile(profile) {}

    // The profile value "LastFolder" of section "KorvaneDesigner2", default
    // the circuits folder.
    std::string GetLastFolder() const;
    void SetLastFolder(const std::string& folder);

    // Runs the file dialog; fileName is the proposal on entry and the chosen
    // path after OK. A proposal without "/" is put into the last folder
    // ("*.kd2" when it is empty); the chosen folder becomes the last folder.
    bool DoPromptFileName(std::string& fileName, const std::string& title, bool open);

private:
    Profile& m_profile;
};

class CKD20Doc : public QObject {
    Q_OBJECT
public:
    CKD20Doc(Profile& profile, DocumentManager& manager, QObject* parent = nullptr);

    void SetView(CKD20View* view) { m_view = view; }

    const std::string& GetPathName() const { return m_pathName; }
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title);
    // The document's modified flag is its sheet's (SchematicSheet::IsModified): the
    // model's changes and the document's commands set and clear the one flag. Without
    // a view there is no circuit and nothing modified.
    bool IsModified() const;
    void SetModifiedFlag(bool modified = true);
    // Sets the path and the title from its file name; adds the path to the
    // recent files unless m_noRecentFile. A read-only file's title ends in
    // " (Read Only)"; an override title stays in force.
    void SetPathName(const std::string& path, bool addToRecent = true);
    bool IsReadOnlyFile() const;
    std::string GetFileTitle() const;
    void SetTitleOverride(const std::string& title);

    // The recent-file list (profile section "Recent File List", File1..File4).
    std::vector<std::string> GetRecentFiles() const;

    // --- the framework's operations --------------------------------------------------
    // Asks "Save changes to <title>?" when modified (Yes saves, No discards,
    // Cancel keeps the document); false when the user cancelled or the save failed.
    bool SaveModified();
    // File New: a new untitled document with the view's initial update.
    bool OnFileNew();
    // File Open: the file dialog, then OpenDocumentFile.
    bool OnFileOpen();
    // Opens the file (after SaveModified): the view's initial update loads it.
    bool OpenDocumentFile(const std::string& path, bool addToRecent = true);
    // Opens the file's circuit as a new untitled document that is modified (the
    // recovery after a crash), so that Save asks for a name.
    bool OpenAsUntitled(const std::string& path);
    // Save: Save As when there is no usable path (none, or a read-only file).
    bool DoFileSave();
    // Save As (path empty or the dialog asked): the dialog, then OnSaveDocument.
    bool DoSave(const std::string& path, bool replace = true);
    // Writes the circuit: the read-only question, then the view's SaveCircuit.
    bool OnSaveDocument(const std::string& path);

    // --- automation (KdSaveOptions: 0 discard, -1 save, -2 ask) ------------------------
    bool ApplySaveChoice(int choice);
    bool NewForAutomation(int choice);
    bool OpenForAutomation(const std::string& path, bool addToRecent, int choice);
    bool SaveForAutomation(bool addToRecent);
    bool SaveAsForAutomation(const std::string& path, bool addToRecent);
    bool RevertToSaved();
    bool RunWithAutomationFlag();
    bool IsAutomationCall() const { return m_automationCall; }

    // Shows the main window and brings it to the front (set by the program).
    std::function<void()> showMainWindow;

signals:
    void titleChanged();
    void recentFilesChanged();

private:
    bool InitialUpdate();
    // The open of an automation call: false also when the circuit could not be read; kept
    // tells whether the circuit shown before is still there (the file could not be opened).
    bool OpenCircuitForAutomation(const std::string& path, bool addToRecent, bool& kept);
    void AddToRecentFiles(const std::string& path);

    Profile& m_profile;
    DocumentManager& m_manager;
    // Sets the sheet's flag without the design checks' refresh of SetModifiedFlag.
    void StoreModified(bool modified);
    CKD20View* m_view = nullptr;
    std::string m_pathName;
    std::string m_title;
    bool m_noRecentFile = false;
    bool m_automationCall = false;
    std::string m_titleOverride;
    std::string m_savedTitle;
};

// True when the file exists and carries no write permission for the user (the
// read-only attribute), or its attributes cannot be read.
bool FileIsReadOnly(const std::string& path);
// Clears the read-only attribute (gives the owner write permission).
bool ClearReadOnly(const std::string& path);
