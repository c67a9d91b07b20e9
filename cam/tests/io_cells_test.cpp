// The IO cells of a chip: made with the chip from the family's IO-cell
// modules, owned by it and registered, their contacts and their netlist as the
// router receives it; cells read from a circuit take the place of the fresh ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cam/CamBlock.h"
#include "cam/io_cells.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"

namespace {

class IOCellsTest : public ChipFixture {};

std::vector<io_cells*> CellsOf(const chip& c) {
    std::vector<io_cells*> cells;
    for (const auto& held : c.GetIOCells())
        cells.push_back(dynamic_cast<io_cells*>(held.get()));
    return cells;
}

} // namespace

TEST_F(IOCellsTest, AFirstFamilyChipHasItsEightCells) {
    chip* c = MakeChip("KV641R4");
    struct Row {
        const char* instance;
        const char* runtimeClass;
        const char* side;
        const char* moduleId;
    } rows[] = {
        {"InputCell1", "io_cells", "left", "KVx4x_INPUTCELL"},
        {"InputCell2", "io_cells", "left", "KVx4x_INPUTCELL"},
        {"OutputCell2", "io_cells", "left", "KVx4x_OUTPUTCELL"},
        {"KV20inputMux", "io_cells", "left", "KVx4x_INPUTMUX"},
        {"InputCell3", "io_cells", "right", "KVx4x_INPUTCELL"},
        {"InputCell4", "io_cells", "right", "KVx4x_INPUTCELL"},
        {"OutputCell1", "io_cells", "right", "KVx4x_OUTPUTCELL"},
        {"AuxiliaryCell", "io_cells_aux", "right", "KV64x_AUXILIARY"},
    };
    const std::vector<io_cells*> cells = CellsOf(*c);
    ASSERT_EQ(cells.size(), 8u) << Singleton<IOCellFactory>::Instance().GetLastReport();
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Row& row = rows[k];
        io_cells& cell = *cells[k];
        EXPECT_EQ(cell.GetUserVisibleInstanceName(), row.instance);
        EXPECT_STREQ(cell.GetRuntimeClass(), row.runtimeClass);
        EXPECT_EQ(cell.GetOrientationText(), row.side);
        EXPECT_EQ(cell.GetModuleId(), row.moduleId);
        EXPECT_EQ(cell.GetObjectType(), kObjectIOCell);
        EXPECT_EQ(cell.GetModuleTypeText(), "IOCELL");
        EXPECT_EQ(cell.GetOwner(), c);
        EXPECT_TRUE(cell.IsPlacedInChip());
        EXPECT_TRUE(cell.cabList.empty()) << "IO cells hold no CAB resources";
        EXPECT_TRUE(Singleton<CAMManager>::Instance().Contains(&cell));
        // An IO cell's scripts see its side, and no clock frequencies of a CAM.
        const std::string declarations = cell.GetDialogDeclarationsText();
        EXPECT_NE(declarations.find("string Orientation = \"" + std::string(row.side) + "\";\n"),
                  std::string::npos)
            << declarations;
        EXPECT_EQ(declarations.find("double clocka"), std::string::npos) << declarations;
    }
    EXPECT_EQ(IntVar(*cells[0], "RunTimeErrors_detected"), 0) << "their dialog equations ran";
    EXPECT_EQ(TextVar(*cells[0], "G_realizedString"), "16");
    // The kinds of their contacts: chip pins outside, the cell's side inside.
    EXPECT_EQ(cells[0]->FindContactByName("Vpin")->GetContactType(), 20);
    EXPECT_EQ(cells[0]->FindContactByName("Vout")->GetContactType(), 11);
    EXPECT_EQ(cells[2]->FindContactByName("Vin")->GetContactType(), 2);
    EXPECT_EQ(cells[2]->FindContactByName("Vpin")->GetContactType(), 27);
    EXPECT_EQ(cells[7]->FindContactByName("In")->GetContactType(), 6);
    EXPECT_EQ(CellsOf(*MakeChip("KV541R4")).back()->GetModuleId(), "KV54x_AUXILIARY");
}

TEST_F(IOCellsTest, TheRouterReceivesTheCellsAsOneNetlist) {
    chip* c = MakeChip("KV641R4");
    CellsOf(*c)[1]->GetCurrentDialogItemList().SetRadioSelection("Mode", 1); // amplifier
    CellsOf(*c)[1]->SetDoubleVariable("G", 50);
    CellsOf(*c)[1]->runDialogEquations();
    RecordingFactory factory;
    CamModulesOfChip modules;
    ASSERT_TRUE(c->RouteChip({&factory, &modules}).ok());
    EXPECT_EQ(factory.last->ioLines,
              (LineArray{"KV20inputCell   InputCell1  single 16 93\n",
                         "KV20inputCell   InputCell2  amp filter single 64 93\n",
                         "KV20outputCell   OutputCell2  voltage 93 \n",
                         "KV20inputMux   KV20inputMux  A\n",
                         "KV20inputCell   InputCell3  single 16 93\n",
                         "KV20inputCell   InputCell4  single 16 93\n",
                         "KV20outputCell   OutputCell1  voltage 93 \n"}))
        << "the auxiliary cell's clock output is off: an empty block";
    EXPECT_TRUE(factory.last->subNetLists.empty()) << "IO cells are no CAB modules";
}

TEST_F(IOCellsTest, ASecondFamilyChipHasEightNimbCells) {
    chip* c = MakeChip("KV672R4");
    const std::vector<io_cells*> cells = CellsOf(*c);
    ASSERT_EQ(cells.size(), 8u);
    const char* names[] = {"IOCell1", "IOCell2", "IOCell5", "IOCell6",
                           "IOCell3", "IOCell4", "IOCell7", "IOCellChopper"};
    for (std::size_t k = 0; k < cells.size(); ++k) {
        EXPECT_EQ(cells[k]->GetUserVisibleInstanceName(), names[k]);
        EXPECT_STREQ(cells[k]->GetRuntimeClass(), "io_cells_nimb");
        EXPECT_EQ(cells[k]->GetModuleTypeText(), "IOCELL_NIMB");
        EXPECT_EQ(cells[k]->GetOrientationText(), k < 4 ? "left" : "right");
    }
    LineArray lines;
    bool hasLut = true;
    std::vector<int> lut{1};
    ASSERT_TRUE(cells[0]->GetChosenSubNetlist(1, lines, hasLut, lut));
    EXPECT_EQ(lines, LineArray{"KVx7Type1   IOCell1  input bypass\n"});
    EXPECT_FALSE(hasLut);
    EXPECT_FALSE(cells[0]->GetChosenSubNetlist(2, lines, hasLut, lut)) << "one sub-netlist";
}

TEST_F(IOCellsTest, MissingModulesLeaveTheCellsOutAndAreReported) {
    Singleton<IOCellFactory>::Instance().SetLibrariesFolder((scratch / "nowhere").string());
    chip* c = MakeChip("KV641R4");
    EXPECT_TRUE(c->GetIOCells().empty());
    const std::string report = Singleton<IOCellFactory>::Instance().GetLastReport();
    EXPECT_NE(report.find("The IO cell InputCell1 of the chip Chip1 was not made: Can't open "
                          "file"),
              std::string::npos)
        << report;
    EXPECT_TRUE(std::filesystem::exists(LogFolder() + io_cells::kLogFileName));
    EXPECT_EQ(Singleton<CAMManager>::Instance().GetCount(), 0u);
}

TEST_F(IOCellsTest, TheChipOwnsItsCellsAndTheRegistryLetsThemGo) {
    chip* c = MakeChip("KV641R4");
    CAMManager& registry = Singleton<CAMManager>::Instance();
    EXPECT_EQ(registry.GetCount(), 8u);
    io_cells* first = CellsOf(*c)[0];
    registry.DeleteCam(first); // the chip hands it over
    EXPECT_EQ(c->GetIOCells().size(), 7u);
    EXPECT_EQ(registry.GetCount(), 7u);
    Singleton<ChipManager>::Instance().RemoveChip(c);
    EXPECT_EQ(registry.GetCount(), 0u) << "the chip's cells leave the registry with it";
    MakeChip("KV641R4");
    registry.RemoveAll(); // and the registry may delete them first
    EXPECT_TRUE(Singleton<ChipManager>::Instance().GetChips()[0]->GetIOCells().empty());
}

TEST_F(IOCellsTest, ACellReadFromACircuitReplacesTheFreshOne) {
    chip* c = MakeChip("KV641R4");
    io_cells* fresh = CellsOf(*c)[0];
    fresh->SetDoubleVariable("G", 128);
    fresh->runDialogEquations();
    LineArray lines;
    fresh->saveCircuitVariables(lines);
    int line = 1;
    CAMg* read = GetFirstCAMFromStringArray(lines, line, nullptr);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetLoadStatus(), 0) << read->GetMessageText();
    auto* cell = dynamic_cast<io_cells*>(read);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetOrientationText(), "left");
    cell->SetOwner(c);
    ASSERT_TRUE(AdoptReadIOCell(cell));
    EXPECT_EQ(c->GetIOCells().size(), 8u);
    EXPECT_EQ(CellsOf(*c).back(), cell);
    EXPECT_EQ(TextVar(*cell, "G_realizedString"), "128");
    EXPECT_EQ(Singleton<CAMManager>::Instance().GetCount(), 8u);
    EXPECT_FALSE(AdoptReadIOCell(nullptr));
}

namespace {

// The texts of a cell's symbol drawing, in drawing order.
std::vector<std::string> SymbolTexts(io_cells& cell) {
    std::vector<std::string> texts;
    for (const LineDrawing::PolyText& text : cell.GetLineDrawing().GetTexts())
        texts.push_back(text.text);
    return texts;
}

} // namespace

TEST_F(IOCellsTest, EveryCellShowsASymbolOfItsKindWithItsContactsOnTheEdges) {
    struct Row {
        const char* part;
        std::size_t cell;
        const char* symbolNames;
        const char* text;
        int height;
    } rows[] = {
        {"KV641R4", 0, " body in", "IN", 20},   {"KV641R4", 2, " body out", "OUT", 20},
        {"KV641R4", 3, " body mux", "MUX", 40}, {"KV641R4", 7, " body aux", "AUX", 20},
        {"KV541R4", 7, " body aux", "AUX", 20}, {"KV672R4", 0, " body in", "IN", 20},
        {"KV672R4", 2, " body in", "IN", 20},   {"KV672R4", 7, " body in", "IN", 20},
    };
    for (const Row& row : rows) {
        NewSession();
        io_cells& cell = *CellsOf(*MakeChip(row.part)).at(row.cell);
        const std::string what = std::string(row.part) + " " + cell.GetUserVisibleInstanceName();
        EXPECT_EQ(cell.GetCurrentSymbolNames(), row.symbolNames) << what;
        const kvbitmap* body = cell.GetSymbolBitmap();
        ASSERT_NE(body, nullptr) << what;
        EXPECT_EQ(body->GetName(), "body") << what << ": not the built-in picture";
        EXPECT_EQ(body->GetWidth(), 50) << what;
        EXPECT_EQ(body->GetHeight(), row.height) << what;
        EXPECT_EQ(SymbolTexts(cell), std::vector<std::string>{row.text}) << what;
        for (const auto& contact : cell.GetContacts())
            EXPECT_EQ(contact->GetPinOffsetX(), contact->GetOrientation() == "left" ? 0 : 50)
                << what << " " << contact->GetName();
    }
}

TEST_F(IOCellsTest, ASecondFamilyCellShowsTheDirectionItIsSetTo) {
    for (const char* module : {"KVx7x_IOCELL", "KVx7x_IOCELL2"}) {
        NewSession();
        chip* c = MakeChip("KV672R4");
        io_cells* cell = nullptr;
        for (io_cells* each : CellsOf(*c))
            if (each->GetModuleId() == module)
                cell = cell ? cell : each;
        ASSERT_NE(cell, nullptr) << module;
        cell->GetCurrentDialogItemList().SetRadioSelection("Direction", 1);
        cell->runDialogEquations();
        EXPECT_EQ(cell->GetCurrentSymbolNames(), " body out") << module;
        EXPECT_EQ(SymbolTexts(*cell), std::vector<std::string>{"OUT"}) << module;
        cell->GetCurrentDialogItemList().SetRadioSelection("Direction", 0);
        cell->runDialogEquations();
        EXPECT_EQ(SymbolTexts(*cell), std::vector<std::string>{"IN"}) << module;
    }
}
