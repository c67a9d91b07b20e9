// What kd2 layout finds on a sheet: small circuits that each put one kind of object on
// another, a clean one, and the IO cells of every chip type in every mode of their
// dialogs, whose chip pins face out of the chip and whose other contacts face into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "app/CircuitBuilder.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "cam/Netlist.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipData.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/ContactTypes.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "document/CircuitBlocks.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "platform/com/KvCom.h"
#include "tools/kd2/Kd2Tool.h"
#include "tools/kd2/SheetLayout.h"
#include "wiring/MeshLabel.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

namespace {

namespace fs = std::filesystem;

const std::string kZephan = KV_SOURCE_DIR "/Libraries/KorvaneZephan/";

class SheetLayoutTest : public ::testing::Test {
public:
    void SetUp() override {
        ResetObjectRegistry();
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
        Singleton<CircuitBlocks>::Reset();
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        InstallMessageSink(&sink);
        InstallModelServices(ModelPart::ChipServices);
        folder = fs::path(KV_BINARY_DIR) / "tests" / "tools" /
                 ("layout_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        sheet = std::make_unique<SchematicSheet>();
    }
    void TearDown() override {
        sheet->ClearCircuit();
        sheet.reset();
        InstallMessageSink(nullptr);
        Singleton<ChipServices>::Reset();
        Singleton<CamServices>::Reset();
        Singleton<IOCellFactory>::Reset();
        Singleton<WireNodeManager>::Reset();
        Singleton<WireMeshManager>::Reset();
        KvComSetServerFolder("");
    }
    std::string Faults() {
        std::string text;
        for (const std::string& fault : SheetLayoutFaults(*sheet))
            text += fault + "\n";
        return text;
    }
    // A first-family chip named "A" at the origin.
    chip* ChipA() {
        chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        c->SetName("A");
        return c;
    }
    CAMg* Gain(chip& c, double x, double y, const std::string& name) {
        return AddCamFromFile(*sheet, c, kZephan + "GainInv.cam", x, y, name);
    }

    // A gain stage G1 between input cell 1 and output cell 1 of chip A, its nets named Vin
    // and Vout.
    CAMg* Clean() {
        chip* a = ChipA();
        CAMg* g = Gain(*a, 14, 8, "G1");
        Connect(PinOf(*FindIOCell(*a, "InputCell1"), "Vout"), PinOf(*g, "In"));
        Connect(PinOf(*g, "Out"), PinOf(*FindIOCell(*a, "OutputCell1"), "Vin"));
        NameNet(PinOf(*g, "In"), "Vin");
        NameNet(PinOf(*g, "Out"), "Vout");
        return g;
    }
    static MeshLabel* LabelOf(const std::string& net) {
        WireMeshManager& nets = Singleton<WireMeshManager>::Instance();
        for (int index = 0; index < nets.GetCount(); ++index)
            if (MeshLabel* label = nets.GetMeshNameLabel(index); label && label->GetText() == net)
                return label;
        throw KvError("no net " + net);
    }

    RecordingMessageSink sink;
    std::unique_ptr<SchematicSheet> sheet;
    fs::path folder;
};

// Each circuit puts one kind of object on another (a label moved as a user drags it); the
// clean one has a gain stage between two IO cells, its nets named.
TEST_F(SheetLayoutTest, EachKindOfOverlapIsNamedOnceAndACleanSheetHasNone) {
    struct Row {
        const char* what;
        std::function<void(SheetLayoutTest&)> build;
        const char* faults;
    } rows[] = {
        {"clean", [](SheetLayoutTest& t) { t.Clean(); }, ""},
        {"a label on a CAM",
         [](SheetLayoutTest& t) {
             CAMg* g = t.Clean();
             t.LabelOf("Vin")->SetPosition(g->GetPosition() + DPoint(1, 1));
         },
         "the label of net Vin lies on CAM G1 of chip A\n"},
        {"two labels",
         [](SheetLayoutTest& t) {
             t.Clean();
             t.LabelOf("Vout")->SetPosition(t.LabelOf("Vin")->GetPosition());
         },
         "the labels of nets Vin and Vout overlap\n"},
        {"two chips",
         [](SheetLayoutTest& t) {
             t.ChipA();
             t.sheet->NewChipAt(GetChipTypeFromName("KV672R4"), 20, 10)->SetName("B");
         },
         "chips A and B overlap\n"},
        {"two CAMs",
         [](SheetLayoutTest& t) {
             chip* a = t.ChipA();
             t.Gain(*a, 14, 8, "G1");
             t.Gain(*a, 16, 9, "G2");
         },
         "CAM G1 of chip A overlaps CAM G2 of chip A\n"},
        {"a CAM on an IO cell",
         [](SheetLayoutTest& t) { t.Gain(*t.ChipA(), 2, 4, "G1"); },
         "CAM G1 of chip A overlaps IO cell InputCell1 of chip A\n"
         "CAM G1 of chip A leaves the body of chip A\n"},
        {"a CAM off the body",
         [](SheetLayoutTest& t) {
             chip* a = t.ChipA();
             t.Gain(*a, 20, a->GetSheetRect().bottom - 3, "G1");
         },
         "CAM G1 of chip A leaves the body of chip A\n"},
        {"a wire through a CAM",
         [](SheetLayoutTest& t) {
             chip* a = t.ChipA();
             CAMg* g1 = t.Gain(*a, 5, 14, "G1");
             t.Gain(*a, 16, 14, "G2");
             CAMg* g3 = t.Gain(*a, 27, 14, "G3");
             Connect(PinOf(*g1, "Out"), PinOf(*g3, "In"));
         },
         // Its label stands at its middle, on the CAM too.
         "a wire of net n1 crosses CAM G2 of chip A\n"
         "the label of net n1 lies on CAM G2 of chip A\n"},
        {"an IO cell inside its chip",
         [](SheetLayoutTest& t) {
             chip* a = t.ChipA();
             CAMg* cell = FindIOCell(*a, "InputCell2");
             cell->MoveTo(DPoint(a->GetSheetRect().left + 6, cell->GetPosition().y));
         },
         "the pin Vpin of IO cell InputCell2 of chip A lies inside the chip\n"},
        {"an IO cell outside its chip",
         [](SheetLayoutTest& t) {
             chip* a = t.ChipA();
             CAMg* cell = FindIOCell(*a, "OutputCell1");
             cell->MoveTo(DPoint(a->GetSheetRect().right + 6, cell->GetPosition().y));
         },
         "the contact Vin of IO cell OutputCell1 of chip A lies outside the chip\n"},
    };
    for (const Row& row : rows) {
        sheet->ResetForNewCircuit();
        row.build(*this);
        EXPECT_EQ(Faults(), row.faults) << row.what;
    }
}

// kd2 layout prints the lines and ends with 3; 0 and nothing for a clean sheet, 1 for a
// file that is not there.
TEST_F(SheetLayoutTest, TheVerbPrintsTheFaultsAndEndsWithThree) {
    chip* a = ChipA();
    CAMg* g1 = Gain(*a, 5, 14, "G1");
    CAMg* g2 = Gain(*a, 27, 14, "G2");
    Connect(PinOf(*g1, "Out"), PinOf(*g2, "In"));
    const std::string clean = (folder / "clean.kd2").string();
    ASSERT_TRUE(SaveCircuit(*sheet, clean));
    Gain(*a, 5, 11, "G3");
    const std::string piled = (folder / "piled.kd2").string();
    ASSERT_TRUE(SaveCircuit(*sheet, piled));
    sheet->ClearCircuit();
    std::ostringstream out, err;
    EXPECT_EQ(RunKd2({"layout", piled}, out, err), 3) << err.str();
    EXPECT_EQ(out.str(), "CAM G1 of chip A overlaps CAM G3 of chip A\n");
    out.str("");
    EXPECT_EQ(RunKd2({"layout", clean}, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(RunKd2({"layout", (folder / "missing.kd2").string()}, out, err), 1);
}

// The circuits of examples/ that a new user opens first: nothing lies on anything else.
TEST_F(SheetLayoutTest, EveryExampleCircuitIsClear) {
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(KV_SOURCE_DIR "/examples")) {
        if (entry.path().extension() != ".kd2")
            continue;
        ++seen;
        std::ostringstream out, err;
        EXPECT_EQ(RunKd2({"layout", entry.path().string()}, out, err), 0) << entry.path();
        EXPECT_EQ(out.str(), "") << entry.path();
    }
    EXPECT_GT(seen, 0);
}

// Where an IO cell's contacts lie against its chip's outline: "" when every chip pin lies
// outside and every other contact inside, else the contacts that do not.
std::string MisplacedContacts(const CAMg& cell, const chip& c) {
    DRect outline = c.GetSheetRect();
    outline.NormalizeRect();
    std::string wrong;
    for (const auto& contact : cell.GetContacts()) {
        DRect r = contact->GetRect();
        r.NormalizeRect();
        const double x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        const bool inside =
            outline.left < x && x < outline.right && outline.top < y && y < outline.bottom;
        if (inside == IsChipPinContactType(contact->GetContactType()))
            wrong += " " + contact->GetName() + (inside ? " inside" : " outside");
    }
    return wrong;
}

// Every IO cell of every chip type, in every choice of each radio of its dialog and, where a
// choice brings other radios (a second-family cell made an output), in theirs: its chip
// pins lie outside the chip, its other contacts inside, on either side of the chip.
TEST_F(SheetLayoutTest, EveryIOCellsPinsFaceOutOfItsChipInEveryMode) {
    std::set<std::string> sides;
    std::map<std::string, std::set<std::string>> met, netlists; // by module
    for (int type = 0; type < kChipTypeCount; ++type) {
        sheet->ResetForNewCircuit();
        chip* c = sheet->NewChipAt(type, 0, 0);
        ASSERT_EQ(c->GetIOCells().size(), 8u) << GetChipTypeName(type);
        for (const auto& held : c->GetIOCells()) {
            auto* cell = dynamic_cast<CAMg*>(held.get());
            ASSERT_NE(cell, nullptr);
            const std::string what = GetChipTypeName(type) + " " +
                                     cell->GetUserVisibleInstanceName() + " (" +
                                     cell->GetOrientationText() + ")";
            sides.insert(cell->GetModuleId() + " " + cell->GetOrientationText());
            for (const auto& net : cell->GetNetlists())
                netlists[cell->GetModuleId()].insert(net->GetName());
            std::map<std::string, int> choices;
            // Checks the cell as it is, then tries each choice of each radio not yet set.
            std::function<void(int)> walk = [&](int depth) {
                sheet->LayOut();
                std::string mode;
                for (const auto& [name, k] : choices)
                    mode += " " + name + "=" + std::to_string(k);
                EXPECT_EQ(MisplacedContacts(*cell, *c), "") << what << mode;
                EXPECT_FALSE(cell->GetContacts().empty()) << what << mode;
                met[cell->GetModuleId()].insert(cell->GetCurrentNetlistName());
                if (depth == 2)
                    return;
                const std::vector<Dialog_Radio> radios = cell->GetCurrentDialogItemList().radios;
                for (const Dialog_Radio& radio : radios) {
                    if (choices.count(radio.name))
                        continue;
                    for (int k = 0; k < static_cast<int>(radio.choices.size()); ++k) {
                        choices[radio.name] = k;
                        AcceptParameters(*cell, {}, choices);
                        walk(depth + 1);
                    }
                    // Back to the choice it had.
                    choices[radio.name] = radio.selectedIndex;
                    AcceptParameters(*cell, {}, choices);
                    choices.erase(radio.name);
                }
            };
            walk(0);
        }
    }
    // Both families' cells were met on the sides they sit on.
    for (const char* seen : {"KVx4x_INPUTCELL left", "KVx4x_INPUTCELL right",
                             "KVx4x_OUTPUTCELL left", "KVx4x_OUTPUTCELL right",
                             "KVx4x_INPUTMUX left", "KV64x_AUXILIARY right",
                             "KV54x_AUXILIARY right", "KVx7x_IOCELL left", "KVx7x_IOCELL right",
                             "KVx7x_IOCELL2 left", "KVx7x_IOCELL2 right", "KVx7x_CHOPPER right"})
        EXPECT_TRUE(sides.count(seen)) << seen;
    // Every netlist of every cell was chosen in some mode on some side.
    EXPECT_EQ(met, netlists);
}

} // namespace
