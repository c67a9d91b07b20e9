/*
 * Exercises the lookup of the program's folders and the settings file kept in one of them. The
 * folder tests steer the paths through environment variables, which are read again on each lookup,
 * and through a program folder that stays set for the whole process until it is set to an empty
 * string. The profile tests write through one object and read through another, so that a value has
 * to pass through the file and not merely through memory.
 */
#include "foundation/Version.h"
#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform_test_util.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // Notes the present value before changing it, with nullopt for a variable that was not set, so
    // that unset and empty stay apart when it is put back. A null value removes the variable. The
    // old text is copied because the pointer from getenv may not outlive the setenv call.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard() {
        // Goes backwards because one name can be saved several times. If TMPDIR is set to /var/tmp
        // and then to relative, the second entry holds /var/tmp and the first the value from
        // before the test, which must be restored last. This also runs when a failed ASSERT leaves
        // the test early.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    // One entry per Set call, oldest first; nullopt means that the variable did not exist.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

} // namespace

using FoldersTest = ScratchFolder;
using ProfileTest = ScratchFolder;

TEST_F(FoldersTest, FromXdgVariables) {
    EnvGuard env;
    env.Set("XDG_CONFIG_HOME", "/cfg");
    // One variable ends in a slash and the other does not; the paths below have exactly one slash
    // at the join in both cases.
    env.Set("XDG_DATA_HOME", "/data/");
    SelectProgramVersion(ProgramId::KD20);
    EXPECT_EQ(Folders::ConfigFolder(), "/cfg/Korvane/");
    EXPECT_EQ(Folders::KD20IniPath(), "/cfg/Korvane/KD20.ini");
    EXPECT_EQ(Folders::ProfileIniPath(), "/cfg/Korvane/KorvaneDesigner2.profile.ini");
    EXPECT_EQ(Folders::LogFolder(), "/data/Korvane/Log/");
    EXPECT_EQ(Folders::RecoveryFolder(), "/data/Korvane/Recovery/");
    EXPECT_EQ(Folders::DataFolder(), "/data/Korvane/KDdata/");
    EXPECT_EQ(Folders::CircuitsFolder(), "/data/Korvane/Circuits/");
}

TEST_F(FoldersTest, FallBackToTheHomeFolder) {
    EnvGuard env;
    env.Set("HOME", "/home/ann");
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_DATA_HOME", "relative/path"); // not absolute: ignored
    EXPECT_EQ(Folders::ConfigFolder(), "/home/ann/.config/Korvane/");
    EXPECT_EQ(Folders::UserDataFolder(), "/home/ann/.local/share/Korvane/");
    // An empty variable counts as unset and leads to the home folder, not to a path that starts at
    // the root.
    env.Set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(Folders::ConfigFolder(), "/home/ann/.config/Korvane/");
}

TEST_F(FoldersTest, OnlyAbsolutePathsFromTheEnvironment) {
    EnvGuard env;
    env.Set("TMPDIR", "/var/tmp");
    EXPECT_EQ(Folders::TempFolder(), "/var/tmp/");
    env.Set("TMPDIR", "relative");
    EXPECT_EQ(Folders::TempFolder(), "/tmp/");
    env.Set("TMPDIR", nullptr);
    EXPECT_EQ(Folders::TempFolder(), "/tmp/");
    // A HOME that is not absolute is not a home folder: the user's entry is asked.
    env.Set("HOME", "relative/home");
    // With HOME unset the same entry is asked, so both calls must give the same folder.
    const std::string home = Folders::HomeFolder();
    EXPECT_EQ(home.front(), '/') << home;
    env.Set("HOME", nullptr);
    EXPECT_EQ(Folders::HomeFolder(), home);
}

TEST_F(FoldersTest, ProgramFolderAndLibraries) {
    // Kept to show below that an empty string brings the real program folder back.
    const std::string exeFolder = Folders::ProgramFolder();
    EXPECT_EQ(exeFolder.back(), '/');
    // The name of the running test program. Renaming that program breaks this check and the ones
    // in ModuleFileNames.
    EXPECT_EQ(Folders::ProgramFileName(), "platform_tests");
    Folders::SetProgramFolder("/opt/korvane/bin");
    EXPECT_EQ(Folders::ProgramFolder(), "/opt/korvane/bin/");
    EXPECT_EQ(Folders::LibrariesFolder(), "/opt/korvane/Libraries/");
    Folders::SetProgramFolder("");
    EXPECT_EQ(Folders::ProgramFolder(), exeFolder);
}

// The libraries beside the program folder (the build tree) win over the installed ones below
// share/korvane/; with neither the first is named.
TEST_F(FoldersTest, LibrariesOfTheBuildTreeOrOfAnInstall) {
    // Each folder is created just before the check that it affects, so the answer has to come from
    // the disk on each call; a remembered one would still name the first path.
    const std::string prefix = Path("prefix/");
    std::filesystem::create_directories(prefix + "bin");
    Folders::SetProgramFolder(prefix + "bin");
    EXPECT_EQ(Folders::LibrariesFolder(), prefix + "Libraries/");
    std::filesystem::create_directories(prefix + "share/korvane/Libraries");
    EXPECT_EQ(Folders::LibrariesFolder(), prefix + "share/korvane/Libraries/");
    std::filesystem::create_directories(prefix + "Libraries");
    EXPECT_EQ(Folders::LibrariesFolder(), prefix + "Libraries/");
    // The set folder would otherwise stay in force for the tests that run later in this process.
    Folders::SetProgramFolder("");
}

TEST_F(FoldersTest, ModuleFileNames) {
    char buffer[64];
    // A null module means the program itself. The result is the length of the bare file name, 14
    // for platform_tests, without its folder.
    EXPECT_EQ(GetModuleFileNameChecked(nullptr, buffer, sizeof buffer), 14);
    EXPECT_STREQ(buffer, "platform_tests");
    // Nine bytes hold eight characters and the terminator.
    EXPECT_EQ(GetModuleFileNameChecked(nullptr, buffer, 9), 8); // cut to the size less one
    EXPECT_STREQ(buffer, "platform");
    EXPECT_EQ(GetModuleFileNameChecked(nullptr, nullptr, 9), 0);
    // RTLD_NOLOAD gives a handle only if the library is already loaded; otherwise the block is
    // skipped. A handle still counts as a reference and needs its dlclose.
    void* zlib = ::dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (zlib) { // linked in through the foundation library
        EXPECT_GT(GetModuleFileNameChecked(zlib, buffer, sizeof buffer), 0);
        // Only the start is compared, since the file behind the name may carry a longer version
        // suffix.
        EXPECT_EQ(std::string(buffer).rfind("libz.so", 0), 0u) << buffer;
        ::dlclose(zlib);
    }
}

TEST_F(FoldersTest, EnsureFolder) {
    const std::string nested = Path("a/b/c");
    // The parents a and a/b are missing too and are made along the way.
    ASSERT_TRUE(Folders::EnsureFolder(nested));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    struct stat st {};
    ::stat(nested.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(Folders::EnsureFolder(nested)); // already there
    WriteFile(Path("file"), "x");
    std::string error;
    EXPECT_FALSE(Folders::EnsureFolder(Path("file"), &error));
    EXPECT_NE(error.find("not a folder"), std::string::npos);
    // A plain file cannot be a parent folder, so nothing can be made below it.
    EXPECT_FALSE(Folders::EnsureFolder(Path("file/sub"), &error));
}

TEST_F(ProfileTest, StringsIntegersAndBinaryBlobs) {
    Profile profile(Path("Korvane/KorvaneDesigner2.profile.ini"));
    // Neither the file nor its folder exists yet: reads give the default, or no value for a blob,
    // and the first write below creates both.
    EXPECT_EQ(profile.GetProfileString("Settings", "LastFolder", "none"), "none");
    EXPECT_EQ(profile.GetProfileInt("Settings", "Width", 640), 640);
    EXPECT_FALSE(profile.GetProfileBinary("Settings", "WindowPlacement"));

    ASSERT_TRUE(profile.WriteProfileString("Settings", "LastFolder", "/home/ann/Circuits"));
    ASSERT_TRUE(profile.WriteProfileInt("Settings", "Width", -1024));
    const std::vector<std::uint8_t> blob = {0x2C, 0x00, 0xFF, 0x10};
    ASSERT_TRUE(profile.WriteProfileBinary("Settings", "WindowPlacement", blob));
    ASSERT_TRUE(profile.WriteProfileBinary("Settings", "Empty", {}));

    Profile again(profile.GetPath());
    // Section and key names match whatever their case.
    EXPECT_EQ(again.GetProfileString("settings", "lastfolder"), "/home/ann/Circuits");
    EXPECT_EQ(again.GetProfileInt("Settings", "Width", 0), -1024);
    EXPECT_EQ(again.GetProfileBinary("Settings", "WindowPlacement"), blob);
    // An empty blob is stored as a key with nothing after the equals sign and comes back as an
    // empty vector, which differs from the missing value of an absent entry.
    EXPECT_EQ(again.GetProfileBinary("Settings", "Empty"), std::vector<std::uint8_t>{});
    // An entry of another type gives the default, as a registry value of the wrong type does.
    EXPECT_EQ(again.GetProfileInt("Settings", "LastFolder", 5), 5);
    EXPECT_FALSE(again.GetProfileBinary("Settings", "LastFolder"));
    EXPECT_EQ(ReadFile(profile.GetPath()),
              "[Settings]\nLastFolder=/home/ann/"
              "Circuits\nWidth=-1024\nWindowPlacement=2C00FF10\nEmpty=\n");
}

TEST_F(ProfileTest, TwoWritersKeepEachOthersEntries) {
    // Both objects exist before either writes. If each saved only what it read at the start, the
    // second write would drop Column0.
    Profile first(Path("p.ini")), second(Path("p.ini"));
    ASSERT_TRUE(first.WriteProfileInt("CamBrowser", "Column0", 80));
    ASSERT_TRUE(second.WriteProfileInt("CheckSheet", "Tab", 2));
    // Deleting an entry that is not there counts as success.
    ASSERT_TRUE(first.DeleteEntry("Nothing", "Here"));
    Profile reader(Path("p.ini"));
    EXPECT_EQ(reader.GetProfileInt("CamBrowser", "Column0", 0), 80);
    EXPECT_EQ(reader.GetProfileInt("CheckSheet", "Tab", 0), 2);
    // Each change reads the file first, so a delete by one keeps what the other wrote since.
    ASSERT_TRUE(first.WriteProfileInt("Late", "One", 1));
    ASSERT_TRUE(second.DeleteSection("CamBrowser"));
    ASSERT_TRUE(first.WriteProfileInt("Late", "Two", 2));
    ASSERT_TRUE(second.DeleteEntry("CheckSheet", "Tab"));
    // The reader was loaded before the changes above; it has to read the file again to see them.
    reader.Reload();
    EXPECT_EQ(reader.GetProfileInt("CamBrowser", "Column0", 0), 0);
    EXPECT_EQ(reader.GetProfileInt("CheckSheet", "Tab", 0), 0);
    EXPECT_EQ(reader.GetProfileInt("Late", "One", 0), 1);
    EXPECT_EQ(reader.GetProfileInt("Late", "Two", 0), 2);
}

TEST_F(ProfileTest, ABinaryEntryIsWholeHexPairsOrNothing) {
    Profile profile(Path("p.ini"));
    // Both cases of the hex digits are taken. An odd length fails (2C0), and so does a pair that
    // is only half hex, such as the 0G in 2C0G, where a lenient number parser would stop after the
    // 0. The row with backslashes holds six characters, an even count, so only the check of each
    // character can refuse it. Empty text is a valid blob of no bytes.
    static const struct {
        const char* text;
        bool valid;
    } rows[] = {{"2C00", true}, {"2c0f", true}, {"2C0", false}, {"2C0G", false},
                {"G12C", false}, {"2C 00", false}, {"2C \\\\0", false}, {"", true}};
    for (const auto& r : rows) {
        ASSERT_TRUE(profile.WriteProfileString("S", "blob", r.text));
        EXPECT_EQ(profile.GetProfileBinary("S", "blob").has_value(), r.valid) << r.text;
    }
}
