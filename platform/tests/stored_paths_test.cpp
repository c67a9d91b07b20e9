// The stored form of paths in saved files: relative to the file's folder (or
// the libraries folder) where the path lies there, unchanged elsewhere, and
// both forms read back.
#include "platform/StoredPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Case {
    const char* path;
    const char* folder;
    const char* stored;
};

// Every path kind a circuit keeps: files, folders with and without their "/",
// the folder itself, paths beside the folder (a common prefix of letters is
// not a parent), above it, and texts that are not absolute paths.
const Case kCases[] = {
    {"/a/b/x.dat", "/a/b/", "./x.dat"},
    {"/a/b/x.dat", "/a/b", "./x.dat"},
    {"/a/b/sub/deep/x.dat", "/a/b/", "./sub/deep/x.dat"},
    {"/a/b/code/", "/a/b/", "./code/"},
    {"/a/b/code", "/a/b/", "./code"},
    {"/a/b/", "/a/b/", "./"},
    {"/a/b", "/a/b/", "."},
    {"/a/b/./c/../x.dat", "/a/b/", "./x.dat"},
    {"/a/bc/x.dat", "/a/b/", "/a/bc/x.dat"},
    {"/a/x.dat", "/a/b/", "/a/x.dat"},
    {"/a/b/../x.dat", "/a/b/", "/a/b/../x.dat"},
    {"/", "/a/b/", "/"},
    {"/x.dat", "/", "./x.dat"},
    {"x.dat", "/a/b/", "x.dat"},
    {"C:\\Korvane\\x.dat", "/a/b/", "C:\\Korvane\\x.dat"},
    {"", "/a/b/", ""},
    {"/a/b/x.dat", "", "/a/b/x.dat"},
    {"/a/b/x.dat", "a/b/", "/a/b/x.dat"},
};

TEST(StoredPaths, APathInTheFilesFolderIsStoredRelativeToItAndAnyOtherAsGiven) {
    for (const Case& c : kCases)
        EXPECT_EQ(StoredPaths::RelativeTo(c.path, c.folder), c.stored)
            << c.path << " in " << c.folder;
}

TEST(StoredPaths, AStoredRelativePathResolvesAgainstTheFolderItWasMovedTo) {
    const struct {
        const char* stored;
        const char* folder;
        const char* path;
    } cases[] = {
        {"./x.dat", "/moved/", "/moved/x.dat"},
        {"./x.dat", "/moved", "/moved/x.dat"},
        {"./sub/deep/x.dat", "/moved/", "/moved/sub/deep/x.dat"},
        {"./code/", "/moved/", "/moved/code/"},
        {"./", "/moved/", "/moved/"},
        {".", "/moved/", "/moved"},
        {".", "/", "/"},
        // A relative text of an older file (as a user typed it) is read as before.
        {"sub/x.dat", "/moved/", "sub/x.dat"},
        {"../x.dat", "/moved/", "../x.dat"},
        {".x.dat", "/moved/", ".x.dat"},
        // ".." is kept for the reader's own checks.
        {"./../x.dat", "/moved/", "/moved/../x.dat"},
        // The absolute form of older files is read unchanged.
        {"/a/b/x.dat", "/moved/", "/a/b/x.dat"},
        {"C:\\Korvane\\x.dat", "/moved/", "C:\\Korvane\\x.dat"},
        {"c:/Korvane/x.dat", "/moved/", "c:/Korvane/x.dat"},
        {"\\\\server\\x.dat", "/moved/", "\\\\server\\x.dat"},
        {"", "/moved/", ""},
        {"./x.dat", "", "./x.dat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredPaths::ResolveAgainst(c.stored, c.folder), c.path)
            << c.stored << " in " << c.folder;
}

TEST(StoredPaths, EveryStoredFormReadsBackToItsPathInTheFolderItWasWrittenIn) {
    for (const Case& c : kCases) {
        const std::string path = c.path;
        if (path.empty() || path[0] != '/' || std::string(c.folder).empty() || c.folder[0] != '/')
            continue;
        const std::string back =
            StoredPaths::ResolveAgainst(StoredPaths::RelativeTo(path, c.folder), c.folder);
        EXPECT_EQ(std::filesystem::path(back).lexically_normal(),
                  std::filesystem::path(path).lexically_normal())
            << path << " in " << c.folder;
    }
}

TEST(StoredPaths, ALibraryModuleIsStoredRelativeToTheLibrariesAndOtherModulesToTheCircuit) {
    const std::string lib = "/opt/korvane/Libraries/";
    {
        StoredPaths::FolderScope scope("/home/u/proj/amp.kd2");
        EXPECT_EQ(StoredPaths::CurrentFolder(), "/home/u/proj/");
        const struct {
            const char* path;
            const char* stored;
        } cases[] = {
            {"/opt/korvane/Libraries/KorvaneZephan/GainInv.cam", "KorvaneZephan/GainInv.cam"},
            {"/opt/korvane/Libraries/Test/Amp/100/Amp.cam", "Test/Amp/100/Amp.cam"},
            {"/home/u/proj/mine/Amp.cam", "./mine/Amp.cam"},
            {"/elsewhere/Amp.cam", "/elsewhere/Amp.cam"},
            {"/opt/korvane/LibrariesOld/Amp.cam", "/opt/korvane/LibrariesOld/Amp.cam"},
            {"", ""},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(StoredPaths::LibraryModuleForFile(c.path, lib), c.stored) << c.path;
            EXPECT_EQ(StoredPaths::LibraryModuleFromFile(c.stored, lib), c.path) << c.stored;
        }
    }
    // Another machine: its own libraries and the circuit's new folder.
    StoredPaths::FolderScope scope("/mnt/copy/amp.kd2");
    EXPECT_EQ(StoredPaths::LibraryModuleFromFile("KorvaneZephan/GainInv.cam", "/usr/Libraries"),
              "/usr/Libraries/KorvaneZephan/GainInv.cam");
    EXPECT_EQ(StoredPaths::LibraryModuleFromFile("./mine/Amp.cam", "/usr/Libraries/"),
              "/mnt/copy/mine/Amp.cam");
    EXPECT_EQ(StoredPaths::LibraryModuleFromFile("C:\\Korvane\\Libraries\\Amp.cam", lib),
              "C:\\Korvane\\Libraries\\Amp.cam");
}

TEST(StoredPaths, ScopesNestAndOutsideEveryScopePathsStayAsGiven) {
    EXPECT_EQ(StoredPaths::CurrentFolder(), "");
    EXPECT_EQ(StoredPaths::ForFile("/a/b/x.dat"), "/a/b/x.dat");
    EXPECT_EQ(StoredPaths::FromFile("./x.dat"), "./x.dat");
    {
        StoredPaths::FolderScope outer("/a/b/c.kd2");
        EXPECT_EQ(StoredPaths::ForFile("/a/b/x.dat"), "./x.dat");
        {
            StoredPaths::FolderScope inner("/d/e.kpd");
            EXPECT_EQ(StoredPaths::CurrentFolder(), "/d/");
            EXPECT_EQ(StoredPaths::FromFile("./x.kd2"), "/d/x.kd2");
            StoredPaths::FolderScope none("");
            EXPECT_EQ(StoredPaths::ForFile("/d/x.kd2"), "/d/x.kd2");
        }
        EXPECT_EQ(StoredPaths::FromFile("./x.dat"), "/a/b/x.dat");
    }
    EXPECT_EQ(StoredPaths::CurrentFolder(), "");
    // A file named relative to the current folder has an absolute folder.
    StoredPaths::FolderScope relative("sub/c.kd2");
    EXPECT_EQ(StoredPaths::CurrentFolder(),
              (std::filesystem::current_path() / "sub").string() + "/");
}

} // namespace
