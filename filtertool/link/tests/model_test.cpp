// The filter-instance operations' rules that need no KD20: the chip-family tables, the CAM
// type paths, the instance tag's name and text, the build's chip list, and the empty link.
#include "filtertool/link/FilterInstances.h"
#include "filtertool/link/LinkedDesigner.h"

#include <gtest/gtest.h>

namespace kfilter {
namespace {

// The rows run from -2 to 13, one step past each end of the known types, so both range checks are
// exercised. Type -1 is the named "<No Chip>" entry, while -2 and 13 have an empty name; all three
// fall into family -1.
TEST(FilterInstancesModel, EveryChipTypeHasItsFamilyFolderAndName) {
    struct Row {
        int type;
        int family;
        const char* folder;
        const char* name;
    };
    const Row rows[] = {
        {-2, -1, "<No Chip Family>", ""},    {-1, -1, "<No Chip Family>", "<No Chip>"},
        {0, 0, "KorvaneZephan", "KV641R4"},  {1, 0, "KorvaneZephan", "KV541R4"},
        {2, 0, "KorvaneZephan", "KV642R4"},  {3, 0, "KorvaneZephan", "KV542R4"},
        {4, 0, "KorvaneZephan", "KV642R2"},  {5, 0, "KorvaneZephan", "KV643R4"},
        {6, 0, "KorvaneZephan", "KV543R4"},  {7, 0, "KorvaneZephan", "KV648R4"},
        {8, 0, "KorvaneZephan", "KV548R4"},  {9, 1, "KorvaneNimb", "KV672R4"},
        {10, 1, "KorvaneNimb", "KV572R4"},   {11, 2, "KorvaneNimbSE", "KV675R4"},
        {12, 2, "KorvaneNimbSE", "KV575R4"}, {13, -1, "<No Chip Family>", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ChipFamilyOfType(r.type), r.family) << r.type;
        // The folder is looked up from the family, not from the type, so a wrong family shows up
        // here as well.
        EXPECT_EQ(LibraryFolderOfFamily(ChipFamilyOfType(r.type)), r.folder) << r.type;
        EXPECT_EQ(ChipTypeName(r.type), r.name) << r.type;
    }
    // A path is a backslash, the family's folder, a backslash and the module: type 10 is in family
    // 1, which gives KorvaneNimb.
    EXPECT_EQ(CamTypePath(0, "FilterBiquad"), "\\KorvaneZephan\\FilterBiquad");
    EXPECT_EQ(CamTypePath(10, "FilterBilinear"), "\\KorvaneNimb\\FilterBilinear");
    EXPECT_EQ(CamTypePath(-1, "Hold"), "\\<No Chip Family>\\TrackHold"); // the library's module
}

TEST(FilterInstancesModel, TheInstanceTagIsOneLineOfTheInstanceWithItsLinkState) {
    EXPECT_EQ(InstanceTagName(0), "FilterInstance0");
    EXPECT_EQ(InstanceTagName(19), "FilterInstance19");
    FilterInstance instance;
    instance.name = "band";
    instance.InstanceIndex = 7;
    instance.instanceGuid = "0A1B2C3D-0000-4000-8000-00000000ABCD";
    instance.chipGuids = {"C1", "C2"};
    auto cam = std::make_unique<BiquadCAM>();
    cam->camGuid = "CAM-1";
    cam->chipGuid = "C1";
    instance.realisedCams.Add(std::move(cam));
    const std::string text = InstanceTagText(instance);
    // The text must hold no line break of either kind, and the element must start at position 0.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.rfind("<FilterInstance>", 0), 0u) << text.substr(0, 40);
    FilterInstance back;
    XmlSerialize tag(text);
    // Load gets the inside of the element, not the whole tag. The assertion stops the test here,
    // as the checks below mean nothing after a failed load.
    ASSERT_TRUE(back.Load(tag.GetElementText("FilterInstance"), true));
    EXPECT_EQ(back.name, "band");
    EXPECT_EQ(back.InstanceIndex, 7);
    EXPECT_EQ(back.instanceGuid, instance.instanceGuid);
    EXPECT_EQ(back.chipGuids, instance.chipGuids);
    ASSERT_EQ(back.realisedCams.GetSize(), 1);
    EXPECT_EQ(back.realisedCams.GetAt(0).camGuid, "CAM-1");
}

// The context works on the caller's own vector through the pointer: AppendChip and RemoveChipAt
// change chips itself. The list must therefore be detached before the vector goes out of scope.
TEST(FilterInstancesModel, TheBuildsChipListKeepsItsPathsParallel) {
    std::vector<std::string> chips = {"A", "B"};
    SetBuildChipList(&chips);
    BuildContext& c = BuildContext::Instance();
    // Setting the list sizes the paths to it, with one empty path for each of the two chips.
    EXPECT_EQ(c.inputPaths, (std::vector<std::string>{"", ""}));
    c.inputPaths = {"InputCell1\\Vout", "InputCell4\\Vout"};
    c.outputPaths = {"OutputCell1\\Vin", "OutputCell2\\Vin"};
    c.chipIndex = 1;
    EXPECT_EQ(c.CurrentChipTag(), "B");
    c.AppendChip("C");
    EXPECT_EQ(chips, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(c.outputPaths,
              (std::vector<std::string>{"OutputCell1\\Vin", "OutputCell2\\Vin", ""}));
    // Removing chip 0 drops the path at the same index, so "InputCell4\\Vout" moves down to index
    // 0 together with chip "B".
    c.RemoveChipAt(0);
    EXPECT_EQ(chips, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(c.inputPaths, (std::vector<std::string>{"InputCell4\\Vout", ""}));
    // An index past the two remaining chips yields an empty tag instead of reading beyond the
    // list.
    c.chipIndex = 5;
    EXPECT_EQ(c.CurrentChipTag(), "");
    SetBuildChipList(nullptr);
    EXPECT_EQ(c.CurrentChipTag(), "");
    EXPECT_TRUE(c.inputPaths.empty());
    // The context is shared by the whole process, so the index is put back for whatever test runs
    // next.
    c.chipIndex = 0;
}

// Without a link every operation fails at once with E_POINTER, and the designer says so.
TEST(FilterInstancesModel, WithoutALinkEveryCallFailsWithTheInvalidPointerError) {
    try {
        FindChipByFilterGuid("X");
        FAIL() << "no failure";
    } catch (const Kd20Error& e) {
        // The cast compares the 32-bit pattern, whichever sign the result code carries.
        EXPECT_EQ(static_cast<unsigned>(e.Result()), 0x80004003u);
    }
    LinkedDesigner designer;
    // Being available does not depend on a link: this designer is available and yet not linked.
    EXPECT_TRUE(designer.IsAvailable());
    EXPECT_FALSE(designer.IsLinked());
    try {
        designer.ListChips();
        FAIL() << "no failure";
    } catch (const DesignerError& e) {
        // At this level the same failure arrives as a DesignerError, which also carries the text.
        EXPECT_EQ(e.GetHResult(), kDesignerEPointer);
        EXPECT_EQ(e.GetDescription(), "Invalid pointer.");
    }
}

} // namespace
} // namespace kfilter
