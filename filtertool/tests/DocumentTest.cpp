// The .fd2 document: element tree, open and save, version check, old line formats, instance
// accessors and names, clock dividers and plot scale settings.
#include "filtertool/KorvaneFilterDoc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

// Stands in for the real user interface: message texts are kept in order of arrival and view
// updates are only counted. The icon and the update hint are ignored, so no test can tell an error
// message from a warning by its icon.
struct RecordingUi : FilterDocUi {
    std::vector<std::string> messages;
    int updates = 0;
    void ShowMessage(const std::string& text, MessageIcon) override { messages.push_back(text); }
    void UpdateAllViews(const FilterUpdateHint&) override { ++updates; }
};

// Binary mode keeps line endings as they are on disk, so comparing two results is a byte-for-byte
// comparison. A file that can't be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement.
    // OpenText depends on that, since it opens the same file right afterwards.
    std::ofstream(path, std::ios::binary) << text;
}

class DocumentTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name gives each test its own folder, so tests running in parallel
        // processes don't overwrite each other's in.fd2.
        dir = fs::temp_directory_path() /
              ("kfilter-doc-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The recorder is attached before the new document is made, so anything reported during
        // that step is recorded too. Tests that count messages after doing other work clear the
        // list first.
        doc.SetUi(&ui);
        doc.OnNewDocument();
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const char* name) const { return (dir / name).string(); }

    // Opens `text` as a file and returns whether it opened.
    bool OpenText(const std::string& text, const char* name = "in.fd2") {
        WriteFile(Path(name), text);
        return doc.OnOpenDocument(Path(name));
    }

    fs::path dir;
    // Declared before doc, so it is destroyed after doc. The document holds on to this object
    // through SetUi and must not outlive it.
    RecordingUi ui;
    CKorvaneFilterDoc doc;
};

// The expected bytes of a freshly made document. KV_TEST_DATA_DIR is a macro that the build must
// define as a string literal.
const std::string kGolden = std::string(KV_TEST_DATA_DIR) + "/tests/data/new-document.fd2";
} // namespace

TEST_F(DocumentTest, NewDocumentMatchesTheGoldenFileAndRoundTrips) {
    EXPECT_EQ(doc.GetTitle(), "DudurAva");
    ASSERT_TRUE(doc.OnSaveDocument(Path("new.fd2")));
    // A successful save gives the document the file's name without its folder; the failed save
    // further down leaves the title alone.
    EXPECT_EQ(doc.GetTitle(), "new.fd2");
    EXPECT_EQ(ReadFile(Path("new.fd2")), ReadFile(kGolden));
    // From here on the content comes from the golden file and not from OnNewDocument, so the
    // second save checks reader and writer together.
    ASSERT_TRUE(doc.OnOpenDocument(kGolden));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_TRUE(doc.OnSaveDocument(Path("again.fd2")));
    EXPECT_EQ(ReadFile(Path("again.fd2")), ReadFile(kGolden));
    // With false as the second argument the link state is left out, the same form that files on
    // disk have.
    EXPECT_EQ(doc.Save("KorvaneFilterDoc", false).find("InstanceState"), std::string::npos);
}

TEST_F(DocumentTest, CustomFilterKeepsTinyAndHugeCoefficients) {
    // The arguments run from the square term down to the constant. 1e-7 is the critical value:
    // written with six decimals, as the scale settings are (-90.000000), it would come back as 0.
    TransferFunction tf(std::make_unique<StandardBiquad>(Polynomial(1e-7, 0, 2.5e12),
                                                         Polynomial(1, 123.456789, 1e-7)));
    tf.AddSection(std::make_unique<Biquad>(Polynomial(0, 1, 0), Polynomial(0, 1, 1.0 / 3)));
    doc.GetFilter().SetCustomTransferFunction(tf);
    // The characters &, < and > have a meaning in the file format, so the name survives only if
    // the writer escapes them and the reader undoes it.
    doc.SetInstanceName("R&D <lab> filter");
    ASSERT_TRUE(doc.OnSaveDocument(Path("custom.fd2")));
    // Wipes the custom filter and the name first, so the values checked below can only have come
    // from the file.
    doc.OnNewDocument();
    ASSERT_TRUE(doc.OnOpenDocument(Path("custom.fd2")));
    EXPECT_EQ(doc.GetInstanceName(), "R&D <lab> filter");
    const TransferFunction& back = doc.GetFilter().GetTransferFunction();
    ASSERT_EQ(back.GetSectionCount(), 2);
    EXPECT_TRUE(back.GetBiquad(0).Numerator().Equals(Polynomial(1e-7, 0, 2.5e12)));
    EXPECT_TRUE(back.GetBiquad(0).Denominator().Equals(Polynomial(1, 123.456789, 1e-7)));
    EXPECT_TRUE(back.GetBiquad(1).Denominator().Equals(Polynomial(0, 1, 1.0 / 3)));
    EXPECT_EQ(back.GetBiquad(1).GetClassName(), "StandardBiquad"); // the type is not written

    // A designed filter is redesigned on opening: sections in its file are not read.
    std::string text = ReadFile(Path("custom.fd2"));
    size_t type = text.find("<FilterType>4</FilterType>");
    ASSERT_NE(type, std::string::npos);
    // Both strings are 26 characters long, so only the digit changes: type 4, the custom filter,
    // becomes type 0, low pass, while the two saved sections stay in the text.
    text.replace(type, 26, "<FilterType>0</FilterType>");
    ASSERT_TRUE(OpenText(text));
    // An order-3 design needs one second-order and one first-order section, which makes 2.
    EXPECT_EQ(doc.GetFilter().GetTransferFunction().GetSectionCount(), 2); // the order-3 design
}

TEST_F(DocumentTest, RefusedFilesRestoreThePreviousDocument) {
    // A marker that differs from the default name. Finding it after a refused file shows that the
    // old document came back, not that a new one was made.
    doc.SetInstanceName("kept");
    struct Row {
        std::string text;
        std::string message;
    } rows[] = {
        {"<KorvaneFilterVersion>2.6.0.7</KorvaneFilterVersion>\n<EarliestVersion>2.4.2.0</"
         "EarliestVersion>\n",
         "No valid filter instances found."},
        {"<KorvaneFilterVersion>2.6.0.7</KorvaneFilterVersion>\n",
         "Unrecognized data format. (EarliestVersion Tag Missing)"},
        {"<KorvaneFilterVersion>3.1</KorvaneFilterVersion>\n<EarliestVersion>3.0.0.0</"
         "EarliestVersion>\n",
         "Unable to load filter file.  This file requires version 3.0.0.0 or later of "
         "KorvaneFilter to load.\n\n"
         "Your current version: 2.6.0.7\n\nPlease download the latest version of KorvaneFilter "
         "from www.korvane.com."},
        {"", "File is empty - file open aborted."},
        {" V200 \r\n1\r\n", "Corrupted file and/or invalid file format."},
        {"garbage", "Corrupted file and/or invalid file format."},
    };
    for (const Row& row : rows) {
        ui.messages.clear();
        EXPECT_FALSE(OpenText(row.text));
        // Exactly one message for each refusal: the reason and the cancel notice arrive as one
        // text, not as two boxes.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], row.message + "\n\nFile open cancelled for " + Path("in.fd2"));
        EXPECT_EQ(doc.GetInstanceCount(), 1);
        EXPECT_EQ(doc.GetInstanceName(), "kept");
        EXPECT_TRUE(doc.IsReady());
    }
    ui.messages.clear();
    EXPECT_FALSE(doc.OnOpenDocument(Path("missing.fd2")));
    ASSERT_EQ(ui.messages.size(), 1u);
    // Files that can't be opened get their own message with the system error number and without
    // the cancel notice. 2 and 21 are ENOENT and EISDIR on Linux, so the expected texts depend on
    // the platform.
    EXPECT_EQ(ui.messages[0], "Can't open file " + Path("missing.fd2") + ", error = 2\n");
    // A folder is no document (it would open as an empty stream).
    ui.messages.clear();
    fs::create_directories(dir / "folder.fd2");
    EXPECT_FALSE(doc.OnOpenDocument(Path("folder.fd2")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Can't open file " + Path("folder.fd2") + ", error = 21\n");
    EXPECT_EQ(doc.GetInstanceName(), "kept");
}

TEST_F(DocumentTest, FailedSaveReportsAndKeepsTheDocument) {
    std::string path = Path("no-such-folder/x.fd2");
    ui.messages.clear();
    EXPECT_FALSE(doc.OnSaveDocument(path));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "Can't save file " + path + ", error = 2\n");
    // The title changes only once the save has succeeded, so a failed save doesn't leave the
    // document named after a file that doesn't exist.
    EXPECT_EQ(doc.GetTitle(), "DudurAva");
    EXPECT_TRUE(doc.IsReady());
    EXPECT_TRUE(fs::is_empty(dir)); // no temporary file left behind
}

TEST_F(DocumentTest, VersionsCompareFieldByFieldAsNumbers) {
    EXPECT_LT(CompareVersions("2.4.2.0", "2.6.0.7"), 0);
    // Compared as text, "2.10" would sort before "2.9" because 1 comes before 9. As numbers 10 is
    // greater than 9.
    EXPECT_GT(CompareVersions("2.10.0.0", "2.9.0.0"), 0);
    // Fields that are missing at the end count as 0, so the short form equals 2.6.0.0.
    EXPECT_EQ(CompareVersions("2.6", "2.6.0.0"), 0);
    EXPECT_GT(CompareVersions("3.0.0.0", "2.6.0.7"), 0);
}

// The middle way between success and refusal: the file opens and returns true, yet a warning is
// shown. Only the active index is wrong here, and both instances are usable.
TEST_F(DocumentTest, PartialLoadKeepsTheInstancesWithAWarning) {
    doc.AddFilterInstance();
    std::string text = doc.Save("KorvaneFilterDoc", false);
    size_t pos = text.find("<ActiveFilterInstance>0<");
    ASSERT_NE(pos, std::string::npos);
    // The searched text is 24 characters long. Index 5 doesn't exist in a document with two
    // instances, so the reader falls back to 0, as checked below.
    text.replace(pos, 24, "<ActiveFilterInstance>5<");
    ui.messages.clear();
    EXPECT_TRUE(OpenText(text));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "Input file is malformed - design partially loaded.  Please check your design and "
              "re-save file to fix any errors.");
    EXPECT_EQ(doc.GetInstanceCount(), 2);
    EXPECT_EQ(doc.GetActiveIndex(), 0);
    EXPECT_TRUE(doc.GetFitPlots());
}

TEST_F(DocumentTest, TruncatedFilesNeverBreakTheReader) {
    std::string text = ReadFile(kGolden);
    // Starts with the empty file and cuts 7 bytes later each time, so the cuts fall inside tags,
    // values and between lines.
    for (size_t n = 0; n < text.size(); n += 7) {
        // The result is ignored on purpose, since a prefix may be refused or partly loaded. What
        // must hold in both cases is that at least one instance exists and that -1, the active
        // one, is valid.
        OpenText(text.substr(0, n));
        ASSERT_GE(doc.GetInstanceCount(), 1);
        ASSERT_TRUE(doc.IsValidIndex(-1));
    }
    // Hostile numbers: a huge polynomial order and a huge order estimate.
    std::string hostile = text;
    // Replaces the 17-character opening tag with a complete element, and the old value ends up
    // behind a stray <x>. A ratio this close to 1 makes order formulas explode: the Butterworth
    // one divides by the logarithm of the ratio, about 1e-10.
    hostile.replace(hostile.find("<TransitionRatio>"), 17,
                    "<TransitionRatio>1.0000000001</TransitionRatio><x>");
    OpenText(hostile);
    EXPECT_EQ(doc.GetInstanceCount(), 1);

    // Millions of siblings would keep the substring reader busy for hours: the reader stops
    // after a thousand, and a file far larger than any document is refused outright.
    std::string many = "<KorvaneFilterVersion>2.6.0.7</KorvaneFilterVersion>\n"
                       "<EarliestVersion>2.4.2.0</EarliestVersion>\n<FilterInstanceArray>\n";
    // The content "x" is no proper instance, but such entries still count, so the cap can be
    // tested with short text.
    for (int i = 0; i < 5000; ++i)
        many += "<FilterInstance>x</FilterInstance>\n";
    ui.messages.clear();
    EXPECT_TRUE(OpenText(many + "</FilterInstanceArray>\n"));
    EXPECT_EQ(doc.GetInstanceCount(), XmlSerialize::kMaxRepeated);
    ASSERT_EQ(ui.messages.size(), 1u); // the partial-load warning
    ui.messages.clear();
    // One byte over the limit, and nothing but spaces. The message names the size and not a
    // corrupted format.
    EXPECT_FALSE(OpenText(std::string(CKorvaneFilterDoc::kMaxFileSize + 1, ' ')));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "File is too large to be a KorvaneFilter document.\n\nFile open cancelled for " +
                  Path("in.fd2"));
}

TEST_F(DocumentTest, OldLineFormats) {
    // Band pass, Chebyshev: ripple 0.5 dB, stop band 0.8 to 1.6 kHz, pass band 0.9 to 1.2 kHz,
    // gain 6 dB, 40 dB.
    const char* lines[] = {"V200 KorvaneFilter",
                           "0.5",
                           "0.8",
                           "1.6",
                           "0.9",
                           "1.2",
                           "6",
                           "0",
                           "40",
                           "1",
                           "2",
                           "0",
                           "1",
                           "1",
                           "0",
                           "1",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0",
                           "1",
                           "x",
                           "0"};
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + "\r\n";
    ASSERT_TRUE(OpenText(text, "old.fd1"));
    // These files carry no version tag, so this fixed text takes the place of the writer's
    // version.
    EXPECT_EQ(doc.GetWriterVersion(), "PRE_XML");
    const ApproximationData& a = doc.GetFilter().GetApproximationData();
    EXPECT_EQ(a.FilterType, kBandPass);
    EXPECT_EQ(a.FilterApproximationType, kChebyshev);
    // The file gives kHz and the document holds Hz. The centre is the geometric mean of the pass
    // band edges, about 1039.2 Hz, not the midpoint 1050.
    EXPECT_NEAR(a.CenterFreq, std::sqrt(1200.0 * 900.0), 1e-9);
    EXPECT_NEAR(a.Bandwidth, 300, 1e-9);
    // Stop band width over pass band width: (1.6 - 0.8) kHz is 800 Hz and (1.2 - 0.9) kHz is 300
    // Hz, so about 2.667.
    EXPECT_NEAR(a.TransitionRatio, 800.0 / 300.0, 1e-12);
    EXPECT_EQ(a.PassBandGain, 6);
    EXPECT_EQ(doc.GetMagnitudeScaleSettings().Mode, 1);
    EXPECT_EQ(doc.GetPhaseScaleSettings().Mode, 1);
    EXPECT_EQ(doc.GetDelayScaleSettings().Mode, 0);
    EXPECT_FALSE(doc.GetClockData().AutoClock);
    EXPECT_GT(doc.GetFilter().GetTransferFunction().GetSectionCount(), 1);
}

// Every filter type of the older formats: which edge becomes which number, the high-pass
// swap of a file with a line 22, codes out of range, and the plot modes.
TEST_F(DocumentTest, OldLineFormatsOfEveryType) {
    // lines[0] is the ripple, and lines[1] to lines[4] are the edges A, B, C and D in kHz. The
    // band stop row has A 0.9, B 1.1, C 0.7 and D 1.4, so the ratio is 700 / 200 = 3.5 and the
    // bandwidth is the stop width, 200 Hz. Low and high pass rows expect 250 although their lines
    // give no width.
    struct Row {
        const char* tag;
        std::vector<std::string> lines; // lines 2 to 24; missing ones are empty
        int type, approximation;
        double centre, ratio, bandwidth;
        int magnitudeMode, phaseMode, delayMode;
        bool autoClock;
    } rows[] = {
        // Low pass: corner C (1 kHz), stop edge A (2 kHz).
        {"V100 ",
         {"1", "2", "0", "1", "0", "0", "0", "40", "3", "0", "0",
          "0", "0", "0", "0", "1", "0", "0", "0",  "0", "0"},
         kLowPass,
         kElliptic,
         1000,
         2,
         250,
         2,
         0,
         1,
         true},
        // High pass with a line 22: A and B, C and D change places, so the corner is C (1 kHz)
        // and the stop edge A (0.5 kHz).
        {"V014 ",
         {"0.5", "0.5", "2", "1", "3", "0", "0", "30", "0", "1", "1", "0",
          "1",   "0",   "0", "0", "0", "0", "0", "0",  "1", "x", "0"},
         kHighPass,
         kButterworth,
         1000,
         2,
         250,
         0,
         2,
         0,
         false},
        // Band stop: centre sqrt(B A), pass width D - C, stop width B - A.
        {"V200 ",
         {"1", "0.9", "1.1", "0.7", "1.4", "0", "0", "40", "4", "3", "0", "1", "0", "0", "1"},
         kBandStop,
         kBessel,
         std::sqrt(990000.0),
         3.5,
         200,
         1,
         1,
         1,
         true},
        // Codes out of range read as 0: a Butterworth low pass.
        {"V200 ",
         {"1", "2", "0", "1", "0", "0", "0", "40", "7", "-1"},
         kLowPass,
         kButterworth,
         1000,
         2,
         250,
         2,
         2,
         1,
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tag + r.lines[0] + " " + r.lines[1]);
        std::string text = std::string(r.tag) + "KorvaneFilter\r\n";
        for (const std::string& line : r.lines)
            text += line + "\r\n";
        ui.messages.clear();
        ASSERT_TRUE(OpenText(text, "old.fd1"));
        // Short files and codes out of range are accepted without a word, unlike the partial load
        // of the newer format.
        EXPECT_TRUE(ui.messages.empty());
        const ApproximationData& a = doc.GetFilter().GetApproximationData();
        EXPECT_EQ(a.FilterType, r.type);
        EXPECT_EQ(a.FilterApproximationType, r.approximation);
        EXPECT_NEAR(a.CenterFreq, r.centre, 1e-9);
        EXPECT_NEAR(a.TransitionRatio, r.ratio, 1e-12);
        EXPECT_NEAR(a.Bandwidth, r.bandwidth, 1e-9);
        EXPECT_EQ(a.PassBandRipple, std::stod(r.lines[0]));
        EXPECT_EQ(doc.GetMagnitudeScaleSettings().Mode, r.magnitudeMode);
        EXPECT_EQ(doc.GetPhaseScaleSettings().Mode, r.phaseMode);
        EXPECT_EQ(doc.GetDelayScaleSettings().Mode, r.delayMode);
        EXPECT_EQ(doc.GetClockData().AutoClock, r.autoClock);
        EXPECT_EQ(doc.GetInstanceCount(), 1);
    }
}

// The front end's settings pages describe nested content indented by tabs; such a file reads
// exactly like the writer's own form.
TEST_F(DocumentTest, IndentedDocumentsReadLikeTheWritersForm) {
    std::istringstream golden(ReadFile(kGolden));
    std::string indented;
    int depth = 0;
    for (std::string line; std::getline(golden, line);) {
        // Break the inline scale settings into one element per line first.
        size_t split;
        // Splits only where an opening tag is directly followed by another tag. In "<a>1</a><b>" a
        // closing tag comes before the split point, so the loop stops. Finding "><" first also
        // guarantees that line[1] exists.
        while ((split = line.find("><")) != std::string::npos && line[1] != '/' &&
               line.find("</") > split) {
            // The opening tag gets a line of its own, and the depth grows after its tabs are
            // written, so the rest of the line is indented one level deeper.
            indented += std::string(depth++, '\t') + line.substr(0, split + 1) + "\n";
            line = line.substr(split + 1);
        }
        // The depth drops before the line is written, so a closing tag lines up with its opening
        // tag.
        if (line.rfind("</", 0) == 0)
            --depth;
        // A negative depth would turn into a huge unsigned count in the string constructor, hence
        // the floor at 0.
        indented += std::string(std::max(depth, 0), '\t') + line + "\n";
        // A line without a closing tag has opened an element, so what follows belongs one level
        // deeper. "<a>1</a>" leaves the depth as it is.
        if (line.find("</") == std::string::npos)
            ++depth;
    }
    // Makes sure the rewriting worked, with nesting five levels deep. Otherwise the test could
    // pass on text that was hardly indented.
    ASSERT_NE(indented.find("\t\t\t\t\t<Start>-90.000000</Start>\n"), std::string::npos);
    ASSERT_TRUE(OpenText(indented));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_TRUE(doc.OnSaveDocument(Path("again.fd2")));
    EXPECT_EQ(ReadFile(Path("again.fd2")), ReadFile(kGolden));
}

TEST_F(DocumentTest, LinkStateTravelsOnlyWithTheStateFlag) {
    FilterInstance& instance = doc.GetFilterInstance();
    instance.instanceIndex = 3;
    instance.instanceGuid = "0A1B";
    instance.chipGuids = {"C1", "C2"};
    auto cam = std::make_unique<BiquadCAM>();
    cam->camGuid = "CAM1";
    cam->chipGuid = "C1";
    instance.realisedCams.Add(std::move(cam));
    auto old = std::make_unique<BiquadCAM>();
    old->camGuid = "OLD";
    // NoLongerUsed() gives a list that can be filled, while GetNoLongerUsed(), used below, returns
    // a pointer that has to be checked for null.
    instance.realisedCams.NoLongerUsed().Add(std::move(old));

    // Without a second argument the link state is included, which is the opposite of the form used
    // for files.
    std::string xml = doc.SaveFilterInstance("FilterInstance");
    EXPECT_NE(
        xml.find(
            "<InstanceState>\n<InstanceIndex>3</InstanceIndex>\n<InstanceGUID>0A1B</InstanceGUID>\n"
            "<ChipGUID>C1</ChipGUID>\n<ChipGUID>C2</ChipGUID>\n<RealizedCamGuids>\n<CamGuids>\n"
            "<CAMGuid>CAM1</CAMGuid>\n<ChipGuid>C1</ChipGuid>\n</CamGuids>\n<NoLongerUsedCams>\n"),
        std::string::npos);
    FilterInstance copy;
    XmlSerialize outer(xml);
    // Load expects the text inside the element, so the outer tag is taken off first. The true flag
    // asks for the link state to be read as well.
    ASSERT_TRUE(copy.Load(outer.GetElementText("FilterInstance"), true));
    EXPECT_EQ(copy.instanceIndex, 3);
    EXPECT_EQ(copy.instanceGuid, "0A1B");
    EXPECT_EQ(copy.chipGuids, (std::vector<std::string>{"C1", "C2"}));
    ASSERT_EQ(copy.realisedCams.GetSize(), 1);
    EXPECT_EQ(copy.realisedCams.GetAt(0).camGuid, "CAM1");
    ASSERT_NE(copy.realisedCams.GetNoLongerUsed(), nullptr);
    EXPECT_EQ(copy.realisedCams.GetNoLongerUsed()->GetAt(0).camGuid, "OLD");
    // Read without the flag the link state stays default; read with it, a text that lacks it fails.
    FilterInstance plain;
    EXPECT_TRUE(plain.Load(XmlSerialize(xml).GetElementText("FilterInstance"), false));
    EXPECT_EQ(plain.instanceIndex, 0);
    std::string fileForm =
        XmlSerialize(instance.Save("FilterInstance", false)).GetElementText("FilterInstance");
    // With the flag set the link state is required, so Load reports failure instead of quietly
    // keeping defaults.
    EXPECT_FALSE(FilterInstance().Load(fileForm, true));
}

TEST_F(DocumentTest, InstanceAccessorsAndNames) {
    // The return value is the new instance's index. A new document already has instance 0, so the
    // first one added is 1.
    EXPECT_EQ(doc.AddFilterInstance(), 1);
    EXPECT_EQ(doc.AddFilterInstance(), 2);
    EXPECT_EQ(doc.GetInstanceName(2), "filt2");
    EXPECT_EQ(doc.SetActiveFilterInstance(1), 1);
    // An index that doesn't exist is ignored, and the call returns the index that is still active.
    EXPECT_EQ(doc.SetActiveFilterInstance(7), 1);
    EXPECT_EQ(&doc.GetFilter(-1), &doc.GetFilter(1));
    EXPECT_EQ(&doc.GetFilter(4), &doc.GetFilter(1)); // above the count: the active one
    EXPECT_FALSE(doc.IsValidIndex(3));
    EXPECT_TRUE(doc.IsValidIndex(-1));
    // The boundary differs from the line above: with three instances, 4 falls back to the active
    // one but 3 throws. Callers can't rely on a bad index being caught.
    EXPECT_THROW(doc.GetFilter(3), InvalidArgumentError); // equal to the count
    try {
        doc.GetInstanceName(3);
    } catch (const KvError& e) {
        EXPECT_STREQ(e.what(), "Filter instance 3 does not exist (the document has 3).");
    }

    doc.SetInstanceName("filt0", 2);
    // Counts up from 0 until a number is free.
    EXPECT_EQ(doc.GetInstances().MakeNameUnique(2), "filt2"); // filt0 and filt1 are taken
    doc.SetInstanceName("abc7", 1);
    doc.SetInstanceName("abc7", 2);
    // The trailing digits are dropped and counting restarts at 0, so a second abc7 becomes abc0,
    // not abc8.
    EXPECT_EQ(doc.GetInstances().MakeNameUnique(2), "abc0");
    // An index without an instance gives an empty name here and no exception.
    EXPECT_EQ(doc.GetInstances().MakeNameUnique(9), "");

    EXPECT_THROW(doc.RemoveFilterInstance(3), InvalidArgumentError); // equal to the count
    EXPECT_TRUE(doc.RemoveFilterInstance(0));                        // before the active one
    // The active instance moved from index 1 to 0 when the one before it went away. The index
    // follows it, so the same instance, abc7, stays active.
    EXPECT_EQ(doc.GetActiveIndex(), 0);
    EXPECT_EQ(doc.GetInstanceName(), "abc7");
    EXPECT_TRUE(doc.RemoveFilterInstance(-1)); // the active one
    EXPECT_EQ(doc.GetActiveIndex(), 0);
    // The count covers the whole test since SetUp, not just the last removal.
    EXPECT_EQ(ui.updates, 1);
    EXPECT_EQ(doc.GetInstanceCount(), 1);
}

TEST(FilterInstanceArray, DuplicateNamesAreRenamed) {
    FilterInstanceArray a;
    a.Add(std::make_unique<FilterInstance>());
    a.Add(std::make_unique<FilterInstance>());
    EXPECT_TRUE(a.IsNameUsed("filt0", 0));
    EXPECT_EQ(a.MakeNameUnique(1), "filt1");
    // The previous call has renamed the second instance to filt1, so filt0 now belongs to instance
    // 0 alone. An instance's own name doesn't count as taken, and it keeps it.
    EXPECT_EQ(a.MakeNameUnique(0), "filt0");
}

// Every mode of every scale with its unit and name; one past the last mode is mode 0 again.
TEST(ScaleSettings, EveryModeItsUnitAndName) {
    struct Row {
        ScaleSettings* scale;
        int mode;
        const char* unit;
        const char* name;
    };
    FrequencyScaleSettings f;
    MagnitudeScaleSettings m;
    PhaseScaleSettings p;
    DelayScaleSettings d;
    ImagAxisScaleSettings im;
    RealAxisScaleSettings re;
    // The row with mode -1 covers the other end of the range: a negative mode also reads as mode
    // 0.
    const Row rows[] = {
        {&f, 0, "Hz", "Log Scale"},         {&f, 1, "Hz", "Linear Scale"},
        {&f, 2, "Hz", "Log Scale"},         {&m, 0, "dB", "Decibels"},
        {&m, 1, "V/V", "Volts per Volt"},   {&m, 2, "", "Off"},
        {&m, 3, "dB", "Decibels"},          {&p, 0, "rad", "Radians"},
        {&p, 1, "deg", "Degrees"},          {&p, 2, "", "Off"},
        {&p, 3, "rad", "Radians"},          {&d, 0, "s", "Group Delay"},
        {&d, 1, "", "Off"},                 {&d, 2, "s", "Group Delay"},
        {&im, 0, "j (rad/s)", "rad/s (w)"}, {&im, 1, "j (Hz)", "Hz (f)"},
        {&im, 2, "j (rad/s)", "rad/s (w)"}, {&re, 0, "rad/s", "rad/s (w)"},
        {&re, 1, "Hz", "Hz (f)"},           {&re, 2, "rad/s", "rad/s (w)"},
        {&m, -1, "dB", "Decibels"},
    };
    for (const Row& r : rows) {
        r.scale->Mode = r.mode;
        EXPECT_EQ(r.scale->GetUnitText(), r.unit) << r.name << " " << r.mode;
        // Asking for a text can change Mode itself, as the next test shows, so the mode is set
        // again to let GetModeName meet the raw value too.
        r.scale->Mode = r.mode;
        EXPECT_EQ(r.scale->GetModeName(), r.name) << r.unit << " " << r.mode;
    }
}

TEST(ScaleSettings, ModesTextsAndDefaults) {
    FrequencyScaleSettings f;
    // Mode 5 is reset to 0, not wrapped around: with two modes, 5 modulo 2 would give 1, the
    // linear scale. The getter writes the corrected value back into Mode.
    f.Mode = 5;
    EXPECT_EQ(f.GetModeName(), "Log Scale");
    EXPECT_EQ(f.Mode, 0);
    MagnitudeScaleSettings m;
    m.Mode = 2;
    MagnitudeScaleSettings back;
    // Mode 2 is the highest valid magnitude mode, "Off", and must come back as itself, not be
    // corrected to 0.
    ASSERT_TRUE(back.Load(XmlSerialize(m.Save("M", false)).GetElementText("M"), false));
    EXPECT_EQ(back.Mode, 2);
    EXPECT_EQ(back.GetUnitText(), "");
    EXPECT_EQ(back.Start, -90);
    PhaseScaleSettings p;
    ASSERT_TRUE(p.Load("<Start>1</Start>", false));
    EXPECT_FALSE(p.WrapPhase);
    EXPECT_EQ(p.Stop, 1); // reading defaults are not construction defaults
    MagnitudeScaleSettings noLines;
    // Set to the opposite of the expected result, to show that a field missing from the text is
    // overwritten with its reading default and doesn't keep its old value.
    noLines.ShowParameterLines = false;
    ASSERT_TRUE(noLines.Load("<Mode>1</Mode>", false));
    EXPECT_TRUE(noLines.ShowParameterLines);
    EXPECT_EQ(noLines.GetUnitText(), "V/V");
    // An empty text is a failure, while a text with a single field is enough to succeed.
    EXPECT_FALSE(noLines.Load("", false));
    ImagAxisScaleSettings im;
    // A new imaginary axis scale starts in mode 1, Hz, so the unit differs from that of mode 0.
    EXPECT_EQ(im.GetUnitText(), "j (Hz)");
    RealAxisScaleSettings re;
    re.Mode = 0;
    EXPECT_EQ(re.GetModeName(), "rad/s (w)");
}

TEST(ClockData, TargetClockAndDividers) {
    const double twoPi = 6.283185307179586;
    // Builds a filter with a single section. The filters are kept in named variables below because
    // each ClockData works on the filter it was given.
    auto filterWith = [&](Polynomial num, Polynomial den) {
        Filter f;
        f.SetCustomTransferFunction(TransferFunction(std::make_unique<StandardBiquad>(num, den)));
        return f;
    };
    // The denominator is s + 2 pi 1000, one real pole at 1 kHz. The target is 100 times that, 100
    // kHz.
    Filter onePole = filterWith(Polynomial(0, 0, 1), Polynomial(0, 1, twoPi * 1000)); // 1 kHz
    ClockData c(onePole);
    EXPECT_NEAR(c.TargetClock(), 100000, 1e-6);
    int p = 0, q = 0;
    c.ChooseClockDividers(16e6, -1, p, q);
    // 16 MHz divided by 160 and by 1 is exactly the 100 kHz target.
    EXPECT_EQ(p, 160);
    EXPECT_EQ(q, 1);

    Filter fast = filterWith(Polynomial(0, 0, 1), Polynomial(0, 1, twoPi * 50000)); // T = 5 MHz
    ClockData cf(fast);
    cf.ChooseClockDividers(16e6, 4e6, p, q);
    // The target of 5 MHz lies above the 4 MHz passed in, and both dividers come out as 1.
    EXPECT_EQ(p, 1);
    EXPECT_EQ(q, 1);

    // Zeros three times the pole frequency lower the oversampling limit to 10.
    double w = twoPi * 1000;
    // The constant 9 w² puts the zeros at 3 w, or 3 kHz, against poles at 1 kHz.
    Filter notch = filterWith(Polynomial(1, 0, 9 * w * w), Polynomial(1, w / 2, w * w));
    ClockData cn(notch);
    // The base is the geometric mean of pole and zero frequency, sqrt(1000 * 3000) or about 1732
    // Hz. Times 10 that gives a target of about 17320.5 Hz.
    EXPECT_NEAR(cn.TargetClock(), std::sqrt(std::sqrt(1000.0 * 1000 * 3000 * 3000)) * 10, 1e-6);

    ClockData copy = c;
    // Had the filter been taken over as well, the target would be about 17320.5 Hz. It stays at
    // the 100 kHz of the one-pole filter that the copy was constructed with.
    copy = cn; // assignment keeps its own filter
    EXPECT_NEAR(copy.TargetClock(), 100000, 1e-6);
}
