// The user's folders of a test program, its own for the life of the process.
//
// UseOwnUserFolders (called first thing in main) makes one fresh folder under the temporary
// folder the program was given ($TMPDIR, which ctest sets to the build tree's test-tmp; else
// /tmp) and points the process at it:
//
//   <TMPDIR>/kvtest-<program>-XXXXXX/
//       home/                  HOME
//       home/.config/          XDG_CONFIG_HOME  (KD20.ini, the profiles, Qt's settings)
//       home/.local/share/     XDG_DATA_HOME    (Log/, Recovery/, KDdata/, Circuits/)
//       home/.cache/           XDG_CACHE_HOME
//       runtime/               XDG_RUNTIME_DIR  (0700, as Qt asks of it)
//       tmp/                   TMPDIR           (::testing::TempDir(), CreateTempFile, Qt's)
//
// The folder is removed when the program ends. A test so never reads the settings, recent
// files, logs or temporary files of the machine's user, of an earlier run or of a test running
// beside it (ctest starts one process per test), and leaves none behind: its result does not
// depend on who runs it or what ran before. Programs started by a test inherit the folders.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <errno.h>

namespace kvtest {

inline std::string& OwnUserFoldersRoot() {
    static std::string root;
    return root;
}

inline void RemoveOwnUserFolders() {
    if (OwnUserFoldersRoot().empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(OwnUserFoldersRoot(), ignored);
}

// Exits the program with a message when the folders cannot be made: a test run on the user's
// own folders is what this prevents.
inline void UseOwnUserFolders() {
    namespace fs = std::filesystem;
    const char* given = std::getenv("TMPDIR");
    const fs::path base = given && given[0] == '/' ? fs::path(given) : fs::path("/tmp");
    std::error_code error;
    fs::create_directories(base, error);
    std::string pattern = (base / ("kvtest-" + std::string(program_invocation_short_name) +
                                   "-XXXXXX"))
                              .string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make the test's own folder %s\n", pattern.c_str());
        std::exit(2);
    }
    OwnUserFoldersRoot() = pattern;
    // Registered before any function-local static exists, so it runs after their destructors
    // (which may still write a profile or a log).
    std::atexit(RemoveOwnUserFolders);
    const fs::path root(pattern);
    const struct {
        const char* variable;
        fs::path folder;
    } folders[] = {{"HOME", root / "home"},
                   {"XDG_CONFIG_HOME", root / "home/.config"},
                   {"XDG_DATA_HOME", root / "home/.local/share"},
                   {"XDG_CACHE_HOME", root / "home/.cache"},
                   {"XDG_RUNTIME_DIR", root / "runtime"},
                   {"TMPDIR", root / "tmp"}};
    for (const auto& f : folders) {
        fs::create_directories(f.folder, error);
        if (!error)
            fs::permissions(f.folder, fs::perms::owner_all, error);
        if (error) {
            std::fprintf(stderr, "cannot make the test's own folder %s\n", f.folder.c_str());
            std::exit(2);
        }
        setenv(f.variable, f.folder.c_str(), 1);
    }
}

} // namespace kvtest
