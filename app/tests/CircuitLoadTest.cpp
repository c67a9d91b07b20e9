// Loading damaged and older circuit files: each kind of damage opens with its
// report or is refused with the system's message, never a crash.
#include "app/tests/CircuitFixture.h"

#include <cmath>
#include <fstream>
#include <functional>

#include "document/SharedUtilities.h"
#include "foundation/Compression.h"
#include "foundation/TextHelpers.h"

namespace {

const std::string kNotCompatible =
    "\\cf10ERROR\\cf0  - This file is corrupted and / or not compatible with the current version "
    "of KorvaneDesigner.";

class CircuitLoadTest : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        BuildFirstFamily();
        sheet->Paint();
        good = cStdioFileArray::SplitIntoLines(Join(BuildCircuitLines(*sheet)));
        before = CountObjects();
    }
    static std::string Join(const LineArray& lines) {
        std::string text;
        for (const std::string& l : lines)
            text += l;
        return text;
    }
    // Writes the lines (stored form) and opens them.
    OpenResult Open(const LineArray& lines, const std::string& name = "case.kd2") {
        std::string path = Scratch(name);
        EXPECT_TRUE(WriteCompressedLines(path, lines));
        return OpenCircuit(*sheet, path);
    }
    // The index of the first line that begins with the text.
    std::size_t Find(const LineArray& lines, const std::string& start, std::size_t from = 0) {
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0)
                return i;
        ADD_FAILURE() << "no line begins with " << start;
        return 0;
    }
    // Changes the variables of the k-th block of that name and writes the block
    // again with a matching checksum.
    void EditBlock(LineArray& lines, const std::string& name, int k,
                   const std::function<void(GenericVariableList&)>& edit, std::size_t from = 0) {
        std::size_t open = from;
        for (int seen = 0;; ++open) {
            ASSERT_LT(open, lines.size()) << "no block " << name;
            if (lines[open] == "SAVED_VARIABLES: \"" + name + "\"\n" && seen++ == k)
                break;
        }
        std::size_t close = Find(lines, "ENDSAVED_VARIABLES:", open);
        GenericVariableList v;
        v.Read(lines, static_cast<int>(open), static_cast<int>(close + 1));
        edit(v);
        LineArray block = v.ToLines(name);
        lines.erase(lines.begin() + static_cast<long>(open),
                    lines.begin() + static_cast<long>(close + 1));
        lines.insert(lines.begin() + static_cast<long>(open), block.begin(), block.end());
    }
    LineArray WithVersion(const std::string& version) {
        LineArray lines = good;
        lines[0] = "KD20_VERSION: \"" + version + "\" \n";
        return lines;
    }

    LineArray good;
    Counts before;
};

TEST_F(CircuitLoadTest, VersionChecks) {
    struct Row {
        std::string version;
        std::string report; // "" loads
    } rows[] = {
        {"2.0.15", LoadReport(kNotCompatible)},
        {"2.5", LoadReport(kNotCompatible)},
        {"2.x.1", LoadReport(kNotCompatible)},
        {"2.5.2", LoadReport("This circuit must be read with KorvaneDesigner \\cf3version 2.5.2 "
                             "\\cf0 or later.\\par\nYou are currently running \\bversion " +
                             sheet->GetProgramVersion() +
                             "\\b0.\n\nPlease upgrade to the latest version of KorvaneDesigner.")},
        // The version line is checked against INFO1: an edited version fails.
        {"2.0.16", LoadReport("\\par\n This File is Corrupted \\par\n\\par\n\\cf10 ERROR \\cf0  - "
                              "This circuit file cannot be loaded. Loading has been aborted")},
        {"2.5.1", ""},
    };
    for (const Row& row : rows) {
        OpenResult r = Open(WithVersion(row.version));
        EXPECT_EQ(r.report, row.report) << row.version;
    }
    // Without INFO1 the digest check is skipped and 2.0.16 loads.
    LineArray lines = WithVersion("2.0.16");
    EditBlock(
        lines, "stateVariables", 0, [](GenericVariableList& v) { v.Remove("INFO1"); },
        Find(lines, "BEGIN_KD20_VIEWSAVE:"));
    OpenResult opened = Open(lines);
    EXPECT_TRUE(opened.Ok()) << opened.report;
    EXPECT_EQ(messages.shown.back().text, "INFO1 GenericVariableCollection item missing");
    // No version line before the first keyword.
    lines = good;
    lines.erase(lines.begin());
    EXPECT_EQ(Open(lines).report, LoadReport(kNotCompatible));
}

TEST_F(CircuitLoadTest, SectionBalance) {
    const std::string corrupted =
        LoadReport("\\cf10ERROR\\cf0  - Unable to read circuit from corrupted file: \\par\n" +
                   EscapeRtfText(Scratch("case.kd2")) + "\\par\n");
    LineArray extra = good;
    extra.insert(extra.begin() + 5, "ENDSYMBOL:\n");
    EXPECT_EQ(Open(extra).report, corrupted) << "one ENDSYMBOL: too many";
    LineArray unclosed = good;
    unclosed.erase(unclosed.begin() + static_cast<long>(Find(unclosed, "ENDMODULE:")));
    EXPECT_EQ(Open(unclosed).report, corrupted) << "a MODULE: without ENDMODULE:";
    LineArray indented = good;
    indented.insert(indented.begin() + 5, " MODULE:\n");
    EXPECT_NE(Open(indented).report, corrupted) << "a blank before MODULE: is not counted";
}

TEST_F(CircuitLoadTest, NoCamAndGarbage) {
    LineArray lines = {good[0], good[1]};
    std::size_t view = Find(good, "BEGIN_KD20_VIEWSAVE:");
    lines.insert(lines.end(), good.begin() + static_cast<long>(view), good.end());
    EXPECT_EQ(Open(lines).report, LoadReport("\\cf10ERROR\\cf0  - Unable to read CAM from file " +
                                             EscapeRtfText(Scratch("case.kd2")) + "\\par\n"));

    // Truncated compressed data, garbage, an empty file: refused, nothing left.
    std::string path = Scratch("bad.kd2");
    ByteBuffer packed = PackText(Join(good));
    auto write = [&](const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        return OpenCircuit(*sheet, path);
    };
    std::string half(reinterpret_cast<const char*>(packed.data()), packed.size() / 2);
    EXPECT_EQ(write(half).report, LoadReport(kNotCompatible));
    EXPECT_EQ(write(std::string(5000, '\x9C')).report, LoadReport(kNotCompatible));
    EXPECT_EQ(write("").report, LoadReport(kNotCompatible));
    EXPECT_EQ(OpenCircuit(*sheet, Scratch("bad.txt")).report, LoadReport("Invalid file type."));
}

TEST_F(CircuitLoadTest, CoordinateScaleOfOlderFiles) {
    struct Row {
        std::string widthLine;
        double scale;
    } rows[] = {
        {"", 1.0},
        {"Chip_width  40.0\n", 0.5},
        {"Chip_width  0\n", 1.0},
        {"Chip_width  wide\n", 1.0},
    };
    for (const Row& row : rows) {
        LineArray lines = good;
        if (!row.widthLine.empty())
            lines.insert(lines.end() - 2, row.widthLine);
        std::string path = Scratch("scale.kd2");
        ASSERT_TRUE(WriteCompressedLines(path, lines));
        sheet->ResetForNewCircuit();
        EXPECT_TRUE(LoadCircuitFile(*sheet, path).empty()) << row.widthLine;
        EXPECT_DOUBLE_EQ(sheet->GetLayer().GetFileCoordinateScale(), row.scale) << row.widthLine;
    }
}

TEST_F(CircuitLoadTest, DamagedWiresAndNets) {
    // A wire whose end names no contact is removed after the load.
    LineArray lines = good;
    std::size_t side = Find(lines, "\"Side1OfWire\"");
    lines[side] = "\"Side1OfWire\" INTEGER_VARIABLE: 64000\n";
    OpenResult r = Open(lines);
    ASSERT_TRUE(r.Ok()) << r.report;
    EXPECT_EQ(CountObjects().wires, before.wires - 1);
    EXPECT_EQ(CountObjects().nodes, before.nodes);

    // A net block whose checksum fails is dropped with its wires, and the
    // user is told; the other nets load.
    lines = good;
    std::size_t mesh = Find(lines, "\"MeshName\"");
    lines[mesh] = "\"MeshName\" STRING_VARIABLE: edited\n";
    r = Open(lines);
    ASSERT_TRUE(r.Ok()) << r.report;
    EXPECT_TRUE(Singleton<WireMeshManager>::Instance().WiresCorrupted());
    EXPECT_EQ(CountObjects().nets, before.nets - 1);
    EXPECT_LT(CountObjects().wires, before.wires);
    EXPECT_EQ(messages.shown.back().text,
              "Some wires were corrupted in the .kd2 file, they have been deleted.\n\nThis "
              "corruption can be caused by hand editing of the circuit file.");

    // A wire block cut short, a huge point count, a duplicate stored id.
    lines = good;
    std::size_t points = Find(lines, "\"number_of_points\"");
    lines[points] = "\"number_of_points\" INTEGER_VARIABLE: 2000000000\n";
    r = Open(lines);
    EXPECT_TRUE(r.Ok()) << r.report;
    // A node stored under the chip's id: the ids are sorted out, nothing is lost.
    lines = good;
    int chipId = 0;
    EditBlock(lines, "KV20_Saved_Chip_information", 0,
              [&](GenericVariableList& v) { v.GetInt("objectId", chipId); });
    EditBlock(lines, "KV20_Saved_Contact", 0,
              [&](GenericVariableList& v) { v.SetInt("objectId", chipId); });
    r = Open(lines);
    EXPECT_TRUE(r.Ok()) << r.report;
    EXPECT_EQ(CountObjects().chips, before.chips);
    lines = good;
    lines.erase(lines.begin() + static_cast<long>(Find(lines, "END_KV20_WIRE_MESH:")));
    r = Open(lines);
    EXPECT_TRUE(r.Ok()) << r.report;
}

TEST_F(CircuitLoadTest, DamagedChipAndViewBlocks) {
    LineArray lines = good;
    std::size_t chipName = Find(lines, "\"ChipName\"");
    lines[chipName] = "\"ChipName\" STRING_VARIABLE: edited\n";
    OpenResult r = Open(lines);
    EXPECT_EQ(r.report,
              LoadReport("The following chips are corrupted in the .kd2 file.\\par\nThis "
                         "corruption can be caused by hand editing of the circuit "
                         "file\\par\n\\par\nCorrupted chip: edited   \\par\n\\cf10 ERROR "
                         "\\cf0  - This circuit file cannot be loaded. Loading has been aborted"));
    lines = good;
    std::size_t end = Find(lines, "\"simulationEndTime\"");
    lines[end] = "\"simulationEndTime\" DOUBLE_VARIABLE: 5.0\n";
    r = Open(lines);
    EXPECT_EQ(r.report, LoadReport("View Corrupted.\\par\nThis corruption can be caused by hand "
                                   "editing of the circuit file\\par\n\\par\n\\par\n\\cf10 ERROR "
                                   "\\cf0  - This circuit file cannot be loaded. Loading has been "
                                   "aborted"));
    // A scope probe on a channel that does not exist is left out and reported.
    lines = good;
    std::size_t channel = Find(lines, "\"myProbeChannelNumber\"");
    std::size_t probe = channel - 2;
    GenericVariableList v;
    v.SetInt("saved_drawable_id", 3);
    v.SetInt("myProbeChannelNumber", 9);
    LineArray bad = v.ToLines("KV20_Saved_Oprobe");
    lines.insert(lines.begin() + static_cast<long>(probe), bad.begin(), bad.end());
    r = Open(lines);
    ASSERT_TRUE(r.Ok()) << r.report;
    EXPECT_NE(r.notice.find("channel 9"), std::string::npos) << r.notice;
    EXPECT_EQ(CountObjects().scope, before.scope);
}

TEST_F(CircuitLoadTest, CamsAndChipsAtNegativePositionsAreRemovedAndReported) {
    chip* c = Singleton<ChipManager>::Instance().GetChips().front();
    AddCamFromFile(*sheet, *c, kTestModules + "GainStage.cam", 10, 20, "Stray");
    CAMg* stray = nullptr;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        if ((*it)->GetUserVisibleInstanceName() == "Stray")
            stray = *it;
    ASSERT_NE(stray, nullptr);
    stray->MoveTo(DPoint(-5, 20));
    chip* off = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 100, -40);
    off->SetName("Off");
    OpenResult r = Open(cStdioFileArray::SplitIntoLines(Join(BuildCircuitLines(*sheet))));
    ASSERT_TRUE(r.Ok()) << r.report;
    EXPECT_NE(r.notice.find("The CAM Stray lay at a negative sheet position and was removed."),
              std::string::npos)
        << r.notice;
    EXPECT_NE(r.notice.find("The chip Off lay at a negative sheet position"), std::string::npos)
        << r.notice;
    EXPECT_EQ(CountObjects().chips, 1);
    EXPECT_EQ(CountObjects().cams, before.cams);
}

// A wire from an input cell to the CAM beside it has exits that coincide: its saved route
// (the two exits joined directly) is what routing gives, and the opened circuit keeps it;
// in a file whose CAM moved after the route was saved, the wire is routed anew.
TEST_F(CircuitLoadTest, ASavedRouteThatRoutingWouldGiveIsKeptAndAMovedEndIsRoutedAnew) {
    chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 150, 4);
    CAMg* cam = AddCamFromFile(*sheet, *c, kTestModules + "GainStage.cam", 154, 7, "Near");
    Connect(PinOf(*FindIOCell(*c, "InputCell1"), "Vout"), PinOf(*cam, "Vin"));
    sheet->Paint();
    auto wireOf = [&]() -> CompoundWire* {
        for (auto it = Singleton<CAMManager>::Instance().Begin();
             it != Singleton<CAMManager>::Instance().End(); ++it)
            if ((*it)->GetUserVisibleInstanceName() == "Near")
                for (CompoundWire* w : sheet->GetWires())
                    if (w->GetEndContact(0) == PinOf(**it, "Vin") ||
                        w->GetEndContact(1) == PinOf(**it, "Vin"))
                        return w;
        return nullptr;
    };
    ASSERT_NE(wireOf(), nullptr);
    const std::vector<DPoint> saved = wireOf()->GetPoints();
    ASSERT_EQ(saved.size(), 4u);
    ASSERT_TRUE(saved[1].x != saved[2].x && saved[1].y != saved[2].y) << "exits joined directly";
    const LineArray lines = cStdioFileArray::SplitIntoLines(Join(BuildCircuitLines(*sheet)));
    cam->MoveTo(cam->GetPosition() + DPoint(0, 6)); // the route is not made again
    const LineArray moved = cStdioFileArray::SplitIntoLines(Join(BuildCircuitLines(*sheet)));

    OpenResult r = Open(lines);
    ASSERT_TRUE(r.Ok()) << r.report;
    ASSERT_NE(wireOf(), nullptr);
    EXPECT_EQ(wireOf()->GetPoints(), saved);

    r = Open(moved, "moved.kd2");
    ASSERT_TRUE(r.Ok()) << r.report;
    ASSERT_NE(wireOf(), nullptr);
    EXPECT_NE(wireOf()->GetPoints(), saved);
    EXPECT_EQ(wireOf()->GetPoints().back().y, saved.back().y + 6) << "to the moved contact";
}

// A wire routed around its CAMs through a fallback that moved its end exit by half a CAM's
// height: the exit lies between pixels, the staircase's corner on one, and the leg between
// them leans. Its saved route is what routing gives, and the opened circuit keeps it.
TEST_F(CircuitLoadTest, ARouteWithALegLeaningToItsMovedExitIsKept) {
    chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 150, 4);
    CAMg* from = AddCamFromFile(*sheet, *c, kTestModules + "GainStage.cam", 165.9, 17.1, "From");
    CAMg* to = AddCamFromFile(*sheet, *c, kTestModules + "GainStage.cam", 154, 13.4, "To");
    Connect(PinOf(*from, "Vout"), PinOf(*to, "Vin"));
    sheet->Paint();
    auto wireOf = [&]() -> CompoundWire* {
        for (auto it = Singleton<CAMManager>::Instance().Begin();
             it != Singleton<CAMManager>::Instance().End(); ++it)
            if ((*it)->GetUserVisibleInstanceName() == "To")
                for (CompoundWire* w : sheet->GetWires())
                    if (w->GetEndContact(1) == PinOf(**it, "Vin"))
                        return w;
        return nullptr;
    };
    ASSERT_NE(wireOf(), nullptr);
    const std::vector<DPoint> routed = wireOf()->GetPoints();
    ASSERT_EQ(routed.size(), 6u);
    EXPECT_NE(routed[2].y, routed[3].y);
    EXPECT_LE(std::fabs(routed[2].y - routed[3].y), 0.5 * sheet->GetLayer().GetPixelSize().y + 1e-9)
        << "the leg to the moved exit leans by half a pixel at most";
    sheet->BuildObjectRectList();
    EXPECT_TRUE(wireOf()->IsRoutedPathValid());

    OpenResult r = Open(cStdioFileArray::SplitIntoLines(Join(BuildCircuitLines(*sheet))));
    ASSERT_TRUE(r.Ok()) << r.report;
    ASSERT_NE(wireOf(), nullptr);
    ASSERT_EQ(wireOf()->GetPoints().size(), routed.size());
    for (std::size_t i = 0; i < routed.size(); ++i) {
        EXPECT_NEAR(wireOf()->GetPoints()[i].x, routed[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(wireOf()->GetPoints()[i].y, routed[i].y, 1e-9) << "point " << i;
    }
    EXPECT_TRUE(wireOf()->IsRoutedPathValid()) << "the next open keeps it too";
}

// The CAMs read set up their contacts one after the other; each contact of the opened
// circuit holds the first wire of the sheet's list that ends on it, a contact without a
// wire holds none.
TEST_F(CircuitLoadTest, EveryContactOfTheOpenedCircuitHoldsTheFirstWireEndingOnIt) {
    OpenResult r = Open(good);
    ASSERT_TRUE(r.Ok()) << r.report;
    int held = 0;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        for (const auto& contact : (*it)->GetContacts()) {
            CompoundWire* first = nullptr;
            for (CompoundWire* w : sheet->GetWires())
                if (!first && (w->GetEndContact(0) == contact.get() ||
                               w->GetEndContact(1) == contact.get()))
                    first = w;
            EXPECT_EQ(contact->GetCachedConnection(), first)
                << (*it)->GetUserVisibleInstanceName() << "." << contact->GetName();
            held += first ? 1 : 0;
        }
    EXPECT_GT(held, 0) << "the circuit has wired contacts";
}

TEST_F(CircuitLoadTest, AChipWithoutIOCellsInTheFileMakesItsOwn) {
    LineArray lines;
    for (std::size_t i = 0; i < good.size(); ++i) {
        if (good[i] == "MODULE:\n" && i + 1 < good.size() &&
            good[i + 1] == "MODULE_TYPE: IOCELL\n") {
            i = Find(good, "ENDMODULE:", i);
            continue;
        }
        lines.push_back(good[i]);
    }
    OpenResult r = Open(lines);
    ASSERT_TRUE(r.Ok()) << r.report;
    Counts now = CountObjects();
    EXPECT_EQ(now.ioCells, before.ioCells);
    EXPECT_EQ(now.cams, before.cams);
    EXPECT_LT(now.wires, before.wires) << "the wires on the cells of the file are gone";
}

// A wire block cut short inside a net block is reported with the number of its line
// counted from the net block's first line, in the first net block and in a later one.
TEST_F(CircuitLoadTest, ACutWireBlockIsReportedWithTheLineOfItsNetBlock) {
    LineArray lines = good;
    std::vector<std::string> expected;
    std::size_t net = Find(lines, "START_KV20_WIRE_MESH:");
    for (int k = 0; k < 2; ++k) {
        const std::size_t close = Find(lines, "END_KV20_WIRE_MESH:", net);
        const LineArray cut = {"\n", "START_KV20_COMPOUND_WIRES:\n", "END_KV20_COMPOUND_WIRES:\n",
                               "\n"};
        lines.insert(lines.begin() + static_cast<long>(close), cut.begin(), cut.end());
        // The reader runs out on the empty line after END_KV20_COMPOUND_WIRES:.
        const std::size_t emptyLine = close + 3;
        expected.push_back("Premature end of file reached, line " +
                           std::to_string(emptyLine - net + 1) +
                           ".  Was expecting ENDSAVED_VARIABLES:\n");
        if (k == 0)
            net = Find(lines, "START_KV20_WIRE_MESH:", close + cut.size() + 1);
    }
    OpenResult r = Open(lines);
    EXPECT_TRUE(r.Ok()) << r.report;
    EXPECT_NE(r.notice.find(expected[0] + expected[1]), std::string::npos) << r.notice;
}

TEST_F(CircuitLoadTest, OlderFileWithoutNetBlocksGetsItsNets) {
    // The older form: the wires carry their net id, driver and net name, and
    // stand alone between the CAMs and the chips.
    LineArray lines;
    std::size_t firstNet = Find(good, "START_KV20_WIRE_MESH:") - 1;
    std::size_t firstChip = Find(good, "BEGIN_KD20_CHIPSAVE:");
    lines.insert(lines.end(), good.begin(), good.begin() + static_cast<long>(firstNet));
    for (CompoundWire* w : sheet->GetWires()) {
        GenericVariableList v = w->ToVariables();
        v.SetInt("meshId", 70 + w->GetMeshIndex());
        v.SetText("name", "old" + std::to_string(w->GetMeshIndex()));
        lines.push_back("START_KV20_COMPOUND_WIRES:\n");
        LineArray block = v.ToLines(CompoundWire::kBlockName);
        lines.insert(lines.end(), block.begin(), block.end());
        lines.push_back("END_KV20_COMPOUND_WIRES:\n");
        lines.push_back("\n");
    }
    // The nodes of an older file are not in it: the wires end on contacts only.
    lines.insert(lines.end(), good.begin() + static_cast<long>(firstChip), good.end());
    OpenResult r = Open(lines);
    ASSERT_TRUE(r.Ok()) << r.report;
    EXPECT_EQ(messages.shown.back().text,
              "The circuit you just loaded is based on an older file format.\nPlease save it to "
              "update the file format.");
    auto& nets = Singleton<WireMeshManager>::Instance();
    int named = 0;
    for (int i = 0; i < nets.GetCount(); ++i)
        if (!nets.GetEntry(i).free && nets.GetMeshName(i).rfind("old", 0) == 0)
            ++named;
    EXPECT_GE(named, 2);
    for (CompoundWire* w : sheet->GetWires())
        EXPECT_TRUE(nets.IsValidIndex(w->GetMeshIndex()));
}

// A CAM's settings, instance keys and placement as the open left them, in their
// order, the values of its ids left out (every open gives fresh ones).
std::string CamStateWithoutIds(CAMg& cam) {
    static const std::set<std::string> ids = {"camObjectId", "OwnerChipObjectid", "chip",
                                              "objectId", "saved_drawable_id"};
    GenericVariableList state;
    cam.SaveInstanceState(state);
    std::string text = cam.GetUserVisibleInstanceName() + " " + cam.GetCurrentNetlistName() +
                       " placed " + std::to_string(cam.IsPlacedInChip()) + " CABs";
    for (int cab : cam.cabList)
        text += " " + std::to_string(cab);
    text += "\n";
    for (const GenericVariableList* list : {&cam.GetVariables(), &state})
        for (const GenericVariable& v : *list)
            text += ids.count(v.GetName()) || v.GetName().find(".unique_id") != std::string::npos
                        ? v.GetName() + " id\n"
                        : v.GetName() + " " + std::to_string(v.GetType()) + " " +
                              std::to_string(v.GetInt()) + " " + std::to_string(v.GetLong()) +
                              " " + GenericVariableList::FormatDouble(v.GetDouble()) + " " +
                              v.GetText() + "\n";
    return text;
}

// Answers as the silent runner does, but says it may cancel: the CAM keeps its
// backup for the dialog as for a window.
class OkWithBackup : public SilentCamDialogRunner {
public:
    bool MayCancel() const override { return true; }
};

TEST_F(CircuitLoadTest, TheOpenedCamsAreTheSameWithOrWithoutTheDialogsBackup) {
    // CAMs added from their files (the dialog of a new CAM) and opened from examples.
    std::vector<std::string> added[2];
    for (int withBackup = 0; withBackup < 2; ++withBackup) {
        Singleton<CamServices>::Instance().dialogRunner =
            withBackup ? std::make_unique<OkWithBackup>() : nullptr;
        sheet->ClearCircuit();
        BuildFirstFamily();
        auto& cams = Singleton<CAMManager>::Instance();
        for (auto it = cams.Begin(); it != cams.End(); ++it)
            added[withBackup].push_back(CamStateWithoutIds(**it));
    }
    ASSERT_FALSE(added[0].empty());
    EXPECT_EQ(added[0], added[1]);

    for (const char* example : {"lowpass_filter", "two_families", "zephan_rectifier_peak",
                                "nimb_antialias_gain", "ccode_two_families"}) {
        const std::string path = std::string(KV_SOURCE_DIR) + "/examples/" + example + ".kd2";
        std::vector<std::string> states[2];
        for (int withBackup = 0; withBackup < 2; ++withBackup) {
            Singleton<CamServices>::Instance().dialogRunner =
                withBackup ? std::make_unique<OkWithBackup>() : nullptr;
            OpenResult r = OpenCircuit(*sheet, path);
            ASSERT_TRUE(r.Ok()) << example << ": " << r.report;
            auto& cams = Singleton<CAMManager>::Instance();
            for (auto it = cams.Begin(); it != cams.End(); ++it)
                states[withBackup].push_back(CamStateWithoutIds(**it));
        }
        Singleton<CamServices>::Instance().dialogRunner = nullptr;
        ASSERT_FALSE(states[0].empty()) << example;
        EXPECT_EQ(states[0], states[1]) << example;
    }
}

} // namespace
