// Loading the filter instances stored in KD20 into the document, against a KD20 stand-in that
// holds instance tags and answers the read-back: the progress texts in KD20's status bar, its
// caption and the program's status bar, the instance that becomes active, the question of a
// modified document, and the fresh start after no instances or a failure of KD20.
#include "filtertool/FilterDesigner.h"
#include "filtertool/KorvaneFilterDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

struct RecordingUi : FilterDocUi {
    CKorvaneFilterDoc* doc = nullptr;
    std::vector<std::string> questions, statusTexts;
    bool answer = true;
    int targetChips = 0;
    // Every update: the active instance's name and the hint's set flags.
    std::vector<std::pair<std::string, std::string>> updates;
    bool AskOkCancel(const std::string& text) override {
        questions.push_back(text);
        return answer;
    }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void UpdateAllViews(const FilterUpdateHint& hint) override {
        std::string flags;
        for (int i = 0; i < 9; ++i)
            if (hint.flags[i])
                flags += char('0' + i);
        updates.emplace_back(doc->GetInstanceName(-1), flags);
    }
    void ChooseTargetChip(int) override { ++targetChips; }
};

// A KD20 whose chips hold instance tags; the CAMs of the named instances are still there.
class StoredInstances : public FilterDesigner {
public:
    std::string tags;
    std::set<std::string> camsPresent; // CAM tags found by the read-back
    int failRefreshAt = -1;            // the read-back of this call (from 0) fails
    std::vector<std::string> statusBar, captions;
    std::string caption = "KorvaneDesigner2 - circuit.kd2";
    int refreshes = 0;

    bool IsAvailable() override { return true; }
    void Attach(int) override {}
    bool IsLinked() override { return true; }
    bool Connect() override { return true; }
    std::vector<DesignerChip> ListChips() override { return {}; }
    std::string FirstChipGuid() override { return {}; }
    std::optional<std::string> FindChipName(const std::string&) override { return {}; }
    std::vector<DesignerClock> ChipClocks(const std::string&) override { return {}; }
    DesignerChip AddChip(const std::string&, int) override { return {}; }
    void DeleteInstance(FilterInstance&) override {}
    void SetBuildTargetChips(const std::vector<std::string>&) override {}
    void SetBuildClockData(const ClockData&) override {}
    void SelectCams(const CamPtrArray&, bool) override {}
    void ReportError(const DesignerError&, const std::string&) override {}
    bool HasDocument() override { return true; }
    std::string CollectInstanceTags() override { return tags; }
    void RefreshCams(CamPtrArray& cams) override {
        if (refreshes++ == failRefreshAt)
            throw DesignerError(0x800706BAL, "The RPC server is unavailable.");
        for (int i = 0; i < cams.GetSize();)
            if (camsPresent.count(cams.GetAt(i).camGuid)) {
                cams.GetAt(i).camType = "FilterBiquad";
                ++i;
            } else {
                cams.RemoveAt(i);
            }
    }
    void SetStatusBarText(const std::string& text) override { statusBar.push_back(text); }
    std::string GetCaption() override { return caption; }
    void SetCaption(const std::string& c) override { captions.push_back(c); }
};

// The tag text of an instance built with realised CAMs tagged by the given names.
std::string InstanceTag(const std::string& name, const std::vector<std::string>& camTags,
                        int filterType = 0) {
    CKorvaneFilterDoc source;
    source.OnNewDocument();
    source.SetInstanceName(name, -1);
    source.SetInstanceGuid("GUID-" + name, -1);
    source.GetFilter(-1).FilterType = filterType;
    source.GetFilter(-1).Design();
    for (const std::string& tag : camTags) {
        auto cam = std::make_unique<BiquadCAM>();
        cam->camGuid = tag;
        cam->chipGuid = "CHIP-1";
        source.GetCamPtrArray(-1).Add(std::move(cam));
    }
    std::string text = source.SaveFilterInstance("FilterInstance", -1);
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
        text.end());
    return text;
}

class ImportTest : public testing::Test {
protected:
    void SetUp() override {
        ui.doc = &doc;
        doc.SetUi(&ui);
        doc.OnNewDocument();
        ui.targetChips = 0;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < doc.GetInstanceCount(); ++i)
            names.push_back(doc.GetInstanceName(i));
        return names;
    }

    RecordingUi ui;
    CKorvaneFilterDoc doc;
    StoredInstances kd20;
};

TEST_F(ImportTest, InstancesComeBackWithTheirCamsAndTheProgressIsShown) {
    kd20.tags = InstanceTag("lowpass", {"CAM-A"}) + InstanceTag("gone", {"CAM-X"}) +
                InstanceTag("bandpass", {"CAM-B", "CAM-C"}, 2);
    kd20.camsPresent = {"CAM-A", "CAM-B", "CAM-C"};
    doc.SetFitPlots(true);
    ASSERT_TRUE(doc.OnLoadFilterInstances(kd20));
    EXPECT_EQ(Names(), (std::vector<std::string>{"lowpass", "gone", "bandpass"}));
    EXPECT_EQ(doc.GetCamPtrArray(0).GetSize(), 1);
    EXPECT_EQ(doc.GetCamPtrArray(1).GetSize(), 0); // its CAMs have gone from KD20
    EXPECT_EQ(doc.GetCamPtrArray(2).GetSize(), 2);
    EXPECT_EQ(doc.GetInstanceGuid(2), "GUID-bandpass");
    EXPECT_EQ(doc.GetFilter(2).FilterType, 2);
    EXPECT_EQ(doc.GetActiveIndex(), 0);
    EXPECT_FALSE(doc.GetFitPlots());
    EXPECT_TRUE(ui.questions.empty()); // the document was not modified
    EXPECT_EQ(ui.targetChips, 0);
    const std::vector<std::string> progress = {"Analyzing Filter 1 of 3 (lowpass)",
                                               "Analyzing Filter 2 of 3 (gone)",
                                               "Analyzing Filter 3 of 3 (bandpass)"};
    const std::string found = "3 filters found and loaded into KorvaneFilter";
    EXPECT_EQ(kd20.statusBar, (std::vector<std::string>{"Searching for filters...", progress[0],
                                                        progress[1], progress[2], found}));
    const std::string& c = kd20.caption;
    EXPECT_EQ(kd20.captions,
              (std::vector<std::string>{c + " - Searching for filters...", c + " - " + progress[0],
                                        c + " - " + progress[1], c + " - " + progress[2], ""}));
    EXPECT_EQ(ui.statusTexts,
              (std::vector<std::string>{progress[0], progress[1], progress[2], found}));
    // Each instance with CAMs is shown for a moment (its parameters, realisation and the CAMs
    // read back), then all views are refreshed with the first one active.
    EXPECT_EQ(ui.updates, (std::vector<std::pair<std::string, std::string>>{
                              {"lowpass", "048"}, {"bandpass", "048"}, {"lowpass", "012345678"}}));
}

TEST_F(ImportTest, TheFirstInstanceWithCamsBecomesActive) {
    struct Case {
        std::set<std::string> present;
        int active;
        const char* found;
    };
    const Case cases[] = {
        {{"CAM-B"}, 1, "2 filters found and loaded into KorvaneFilter"},
        {{"CAM-A", "CAM-B"}, 0, "2 filters found and loaded into KorvaneFilter"},
        // No CAMs left at all: the instances stay, the first one active.
        {{}, 0, "2 filters found and loaded into KorvaneFilter"},
    };
    for (const Case& test : cases) {
        kd20 = StoredInstances();
        kd20.tags = InstanceTag("a", {"CAM-A"}) + InstanceTag("b", {"CAM-B"});
        kd20.camsPresent = test.present;
        doc.SetActiveFilterInstance(0);
        ASSERT_TRUE(doc.OnLoadFilterInstances(kd20));
        EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(doc.GetActiveIndex(), test.active) << test.present.size();
        EXPECT_EQ(kd20.statusBar.back(), test.found);
    }
    kd20 = StoredInstances();
    kd20.tags = InstanceTag("single", {"CAM-A"});
    kd20.camsPresent = {"CAM-A"};
    ASSERT_TRUE(doc.OnLoadFilterInstances(kd20));
    EXPECT_EQ(kd20.statusBar.back(), "One filter found and loaded into KorvaneFilter");
}

TEST_F(ImportTest, NoInstancesOrAFailureOfKd20LeaveAFreshDocument) {
    doc.SetInstanceName("mine", -1);
    ASSERT_TRUE(doc.OnLoadFilterInstances(kd20));
    EXPECT_EQ(Names(), std::vector<std::string>{"filt0"});
    EXPECT_TRUE(doc.GetFitPlots());
    EXPECT_EQ(ui.targetChips, 1);
    EXPECT_EQ(kd20.statusBar.back(), "No filters found");
    EXPECT_EQ(ui.statusTexts, std::vector<std::string>{"No filters found"});
    EXPECT_EQ(ui.updates.back().second, "012345678");

    // KD20 goes away during the read-back of the second instance.
    kd20 = StoredInstances();
    kd20.tags = InstanceTag("a", {"CAM-A"}) + InstanceTag("b", {"CAM-B"});
    kd20.camsPresent = {"CAM-A", "CAM-B"};
    kd20.failRefreshAt = 1;
    ui.updates.clear();
    ASSERT_TRUE(doc.OnLoadFilterInstances(kd20));
    EXPECT_EQ(Names(), std::vector<std::string>{"filt0"});
    EXPECT_EQ(doc.GetActiveIndex(), 0);
    EXPECT_EQ(ui.targetChips, 2);
    EXPECT_EQ(kd20.statusBar.back(), "");
    EXPECT_EQ(kd20.captions.back(), "");
    EXPECT_EQ(ui.updates.back(), (std::pair<std::string, std::string>{"filt0", "012345678"}));

    // Without a link nothing is read: the status bar cannot be set either.
    FilterDesigner& unlinked = Designer();
    ASSERT_FALSE(unlinked.IsLinked());
    EXPECT_FALSE(unlinked.HasDocument());
    EXPECT_THROW(unlinked.CollectInstanceTags(), DesignerError);
    ASSERT_TRUE(doc.OnLoadFilterInstances(unlinked));
    EXPECT_EQ(Names(), std::vector<std::string>{"filt0"});
}

TEST_F(ImportTest, AModifiedDocumentAsksFirst) {
    kd20.tags = InstanceTag("stored", {"CAM-A"});
    kd20.camsPresent = {"CAM-A"};
    doc.SetInstanceName("unsaved", -1);
    doc.SetModifiedFlag(true);
    ui.answer = false;
    EXPECT_FALSE(doc.OnLoadFilterInstances(kd20));
    EXPECT_EQ(ui.questions,
              std::vector<std::string>{"Warning, importing filters from KorvaneDesigner2\nwill "
                                       "remove any exisiting filters.\n\nDo you wish to continue "
                                       "the import?"});
    EXPECT_EQ(Names(), std::vector<std::string>{"unsaved"});
    EXPECT_TRUE(kd20.statusBar.empty());
    ui.answer = true;
    ASSERT_TRUE(doc.OnLoadFilterInstances(kd20));
    EXPECT_EQ(Names(), std::vector<std::string>{"stored"});
}

} // namespace
