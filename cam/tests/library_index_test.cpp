// The CAM library folders and their index, and what the browser and the
// selector make of them, over the small library tree of data/library_tree:
// two family libraries (versions "1.0" and "1.0.10", several chip types and
// functions, a file that is not a CAM, an empty one), an archive at several
// depths, two grade folders and a further library.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cam/CamBrowserModel.h"
#include "cam/CamLibraryIndex.h"
#include "circuit/ChipTypes.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The closing slash matters: Ids cuts paths by this length, and the expected folders are formed by
// appending to it. KV_TEST_DATA_DIR must be a string literal, as the compiler joins the two.
const std::string kTree = KV_TEST_DATA_DIR "/tests/data/library_tree/";

// Gives "module id@path below the tree", which tells the several CAMs named Gain apart. The paths
// must start with kTree, so the lists of tests that use a temporary folder cannot go through here.
std::vector<std::string> Ids(const std::deque<CamType>& list) {
    std::vector<std::string> ids;
    for (const CamType& r : list)
        ids.push_back(r.GetModuleId() + "@" + r.GetCamFilePath().substr(kTree.size()));
    return ids;
}

// Every test gets a freshly built index and tree over the shared, read-only data. The order in
// SetUp is fixed: the folder must be set before the index is built, and the tree is made from the
// finished index. Tests that write files use a folder of their own instead.
class LibraryIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        index.SetLibrariesFolder(kTree);
        index.Build();
        tree.Build(index);
    }
    // The false argument means that a missing path gives null and adds no item to the tree.
    CamBrowserItem* Item(const std::string& path) { return tree.FindTreePath(tree.Root(), path, false); }
    std::vector<CamBrowserRow> Rows(const std::string& path) {
        CamBrowserItem* item = Item(path);
        // A gtest ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded here and the next line avoids the null item by returning no rows.
        EXPECT_NE(item, nullptr) << path;
        return item ? ListCamRows(item->node.get(), index) : std::vector<CamBrowserRow>{};
    }
    // Joins the first four columns into one string per row, so that whole lists can be compared at
    // once: module id first, version third, approval fourth.
    static std::vector<std::string> Texts(const std::vector<CamBrowserRow>& rows) {
        std::vector<std::string> texts;
        for (const CamBrowserRow& r : rows)
            texts.push_back(r.columns[0] + "|" + r.columns[1] + "|" + r.columns[2] + "|" +
                            r.columns[3]);
        return texts;
    }
    CamLibraryIndex index;
    CamBrowserTree tree;
};

} // namespace

// The families come in the order of CamFamilyScanOrder, which puts KorvaneZephan before
// KorvaneNimb although the names sort the other way. KorvaneNimbSE has no folder in this tree; it
// adds nothing and does not stop the scan.
TEST_F(LibraryIndexTest, ScansFamiliesArchiveAndGradeFoldersInOrder) {
    // Family libraries in scan order, each in name order; the empty file and
    // the .cams file are left out.
    EXPECT_EQ(Ids(index.FamilyCams()),
              (std::vector<std::string>{"Filter@KorvaneZephan/Filter.cam",
                                        "Gain@KorvaneZephan/Gain.cam",
                                        "Loose@KorvaneZephan/Loose.cam",
                                        "Only548@KorvaneZephan/Only548.cam",
                                        "Comparator@KorvaneNimb/Comparator.cam",
                                        "Gain@KorvaneNimb/Gain.cam"}));
    // Sub-folders first, depth first; the CAM lying in Archive itself last.
    EXPECT_EQ(Ids(index.ArchiveCams()),
              (std::vector<std::string>{"Gain@Archive/KorvaneZephan/Gain/1.0/Gain.cam",
                                        "Gain@Archive/KorvaneZephan/Gain/1.0.10/Gain.cam",
                                        "Gain@Archive/KorvaneZephan/Misfiled/1.0/Gain.cam",
                                        "Thing@Archive/Other/Thing/1.0/Thing.cam",
                                        "Stray@Archive/Stray.cam"}));
    // Just two of the twelve grade folders exist here. The CAMs of the Custom folder appear in
    // none of the three lists; the selector reads that folder directly.
    EXPECT_EQ(Ids(index.LegacyCams()),
              (std::vector<std::string>{"Legacy41@KVx41 Standard/Legacy41.cam",
                                        "Legacy48@KVx48 Customer/Legacy48.cam"}));
    // Only the family CAMs give function names.
    EXPECT_EQ(index.FunctionNames(),
              (std::set<std::string>{"Compare", "Filter", "Gain", "Lowpass", "Misc"}));
    // Positions 1 and 3 are Gain and Only548 of the list above. IsApproved is more than a yes or
    // no: 1 is shown as "Yes" and 2 as "Yes*" in the browser rows.
    EXPECT_EQ(index.FamilyCams()[1].GetModuleVersion(), "1.0.10");
    EXPECT_EQ(index.FamilyCams()[1].IsApproved(), 1);
    EXPECT_EQ(index.FamilyCams()[3].IsApproved(), 2);

    // Built once: a second Build reads nothing again.
    index.Build();
    // Had the second Build scanned again and appended, the count would be 12.
    EXPECT_EQ(index.FamilyCams().size(), 6u);
    // A missing libraries folder gives empty lists.
    CamLibraryIndex none;
    none.SetLibrariesFolder(kTree + "NoSuchFolder");
    none.Build();
    EXPECT_TRUE(none.IsBuilt());
    EXPECT_TRUE(none.FamilyCams().empty() && none.ArchiveCams().empty() && none.LegacyCams().empty());
}

TEST_F(LibraryIndexTest, EveryGradeFolderIsReadInItsOrder) {
    const fs::path root = fs::path(TestTempPath("library_index", "tree")).parent_path() / "L";
    const std::vector<std::string>& grades = CamGradeFolders();
    // The table is checked against literal names first. The last check compares the folders read
    // with this same table, so a wrong entry would otherwise agree with itself.
    ASSERT_EQ(grades, (std::vector<std::string>{
                          "KVx41 Customer", "KVx41 Extended", "KVx41 Standard", "KVx42 Customer",
                          "KVx42 Extended", "KVx42 Standard", "KVx43 Customer", "KVx43 Extended",
                          "KVx43 Standard", "KVx48 Customer", "KVx48 Extended", "KVx48 Standard"}));
    // Made in reverse, so that the order read is the table's.
    for (auto it = grades.rbegin(); it != grades.rend(); ++it) {
        fs::create_directories(root / *it);
        // The folder name doubles as the module id, so the ids read back show the order of the
        // folders. The temporary stream closes at the end of the statement, before Build reads the
        // file.
        std::ofstream(root / *it / "M.cam") << "MODULE:\nMODULE_ID: " << *it << "\nENDMODULE:\n";
    }
    // A folder outside the table: its CAM would show up as a thirteenth id and break the equality
    // below.
    fs::create_directories(root / "Other");
    std::ofstream(root / "Other" / "M.cam") << "MODULE:\nMODULE_ID: Other\nENDMODULE:\n";
    CamLibraryIndex grading;
    grading.SetLibrariesFolder(root.string());
    grading.Build();
    std::vector<std::string> read;
    for (const CamType& r : grading.LegacyCams())
        read.push_back(r.GetModuleId());
    EXPECT_EQ(read, grades);
}

TEST(CamLibraryFiles, CamFilesOfAnyCaseAreReadUnderTheirOwnName) {
    const fs::path root = fs::path(TestTempPath("library_case", "tree")).parent_path() / "L";
    fs::create_directories(root / "KorvaneZephan");
    // The first three must be found and the last three left out: an extension one letter too long,
    // one too short, and a bare ".cam", which std::filesystem takes as a stem without extension.
    const char* files[] = {"Upper.CAM",   "Mixed.Cam", "lower.cam",
                           "Longer.cams", "Short.ca",  ".cam"};
    for (const char* file : files)
        std::ofstream(root / "KorvaneZephan" / file)
            << "MODULE:\nMODULE_ID: " << fs::path(file).stem().string() << "\nENDMODULE:\n";
    CamLibraryIndex index;
    index.SetLibrariesFolder(root.string());
    index.Build();
    std::vector<std::string> paths;
    for (const CamType& r : index.FamilyCams())
        paths.push_back(r.GetModuleId() + "@" + fs::path(r.GetCamFilePath()).filename().string());
    // Names sort by character code, so capitals come before small letters: Mixed, Upper, lower.
    // The file name keeps its own spelling of the extension.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"Mixed@Mixed.Cam", "Upper@Upper.CAM", "lower@lower.cam"}));
    // The selector lists the same files.
    const std::vector<SelectorCam> listed = ReadSelectorCams(root.string(), "KorvaneZephan");
    ASSERT_EQ(listed.size(), 3u);
    for (const SelectorCam& cam : listed)
        EXPECT_TRUE(cam.readable) << cam.failedName;
    EXPECT_TRUE(HasCamExtension("a.cAm"));
    EXPECT_FALSE(HasCamExtension(".cam")) << "a name, not only an extension";
}

TEST_F(LibraryIndexTest, CountsChipVersionEntriesOfEveryChipType) {
    // Indexed by chip type number, so the order of the entries matters. A CAM counts once for each
    // type it has a chip version for: Comparator adds to both KV672R4 and KV572R4, while Loose
    // adds to none.
    const int expected[kChipTypeCount] = {
        1, // KV641R4: Gain
        1, // KV541R4: Gain
        0, // KV642R4
        0, // KV542R4
        1, // KV642R2: Filter
        0, // KV643R4
        0, // KV543R4
        0, // KV648R4 (the grade folders do not count)
        1, // KV548R4: Only548
        2, // KV672R4: Comparator, Gain
        1, // KV572R4: Comparator
        0, // KV675R4
        0, // KV575R4
    };
    for (int t = 0; t < kChipTypeCount; ++t)
        EXPECT_EQ(index.CountCamsForChipType(t), expected[t]) << GetChipTypeName(t);
    // Numbers on either side of the table, -1 and one past the last type, count as no CAMs.
    EXPECT_EQ(index.CountCamsForChipType(-1), 0);
    EXPECT_EQ(index.CountCamsForChipType(kChipTypeCount), 0);
}

TEST(CamLibraryTables, FamilyLibrariesAndTheDefaultLibraryOfEveryChipType) {
    const std::vector<CamFamilyLibrary>& families = CamFamilyLibraries();
    ASSERT_EQ(families.size(), 3u);
    // Copies the parts into strings, so that the comparisons below are made on text.
    auto parts = [](const CamFamilyLibrary& f) {
        return std::vector<std::string>(f.parts.begin(), f.parts.end());
    };
    EXPECT_STREQ(families[0].folder, "KorvaneNimb");
    EXPECT_STREQ(families[0].partListText, "KV572R4, KV672R4");
    EXPECT_EQ(parts(families[0]), (std::vector<std::string>{"KV572R4", "KV672R4"}));
    EXPECT_STREQ(families[1].folder, "KorvaneNimbSE");
    EXPECT_STREQ(families[1].partListText, "KV575R4, KV675R4");
    EXPECT_EQ(parts(families[1]), (std::vector<std::string>{"KV575R4", "KV675R4"}));
    EXPECT_STREQ(families[2].folder, "KorvaneZephan");
    // The text names five parts but the list below holds nine, in another order. The browser tree
    // uses the text as the filter of the family item and the list for its children, so changing
    // one does not change the other.
    EXPECT_STREQ(families[2].partListText, "KV541R4, KV641R4, KV542R4, KV642R4, KV642R2");
    EXPECT_EQ(parts(families[2]),
              (std::vector<std::string>{"KV641R4", "KV541R4", "KV642R4", "KV542R4", "KV642R2",
                                        "KV643R4", "KV543R4", "KV648R4", "KV548R4"}));
    // The scan order is separate from the table above, which is in name order. It decides the
    // order of FamilyCams and with it which record of a merged row comes first.
    EXPECT_EQ(CamFamilyScanOrder(),
              (std::vector<std::string>{"KorvaneZephan", "KorvaneNimb", "KorvaneNimbSE"}));

    const char* expected[kChipTypeCount] = {
        "KorvaneZephan", "KorvaneZephan", "KorvaneZephan", "KorvaneZephan", "KorvaneZephan",
        "KorvaneZephan", "KorvaneZephan", "KorvaneZephan", "KorvaneZephan", // 0 to 8
        "KorvaneNimb",   "KorvaneNimb",                                     // KV672R4, KV572R4
        "KorvaneNimbSE", "KorvaneNimbSE",                                   // KV675R4, KV575R4
    };
    for (int t = 0; t < kChipTypeCount; ++t)
        EXPECT_EQ(DefaultCamLibraryForChipType(t), expected[t]) << t;
    // A type outside the table has no default library and gives an empty string, which
    // UpdateSelectorDefault's callers see as keeping the present choice.
    EXPECT_EQ(DefaultCamLibraryForChipType(-1), "");
    EXPECT_EQ(DefaultCamLibraryForChipType(kChipTypeCount), "");
}

TEST(CamLibraryTables, VersionFoldersAndLibraryNames) {
    // A version name is two or more groups of digits joined by single dots. One group alone, an
    // empty group at the start, middle or end, or any letter makes it an ordinary folder name.
    const struct {
        const char* name;
        bool version;
    } folders[] = {{"1.0", true},   {"1.0.2", true},  {"1.0.10", true}, {"12.345.6.7", true},
                   {"10", false},   {"1.", false},    {".1", false},    {"1..0", false},
                   {"v1.0", false}, {"1.0.x", false}, {"a.b", false},   {"KorvaneZephan", false}};
    for (const auto& f : folders)
        EXPECT_EQ(IsVersionFolderName(f.name), f.version) << f.name;

    // Normally the library is the folder holding the file. If that is a version folder, its parent
    // is taken, and if the parent bears the module id, the folder above it:
    // .../KorvaneZephan/Gain/1.0/Gain.cam gives KorvaneZephan, but .../Misfiled/1.0/Gain.cam gives
    // Misfiled. A file with no named folder gives an empty string.
    const struct {
        const char* path;
        const char* id;
        const char* library;
    } paths[] = {
        {"/L/KorvaneZephan/Gain.cam", "Gain", "KorvaneZephan"},
        {"/L/Archive/KorvaneZephan/Gain/1.0.2/Gain.cam", "Gain", "KorvaneZephan"},
        {"/L/Archive/KorvaneZephan/Gain/1.0.10/Gain.cam", "Gain", "KorvaneZephan"},
        {"/L/Archive/KorvaneZephan/Gain/1.0/Gain.cam", "Gain", "KorvaneZephan"},
        // The version folder's parent is not named after the module id.
        {"/L/Archive/KorvaneZephan/Misfiled/1.0/Gain.cam", "Gain", "Misfiled"},
        {"/L/Custom/Mine.cam", "Mine", "Custom"},
        {"Gain.cam", "Gain", ""},
        {"/Gain.cam", "Gain", ""},
    };
    for (const auto& p : paths)
        EXPECT_EQ(LibraryNameFromCamPath(p.path, p.id), p.library) << p.path;
}

TEST_F(LibraryIndexTest, SameVersionFolderIsTheLibraryOrItsArchive) {
    // The library's own copy is preferred, then Archive/library/id/version. Gain in KorvaneZephan
    // is 1.0.10, so asking for 1.0 leads to the archive and asking for 2.0 gives an empty string.
    // Folders found end in a slash. The version "../../KorvaneZephan" would lead from
    // Archive/KorvaneZephan/Gain to a folder that exists, yet must give nothing.
    const struct {
        const char* library;
        const char* id;
        const char* version;
        std::string folder;
    } rows[] = {
        {"KorvaneZephan", "Gain", "1.0.10", kTree + "KorvaneZephan/"},
        // The library copy has another version; the archive copy matches.
        {"KorvaneZephan", "Gain", "1.0", kTree + "Archive/KorvaneZephan/Gain/1.0/"},
        {"KorvaneZephan", "Gain", "2.0", ""},
        {"KorvaneNimb", "Gain", "1.0", kTree + "KorvaneNimb/"},
        {"KorvaneNimbSE", "Gain", "1.0", ""},
        // Names from a circuit file never leave their folder.
        {"KorvaneZephan", "Gain", "../../KorvaneZephan", ""},
        {"..", "Gain", "1.0", ""},
        {"", "Gain", "1.0", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(index.GetSameVersionFolder(r.library, r.id, r.version), r.folder)
            << r.library << " " << r.version;
}

namespace {
// The tree as indented lines: text, then the node's kind and filter or
// "plain", then the number of records of an explicit list.
void Dump(const CamBrowserItem& item, int depth, std::vector<std::string>& out) {
    // Writes the children depth first and indents two spaces per level; the item passed in is not
    // written itself, so the root does not appear.
    for (const auto& child : item.children) {
        std::string line(2 * depth, ' ');
        line += child->text + " ";
        // Plain items have no node, so this test must come before the kind is read.
        if (!child->node)
            line += "plain";
        else if (child->node->kind == CamBrowserNode::kExplicitList)
            line += "2 #" + std::to_string(child->node->records.size());
        else
            line += std::to_string(child->node->kind) + " '" + child->node->filter + "'";
        out.push_back(line);
        Dump(*child, depth + 1, out);
    }
}
} // namespace

TEST_F(LibraryIndexTest, TreeHasTheThreeBranchesInOrder) {
    std::vector<std::string> lines;
    Dump(tree.Root(), 0, lines);
    // An empty filter of kind 0 takes every chip type, which is why "Chip Type", "Function" and
    // "All" carry the same one. The function items come from FunctionNames; Misc is there although
    // it lists no rows. An Archive item shows the number of records it holds.
    const std::vector<std::string> expected = {
        "Chip Type 0 ''",
        "  KorvaneNimb 0 'KV572R4, KV672R4'",
        "    KV572R4 0 'KV572R4'",
        "    KV672R4 0 'KV672R4'",
        "  KorvaneNimbSE 0 'KV575R4, KV675R4'",
        "    KV575R4 0 'KV575R4'",
        "    KV675R4 0 'KV675R4'",
        "  KorvaneZephan 0 'KV541R4, KV641R4, KV542R4, KV642R4, KV642R2'",
        "    KV641R4 0 'KV641R4'",
        "    KV541R4 0 'KV541R4'",
        "    KV642R4 0 'KV642R4'",
        "    KV542R4 0 'KV542R4'",
        "    KV642R2 0 'KV642R2'",
        "    KV643R4 0 'KV643R4'",
        "    KV543R4 0 'KV543R4'",
        "    KV648R4 0 'KV648R4'",
        "    KV548R4 0 'KV548R4'",
        "Function 0 ''",
        "  All 0 ''",
        "  Compare 1 'Compare'",
        "  Filter 1 'Filter'",
        "  Gain 1 'Gain'",
        "  Lowpass 1 'Lowpass'",
        "  Misc 1 'Misc'",
        "Archive 2 #0",
        "  KorvaneZephan plain",
        "    Gain 2 #2", // the misfiled copy and the other libraries are not shown
        "  Legacy 2 #0",
        "    KVx41 Standard 2 #1",
        "    KVx48 Customer 2 #1",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(LibraryIndexTest, RowsOfEachKindOfItem) {
    // Every family CAM with a chip version, one row per module id, sorted;
    // the two Gain versions differ in version and approval.
    const std::vector<std::string> all = {
        "Comparator|Comparator|1.0|No", "Filter|Low Pass|1.0|No", "Gain|Gain Stage|(*)|(*)",
        "Only548|Tonalith Only|1.0|Yes*"};
    // The Gain row joins 1.0.10, approved, from KorvaneZephan and 1.0, not approved, from
    // KorvaneNimb. Columns that differ show "(*)", while "Gain Stage" is the same in both and
    // stays. Loose has no chip version and is missing.
    EXPECT_EQ(Texts(Rows("Chip Type")), all);
    EXPECT_EQ(Texts(Rows("Function")), all);
    EXPECT_EQ(Texts(Rows("Function/All")), all);
    // The family item's filter text does not name KV548R4; the part item does.
    EXPECT_EQ(Texts(Rows("Chip Type/KorvaneZephan")),
              (std::vector<std::string>{"Filter|Low Pass|1.0|No", "Gain|Gain Stage|1.0.10|Yes"}));
    EXPECT_EQ(Texts(Rows("Chip Type/KorvaneZephan/KV548R4")),
              (std::vector<std::string>{"Only548|Tonalith Only|1.0|Yes*"}));
    // Records are filtered before they are merged: only KorvaneNimb's Gain supports this part, so
    // its own version and approval appear instead of "(*)".
    EXPECT_EQ(Texts(Rows("Chip Type/KorvaneNimb/KV672R4")),
              (std::vector<std::string>{"Comparator|Comparator|1.0|No", "Gain|Gain Stage|1.0|No"}));
    EXPECT_TRUE(Rows("Chip Type/KorvaneNimbSE").empty());
    // The filter compares function names, not module ids, so Only548 is listed under Gain as well.
    EXPECT_EQ(Texts(Rows("Function/Gain")),
              (std::vector<std::string>{"Gain|Gain Stage|(*)|(*)", "Only548|Tonalith Only|1.0|Yes*"}));
    EXPECT_TRUE(Rows("Function/Misc").empty()) << "a CAM without chip versions is listed nowhere";
    // Archived versions each have a row; branch and plain items list nothing.
    EXPECT_EQ(Texts(Rows("Archive/KorvaneZephan/Gain")),
              (std::vector<std::string>{"Gain|Gain Stage|1.0|No", "Gain|Gain Stage|1.0.10|Yes"}));
    EXPECT_EQ(Texts(Rows("Archive/Legacy/KVx41 Standard")),
              (std::vector<std::string>{"Legacy41|Old Gain|0.9|No"}));
    // Archive and Legacy hold empty explicit lists, while Archive/KorvaneZephan has no node at
    // all; ListCamRows is then given null and must return no rows.
    EXPECT_TRUE(Rows("Archive").empty());
    EXPECT_TRUE(Rows("Archive/Legacy").empty());
    EXPECT_TRUE(Rows("Archive/KorvaneZephan").empty());
}

TEST_F(LibraryIndexTest, ActiveChipChoosesTheRecordAndTheColour) {
    // Kept in a variable because gain refers into it. The rows are sorted by module id, which puts
    // Gain at position 2.
    const std::vector<CamBrowserRow> rows = Rows("Chip Type");
    const CamBrowserRow& gain = rows[2];
    ASSERT_EQ(gain.records.size(), 2u);
    // No chip: the first record, every row grey.
    EXPECT_EQ(SelectedCamType(gain, ""), gain.records[0]);
    for (const CamBrowserRow& r : rows)
        EXPECT_EQ(RowColour(r.records, r.columns[3], ""), CamRowColour::kGrey);
    // The record that supports the chip.
    EXPECT_EQ(SelectedCamType(gain, "KV672R4")->GetCamFilePath(), kTree + "KorvaneNimb/Gain.cam");
    EXPECT_EQ(SelectedCamType(gain, "KV641R4")->GetCamFilePath(), kTree + "KorvaneZephan/Gain.cam");
    // No Gain record supports this part, so the choice falls back to the first record, as it does
    // without a chip.
    EXPECT_EQ(SelectedCamType(gain, "KV575R4"), gain.records[0]);
    // Grey means that no record of the row supports the part. Among supported rows, "Yes" and
    // "Yes*" are black and all other approvals here are blue, including "(*)", even where one of
    // the merged records is approved.
    const struct {
        std::size_t row;
        const char* part;
        CamRowColour colour;
    } colours[] = {
        {2, "KV672R4", CamRowColour::kBlue},  // merged "(*)" approval
        {2, "KV575R4", CamRowColour::kGrey},  // not supported
        {3, "KV548R4", CamRowColour::kBlack}, // "Yes*"
        {1, "KV642R2", CamRowColour::kBlue},  // "No"
    };
    for (const auto& c : colours)
        EXPECT_EQ(RowColour(rows[c.row].records, rows[c.row].columns[3], c.part), c.colour)
            << rows[c.row].columns[0] << " " << c.part;
    EXPECT_EQ(RowColour(Rows("Chip Type/KorvaneZephan")[1].records, "Yes", "KV641R4"),
              CamRowColour::kBlack);
}

TEST_F(LibraryIndexTest, TreePathsSplitTrimAndStop) {
    CamBrowserItem* nimb = Item("Chip Type/KorvaneNimb");
    ASSERT_NE(nimb, nullptr);
    // Leading and doubled slashes are skipped and blanks around a part are trimmed. A part made
    // only of blanks is different: it trims to nothing and ends the search at the item reached so
    // far, as the next line shows.
    EXPECT_EQ(Item("//Chip Type//  KorvaneNimb /"), nimb);
    EXPECT_EQ(Item("Chip Type/ /KorvaneNimb"), Item("Chip Type")) << "an empty part ends the path";
    EXPECT_EQ(Item("Chip Type/korvanenimb"), nullptr) << "texts compare exactly";
    EXPECT_EQ(Item(""), &tree.Root());
    // PathOf ends with a slash; FindTreePath accepts that, so a path can be stored and looked up
    // again, as the next check does.
    EXPECT_EQ(CamBrowserTree::PathOf(*nimb), "Chip Type/KorvaneNimb/");
    EXPECT_EQ(Item(CamBrowserTree::PathOf(*Item("Archive/Legacy/KVx48 Customer"))),
              Item("Archive/Legacy/KVx48 Customer"));
    // With true, the missing levels New and Item are made below the existing Archive item.
    CamBrowserItem* made = tree.FindTreePath(tree.Root(), "Archive/New/Item", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->node, nullptr) << "made as a plain item";
    EXPECT_EQ(CamBrowserTree::PathOf(*made), "Archive/New/Item/");
}

TEST_F(LibraryIndexTest, ArchivingCopiesOnceAndFilesTheCopy) {
    // A copy of the tree to write into, with documentation beside Filter.cam.
    const fs::path root = fs::path(TestTempPath("library_index", "x")).parent_path() / "L";
    // Archiving writes into the library folder, so the shared data is copied first. Without an
    // overwrite option fs::copy throws if a file is already there, so the target must not hold an
    // earlier copy.
    fs::copy(kTree, root, fs::copy_options::recursive);
    std::ofstream(root / "KorvaneZephan" / "Filter.html") << "<p>Filter</p>";
    std::ofstream(root / "KorvaneZephan" / "Filter.sim") << "model";
    CamLibraryIndex writable;
    writable.SetLibrariesFolder(root.string());
    writable.Build();
    CamBrowserTree browser;
    browser.Build(writable);
    CamBrowserItem* zephan = browser.FindTreePath(browser.Root(), "Chip Type/KorvaneZephan", false);
    const std::vector<CamBrowserRow> rows = ListCamRows(zephan->node.get(), writable);
    // Both archive calls below use this row, so the test stops here if it is not Filter.
    ASSERT_EQ(rows[0].columns[0], "Filter");

    const CamArchiveResult first = ArchiveCam(rows[0], writable, browser);
    EXPECT_EQ(first.error, "");
    EXPECT_TRUE(first.helpErrors.empty());
    // Archive/library/id/version is the layout that GetSameVersionFolder searches and
    // LibraryNameFromCamPath takes apart, so the three must change together.
    const fs::path dir = root / "Archive" / "KorvaneZephan" / "Filter" / "1.0";
    EXPECT_TRUE(fs::is_regular_file(dir / "Filter.cam"));
    EXPECT_TRUE(fs::is_regular_file(dir / "Filter.html"));
    EXPECT_TRUE(fs::is_regular_file(dir / "Filter.sim"));
    // There is no Filter.pdf beside the CAM. A help file that does not exist is skipped and is not
    // reported in helpErrors.
    EXPECT_FALSE(fs::exists(dir / "Filter.pdf"));
    // The tree starts with five archived CAMs. The new one is appended to the index at once,
    // without another Build.
    ASSERT_EQ(writable.ArchiveCams().size(), 6u);
    EXPECT_EQ(writable.ArchiveCams().back().GetCamFilePath(), (dir / "Filter.cam").string());
    // Filed under Archive, library, module id, where its row is listed.
    ASSERT_EQ(first.items.size(), 1u);
    // The search may not create items, so finding one proves that ArchiveCam filed it.
    CamBrowserItem* filed = browser.FindTreePath(browser.Root(), "Archive/KorvaneZephan/Filter", false);
    EXPECT_EQ(first.items[0], filed);
    EXPECT_EQ(Texts(ListCamRows(filed->node.get(), writable)),
              (std::vector<std::string>{"Filter|Low Pass|1.0|No"}));

    // The same version again: nothing is copied; the version's item is shown.
    fs::remove(dir / "Filter.html");
    const CamArchiveResult second = ArchiveCam(rows[0], writable, browser);
    EXPECT_EQ(second.error, "");
    // The help file was deleted above and would be back if the second call had copied anything.
    EXPECT_FALSE(fs::exists(dir / "Filter.html"));
    EXPECT_EQ(writable.ArchiveCams().size(), 6u);
    ASSERT_EQ(second.items.size(), 1u);
    // This time the result is an item for the version, one level below the module id. It is a
    // plain item, so it lists no rows.
    EXPECT_EQ(CamBrowserTree::PathOf(*second.items[0]), "Archive/KorvaneZephan/Filter/1.0/");
    EXPECT_EQ(second.items[0]->node, nullptr);

    // A merged row archives each of its records.
    const CamArchiveResult merged =
        ArchiveCam(ListCamRows(browser.FindTreePath(browser.Root(), "Chip Type", false)->node.get(),
                               writable)[2],
                   writable, browser);
    EXPECT_EQ(merged.error, "");
    // One item for each record, whether copied or not: Gain 1.0.10 of KorvaneZephan was in the
    // archive from the start, while 1.0 of KorvaneNimb is new and gets its folder.
    EXPECT_EQ(merged.items.size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(root / "Archive" / "KorvaneNimb" / "Gain" / "1.0" / "Gain.cam"));
}

TEST(CamSelectorModel, DefaultLibraryAndTheCamsOfALibrary) {
    // The types are chip type numbers: 2 belongs to KorvaneZephan, 9 and 10 to KorvaneNimb, 11 and
    // 12 to KorvaneNimbSE, and 13 is one past the last. An empty last choice takes the family
    // default even if the type has not changed.
    const struct {
        std::string last;
        int lastType;
        int type;
        std::string library;
    } rows[] = {
        {"", 2, 2, "KorvaneZephan"},
        {"", 2, 9, "KorvaneNimb"},
        {"", 2, 10, "KorvaneNimb"},
        {"", 2, 11, "KorvaneNimbSE"},
        {"", 2, 12, "KorvaneNimbSE"},
        {"Custom", 2, 2, "Custom"},          // the same type keeps the last choice
        {"Custom", 2, 10, "KorvaneNimb"},    // a new type takes its family
        {"Custom", 2, 13, "Custom"},         // an unknown type keeps the library
        {"", 2, -1, ""},
    };
    for (const auto& r : rows) {
        // The function changes both arguments, so each row works on copies. The new type is stored
        // even when the library is kept, because the next call compares against it.
        std::string last = r.last;
        int lastType = r.lastType;
        UpdateSelectorDefault(last, lastType, r.type);
        EXPECT_EQ(last, r.library) << r.last << " " << r.type;
        EXPECT_EQ(lastType, r.type);
    }

    const std::vector<SelectorCam> custom = ReadSelectorCams(kTree, "Custom");
    ASSERT_EQ(custom.size(), 2u);
    // A file that cannot be read stays in the list, marked unreadable, with its path minus the
    // extension as failedName, so the selector can still name it.
    EXPECT_FALSE(custom[0].readable);
    EXPECT_EQ(custom[0].failedName, kTree + "Custom/Broken");
    EXPECT_TRUE(custom[1].readable);
    EXPECT_EQ(custom[1].record.GetModuleId(), "Mine");
    EXPECT_EQ(custom[1].record.GetCamFilePath(), kTree + "Custom/Mine.cam");
    // Only the files lying in the folder itself.
    const std::vector<SelectorCam> archive = ReadSelectorCams(kTree, "Archive");
    ASSERT_EQ(archive.size(), 1u);
    EXPECT_EQ(archive[0].record.GetModuleId(), "Stray");
    EXPECT_TRUE(ReadSelectorCams(kTree, "NoSuchLibrary").empty());
    // This path leads back to the tree folder, which exists, but a library has to be a folder name
    // directly below the root, so nothing is listed.
    EXPECT_TRUE(ReadSelectorCams(kTree, "../library_tree").empty());
    // Only the immediate folders, sorted by character code: "KVx41" precedes "Korvane" because a
    // capital V comes before a small o.
    EXPECT_EQ(ListSubfolderNames(kTree),
              (std::vector<std::string>{"Archive", "Custom", "KVx41 Standard", "KVx48 Customer",
                                        "KorvaneNimb", "KorvaneZephan"}));
}
