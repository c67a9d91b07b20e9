#include "platform/RecentFileList.h"
#include "platform_test_util.h"

using RecentFileListTest = ScratchFolder;

TEST_F(RecentFileListTest, NewestFirstOnceAndNoMoreThanItsSize) {
    Profile profile(Path("p.ini"));
    RecentFileList list(profile, 3);
    EXPECT_TRUE(list.Files().empty());
    list.Add("/d/a.kpd");
    list.Add("/d/b.kpd");
    list.Add(""); // nothing to remember
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"/d/b.kpd", "/d/a.kpd"}));
    list.Add("/d/a.kpd"); // again: to the front, once
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"/d/a.kpd", "/d/b.kpd"}));
    list.Add("/d/c.kpd");
    list.Add("/d/e.kpd"); // the oldest drops off
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"/d/e.kpd", "/d/c.kpd", "/d/a.kpd"}));
    // The profile's entries, as the other programs of the suite read them.
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1", ""), "/d/e.kpd");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File3", ""), "/d/a.kpd");
    list.Remove("/d/c.kpd");
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"/d/e.kpd", "/d/a.kpd"}));
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File3", "none"), "none");
    // A list read back from the profile file.
    Profile again(Path("p.ini"));
    EXPECT_EQ(RecentFileList(again, 3).Files(), list.Files());
}
