// Folders: the one place that answers where the program's files are.
//
//   program folder   the executable's folder (/proc/self/exe); read-only data
//                    such as KD20.sim lies there
//   Libraries        the program folder's parent followed by "Libraries" (the
//                    build tree's shape); where that folder does not exist, the
//                    installed one below the parent, "share/korvane/Libraries"
//   config folder    $XDG_CONFIG_HOME/Korvane/ (else ~/.config/Korvane/):
//                    KD20.ini and the profile file
//   user data        $XDG_DATA_HOME/Korvane/ (else ~/.local/share/Korvane/):
//                    Log/, Recovery/, KDdata/ and the default Circuits/ folder
//
// Every folder is returned with a trailing "/", so that a file name can be
// appended directly. The XDG variables are read at each call; a variable that
// is empty or not an absolute path is ignored, as the XDG rules say.
#pragma once

#include <string>

class Folders {
public:
    static std::string ProgramFolder();
    // Tests (and a program started from an unusual place) set the program
    // folder; an empty text returns to the executable's folder.
    static void SetProgramFolder(const std::string& folder);
    // The executable's file name without its folder (empty when unknown).
    static std::string ProgramFileName();

    static std::string LibrariesFolder();
    // The read-only data of an installed suite below the program folder's
    // parent (`cmake --install` puts the CAM libraries there).
    static constexpr const char* kInstalledDataFolder = "share/korvane/";

    static std::string ConfigFolder();
    static std::string KD20IniPath();
    // The per-user profile of the running program (its product name
    // followed by ".profile.ini"), in place of the registry key "Korvane".
    static std::string ProfileIniPath();

    static std::string UserDataFolder();
    static std::string LogFolder();
    static std::string RecoveryFolder();
    static std::string DataFolder();
    static std::string CircuitsFolder();
    static std::string TempFolder();

    // Creates the folder and its parents when missing (permissions 0700 for
    // the folders made here, since they hold the user's settings and logs).
    // False with the reason in error when that fails or a file is in the way.
    static bool EnsureFolder(const std::string& folder, std::string* error = nullptr);

    // The home folder ($HOME, else the password database). Throws KvError
    // when neither gives one.
    static std::string HomeFolder();

    // The path made absolute against the current folder, "." and ".."
    // resolved as text (no link is followed); "" stays "", and a path that
    // cannot be resolved is returned as given.
    static std::string FullPath(const std::string& path);
};

// The file name, without its folder, of a loaded module (a dlopen handle) or,
// for a null module, of the running program; copied into the buffer cut to
// size - 1 characters and terminated. Returns the length written, 0 when the
// name is unknown or there is no buffer.
int GetModuleFileNameChecked(void* module, char* buffer, int size);
