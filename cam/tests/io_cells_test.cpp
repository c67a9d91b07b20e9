// The IO cells of a chip: made with the chip from the family's IO-cell
// modules, owned by it and registered, their contacts and their netlist as the
// router receives it; cells read from a circuit take the place of the fresh ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "cam/CamBlock.h"
#include "cam/CamText.h"
#include "cam/io_cells.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"

namespace {

// The fixture adds nothing to ChipFixture; deriving from it only gives these tests a suite name of
// their own. The option table further down uses plain TEST instead, because it works on text alone
// and needs no chip.
class IOCellsTest : public ChipFixture {};

// The pointers are borrowed: the chip keeps owning the cells, so an entry is good only while the
// chip holds that cell. The chip's own order is kept, and tests that pick a cell by index rely on
// it. An object of another class would come out as a null entry, not be skipped.
std::vector<io_cells*> CellsOf(const chip& c) {
    std::vector<io_cells*> cells;
    for (const auto& held : c.GetIOCells())
        cells.push_back(dynamic_cast<io_cells*>(held.get()));
    return cells;
}

} // namespace

TEST_F(IOCellsTest, AFirstFamilyChipHasItsEightCells) {
    chip* c = MakeChip("KV641R4");
    // Rows stand in the order in which the chip holds its cells, left side first, and are matched
    // by index. A change in that order therefore fails the test even when the same eight cells are
    // present.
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
    // This has to stop the test, not just note a failure, because the loop uses the cell index to
    // read a table of eight rows. The factory's report is printed since it says why a cell was not
    // made.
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
        // The whole declaration is searched for, with quotes, semicolon and newline, so a side
        // that merely appears elsewhere in the text does not count.
        EXPECT_NE(declarations.find("string Orientation = \"" + std::string(row.side) + "\";\n"),
                  std::string::npos)
            << declarations;
        EXPECT_EQ(declarations.find("double clocka"), std::string::npos) << declarations;
    }
    // Nobody called runDialogEquations here, so these two values show that making the chip already
    // ran them. The realized 16 is the same 16 that stands in this cell's netlist line in the next
    // test.
    EXPECT_EQ(IntVar(*cells[0], "RunTimeErrors_detected"), 0) << "their dialog equations ran";
    EXPECT_EQ(TextVar(*cells[0], "G_realizedString"), "16");
    // The kinds of their contacts: chip pins outside, the cell's side inside.
    EXPECT_EQ(cells[0]->FindContactByName("Vpin")->GetContactType(), 20);
    // The same contact name can carry different types: Vpin is 20 on an input cell and 27 on an
    // output cell. SimulationPinName is later given this type along with the name.
    EXPECT_EQ(cells[0]->FindContactByName("Vout")->GetContactType(), 11);
    EXPECT_EQ(cells[2]->FindContactByName("Vin")->GetContactType(), 2);
    EXPECT_EQ(cells[2]->FindContactByName("Vpin")->GetContactType(), 27);
    EXPECT_EQ(cells[7]->FindContactByName("In")->GetContactType(), 6);
    // The auxiliary cell is the last one the chip holds, so back() finds it. Its module differs
    // between the two parts, while the other first-family modules above share one prefix.
    EXPECT_EQ(CellsOf(*MakeChip("KV541R4")).back()->GetModuleId(), "KV54x_AUXILIARY");
}

TEST_F(IOCellsTest, TheRouterReceivesTheCellsAsOneNetlist) {
    chip* c = MakeChip("KV641R4");
    // The settings come first and the equations last, because the equations turn them into the
    // values the netlist shows. The gain asked for is 50, and the line expected below carries 64,
    // the realized one.
    CellsOf(*c)[1]->GetCurrentDialogItemList().SetRadioSelection("Mode", 1); // amplifier
    CellsOf(*c)[1]->SetDoubleVariable("G", 50);
    CellsOf(*c)[1]->runDialogEquations();
    RecordingFactory factory;
    // No CAB modules are handed over, so whatever the factory records comes from the IO cells
    // alone.
    CamModulesOfChip modules;
    ASSERT_TRUE(c->RouteChip({&factory, &modules}).ok());
    // Eight cells give seven lines, in the chip's order, which is why OutputCell2 comes before the
    // multiplexer and OutputCell1 last. The comparison is exact down to the repeated blanks and
    // the blank before some line ends.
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
    // The order is not that of the numbers: IOCell5 and IOCell6 sit on the left and so come before
    // IOCell3. The first four positions are the left side, which is what the k < 4 test below
    // relies on.
    const char* names[] = {"IOCell1", "IOCell2", "IOCell5", "IOCell6",
                           "IOCell3", "IOCell4", "IOCell7", "IOCellChopper"};
    for (std::size_t k = 0; k < cells.size(); ++k) {
        EXPECT_EQ(cells[k]->GetUserVisibleInstanceName(), names[k]);
        EXPECT_STREQ(cells[k]->GetRuntimeClass(), "io_cells_nimb");
        EXPECT_EQ(cells[k]->GetModuleTypeText(), "IOCELL_NIMB");
        EXPECT_EQ(cells[k]->GetOrientationText(), k < 4 ? "left" : "right");
    }
    LineArray lines;
    // The flag starts with the opposite of the expected answer, so the false checked below can
    // only come from the call having written it.
    bool hasLut = true;
    std::vector<int> lut{1};
    ASSERT_TRUE(cells[0]->GetChosenSubNetlist(1, lines, hasLut, lut));
    EXPECT_EQ(lines, LineArray{"KVx7Type1   IOCell1  input bypass\n"});
    EXPECT_FALSE(hasLut);
    // Sub-netlists are counted from 1; a number past the last is answered with false.
    EXPECT_FALSE(cells[0]->GetChosenSubNetlist(2, lines, hasLut, lut)) << "one sub-netlist";
}

TEST_F(IOCellsTest, MissingModulesLeaveTheCellsOutAndAreReported) {
    // The folder has to be changed before MakeChip, since the cells are made together with the
    // chip. The chip itself is still made and simply holds no cells.
    Singleton<IOCellFactory>::Instance().SetLibrariesFolder((scratch / "nowhere").string());
    chip* c = MakeChip("KV641R4");
    EXPECT_TRUE(c->GetIOCells().empty());
    const std::string report = Singleton<IOCellFactory>::Instance().GetLastReport();
    // Only the start of the message is compared, up to the words about the file, so the test does
    // not depend on what follows them.
    EXPECT_NE(report.find("The IO cell InputCell1 of the chip Chip1 was not made: Can't open "
                          "file"),
              std::string::npos)
        << report;
    EXPECT_TRUE(std::filesystem::exists(LogFolder() + io_cells::kLogFileName));
    // A cell that could not be made must not stay behind in the registry either.
    EXPECT_EQ(Singleton<CAMManager>::Instance().GetCount(), 0u);
}

TEST_F(IOCellsTest, TheChipOwnsItsCellsAndTheRegistryLetsThemGo) {
    chip* c = MakeChip("KV641R4");
    CAMManager& registry = Singleton<CAMManager>::Instance();
    // Eight is the number of cells, so the chip itself is not counted.
    EXPECT_EQ(registry.GetCount(), 8u);
    io_cells* first = CellsOf(*c)[0];
    // Deleting through the registry has to take the cell out of both lists, 8 to 7 in each. The
    // pointer is not used again after this call.
    registry.DeleteCam(first); // the chip hands it over
    EXPECT_EQ(c->GetIOCells().size(), 7u);
    EXPECT_EQ(registry.GetCount(), 7u);
    // This covers the opposite direction: removing the chip takes the remaining seven cells out of
    // the registry. The chip pointer must not be used from here on.
    Singleton<ChipManager>::Instance().RemoveChip(c);
    EXPECT_EQ(registry.GetCount(), 0u) << "the chip's cells leave the registry with it";
    MakeChip("KV641R4");
    // Here the registry goes first, so the chip has to let go of its cells as they are deleted;
    // otherwise it would go on holding objects that no longer exist. The new chip is at index 0
    // because the earlier one was removed.
    registry.RemoveAll(); // and the registry may delete them first
    EXPECT_TRUE(Singleton<ChipManager>::Instance().GetChips()[0]->GetIOCells().empty());
}

TEST_F(IOCellsTest, ACellReadFromACircuitReplacesTheFreshOne) {
    chip* c = MakeChip("KV641R4");
    io_cells* fresh = CellsOf(*c)[0];
    // The gain is moved away from the default 16 so that the saved cell can later be told from a
    // freshly made one.
    fresh->SetDoubleVariable("G", 128);
    fresh->runDialogEquations();
    LineArray lines;
    fresh->saveCircuitVariables(lines);
    int line = 1;
    // The reader returns a cell that no chip holds yet; it joins the chip's cells only through
    // AdoptReadIOCell below. A load status of 0 means success, otherwise the message text tells
    // the reason.
    CAMg* read = GetFirstCAMFromStringArray(lines, line, nullptr);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetLoadStatus(), 0) << read->GetMessageText();
    auto* cell = dynamic_cast<io_cells*>(read);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetOrientationText(), "left");
    // AdoptReadIOCell is given only the cell, not the chip, so the owner must be set before it is
    // called.
    cell->SetOwner(c);
    ASSERT_TRUE(AdoptReadIOCell(cell));
    // The count stays at 8 because the fresh InputCell1 leaves as the read one enters. The
    // newcomer goes to the end, not to the old position, so index 0 is no longer InputCell1. The
    // registry keeps 8 for the same reason.
    EXPECT_EQ(c->GetIOCells().size(), 8u);
    EXPECT_EQ(CellsOf(*c).back(), cell);
    EXPECT_EQ(TextVar(*cell, "G_realizedString"), "128");
    EXPECT_EQ(Singleton<CAMManager>::Instance().GetCount(), 8u);
    // Null is refused with false instead of being treated as a cell.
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

// The words of a configuration line as the router reads them.
std::vector<std::string> Words(const std::string& line) {
    // Reading with >> splits at any run of white space, so repeated blanks and a line end leave no
    // empty words. An empty line gives an empty list, which the option table below uses for a cell
    // without a line.
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

using Options = std::vector<std::pair<std::string, int>>;

// Looking up by name keeps a test independent of the cells' order. The first match is returned, or
// null when the chip has no such cell, so callers check the result before using it.
io_cells* CellNamed(const chip& c, const std::string& name) {
    for (io_cells* cell : CellsOf(c))
        if (cell->GetUserVisibleInstanceName() == name)
            return cell;
    return nullptr;
}

} // namespace

TEST_F(IOCellsTest, EveryCellShowsASymbolOfItsKindWithItsContactsOnTheEdges) {
    struct Row {
        const char* part;
        // Index into the chip's cells in the order CellsOf gives, for instance 3 for the
        // multiplexer and 7 for the auxiliary cell.
        std::size_t cell;
        // Each symbol name is preceded by a blank, the first one included, hence the leading blank
        // in the table.
        const char* symbolNames;
        const char* text;
        int height;
    } rows[] = {
        // The pin's pad on the side of the chip's edge the cell sits on.
        {"KV641R4", 0, " body in_left", "IN", 20},
        {"KV641R4", 2, " body out_left", "OUT", 20},
        {"KV641R4", 3, " body mux", "MUX", 40},
        {"KV641R4", 4, " body in_right", "IN", 20},
        {"KV641R4", 6, " body out_right", "OUT", 20},
        {"KV641R4", 7, " body aux", "AUX", 20},
        {"KV541R4", 7, " body aux", "AUX", 20},
        {"KV672R4", 0, " body in_left", "IN", 20},
        {"KV672R4", 2, " body in_left", "IN", 20},
        {"KV672R4", 4, " body in_right", "IN", 20},
        {"KV672R4", 6, " body in_right", "IN", 20},
        {"KV672R4", 7, " body in_right", "IN", 20},
    };
    for (const Row& row : rows) {
        NewSession();
        // With at(), an index beyond the chip's cells throws and fails the test instead of reading
        // past the vector.
        io_cells& cell = *CellsOf(*MakeChip(row.part)).at(row.cell);
        const std::string what = std::string(row.part) + " " + cell.GetUserVisibleInstanceName();
        EXPECT_EQ(cell.GetCurrentSymbolNames(), row.symbolNames) << what;
        const kvbitmap* body = cell.GetSymbolBitmap();
        ASSERT_NE(body, nullptr) << what;
        EXPECT_EQ(body->GetName(), "body") << what << ": not the built-in picture";
        // The width of 50 is also the x offset expected of the right-hand contacts below, so
        // contacts lie exactly on the picture's edges: 0 on the left, 50 for every other
        // orientation. Only the height varies, 40 for the multiplexer and 20 for the rest.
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
        // The loop runs to the end but keeps the first match, since a cell once found is not
        // replaced. For both modules that first cell is on the left, as the expected symbol name
        // shows. No match leaves null, which the assertion catches.
        for (io_cells* each : CellsOf(*c))
            if (each->GetModuleId() == module)
                cell = cell ? cell : each;
        ASSERT_NE(cell, nullptr) << module;
        cell->GetCurrentDialogItemList().SetRadioSelection("Direction", 1);
        // Selecting the radio button alone is not relied on: the equations are run after each
        // change, and only then is the symbol checked.
        cell->runDialogEquations();
        EXPECT_EQ(cell->GetCurrentSymbolNames(), " body out_left") << module;
        EXPECT_EQ(SymbolTexts(*cell), std::vector<std::string>{"OUT"}) << module;
        // Switching back shows that the symbol follows the setting both ways and does not just
        // change once.
        cell->GetCurrentDialogItemList().SetRadioSelection("Direction", 0);
        cell->runDialogEquations();
        EXPECT_EQ(SymbolTexts(*cell), std::vector<std::string>{"IN"}) << module;
    }
}

// Every line a cell's dialog can give, and the words that decide each option.
TEST(IoCellModelOptions, TheConfigurationLineGivesTheModelsOptions) {
    // The number after clock0 picks chopgain in steps of ten: 0 gives 1, 10 gives 2, 30 gives 4
    // and 60 gives 7, while 70 or a missing number falls back to 1. The two KVx7 types differ: a
    // chopper cell is mode 5 for Type1 but 4 for Type2, and a digital output is type 4 for Type1
    // but 1 for Type2. A multiplexer line without a letter counts as D.
    struct Row {
        const char* line;
        // The flag decides the result when there are no words to read: an empty line gives mode 2
        // with true and mode 3 with false.
        bool input; // a cell without a line: used as an input
        // A list of pairs, not a map, so the order is compared too. It is the order in which the
        // options appear in a cell's simulation declarations.
        Options options;
    } rows[] = {
        {"KV20inputCell InputCell1 single 16 93", true,
         {{"chop", 1}, {"filt", 1}, {"diff", 2}}},
        {"KV20inputCell InputCell2 amp filter single 64 93", true,
         {{"chop", 2}, {"filt", 2}, {"diff", 2}}},
        {"KV20inputCell InputCell3 chopper 128 470", true, {{"chop", 3}, {"filt", 1}, {"diff", 1}}},
        {"KV20inputMux KV20inputMux A", true,
         {{"mux", 1}, {"pin", 1}, {"diff", 1}, {"chop", 1}, {"filt", 1}}},
        {"KV20inputMux KV20inputMux C flip", true,
         {{"mux", 3}, {"pin", 2}, {"diff", 1}, {"chop", 1}, {"filt", 1}}},
        {"KV20inputMux KV20inputMux D", true,
         {{"mux", 4}, {"pin", 1}, {"diff", 1}, {"chop", 1}, {"filt", 1}}},
        {"KV20inputMux KV20inputMux", true,
         {{"mux", 4}, {"pin", 1}, {"diff", 1}, {"chop", 1}, {"filt", 1}}},
        {"KV20outputCell OutputCell1 voltage 93", false, {{"mode", 1}}},
        {"KV20outputCell OutputCell2 voltage filter 8", false, {{"mode", 2}}},
        {"KV20outputCell OutputCell2 digital 8", false, {{"mode", 3}}},
        {"KVx7Type1 IOCell1 input bypass", true, {{"mode", 2}, {"type", 1}, {"chopgain", 1}}},
        {"KVx7Type1 IOCell2 input filter singleP", true,
         {{"mode", 2}, {"type", 3}, {"chopgain", 1}}},
        {"KVx7Type1 IOCell2 input buffer singleP", true,
         {{"mode", 2}, {"type", 3}, {"chopgain", 1}}},
        {"KVx7Type1 IOCell3 output bypass", false, {{"mode", 3}, {"type", 1}, {"chopgain", 1}}},
        {"KVx7Type1 IOCell3 output filter", false, {{"mode", 3}, {"type", 1}, {"chopgain", 1}}},
        {"KVx7Type1 IOCell3 output VMRout", false, {{"mode", 3}, {"type", 3}, {"chopgain", 1}}},
        {"KVx7Type1 IOCell3 output digital", false, {{"mode", 3}, {"type", 4}, {"chopgain", 1}}},
        {"KVx7Type1 IOCell3 input choppercell singleP clock0 0", true,
         {{"mode", 5}, {"type", 1}, {"chopgain", 1}}},
        {"KVx7Type1 IOCell4 input choppercell singleP clock0 10", true,
         {{"mode", 5}, {"type", 1}, {"chopgain", 2}}},
        {"KVx7Type1 IOCell4 input choppercell singleP clock0 60", true,
         {{"mode", 5}, {"type", 1}, {"chopgain", 7}}},
        {"KVx7Type1 IOCell4 input choppercell singleP clock0 70", true,
         {{"mode", 5}, {"type", 1}, {"chopgain", 1}}},
        {"KVx7Type1 IOCell4 input choppercell singleP clock0", true,
         {{"mode", 5}, {"type", 1}, {"chopgain", 1}}},
        {"KVx7Type2 IOCell5 input bypass", true, {{"mode", 2}, {"type", 1}, {"chopgain", 1}}},
        {"KVx7Type2 IOCell6 output bypass", false, {{"mode", 3}, {"type", 1}, {"chopgain", 1}}},
        {"KVx7Type2 IOCell6 output VMRout", false, {{"mode", 3}, {"type", 3}, {"chopgain", 1}}},
        {"KVx7Type2 IOCell6 output digital", false, {{"mode", 3}, {"type", 1}, {"chopgain", 1}}},
        {"KVx7Type2 IOCell7 input choppercell clock0 30", true,
         {{"mode", 4}, {"type", 1}, {"chopgain", 4}}},
        {"", true, {{"mode", 2}, {"type", 1}, {"chopgain", 1}}},
        {"", false, {{"mode", 3}, {"type", 1}, {"chopgain", 1}}},
        {"OutCLK clock0", false, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IoCellModelOptions(Words(row.line), row.input), row.options) << row.line;
}

// The cells' contacts under the names of their models' pins; an output pin keeps its name (it
// is driven as a pair), and so does every pin of a cell whose equations read its contacts.
TEST_F(IOCellsTest, ThePinsTakeTheNamesOfTheModelsPins) {
    chip* zephan = MakeChip("KV641R4");
    chip* nimb = MakeChip("KV672R4", 400, 0);
    struct Row {
        const chip* c;
        const char* cell;
        // The contact's own name in the cell, as opposed to the model's pin name in the next
        // field.
        const char* contact;
        const char* model;
    } rows[] = {
        {zephan, "InputCell1", "Vpin", "In_pos"}, {zephan, "InputCell1", "Vout", "Out"},
        {zephan, "OutputCell1", "Vin", "In"},     {zephan, "OutputCell1", "Vpin", "Vpin"},
        {zephan, "KV20inputMux", "VinA", "In_A_pos"}, {zephan, "KV20inputMux", "VinD", "In_D_pos"},
        {zephan, "KV20inputMux", "Vout", "Out"},  {zephan, "AuxiliaryCell", "In", "In"},
        {nimb, "IOCell1", "Vpin", "In_pos"},      {nimb, "IOCell1", "Vout", "Out"},
        {nimb, "IOCellChopper", "Vpin", "In_pos"},
    };
    for (const Row& row : rows) {
        io_cells* cell = CellNamed(*row.c, row.cell);
        ASSERT_NE(cell, nullptr) << row.cell;
        const Contact* contact = cell->FindContactByName(row.contact);
        ASSERT_NE(contact, nullptr) << row.cell << " " << row.contact;
        // The type is needed besides the name: Vpin of type 20 on InputCell1 becomes In_pos, while
        // Vpin of type 27 on OutputCell1 stays Vpin.
        EXPECT_EQ(cell->SimulationPinName(row.contact, contact->GetContactType()), row.model)
            << row.cell << " " << row.contact;
        // The way back has to lead to the very same contact object, also for a pin that kept its
        // name.
        EXPECT_EQ(cell->FindContactBySimulationName(row.model), contact) << row.cell;
    }
    // The second family's cell as an output: its in-chip input is the model's In.
    io_cells* out = CellNamed(*nimb, "IOCell3");
    out->GetCurrentDialogItemList().SetRadioSelection("Direction", 1);
    // Accepting silently is set before DoModal, so the new direction is taken over without anyone
    // answering a dialog. The type of Vin is read only afterwards, since the direction may change
    // the contacts.
    out->SetAcceptParametersSilently(1);
    out->DoModal();
    EXPECT_EQ(out->SimulationPinName("Vin", out->FindContactByName("Vin")->GetContactType()),
              "In");
    EXPECT_TRUE(CellNamed(*zephan, "InputCell1")->ReadsModelPins());
}

// A cell saved in a circuit before its module selected a model: its equations read its
// contacts, which keep their names, and it declares only the sample rate.
TEST_F(IOCellsTest, ACellSavedWithEquationsOfItsContactsKeepsTheirNames) {
    chip* c = MakeChip("KV641R4");
    LineArray lines;
    CellNamed(*c, "InputCell1")->saveCircuitVariables(lines);
    LineArray old;
    // True while the loop is inside the saved equations, whose lines are dropped and replaced by
    // one statement.
    bool inEquations = false;
    for (const std::string& line : lines) {
        // At the end marker the replacement goes in first and the flag is cleared, so the marker
        // itself is then copied behind it. The search at position 0 means that the line starts
        // with this text.
        if (line.rfind("ENDSIMEQUATIONS:", 0) == 0) {
            old.push_back("return \"Vout \" + StrMakeF(\"%.17g\", Vpin_CLOCKA_0 - 2);\n");
            inEquations = false;
        }
        if (!inEquations)
            old.push_back(line);
        // The flag is raised only after the start marker has been copied; raising it earlier would
        // drop the marker too. An end marker does not match, because its line begins with END.
        inEquations = inEquations || line.rfind("SIMEQUATIONS:", 0) == 0;
    }
    int line = 1;
    // This cell is never adopted by the chip, so the test itself has to delete it.
    std::unique_ptr<CAMg> read(GetFirstCAMFromStringArray(old, line, nullptr));
    auto* cell = dynamic_cast<io_cells*>(read.get());
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->GetLoadStatus(), 0) << cell->GetMessageText();
    // Confirms that the replaced equation really was read back; without it the checks on the names
    // would prove little.
    ASSERT_NE(cell->GetSimEquationsText().find("Vpin_CLOCKA_0"), std::string::npos);
    EXPECT_FALSE(cell->ReadsModelPins());
    // Types 20 and 11 are those of a fresh InputCell1, where the same calls give In_pos and Out.
    // The equations alone make the difference.
    EXPECT_EQ(cell->SimulationPinName("Vpin", 20), "Vpin");
    EXPECT_EQ(cell->SimulationPinName("Vout", 11), "Vout");
    cell->SetOwner(c);
    std::string declarations;
    int count = 0;
    cell->AddSimulationDeclarations(declarations, count);
    // The rate is zero because no PrepareSimulation has run on this cell. Neither a held negative
    // pin nor a model option is declared, so the count is 1.
    EXPECT_EQ(declarations, "double sample_rate = 0.000000;\n");
    EXPECT_EQ(count, 1);
}

// What a cell adds to its simulation's declarations: the run's sample rate, the negative pin
// of each chip input pin (in the netlist's order) held at the chip's mid-level on the cell's
// clock, and the options that its configuration line gives.
TEST_F(IOCellsTest, ACellDeclaresTheHeldPinsAndItsModelsOptions) {
    chip* zephan = MakeChip("KV641R4");
    chip* nimb = MakeChip("KV672R4", 400, 0);
    // The amplifier mode gives options that differ from an input cell's defaults: chop 2 and filt
    // 2, where the plain line gives 1 and 1.
    io_cells* amplifier = CellNamed(*zephan, "InputCell2");
    amplifier->GetCurrentDialogItemList().SetRadioSelection("Mode", 1);
    amplifier->SetAcceptParametersSilently(1);
    amplifier->DoModal();
    struct Row {
        io_cells* cell;
        const char* declarations;
        // One for each declared variable: the amplifier has the rate, one held pin and three
        // options, which makes 5. The multiplexer has the rate, four held pins and five options,
        // which makes 10.
        int count;
    } rows[] = {
        {amplifier,
         "double sample_rate = 1000000.000000;\ndouble In_neg_CLOCKA_0 = 2.000000;\n"
         "int chop = 2;\nint filt = 2;\nint diff = 2;\n",
         5},
        {CellNamed(*zephan, "OutputCell1"), "double sample_rate = 1000000.000000;\nint mode = 1;\n",
         2},
        {CellNamed(*zephan, "KV20inputMux"),
         "double sample_rate = 1000000.000000;\ndouble In_D_neg_CLOCKA_0 = 2.000000;\n"
         "double In_C_neg_CLOCKA_0 = 2.000000;\ndouble In_B_neg_CLOCKA_0 = 2.000000;\n"
         "double In_A_neg_CLOCKA_0 = 2.000000;\nint mux = 1;\nint pin = 1;\nint diff = 1;\n"
         "int chop = 1;\nint filt = 1;\n",
         10},
        {CellNamed(*zephan, "AuxiliaryCell"), "double sample_rate = 1000000.000000;\n", 1},
        {CellNamed(*nimb, "IOCell1"),
         "double sample_rate = 1000000.000000;\ndouble In_neg_CLOCKA_0 = 1.500000;\n"
         "int mode = 2;\nint type = 1;\nint chopgain = 1;\n",
         5},
        {CellNamed(*nimb, "IOCellChopper"),
         "double sample_rate = 1000000.000000;\ndouble In_neg_CLOCKA_0 = 1.500000;\n"
         "int mode = 2;\nint type = 1;\nint chopgain = 1;\n",
         5},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.cell, nullptr);
        row.cell->ResetSimulationState();
        // A return of 1 means success. The last argument is the sample rate that must reappear in
        // the first declaration. The held pins' level follows the chip: 2 V for the first family
        // here, 1.5 V for the second.
        ASSERT_EQ(row.cell->PrepareSimulation(nullptr, nullptr, 1000000.0), 1)
            << row.cell->GetMessageText();
        // Text and count start afresh for each cell, because the call adds to what it is given.
        std::string declarations;
        int count = 0;
        row.cell->AddSimulationDeclarations(declarations, count);
        EXPECT_EQ(declarations, row.declarations) << row.cell->GetUserVisibleInstanceName();
        EXPECT_EQ(count, row.count) << row.cell->GetUserVisibleInstanceName();
    }
}

// A chip output pin driven as a pair: the pair's common level plus its difference within the
// pin's range, and a forced level (both pins at one level) as it is.
TEST_F(IOCellsTest, AnOutputPinCarriesThePairsCommonLevelPlusItsDifference) {
    chip* zephan = MakeChip("KV641R4");
    chip* nimb = MakeChip("KV672R4", 400, 0);
    io_cells* nimbOut = CellNamed(*nimb, "IOCell3");
    // The cell has to be turned into an output first, since it is an input by default and its Vpin
    // would not be driven.
    nimbOut->GetCurrentDialogItemList().SetRadioSelection("Direction", 1);
    nimbOut->SetAcceptParametersSilently(1);
    nimbOut->DoModal();
    struct Row {
        io_cells* cell;
        // The expected pin is (pos + neg) / 2 + (pos - neg), held between 0 V and the chip's top,
        // 5 V or 3.3 V. For 4.0 and 0.0 that is 2 + 4 = 6, cut to 5. Equal levels skip the limit,
        // so 7.0 and 7.0 give 7.0.
        double pos, neg, pin;
    } rows[] = {
        {CellNamed(*zephan, "OutputCell1"), 2.5, 1.5, 3.0},   // balanced about 2 V: 2 + 1
        {CellNamed(*zephan, "OutputCell1"), 2.0, 2.0, 2.0},   // no difference
        {CellNamed(*zephan, "OutputCell1"), 4.0, 0.0, 5.0},   // 6 V, held at the top
        {CellNamed(*zephan, "OutputCell1"), 0.0, 4.5, 0.0},   // -2.25 V, held at 0 V
        {CellNamed(*zephan, "OutputCell1"), 3.0, 3.0, 3.0},   // forced
        {CellNamed(*zephan, "OutputCell1"), 7.0, 7.0, 7.0},   // forced beyond the range
        {CellNamed(*zephan, "OutputCell1"), 3.75, 0.25, 5.0}, // 2 + 3.5 beyond 5 V
        {nimbOut, 1.75, 1.25, 2.0},                           // balanced about 1.5 V
        {nimbOut, 3.3, 0.0, 3.3},                             // 4.95 V, held at 3.3 V
        {nimbOut, 1.5, 1.5, 1.5},                             // both pins at the mid-level
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.cell, nullptr);
        // Several rows share one cell, so its state is cleared each time; otherwise the first
        // stored output value read below could still be that of an earlier row.
        row.cell->ResetSimulationState();
        ASSERT_EQ(row.cell->PrepareSimulation(nullptr, nullptr, 1000000.0), 1)
            << row.cell->GetMessageText();
        const int clocks[6] = {1, 0, 0, 0, 0, 0};
        // The results come as text, each pin name followed by its value, in the form the
        // simulation equations return. Only the first of the six clocks is set, and 1 reports
        // success.
        ASSERT_EQ(row.cell->ApplySimulationResults(CFormat("Out_pos %.10f Out_neg %.10f",
                                                             row.pos, row.neg),
                                                   clocks),
                  1);
        // This step must follow ApplySimulationResults: it works out the single Vpin level from
        // the pair just stored.
        row.cell->OnSimulationResults();
        Contact* pin = row.cell->FindContactByName("Vpin");
        ASSERT_NE(pin, nullptr);
        EXPECT_DOUBLE_EQ(pin->GetSimulatedValue(), row.pin) << row.pos << " " << row.neg;
        // The level must also reach the contact's output set, as its first value, and not only the
        // contact's current value.
        EXPECT_DOUBLE_EQ(pin->GetOutputSet()->GetValue(0, 0), row.pin);
    }
}
