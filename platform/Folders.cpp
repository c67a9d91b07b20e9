/*
 * Works out the program's paths as text from the running executable, the environment and the
 * password database. The base folders come back with a trailing slash and the longer paths are
 * made by plain appending, so that slash is a rule the other methods rest on. Asking for a path
 * creates nothing on disk; that is left to EnsureFolder. The one piece of shared state is the
 * program folder override, which a mutex guards.
 */
#include "platform/Folders.h"

#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "foundation/Version.h"

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An empty programFolder means that no override is set. SetProgramFolder and ProgramFolder both
// take the mutex, since they may run on different threads.
struct FolderOverrides {
    std::mutex mutex;
    std::string programFolder;
};

// An empty text becomes "/", while "/x" and "/x/" both give "/x/".
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return WithSlash(value);
    // The fallback has to bring its own trailing slash: with HOME=/home/u and XDG_CONFIG_HOME
    // unset, ".config/" gives "/home/u/.config/". HomeFolder can throw, but it is asked only when
    // the variable is of no use.
    return WithSlash(Folders::HomeFolder()) + fallback;
}

std::string ExecutablePath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

} // namespace

std::string Folders::HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // getpwuid_r stores the strings that pw points to in this buffer, so it must live until pw_dir
    // has been copied into the returned string.
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    // A user without an entry gives 0 with found still null, so both have to be tested.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    throw KvError("Cannot find the home folder: HOME is not set.");
}

std::string Folders::FullPath(const std::string& path) {
    if (path.empty())
        return path;
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

std::string Folders::ProgramFolder() {
    {
        // The inner block releases the mutex before the executable's link is read.
        FolderOverrides& o = Singleton<FolderOverrides>::Instance();
        std::lock_guard<std::mutex> lock(o.mutex);
        if (!o.programFolder.empty())
            return WithSlash(o.programFolder);
    }
    const std::string exe = ExecutablePath();
    if (!exe.empty())
        return WithSlash(fs::path(exe).parent_path().string());
    std::error_code ec;
    return WithSlash(fs::current_path(ec).string());
}

void Folders::SetProgramFolder(const std::string& folder) {
    FolderOverrides& o = Singleton<FolderOverrides>::Instance();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.programFolder = folder;
}

// An override set by SetProgramFolder does not matter here; the name comes from the executable
// alone.
std::string Folders::ProgramFileName() {
    const std::string exe = ExecutablePath();
    return exe.empty() ? std::string() : fs::path(exe).filename().string();
}

std::string Folders::LibrariesFolder() {
    // "/x/bin/" -> "/x/" -> "/x/Libraries/" (the build tree, a tree copied
    // whole), else the installed "/x/share/korvane/Libraries/"; when neither
    // exists the first is named, so that a message says where it was looked for.
    std::string program = ProgramFolder();
    // The parent path of "/x/bin/" is "/x/bin" itself, so without removing the slash the search
    // would start in the program folder instead of its parent.
    program.pop_back();
    const std::string parent = WithSlash(fs::path(program).parent_path().string());
    const std::string beside = parent + "Libraries/";
    const std::string installed = parent + kInstalledDataFolder + "Libraries/";
    std::error_code ec;
    if (!fs::is_directory(beside, ec) && fs::is_directory(installed, ec))
        return installed;
    return beside;
}

std::string Folders::ConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config/") + "Korvane/";
}

std::string Folders::KD20IniPath() {
    return ConfigFolder() + "KD20.ini";
}

std::string Folders::ProfileIniPath() {
    return ConfigFolder() + GetAppProductName() + ".profile.ini";
}

std::string Folders::UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", ".local/share/") + "Korvane/";
}

std::string Folders::LogFolder() {
    return UserDataFolder() + "Log/";
}

std::string Folders::RecoveryFolder() {
    return UserDataFolder() + "Recovery/";
}

std::string Folders::DataFolder() {
    return UserDataFolder() + "KDdata/";
}

std::string Folders::CircuitsFolder() {
    return UserDataFolder() + "Circuits/";
}

std::string Folders::TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return WithSlash((tmp && tmp[0] == '/') ? tmp : "/tmp");
}

bool Folders::EnsureFolder(const std::string& folder, std::string* error) {
    std::error_code ec;
    const fs::path path(folder);
    if (fs::is_directory(path, ec))
        return true;
    if (fs::exists(path, ec)) {
        if (error)
            *error = "\"" + folder + "\" exists but is not a folder.";
        return false;
    }
    // Make the missing parents one by one so that each gets 0700.
    fs::path made;
    // For "/a/b/" the parts are "/", "a", "b" and an empty one; folders that exist already are
    // passed over and keep their permissions.
    for (const fs::path& part : path) {
        made /= part;
        if (made.empty() || fs::is_directory(made, ec))
            continue;
        // If another process makes the folder after the test above, mkdir fails but the second
        // test finds the folder, and the loop goes on.
        if (::mkdir(made.c_str(), 0700) != 0 && !fs::is_directory(made, ec)) {
            if (error)
                *error = "Cannot create the folder \"" + made.string() + "\".";
            return false;
        }
    }
    return true;
}

int GetModuleFileNameChecked(void* module, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    std::string name;
    if (!module) {
        name = Folders::ProgramFileName();
    } else {
        struct link_map* map = nullptr;
        // When dlinfo fails the name stays empty, and the function returns 0 with an empty text in
        // the buffer.
        if (::dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
            name = fs::path(map->l_name).filename().string();
    }
    // One place is kept for the terminator: with size 5, "libabc.so" is cut to "liba" and 4 is
    // returned. As size is at least 1 here, size - 1 cannot go negative before the cast.
    const std::size_t n = std::min(name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
