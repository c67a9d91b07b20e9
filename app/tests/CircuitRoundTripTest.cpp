// Circuit files saved, reopened and saved again: chips with their IO cells,
// CAMs, wires through the IO cells and a junction node, nets with their names
// and labels, probes, view settings and the blocks of later subsystems.
#include "app/tests/CircuitFixture.h"

#include <fstream>
#include <map>
#include <regex>

#include "foundation/Compression.h"

// Checks that circuits come through saving and reopening unchanged, by comparing the text of one
// save with the text of the next. Reopened objects get new ids, so NormaliseIds cuts the text at
// the wire mesh marker and renumbers ids in order of first appearance before the first comparison;
// a text without the marker gives an empty result. Once a sheet has been reopened, its later saves
// are compared raw, ids included. FirstDifference only words the failure message.
LineArray NormaliseIds(const LineArray& all) {
    auto from = std::find(all.begin(), all.end(), std::string("START_KV20_WIRE_MESH:\n"));
    LineArray lines(from, all.end());
    // A name missing from this set keeps its raw number, so a new variable that stores an object
    // id must be added here, or the first comparison fails as soon as the ids change.
    static const std::set<std::string> idNames = {"Side1OfWire",
                                                  "Side2OfWire",
                                                  "ActiveContactId",
                                                  "chip",
                                                  "objectId",
                                                  "camObjectId",
                                                  "OwnerChipObjectid",
                                                  "saved_drawable_id",
                                                  "SG_ConnectionObject",
                                                  "SG_PosDrawableID",
                                                  "SG_NegDrawableID",
                                                  "meshActiveContactId"};
    static const std::regex variable("^\"([^\"]+)\" (INTEGER_VARIABLE|LONG_VARIABLE): (-?[0-9]+)");
    std::map<long, int> canonical;
    LineArray out;
    for (const std::string& line : lines) {
        std::smatch m;

        // The checksum depends on the raw ids in its block, so its value is dropped; only the
        // presence and place of the line are compared.
        if (line.rfind("\"checksum\" VARIABLES_CHECKSUM:", 0) == 0) {
            out.push_back("\"checksum\"\n");
            continue;
        }
        if (std::regex_search(line, m, variable)) {
            std::string name = m[1];
            // The suffix ".unique_id" is 10 characters long, hence the size test and the offset:
            // "a.unique_id" counts as an id, a bare ".unique_id" does not.
            bool isId = idNames.count(name) ||
                        (name.size() > 10 && name.compare(name.size() - 10, 10, ".unique_id") == 0);
            long value = std::stol(m[3]);
            // Zero and negative values stay as they are, so an id that turns into 0 between two
            // saves still shows as a difference.
            if (isId && value > 0) {
                // emplace keeps an existing entry, so a repeated id gets the number of its first
                // appearance: 57, 90, 57 become id#1, id#2, id#1. This way the references between
                // objects are compared, not only the presence of ids.
                auto [it, fresh] = canonical.emplace(value, static_cast<int>(canonical.size()) + 1);
                out.push_back("\"" + name + "\" id#" + std::to_string(it->second) + "\n");
                continue;
            }
        }
        out.push_back(line);
    }
    return out;
}

namespace {

class CircuitRoundTripTest : public CircuitTest {};

// Where two texts first differ (for the failure message).
std::string FirstDifference(const LineArray& a, const LineArray& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "line " + std::to_string(i + 1) + ":\n  " + a[i] + "  " + b[i];
    return a.size() == b.size()
               ? ""
               : "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

TEST_F(CircuitRoundTripTest, EveryKindOfObjectSurvivesSaveAndReopen) {
    BuildFirstFamily();
    sheet->Simulation().simulationEndTime = 0.002;
    sheet->Simulation().simDataSaveMode = 1;
    auto& nets = Singleton<WireMeshManager>::Instance();
    int named = sheet->GetWires().front()->GetMeshIndex();
    nets.SetMeshName(named, "Vsignal");
    // A long text is kept whole (no line buffer cuts it).
    const std::string longName(700, 'L');
    // The first and the last wire must lie on different nets, or this name would replace "Vsignal"
    // and the search for it below would fail.
    nets.SetMeshName(sheet->GetWires().back()->GetMeshIndex(), longName);
    sheet->Paint();
    Counts before = CountObjects();
    // Fixed numbers keep the later comparison with the reopened circuit from passing on an empty
    // sheet.
    EXPECT_EQ(before.chips, 1);
    EXPECT_EQ(before.cams, 3);
    EXPECT_EQ(before.ioCells, 8);
    EXPECT_EQ(before.nodes, 1);
    EXPECT_EQ(before.wires, 5);
    EXPECT_EQ(before.nets, 3);
    LineArray first = SaveText();

    OpenResult opened = SaveAndReopen("first.kd2");
    ASSERT_TRUE(opened.Ok()) << opened.report;
    EXPECT_EQ(CountObjects(), before);
    EXPECT_DOUBLE_EQ(sheet->Simulation().simulationEndTime, 0.002);
    EXPECT_EQ(sheet->Simulation().simDataSaveMode, 1);
    EXPECT_FALSE(sheet->IsScopeChannelFree(2));
    EXPECT_FALSE(sheet->IsScopeChannelFree(4));
    EXPECT_TRUE(sheet->IsScopeChannelFree(1));
    bool foundName = false;
    // The net is searched by name, so its index need not be the one it had before; free entries do
    // not count.
    for (int i = 0; i < nets.GetCount(); ++i)
        foundName = foundName || (!nets.GetEntry(i).free && nets.GetMeshName(i) == "Vsignal");
    EXPECT_TRUE(foundName);
    bool foundLong = false;
    for (int i = 0; i < nets.GetCount(); ++i)
        foundLong = foundLong || (!nets.GetEntry(i).free && nets.GetMeshName(i) == longName);
    EXPECT_TRUE(foundLong);
    // The probes name the objects they named before, under their new ids.
    int probed = 0;
    sheet->ScopeProbes()[0].variables.GetInt("saved_drawable_id", probed);
    // The cast gives null for an unknown id as well as for an object that is no Contact, and
    // ASSERT_NE stops the test before pin is used.
    auto* pin = dynamic_cast<Contact*>(GetObjectById(probed));
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->GetName(), "Vout");
    for (CompoundWire* w : sheet->GetWires()) {
        EXPECT_TRUE(w->GetEndContact(0) && w->GetEndContact(1));
        EXPECT_TRUE(nets.IsValidIndex(w->GetMeshIndex()));
    }

    LineArray second = SaveText();
    EXPECT_EQ(NormaliseIds(second), NormaliseIds(first))
        << FirstDifference(NormaliseIds(second), NormaliseIds(first));
    opened = SaveAndReopen("second.kd2");
    ASSERT_TRUE(opened.Ok()) << opened.report;
    LineArray third = SaveText();
    // The raw texts must match here, ids and checksums too, so reopening has to number the objects
    // reproducibly. This also covers the lines before the mesh marker, which NormaliseIds cuts
    // off.
    EXPECT_EQ(third, second) << FirstDifference(third, second);
}

TEST_F(CircuitRoundTripTest, BlocksOfLaterSubsystemsAreKeptVerbatim) {
    BuildFirstFamily();
    LineArray lines = BuildCircuitLines(*sheet);
    const LineArray later = {"BEGIN_MCUSAVE:\n",
                             "  mcu settings 1 2 3\n",
                             "END_MCUSAVE:\n",
                             "BEGIN_STATEDRIVEN_SAVE:\n",
                             "  state A\n",
                             "END_STATEDRIVEN_SAVE:\n",
                             "BEGIN_AUTOMATION_SAVE:\n",
                             "  \"property\" x\n",
                             "END_AUTOMATION_SAVE:\n",
                             "//----------------------\n",
                             "BEGIN_DESIGNRULE_SAVE:\n",
                             "  rule 7 off\n",
                             "END_DESIGNRULE_SAVE:\n"};
    lines.insert(lines.end(), later.begin(), later.end());
    std::string path = Scratch("later.kd2");
    ASSERT_TRUE(WriteCompressedLines(path, lines));
    OpenResult opened = OpenCircuit(*sheet, path);
    ASSERT_TRUE(opened.Ok()) << opened.report;
    LineArray saved = BuildCircuitLines(*sheet);
    // Keeps the iterator below from being moved in front of the first line. The tail is the last
    // 13 lines, so the blocks must come back in order and at the very end, the separator line
    // included.
    ASSERT_GE(saved.size(), later.size());
    LineArray tail(saved.end() - static_cast<long>(later.size()), saved.end());
    EXPECT_EQ(tail, later);
}

TEST_F(CircuitRoundTripTest, ChipsOfBothFamiliesWiredPinToPin) {
    BuildFirstFamily();
    chip* nimb = sheet->NewChipAt(GetChipTypeFromName("KV672R4"), 80, 0);
    CAMg* amp = AddCamFromFile(*sheet, *nimb, kTestModules + "PlacedAmp.cam", 92, 8);
    CAMg* cell1 = FindIOCell(*nimb, "IOCell1");
    ASSERT_NE(cell1, nullptr);
    Connect(PinOf(*cell1, "Vout"), PinOf(*amp, "Vin"));
    chip* zephan = Singleton<ChipManager>::Instance().GetChips().front();
    CAMg* out = FindIOCell(*zephan, "OutputCell1");
    Connect(PinOf(*out, "Vpin"), PinOf(*cell1, "Vpin"));
    CompoundWire* between = dynamic_cast<CompoundWire*>(PinOf(*out, "Vpin")->GetCachedConnection());
    ASSERT_NE(between, nullptr);
    EXPECT_TRUE(between->IsOnChipPinNet());
    EXPECT_EQ(between->GetOwner(), nullptr) << "a wire between chips belongs to no chip";
    sheet->Paint();
    Counts before = CountObjects();
    OpenResult opened = SaveAndReopen("both.kd2");
    ASSERT_TRUE(opened.Ok()) << opened.report;
    EXPECT_EQ(CountObjects(), before);
    LineArray second = SaveText();
    opened = SaveAndReopen("both2.kd2");
    ASSERT_TRUE(opened.Ok()) << opened.report;
    // NormaliseIds is not needed, because second was itself taken from a reopened sheet.
    EXPECT_EQ(SaveText(), second);
}

} // namespace
