// The filter-instance operations against a KD20 started for automation in this test's own
// session bus: tags found again after the circuit was saved and opened again, the twenty
// instance slots, wiring on a chip and across chips of both families, the type check, delete
// and read-back, and the program's FilterDesigner over them.
#include "Kd20BusFixture.h"

#include "filtertool/link/FilterInstances.h"
#include "filtertool/link/LinkedDesigner.h"

#include <QDBusObjectPath>
#include <QDir>

#include <regex>

using namespace kfilter;
using namespace kfilter::bustest;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Works for CAMs and IO cells alike because both carry a Contacts collection; iface must name the
// interface the object really has ("ICam" or "IIOCell"), since the property is read through it.
Kd20Object Contact(const Kd20Object& camOrCell, const QString& iface, const std::string& name) {
    return camOrCell.Ref(iface, "Contacts").CallRef("IContacts", "Item", {Variant(Q(name))});
}

Kd20Object Cell(const Kd20Object& chip, const std::string& name) {
    return chip.Ref("IChip", "IOCells").CallRef("IIOCells", "Item", {Variant(Q(name))});
}

// Reads the choice back from KD20 itself, so a test sees what is set on the cell and not what the
// wiring code meant to set.
std::string SelectedChoice(const Kd20Object& camOrCell, const QString& iface,
                           const std::string& option) {
    return camOrCell.Ref(iface, "Options")
        .CallRef("ICamOptions", "Item", {Variant(Q(option))})
        .Get("ICamOption", "SelectedChoice")
        .toString()
        .toStdString();
}

// Passes b as a D-Bus object path, the form in which a contact is handed over as an argument, and
// lets KD20 decide whether both are connected. This also works between two chips, where a test
// wants to compare two pins.
bool SameNet(const Kd20Object& a, const Kd20Object& b) {
    return a
        .Call("IContact", "IsConnected", {Variant(QVariant::fromValue(QDBusObjectPath(b.Path())))})
        .toBool();
}

std::string Name(const Kd20Object& o, const QString& iface) {
    return o.Get(iface, "Name").toString().toStdString();
}

// Gives every test a freshly attached KD20 and a build context without a chip list. The helpers
// create chips and CAMs through the same find-or-create functions that the tests check, so their
// tags are made in the ordinary way.
class InstancesTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        AttachToNewKd20();
        // BuildContext is one shared object for the whole process, so the chip list and chip index
        // are reset here rather than taken over from whichever test ran before.
        SetBuildChipList(nullptr);
        BuildContext::Instance().chipIndex = 0;
    }
    void TearDown() override {
        // Tests hand over the address of a vector local to their body, and that vector is gone by
        // the time TearDown runs. The list is therefore dropped first, also when an ASSERT left
        // the test early.
        SetBuildChipList(nullptr);
        LinkFixture::TearDown();
    }

    // A tagged chip named <base>N of the type.
    Kd20Object NewChip(std::string& tag, int type, const std::string& base = "Filter") {
        // An empty tag makes the call create a chip instead of finding one; the new tag comes back
        // through the same reference.
        tag.clear();
        return FindOrCreateChip(tag, base, type, true);
    }
    // A tagged CAM of the type on the chip, described as the build describes it.
    std::unique_ptr<BiquadCAM> NewCam(const Kd20Object& chip, const std::string& chipTag,
                                      const std::string& type, const std::string& name,
                                      double top = 0.3) {
        // camGuid starts empty, so a new CAM is made and its tag is written into the description.
        // The type path is built from the chip's own ChipType, so the same type name serves both
        // families. Callers that put several CAMs on one chip pass different tops, as left is
        // fixed at 0.2.
        auto cam = std::make_unique<BiquadCAM>();
        cam->camType = type;
        cam->name = name;
        cam->chipGuid = chipTag;
        const Kd20Object made =
            FindOrCreateCam(chip.Ref("IChip", "Cams"), cam->camGuid, name,
                            CamTypePath(chip.Get("IChip", "ChipType").toInt(), type), 0.2, top,
                            true, true, false, false);
        // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in
        // a function that returns something.
        EXPECT_FALSE(made.IsNull());
        return cam;
    }
    Kd20Object Chips() const { return WorkspaceChips(); }
    Kd20Object Document() const {
        return link().Application().Root().Ref("IApplication", "Document");
    }
};

TEST_F(InstancesTest, TagsAreFoundAgainAfterTheCircuitWasSavedAndOpened) {
    std::string chipTag;
    const Kd20Object chip = NewChip(chipTag, 0);
    EXPECT_EQ(Name(chip, "IChip"), "Filter0");
    // Upper-case hex in groups of 8-4-4-4-12 without braces; regex_match demands that the whole
    // tag has this form.
    const std::regex guidForm("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    EXPECT_TRUE(std::regex_match(chipTag, guidForm)) << chipTag;
    // The tag reads back as written and is not made anew.
    EXPECT_EQ(GetOrCreateFilterGuid(chip.Ref("IChip", "CustomProperties"), true), chipTag);
    const std::unique_ptr<BiquadCAM> cam = NewCam(chip, chipTag, "FilterBiquad", "filt0_0");
    EXPECT_TRUE(std::regex_match(cam->camGuid, guidForm)) << cam->camGuid;
    EXPECT_NE(cam->camGuid, chipTag);

    FilterInstance instance;
    instance.instanceGuid = "11111111-2222-4333-8444-555555555555";
    instance.chipGuids = {chipTag};
    // The instance owns its CAMs, so it gets a copy; cam itself is still needed for the lookups
    // after the file is opened again.
    instance.realisedCams.Add(std::make_unique<BiquadCAM>(*cam));
    ASSERT_TRUE(WriteInstanceTag(instance).written);

    const std::string file = WorkFolder() + "/tags.kd2";
    // The work folder is created before SaveAs writes into it.
    QDir().mkpath(Q(WorkFolder()));
    Document().Call("IDocument", "SaveAs", {Q(file)}, {}, true);
    Document().Call("IDocument", "OpenNew", {}, {{"saveChanges", 0}}, true);
    // The chip must be gone from the new document. Otherwise the lookups below could succeed on
    // what was still open and would prove nothing about the file.
    EXPECT_TRUE(FindChipByFilterGuid(chipTag).IsNull());
    Document().Call("IDocument", "Open", {Q(file)}, {}, true);

    // Everything is looked up again by tag from here on, as the objects fetched earlier belonged
    // to the document that was closed.
    const Kd20Object again = FindChipByFilterGuid(chipTag);
    ASSERT_FALSE(again.IsNull());
    EXPECT_EQ(Name(again, "IChip"), "Filter0");
    const Kd20Object camAgain = FindCamOnChipByFilterGuid(again, cam->camGuid);
    ASSERT_FALSE(camAgain.IsNull());
    EXPECT_EQ(Name(camAgain, "ICam"), "filt0_0");
    // The chip's own tag must not match a CAM: the search covers the tags of the CAMs on the chip,
    // not that of the chip.
    EXPECT_TRUE(FindCamOnChipByFilterGuid(again, chipTag).IsNull());
    EXPECT_EQ(CollectInstanceTags(), InstanceTagText(instance));
    BiquadCAM described = *cam;
    // The description holds only tags and names, so reaching the same object path shows that the
    // two tags are enough to find the CAM.
    EXPECT_EQ(FindRealisedCam(described).Path(), camAgain.Path());

    // Names of new chips take the first free number.
    Chips().Call("IChips", "Add", {0}, {{"Name", "Filter2"}}, true);
    EXPECT_TRUE(ChipNameExists("Filter2"));
    EXPECT_FALSE(ChipNameExists("filter2"));
    // Filter0 came back with the file and Filter2 was just added, so the gap at 1 is taken rather
    // than the next number after the highest, 3.
    EXPECT_EQ(MakeUniqueChipName("Filter"), "Filter1");
    // An empty name makes AddChip choose one itself, by the same first-free rule.
    EXPECT_EQ(Name(AddChip("", 9), "IChip"), "Filter1");
}

// The twenty instance slots of a chip, at 19, 20 and 21 instances.
TEST_F(InstancesTest, AChipHoldsTwentyInstancesAndTheTwentyFirstIsNotStored) {
    std::string chipTag;
    const Kd20Object chip = NewChip(chipTag, 0);
    const std::unique_ptr<BiquadCAM> cam = NewCam(chip, chipTag, "FilterBiquad", "f_0");
    const Kd20Object properties = chip.Ref("IChip", "CustomProperties");
    // Each instance holds a copy of the same CAM and leaves chipGuids empty, so the chip that
    // stores the record follows from the realised CAM's chipGuid.
    const auto instanceOn = [&](const std::string& guid, int index) {
        auto instance = std::make_unique<FilterInstance>();
        instance->name = "f" + guid;
        instance->instanceGuid = guid;
        instance->InstanceIndex = index;
        instance->realisedCams.Add(std::make_unique<BiquadCAM>(*cam));
        return instance;
    };
    for (int n = 0; n < 19; ++n)
        ASSERT_TRUE(WriteInstanceTag(*instanceOn("G" + std::to_string(n), n)).written);
    // Slots 0 to 18 are filled, which leaves 19 as the last valid index.
    EXPECT_EQ(FindFreeInstanceSlot(chip), 19);

    // The twentieth asks for a slot that another instance holds: it gets the last one.
    const auto twentieth = instanceOn("G19", 0);
    // Slot 0 belongs to G0, so the wish for index 0 cannot be met; the one free slot, 19, is used
    // and written back into InstanceIndex.
    InstanceTagResult result = WriteInstanceTag(*twentieth);
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.warning.empty());
    EXPECT_EQ(twentieth->InstanceIndex, 19);
    // -1 is the answer for a full chip.
    EXPECT_EQ(FindFreeInstanceSlot(chip), -1);
    // Storing it again keeps its slot, also when its index was lost meanwhile.
    EXPECT_TRUE(WriteInstanceTag(*twentieth).written);
    EXPECT_EQ(twentieth->InstanceIndex, 19);
    // Index 4 is G4's slot. The write has to find G19's existing record by its instanceGuid before
    // it looks at the index; going by the index would overwrite G4 or store G19 twice.
    twentieth->InstanceIndex = 4;
    EXPECT_TRUE(WriteInstanceTag(*twentieth).written);
    EXPECT_EQ(twentieth->InstanceIndex, 19);
    EXPECT_TRUE(RemoveInstanceTag("G4")); // slot 4 still held another's record
    // Puts G4 back into the slot just freed, so the chip is full again before the twenty-first
    // instance is tried.
    ASSERT_TRUE(WriteInstanceTag(*instanceOn("G4", 4)).written);
    // Taken while the chip is full, to show below that the refused writes added no property of any
    // name.
    const int count = properties.Get("ICustomProperties", "Count").toInt();

    // The twenty-first, whether its index is taken or unset: no tag, the index stays.
    for (int index : {3, -1}) {
        const auto extra = instanceOn("G20", index);
        result = WriteInstanceTag(*extra);
        EXPECT_FALSE(result.written) << index;
        // The whole text is compared, including the chip's name, the instance's name ("f" plus its
        // guid) and the double space, so a change of wording has to be made here too.
        EXPECT_EQ(result.warning,
                  "The chip Filter0 already holds 20 filter instances.\n\nThe filter instance "
                  "\"fG20\" was built, but it is not stored on the chip, so it cannot be loaded "
                  "from KorvaneDesigner2 later.  Move the filter to another target chip to "
                  "store it.");
        EXPECT_EQ(extra->InstanceIndex, index);
    }
    EXPECT_EQ(properties.Get("ICustomProperties", "Count").toInt(), count);
    // A record's property is called "FilterInstance" plus its slot number. These two names are
    // what an unchecked index of -1, or a slot one past the last, would have produced.
    EXPECT_FALSE(properties.Call("ICustomProperties", "Contains", {"FilterInstance-1"}).toBool());
    EXPECT_FALSE(properties.Call("ICustomProperties", "Contains", {"FilterInstance20"}).toBool());

    // An instance that moves to another chip leaves its old slot.
    std::string otherTag;
    const Kd20Object other = NewChip(otherTag, 0);
    const std::unique_ptr<BiquadCAM> otherCam = NewCam(other, otherTag, "FilterBiquad", "g_0");
    auto moved = instanceOn("G5", 5);
    // Only the CAM changes; guid and index stay. The write therefore has to notice by itself that
    // the instance now lives on another chip and remove the record from the first.
    moved->realisedCams.GetAt(0) = *otherCam;
    ASSERT_TRUE(WriteInstanceTag(*moved).written);
    EXPECT_EQ(FindFreeInstanceSlot(chip), 5);
    // Slot 0 of the new chip is still free because the instance kept its index 5, which nobody
    // held there.
    EXPECT_EQ(FindFreeInstanceSlot(other), 0);
    EXPECT_NE(CollectInstanceTags().find(InstanceTagText(*moved)), std::string::npos);

    EXPECT_FALSE(RemoveInstanceTag("nobody"));
    EXPECT_FALSE(RemoveInstanceTag(""));
    EXPECT_TRUE(RemoveInstanceTag("G7"));
    // Slots 5 and 7 are both free now, and the lowest one is reported.
    EXPECT_EQ(FindFreeInstanceSlot(chip), 5);
    EXPECT_FALSE(properties.Call("ICustomProperties", "Contains", {"FilterInstance7"}).toBool());
}

TEST_F(InstancesTest, SectionsOnOneChipAreWiredOutToIn) {
    std::string chipTag;
    const Kd20Object chip = NewChip(chipTag, 0);
    const auto first = NewCam(chip, chipTag, "FilterBiquad", "filt0_0", 0.3);
    const auto second = NewCam(chip, chipTag, "FilterBiquad", "filt0_1", 2.9);
    WireSections(*first, *second);
    const Kd20Object a = FindRealisedCam(*first);
    // A path is the name of the CAM or cell at the other end, a backslash and the contact's name;
    // an unconnected contact gives an empty string.
    EXPECT_EQ(GetConnectedContactPath(Contact(a, "ICam", "Out")), "filt0_1\\In");
    EXPECT_EQ(GetConnectedContactPath(Contact(a, "ICam", "In")), "");

    // The ends of the chain: what fed the first CAM and what the last fed is recorded ...
    ConnectContacts(Contact(Cell(chip, "InputCell1"), "IIOCell", "Vout"), Contact(a, "ICam", "In"));
    const Kd20Object b = FindRealisedCam(*second);
    ConnectContacts(Contact(b, "ICam", "Out"),
                    Contact(Cell(chip, "OutputCell2"), "IIOCell", "Vin"));
    // The recorded paths are kept per chip of this list, so a list of one chip gives vectors with
    // exactly one entry.
    std::vector<std::string> chips = {chipTag};
    SetBuildChipList(&chips);
    // A copy, because the tag is passed by reference and may be changed by the call.
    std::string tag = first->camGuid;
    // With create and type check off, this only finds the CAM. The last two flags ask for its
    // connections to be recorded: the first of them what feeds "In", and the second, used for the
    // other end below, what "Out" feeds.
    FindOrCreateCam(chip.Ref("IChip", "Cams"), tag, "", "", 0, 0, false, false, true, false);
    tag = second->camGuid;
    FindOrCreateCam(chip.Ref("IChip", "Cams"), tag, "", "", 0, 0, false, false, false, true);
    BuildContext& context = BuildContext::Instance();
    EXPECT_EQ(context.inputPaths, std::vector<std::string>{"InputCell1\\Vout"});
    EXPECT_EQ(context.outputPaths, std::vector<std::string>{"OutputCell2\\Vin"});

    // ... and given to new CAMs at those ends (a CAM's own contact, or an IO cell's).
    const auto third = NewCam(chip, chipTag, "FilterBilinear", "filt0_2", 1.6);
    ReconnectFirstInput(*third, context.inputPaths[0]);
    ReconnectLastOutput(*third, "filt0_0\\In");
    const Kd20Object c = FindRealisedCam(*third);
    EXPECT_EQ(GetConnectedContactPath(Contact(c, "ICam", "In")), "InputCell1\\Vout");
    EXPECT_TRUE(SameNet(Contact(c, "ICam", "Out"), Contact(a, "ICam", "In")));
    // The input lost its former connection; an incomplete path changes nothing.
    EXPECT_FALSE(
        SameNet(Contact(a, "ICam", "In"), Contact(Cell(chip, "InputCell1"), "IIOCell", "Vout")));
    // "InputCell1\" names a cell but no contact, and the empty string names nothing. Both have to
    // return before the present connection is cut.
    ReconnectFirstInput(*third, "InputCell1\\");
    ReconnectLastOutput(*third, "");
    EXPECT_EQ(GetConnectedContactPath(Contact(c, "ICam", "In")), "InputCell1\\Vout");
}

// Across chips the signal leaves through the family's output cell and enters through its
// input cell, or through the cells that the recorded paths name.
TEST_F(InstancesTest, SectionsOnTwoChipsAreWiredThroughTheFamilysIOCells) {
    struct Family {
        int type;
        const char* outputCell;
        const char* inputCell;
        const char* option; // "" when the cells have no direction
    };
    // Types 0 and 2 have separate input and output cells, while types 9 and 11 have IO cells whose
    // direction is an option that the wiring must set as well.
    const Family families[] = {{0, "OutputCell1", "InputCell4", ""},
                               {2, "OutputCell1", "InputCell4", ""},
                               {9, "IOCell5", "IOCell4", "Direction"},
                               {11, "IOCell5", "IOCell4", "Direction"}};
    for (const Family& f : families) {
        SCOPED_TRACE(f.type);
        std::string tagA, tagB;
        // The chips of earlier rounds stay in the workspace; the fresh tags keep each round on its
        // own pair.
        const Kd20Object chipA = NewChip(tagA, f.type);
        const Kd20Object chipB = NewChip(tagB, f.type);
        const auto previous = NewCam(chipA, tagA, "FilterBiquad", "x_0");
        const auto next = NewCam(chipB, tagB, "FilterBiquad", "x_1");
        // The order counts: chip A is entry 0 and chip B entry 1, and the recorded paths are
        // indexed the same way.
        std::vector<std::string> chips = {tagA, tagB};
        // The round before left recorded paths behind, yet the default cells are expected again
        // below, so setting the list must also drop old paths.
        SetBuildChipList(&chips);
        BuildContext::Instance().chipIndex = 1;
        WireSections(*previous, *next);
        const Kd20Object a = FindRealisedCam(*previous);
        const Kd20Object b = FindRealisedCam(*next);
        EXPECT_EQ(GetConnectedContactPath(Contact(a, "ICam", "Out")),
                  std::string(f.outputCell) + "\\Vin");
        EXPECT_EQ(GetConnectedContactPath(Contact(b, "ICam", "In")),
                  std::string(f.inputCell) + "\\Vout");
        const Kd20Object out = Cell(chipA, f.outputCell);
        const Kd20Object in = Cell(chipB, f.inputCell);
        // The link between the chips is the net joining the two outer pins; inside each chip the
        // CAM is wired to the cell's inner contact.
        EXPECT_TRUE(SameNet(Contact(out, "IIOCell", "Vpin"), Contact(in, "IIOCell", "Vpin")));
        if (*f.option) {
            EXPECT_EQ(SelectedChoice(out, "IIOCell", f.option), "Output");
            EXPECT_EQ(SelectedChoice(in, "IIOCell", f.option), "Input");
        }
        // A rebuild reuses the cells the chain used before.
        const std::string otherOut = f.type < 9 ? "OutputCell2" : "IOCell6";
        const std::string otherIn = f.type < 9 ? "InputCell1" : "IOCell3";
        if (*f.option) {
            Cell(chipA, otherOut)
                .Ref("IIOCell", "Options")
                .CallRef("ICamOptions", "Item", {Variant(Q(f.option))})
                .Set("ICamOption", "SelectedChoice", "Output");
        }
        // With chipIndex 1, the output path is taken from the previous chip's entry, 0, and the
        // input path from the current chip's entry, 1. The other two entries are not needed for
        // this joint and stay empty.
        BuildContext::Instance().outputPaths = {otherOut + "\\Vin", ""};
        BuildContext::Instance().inputPaths = {"", otherIn + "\\Vout"};
        // Both CAMs are still wired to the default cells here, so this also checks that the old
        // connections give way to the recorded ones.
        WireSections(*previous, *next);
        EXPECT_EQ(GetConnectedContactPath(Contact(a, "ICam", "Out")), otherOut + "\\Vin");
        EXPECT_EQ(GetConnectedContactPath(Contact(b, "ICam", "In")), otherIn + "\\Vout");
        EXPECT_TRUE(SameNet(Contact(Cell(chipA, otherOut), "IIOCell", "Vpin"),
                            Contact(Cell(chipB, otherIn), "IIOCell", "Vpin")));
        // chips ends with this round, so the context must let go of it before the next one.
        SetBuildChipList(nullptr);
        BuildContext::Instance().chipIndex = 0;
    }
}

// A CAM whose type the user changed is replaced by the designed type under its name and at
// its place, after its input connection was recorded.
TEST_F(InstancesTest, ACamOfAnotherTypeIsReplacedInPlace) {
    std::string chipTag;
    const Kd20Object chip = NewChip(chipTag, 0);
    const auto old = NewCam(chip, chipTag, "FilterBilinear", "filt0_0", 1.0);
    const Kd20Object before = FindRealisedCam(*old);
    ConnectContacts(Contact(Cell(chip, "InputCell2"), "IIOCell", "Vout"),
                    Contact(before, "ICam", "In"));
    // Read before the replacement, since the old CAM no longer exists afterwards.
    const double left = before.Get("ICam", "Left").toDouble();
    const double top = before.Get("ICam", "Top").toDouble();
    std::vector<std::string> chips = {chipTag};
    SetBuildChipList(&chips);
    std::string tag = old->camGuid;
    const Kd20Object cams = chip.Ref("IChip", "Cams");
    // Without the type check the CAM stays.
    EXPECT_EQ(FindOrCreateCam(cams, tag, "other", CamTypePath(0, "FilterBiquad"), 3, 3, true, false,
                              false, false)
                  .Path(),
              before.Path());
    // The name "other" and the position 3, 3 are for a CAM made from nothing. A replacement takes
    // name and place from the CAM it replaces, which the checks below confirm.
    const Kd20Object after = FindOrCreateCam(cams, tag, "other", CamTypePath(0, "FilterBiquad"), 3,
                                             3, true, true, true, false);
    ASSERT_FALSE(after.IsNull());
    EXPECT_NE(after.Path(), before.Path());
    // The replacement is a new object with a new tag, handed back through the reference; a caller
    // must store it, or it can no longer find the CAM.
    EXPECT_NE(tag, old->camGuid);
    EXPECT_EQ(Name(after.Ref("ICam", "CamType"), "ICamType"), "FilterBiquad");
    EXPECT_EQ(Name(after, "ICam"), "filt0_0");
    EXPECT_NEAR(after.Get("ICam", "Left").toDouble(), left, 1e-6);
    EXPECT_NEAR(after.Get("ICam", "Top").toDouble(), top, 1e-6);
    EXPECT_EQ(BuildContext::Instance().inputPaths, std::vector<std::string>{"InputCell2\\Vout"});
    // One CAM left means that the old one was deleted and not just put aside.
    EXPECT_EQ(cams.Get("ICams", "Count").toInt(), 1);
    // A tag that names nothing is cleared; without create nothing is made.
    std::string gone = "no such tag";
    EXPECT_TRUE(FindOrCreateCam(cams, gone, "x", CamTypePath(0, "FilterBiquad"), 0, 0, false, false,
                                false, false)
                    .IsNull());
    EXPECT_EQ(gone, "");
}

TEST_F(InstancesTest, DeletingAnInstanceRemovesItsCamsItsTagAndItsEmptyChips) {
    std::string tagA, tagB;
    const Kd20Object chipA = NewChip(tagA, 0);
    const Kd20Object chipB = NewChip(tagB, 9);
    FilterInstance instance;
    instance.instanceGuid = "INSTANCE-1";
    instance.chipGuids = {tagA, tagB};
    instance.realisedCams.Add(NewCam(chipA, tagA, "FilterBiquad", "d_0"));
    instance.realisedCams.Add(NewCam(chipB, tagB, "FilterBiquad", "d_1"));
    // A CAM from an earlier realisation that the chain has dropped. It must be deleted with the
    // rest, otherwise it would keep chip B from being empty.
    instance.realisedCams.NoLongerUsed().Add(NewCam(chipB, tagB, "FilterBilinear", "d_2", 2.0));
    ASSERT_TRUE(WriteInstanceTag(instance).written);
    // Another's CAM keeps the first chip.
    std::string foreign;
    // This CAM has a tag too but is not listed in the instance, so being tagged alone must not get
    // a CAM deleted.
    FindOrCreateCam(chipA.Ref("IChip", "Cams"), foreign, "mine", CamTypePath(0, "GainInv"), 0.2,
                    2.5, true, false, false, false);
    EXPECT_FALSE(DeleteChipIfEmpty(tagA));

    LinkedDesigner designer;
    designer.DeleteInstance(instance);
    const Kd20Object kept = FindChipByFilterGuid(tagA);
    ASSERT_FALSE(kept.IsNull());
    EXPECT_EQ(kept.Ref("IChip", "Cams").Get("ICams", "Count").toInt(), 1);
    EXPECT_EQ(Name(kept.Ref("IChip", "Cams").CallRef("ICams", "Item", {Variant(0)}), "ICam"),
              "mine");
    // Chip B held only d_1 and d_2, so it goes once both are deleted.
    EXPECT_TRUE(FindChipByFilterGuid(tagB).IsNull());
    EXPECT_EQ(CollectInstanceTags(), "");
    EXPECT_EQ(Chips().Get("IChips", "Count").toInt(), 1);
    EXPECT_FALSE(DeleteChipIfEmpty("no such chip"));
}

TEST_F(InstancesTest, ReadingBackDescribesTheCamAndTagsWhatItReads) {
    // A CAM and a chip the user made by hand, without tags.
    const Kd20Object chip = Chips().CallRef("IChips", "Add", {0}, {{"Name", "Hand"}}, true);
    const Kd20Object cam = chip.Ref("IChip", "Cams")
                               .CallRef("ICams", "Add", {Variant("KorvaneZephan\\FilterBiquad")},
                                        {{"Name", "manual"}}, true);
    const Kd20Object filt =
        cam.Ref("ICam", "Options").CallRef("ICamOptions", "Item", {Variant("filt")});
    // KD20's spelling has a small "p"; the description read back below says "Band Pass", so the
    // choice is translated on reading.
    filt.Set("ICamOption", "SelectedChoice", "Band pass");
    const Kd20Object q =
        cam.Ref("ICam", "Parameters").CallRef("ICamParameters", "Item", {Variant("Q")});
    q.Set("ICamParameter", "Value", 4.0);

    const std::unique_ptr<BiquadCAM> read = ReadBiquadCam(cam);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->camType, "FilterBiquad");
    EXPECT_EQ(read->name, "manual");
    // Reading had to write the missing tags onto the CAM and its chip; asking again must give the
    // same ones.
    EXPECT_EQ(read->camGuid, GetOrCreateFilterGuid(cam.Ref("ICam", "CustomProperties"), false));
    EXPECT_EQ(read->chipGuid, GetOrCreateFilterGuid(chip.Ref("IChip", "CustomProperties"), false));
    // The comparisons above would also hold if both sides were empty, hence the separate checks.
    EXPECT_FALSE(read->camGuid.empty());
    EXPECT_FALSE(read->chipGuid.empty());
    // In the tool's terms: a band pass's options ("filt", "isp"; "pol" belongs to a low pass)
    // and its parameters "Fo", "Q", "G" (the module's "F0", "Q", "Gain"), each with its four
    // values.
    const auto selected = [&](const char* option) {
        return cam.Ref("ICam", "Options")
            .CallRef("ICamOptions", "Item", {Variant(option)})
            .Get("ICamOption", "SelectedChoice")
            .toString()
            .toStdString();
    };
    EXPECT_EQ(read->options, (std::map<std::string, std::string>{{"filt", "Band Pass"},
                                                                 {"isp", selected("isp")}}));
    // Exactly three, so no parameter slipped in under KD20's own name beside ours.
    EXPECT_EQ(read->requested.size(), 3u);
    // Each pair is our name and the module's name. The values are compared exactly because they
    // are carried over and not calculated.
    for (const auto& [ours, library] : {std::pair{"Fo", "F0"}, {"Q", "Q"}, {"G", "Gain"}}) {
        const Kd20Object p =
            cam.Ref("ICam", "Parameters").CallRef("ICamParameters", "Item", {Variant(library)});
        EXPECT_EQ(read->GetRequestedValue(ours), p.Get("ICamParameter", "Value").toDouble()) << ours;
        EXPECT_EQ(read->GetRealisedValue(ours), p.Get("ICamParameter", "Realized").toDouble())
            << ours;
        EXPECT_EQ(read->GetLowerLimit(ours), p.Get("ICamParameter", "LowerLimit").toDouble())
            << ours;
        EXPECT_EQ(read->GetUpperLimit(ours), p.Get("ICamParameter", "UpperLimit").toDouble())
            << ours;
    }
    EXPECT_EQ(read->GetRequestedValue("Q"), 4.0);
    EXPECT_GT(read->GetUpperLimit("Q"), read->GetLowerLimit("Q"));
    // Other CAM types are no filter CAMs.
    const Kd20Object gain =
        chip.Ref("IChip", "Cams")
            .CallRef("ICams", "Add", {Variant("KorvaneZephan\\GainInv")}, {}, true);
    EXPECT_EQ(ReadBiquadCam(gain), nullptr);
    EXPECT_EQ(ReadBiquadCam(Kd20Object()), nullptr);
    // A filter CAM in no chip is read without a chip tag.
    const Kd20Object loose =
        link()
            .Application()
            .Root()
            .Ref("IApplication", "Workspace")
            .Ref("IWorkspace", "Cams")
            .CallRef("ICams", "Add", {Variant("KorvaneZephan\\FilterBilinear")}, {}, true);
    // Having no chip is no failure: the CAM is described and tagged, and only chipGuid stays
    // empty.
    const std::unique_ptr<BiquadCAM> looseRead = ReadBiquadCam(loose);
    ASSERT_TRUE(looseRead);
    EXPECT_EQ(looseRead->camType, "FilterBilinear");
    EXPECT_EQ(looseRead->chipGuid, "");
    EXPECT_FALSE(looseRead->camGuid.empty());

    // Refreshing a chain: found CAMs are read again and deselected, lost ones leave it.
    CamPtrArray chain;
    chain.Add(std::make_unique<BiquadCAM>(*read));
    auto lost = std::make_unique<BiquadCAM>(*read);
    lost->camGuid = "no such tag";
    chain.Add(std::move(lost));
    // Makes the description differ from the CAM, whose Q is 4, so that finding 4 afterwards proves
    // a fresh read.
    chain.GetAt(0).requested["Q"] = 1.0;
    cam.Set("ICam", "Selected", true);
    RefreshFromDesigner(chain);
    // An ASSERT, because the next line takes element 0 and the chain could be empty.
    ASSERT_EQ(chain.GetSize(), 1);
    EXPECT_EQ(chain.GetAt(0).GetRequestedValue("Q"), 4.0);
    EXPECT_FALSE(cam.Get("ICam", "Selected").toBool());
    SelectBiquadCams(chain, true);
    EXPECT_TRUE(cam.Get("ICam", "Selected").toBool());
}

// The program's designer: the chip list with tags, the divided clocks, a new chip.
TEST_F(InstancesTest, TheDesignerListsChipsAndClocksAndAddsChips) {
    LinkedDesigner designer;
    EXPECT_TRUE(designer.IsLinked());
    // A workspace without chips gives an empty list and an empty first guid, not an error.
    EXPECT_TRUE(designer.ListChips().empty());
    EXPECT_EQ(designer.FirstChipGuid(), "");
    const DesignerChip zephan = designer.AddChip("", 2);
    EXPECT_EQ(zephan.name, "Filter0");
    const DesignerChip nimb = designer.AddChip("Second", 9);
    EXPECT_EQ(nimb.name, "Second");
    EXPECT_EQ(FindChipByFilterGuid(nimb.guid).Get("IChip", "ChipType").toInt(), 9);
    // A chip made in KD20 by hand is tagged when listed.
    Chips().Call("IChips", "Add", {0}, {{"Name", "Hand"}}, true);
    const std::vector<DesignerChip> chips = designer.ListChips();
    // The chips come in the order in which they were added, and the count is asserted before they
    // are indexed.
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].guid, zephan.guid);
    EXPECT_EQ(chips[2].name, "Hand");
    EXPECT_EQ(designer.FindChipName(chips[2].guid), std::optional<std::string>("Hand"));
    EXPECT_EQ(designer.FindChipName("none"), std::nullopt);
    EXPECT_EQ(designer.FirstChipGuid(), zephan.guid);

    // The number of clocks depends on the chip type: four for type 2, six for type 9. Their names
    // count from 0, so the last ones are "Clock 3" and "Clock 5".
    const std::vector<DesignerClock> four = designer.ChipClocks(zephan.guid);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[3].name, "Clock 3");
    EXPECT_EQ(four[0].frequencyKHz, 16000.0);
    const std::vector<DesignerClock> six = designer.ChipClocks(nimb.guid);
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[5].name, "Clock 5");
    EXPECT_TRUE(designer.ChipClocks("none").empty());

    // KD20's refusal reaches the caller as a DesignerError with KD20's text.
    try {
        // "Second" already exists on a chip of type 9; the name alone causes the refusal, whatever
        // the new chip's type.
        designer.AddChip("Second", 0);
        FAIL() << "a second chip of the same name";
    } catch (const DesignerError& e) {
        EXPECT_EQ(e.GetHResult(), kHrException);
        EXPECT_FALSE(e.GetDescription().empty());
    }
    // The build's chip list is a copy of the shown one.
    std::vector<std::string> shown = {zephan.guid};
    designer.SetBuildTargetChips(shown);
    EXPECT_EQ(*BuildContext::Instance().chipList, shown);
    shown.clear();
    // Clearing the caller's vector leaves the designer's list at one chip.
    EXPECT_EQ(designer.BuildTargetChips().size(), 1u);
    FilterInstance instance;
    designer.SetBuildClockData(instance.clockData);
    // Unlike the chip list, the clock data is not copied: the context points at the instance's own
    // member, so the instance has to outlive the build that uses it.
    EXPECT_EQ(BuildContext::Instance().clockData, &instance.clockData);
}

} // namespace
