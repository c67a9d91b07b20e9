/*
 * Exercises saving that replaces a file as a whole or leaves it alone, for one file and for
 * several together, and the list of temporary files that the program deletes later. Each test
 * works in its own scratch folder and compares the content and the folder listing after a save, so
 * a leftover temporary file fails the test just as wrong content does. The umask, the file size
 * limit and TMPDIR belong to the process, so the tests that change them put the old values back.
 */
#include "platform/AtomicFile.h"
#include "platform_test_util.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <regex>

using AtomicFileTest = ScratchFolder;

namespace {

// The files of a folder, to see that no temporary file is left behind.
std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order; sorting makes the result comparable with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(AtomicFileTest, ReplacesTheFileAndKeepsItsPermissions) {
    WriteFile(Path("a.kd2"), "old");
    ::chmod(Path("a.kd2").c_str(), 0640);
    // The length is given because the text holds a NUL: 3 + 1 + 5 = 9 bytes. Without it the string
    // would end after "new".
    ASSERT_TRUE(WriteFileAtomically(Path("a.kd2"), std::string("new\0bytes", 9)));
    EXPECT_EQ(ReadFile(Path("a.kd2")), std::string("new\0bytes", 9));
    struct stat st {};
    ::stat(Path("a.kd2").c_str(), &st);
    // 0640 is not what a new file would get under the common umask 022, which is 0644, so the mode
    // must come from the replaced file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.kd2"}));
}

TEST_F(AtomicFileTest, ANewFileGetsTheUsualPermissionsLessTheUmask) {
    for (const mode_t mask : {022, 077, 0}) {
        const mode_t old = ::umask(mask);
        // The mask appears in decimal (022 gives new18.kd2), so each pass creates a file of its
        // own instead of inheriting the mode of an earlier one.
        const std::string path = Path("new" + std::to_string(mask) + ".kd2");
        ASSERT_TRUE(WriteFileAtomically(path, "x"));
        ::umask(old);
        struct stat st {};
        ::stat(path.c_str(), &st);
        // Mask 022 gives 0644, 077 gives 0600 and 0 gives 0666.
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << std::oct << mask;
    }
}

TEST_F(AtomicFileTest, WritesThroughASymbolicLink) {
    WriteFile(Path("real.ini"), "old");
    std::filesystem::create_symlink(Path("real.ini"), Path("link.ini"));
    ASSERT_TRUE(WriteFileAtomically(Path("link.ini"), "new"));
    // Renaming onto the link's own path would put a plain file in its place and leave real.ini
    // with the old text.
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.ini")));
    EXPECT_EQ(ReadFile(Path("real.ini")), "new");
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFile) {
    WriteFile(Path("a.kd2"), "previous circuit");
    // A file size limit makes the write itself fail, even for root.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Just the soft limit is lowered; with the hard limit unchanged, the old value can be set
    // again without special rights.
    small.rlim_cur = 64;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write return an error instead.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const FileResult r = WriteFileAtomically(Path("a.kd2"), std::string(1000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("a.kd2"), std::string::npos) << r.error;
    EXPECT_EQ(ReadFile(Path("a.kd2")), "previous circuit");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.kd2"}));
}

// A name of the longest length a folder takes is saved like any other (the
// temporary file beside it takes a shorter name); one byte more is an error.
TEST_F(AtomicFileTest, NamesUpToTheLongestAFolderTakes) {
    for (const std::size_t length : {242u, 243u, 244u, 254u, 255u}) {
        SCOPED_TRACE(length);
        // At 255 bytes there is no room for a suffix, so the temporary name cannot simply be the
        // target's name with something added.
        const std::string name(length, 'n');
        WriteFile(Path(name), "old");
        const FileResult r = WriteFileAtomically(Path(name), "new");
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(ReadFile(Path(name)), "new");
        EXPECT_EQ(Names(dir), std::vector<std::string>{name});
        std::filesystem::remove(Path(name));
    }
    const std::string tooLong(256, 'n');
    const FileResult r = WriteFileAtomically(Path(tooLong), "new");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, ENAMETOOLONG);
    EXPECT_TRUE(Names(dir).empty());
}

TEST_F(AtomicFileTest, AMissingFolderIsAClearError) {
    // Missing parent folders are not created by a save; the error names the path that was asked
    // for.
    const FileResult r = WriteFileAtomically(Path("no/such/a.kd2"), "x");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no/such/a.kd2"), std::string::npos) << r.error;
    EXPECT_FALSE(WriteFileAtomically("", "x").ok);
}

TEST_F(AtomicFileTest, FilesSavedTogetherAllOrNone) {
    // This file comes first in the list below, so replacing the files one by one would already
    // have changed it when the second fails.
    WriteFile(Path("a.h"), "old header");
    // The second file cannot be made: neither is touched, no temporary file stays.
    FileResult failed =
        WriteFilesAtomically({{Path("a.h"), "new header"}, {Path("missing/a.c"), "new source"}});
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.error.find("missing/a.c"), std::string::npos) << failed.error;
    EXPECT_EQ(ReadFile(Path("a.h")), "old header");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.h"}));
    ASSERT_TRUE(WriteFilesAtomically({{Path("a.h"), "new header"}, {Path("a.c"), "new source"}}));
    EXPECT_EQ(ReadFile(Path("a.h")), "new header");
    EXPECT_EQ(ReadFile(Path("a.c")), "new source");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.c", "a.h"}));
}

TEST_F(AtomicFileTest, TemporaryFiles) {
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", dir.c_str(), 1);
    // Empties the list of files made earlier in this process, so that the list and the count of 2
    // below cover a and b alone.
    DeleteTempFiles();
    TempFile a = CreateTempFile(".html");
    TempFile b = CreateTempFile("txt");
    if (saved.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", saved.c_str(), 1);
    ASSERT_NE(a.file, nullptr);
    ASSERT_NE(b.file, nullptr);
    std::fputs("<html/>", a.file);
    // The caller owns the open stream; closing it flushes the text that is read back below.
    std::fclose(a.file);
    std::fclose(b.file);
    EXPECT_TRUE(std::regex_match(std::filesystem::path(a.path).filename().string(),
                                 std::regex("[A-Z]{8}\\.html")));
    EXPECT_EQ(std::filesystem::path(a.path).parent_path(), dir);
    // The extension may be given with or without its dot.
    EXPECT_EQ(std::filesystem::path(b.path).extension(), ".txt");
    EXPECT_EQ(ReadFile(a.path), "<html/>");
    EXPECT_EQ(GetTempFiles(), (std::vector<std::string>{a.path, b.path}));
    // A slash in the extension could lead out of the temporary folder, so no file is made. Nothing
    // is added to the list either: the delete below still counts 2.
    EXPECT_EQ(CreateTempFile("/../x").file, nullptr);
    EXPECT_EQ(DeleteTempFiles(), 2);
    EXPECT_TRUE(Names(dir).empty());
}
