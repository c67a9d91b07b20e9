// The generated-file model, the component tables and the writing of the files.
#include <gtest/gtest.h>

#include <filesystem>

#include "McuTestSupport.h"
#include "ccode/McuApiFileMaker.h"
#include "ccode/McuFileComponents.h"
#include "ccode/McuFileWriter.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"

namespace fs = std::filesystem;

namespace {

// Keeps the order of the set, so comparisons with the result check the sorting as well as the
// content.
std::vector<std::string> Keys(const McuFileObjectSet<McuFileModule>& modules) {
    std::vector<std::string> keys;
    for (McuFileModule* m : modules)
        keys.push_back(m->GetKey());
    return keys;
}

// Reads the state of all lists, changes one pair and writes everything back. SetMethodState
// replaces the whole state, so passing just the one pair would lose the entries of the others.
void Disable(CAMg* cam, const std::string& variable, const std::string& function) {
    McuMethodState state = cam->GetMcuCode().GetMethodState(false);
    state.SetFunctionState(variable, function, 0);
    cam->GetMcuCode().SetMethodState(state);
}

} // namespace

TEST_F(McuExampleTest, ModelOfTheExample) {
    BuildExample();
    NewGeneration();
    Model().Build();
    // Every chip; modules only on dynamic chips with an enabled function.
    EXPECT_EQ(Model().GetChips().Size(), 3u);
    // A module's key is the chip's name, an underscore and the CAM's name.
    EXPECT_EQ(Keys(Model().GetModules()),
              (std::vector<std::string>{"ChipA_Gain1", "ChipA_Gain2", "ChipA_InputCell1",
                                        "ChipB_Comp1"}));
    // Four modules but three types, as Gain1 and Gain2 share one.
    EXPECT_EQ(Model().GetTypes().Size(), 3u);
    // Two CAMs of one type share one entry per function; each lists both.
    McuFileFunction* ratio = Model().GetFunctions().FindKey("SetGainRatio");
    ASSERT_NE(ratio, nullptr);
    EXPECT_EQ(Keys(ratio->GetModules()), (std::vector<std::string>{"ChipA_Gain1", "ChipA_Gain2"}));
    McuFileFunction* rate = Model().GetFunctions().FindKey("GetSampleRate");
    EXPECT_EQ(Keys(rate->GetModules()), (std::vector<std::string>{"ChipA_Gain1"}));
    McuFileChip* a = Model().FindChip(*chipA);
    EXPECT_EQ(a->GetName(), "kv_ChipA");
    EXPECT_EQ(a->GetPrimaryConfigName(), "kv_ChipA_PrimaryConfigInfo");
    EXPECT_EQ(a->GetModules().Size(), 3u);
    EXPECT_FALSE(Model().FindChip(*chipC)->HasModules());
    // Code is not tied to modules: a chip without any still has its primary configuration to
    // write.
    EXPECT_TRUE(Model().FindChip(*chipC)->HasCode()); // primary output on
    // A function enabled through two variables is one entry under both.
    McuFileType* gain = Model().FindType("TestLibrary\\TestCCodeGain");
    ASSERT_NE(gain, nullptr);
    // With true the library part before the backslash is left out.
    EXPECT_EQ(gain->GetName(true), "TestCCodeGain");
    std::vector<std::string> variables;
    for (McuFileVariable* v : gain->GetVariables())
        variables.push_back(v->GetName());
    EXPECT_EQ(variables, (std::vector<std::string>{"Gain control", "Presets", "Sample rate"}));
    // Contains is asked about the entry found above, so the variable must refer to the same object
    // and not to a second entry for the function.
    EXPECT_TRUE(gain->GetVariables().FindKey("Presets")->GetFunctions().Contains(ratio));
    EXPECT_TRUE(gain->GetFunctionsWithoutVariables().IsEmpty());
}

TEST_F(McuTest, ModelEdges) {
    NewGeneration();
    Model().Build();
    EXPECT_TRUE(Model().GetChips().IsEmpty()); // no chips: an empty model

    // Chip names order byte by byte: module keys of chip "C10" before those of "C1".
    chip* one = AddChip(0, "C1", 1);
    chip* ten = AddChip(0, "C10", 2);
    // The CAM placed on this chip below must not become a module, though the chip itself is
    // listed.
    chip* fixed = AddChip(1, "Fixed", 3); // KV541R4 is not dynamic
    AddCam("CCodeGain.cam", "G", one);
    AddCam("CCodeGain.cam", "G", ten);
    AddCam("CCodeGain.cam", "G", fixed);
    CAMg* off = AddCam("CCodeComparator.cam", "Off", one);
    // These three pairs are all that the comparator has enabled. With them off, neither its module
    // nor its type may appear in the model.
    for (const char* f : {"SetHysteresis"})
        Disable(off, "Hysteresis", f);
    Disable(off, "Polarity", "SetPolarity");
    Disable(off, "Polarity", "SetGain");
    // A CAM without a chip is left out of the model and does not make Build fail.
    AddCam("CCodeGain.cam", "Loose", nullptr);
    // Build can be repeated on the same model; it picks up the chips and CAMs added since the
    // empty one.
    Model().Build();
    std::vector<std::string> chips;
    for (McuFileChip* c : Model().GetChips())
        chips.push_back(c->GetChip().GetName());
    EXPECT_EQ(chips, (std::vector<std::string>{"C1", "C10", "Fixed"}));
    // The keys are compared as whole strings: after "C1" comes '0' in one and '_' in the other,
    // and '0' is the smaller byte. The chips above sort by bare name, where "C1" comes first.
    EXPECT_EQ(Keys(Model().GetModules()), (std::vector<std::string>{"C10_G", "C1_G"}));
    EXPECT_EQ(Model().GetTypes().Size(), 1u); // the comparator type has no enabled pair

    // A CAM whose current list has no enabled pair; called functions pulled in.
    CAMg* disabled = AddCam("CCodeGain.cam", "D", one, "Fixed");
    // The fourth argument of AddCam picks the current list. Pairs enabled in the CAM's other lists
    // do not count, so this one change is enough to remove the module.
    Disable(disabled, "Gain control", "SetGainFixed");
    CAMg* fixedPoint = AddCam("CCodeGain.cam", "F", one, "Fixed");
    Model().Build();
    EXPECT_EQ(Model().FindModule(*disabled), nullptr);
    // (the comparator type defines a SetGain as well: this one is SetGain_1)
    McuFileFunction* setGain = Model().GetFunctions().FindKey("SetGain_1");
    ASSERT_NE(setGain, nullptr);
    // SetGain gets in through a call from a function that F has enabled, and F's module is
    // recorded on it just as for an enabled function.
    EXPECT_TRUE(setGain->GetModules().Contains(Model().FindModule(*fixedPoint)));
}

TEST_F(McuTest, NamesThatCannotBeTold) {
    chip* a = AddChip(0, "A", 1);
    chip* b = AddChip(0, "B", 2);
    b->SetName("A"); // two chips of one name
    NewGeneration();
    EXPECT_THROW(Model().Build(), KvError);
    // The chip names now differ, but the underscore that joins a key may also occur in names: "A"
    // with "X_G" and "A_X" with "G" both give "A_X_G".
    b->SetName("A_X");
    AddCam("CCodeGain.cam", "X_G", a);
    AddCam("CCodeGain.cam", "G", b); // "A_X_G" twice
    // A try block instead of EXPECT_THROW, because the message is checked too: it has to name the
    // key that occurs twice.
    try {
        Model().Build();
        ADD_FAILURE() << "two modules of one key";
    } catch (const KvError& e) {
        EXPECT_NE(std::string(e.what()).find("\"A_X_G\""), std::string::npos) << e.what();
    }
}

TEST_F(McuTest, ComponentRows) {
    chip* a = AddChip(0, "A", 1);
    chip* b = AddChip(9, "B", 2);
    ConfigRamImage img{};
    // The low byte comes first, so bytes 4 and 5 of bank 3 read as 0x9234.
    img.At(3, 4) = 0x34;
    img.At(3, 5) = 0x92; // 16-bit value with its top bit set
    // Together these bytes are the word 0x5AC7. Its low six bits are set on purpose: they must not
    // reach the switch data, where 0x5AC0 remains.
    img.At(6, 2) = 0xC7;
    img.At(6, 3) = 0x5A;
    images[a->GetObjectId()] = img;
    images[b->GetObjectId()] = img;
    McuFileChip chipA(Generation(), *a), chipB(Generation(), *b);
    // Takes over the image of the chip; the components below read their values from this data, so
    // it has to be built before them.
    chipA.BuildConfigData();
    // The numbers are kind, bank, bit offset and width in bits. Offset 32 is byte 32 / 8 = 4.
    McuFileComparator narrow("Comp", 0, {26, 3, 32, 16, ""}, chipA);
    EXPECT_EQ(narrow.GetValue(), static_cast<std::int16_t>(0x9234));
    // 0x9234 is above the largest 16-bit signed value, hence the cast in the row. The argument
    // false leaves a blank where a further row would need a comma.
    EXPECT_EQ(narrow.GetDataRow(false), "   /* Comp */\n   {\n      0x03, /* bank:    3 */\n"
                                        "      0x04, /* byteNum: 4 */\n"
                                        "      (short) 0x9234 /* currentValue */\n   } \n");
    // At 24 bits the value takes in the zero byte 6 as well. It is positive and needs a long, so
    // the cast disappears.
    McuFileComparator wide("Comp", 0, {26, 3, 32, 24, ""}, chipA);
    EXPECT_NE(wide.GetDataRow(true).find("      0x009234,/* currentValue */\n   },\n"),
              std::string::npos);
    EXPECT_NE(wide.GetTypeDefinition(Generation().names).find("   long currentValue;\n"),
              std::string::npos);
    EXPECT_NE(narrow.GetTypeDefinition(Generation().names).find("   short currentValue;\n"),
              std::string::npos);
    // The wider comparator structure serves all.
    McuComponentDefinitions defs;
    defs.Add(kComparator, narrow.GetTypeDefinition(Generation().names),
             narrow.GetDefinitionWidth());
    defs.Add(kComparator, wide.GetTypeDefinition(Generation().names), wide.GetDefinitionWidth());
    // The narrow definition is added again after the wide one to show that the width decides and
    // not the order.
    defs.Add(kComparator, narrow.GetTypeDefinition(Generation().names),
             narrow.GetDefinitionWidth());
    EXPECT_NE(defs.GetText().find("long currentValue"), std::string::npos);

    // Switch data: bits 6-15 of the image word, 8 for a feedback switch, 4 for
    // a phase-one state, the two clock bits.
    struct Case {
        int kind;
        std::string phase;
        unsigned data;
        std::string swap;
    } cases[] = {
        {16, "phase2", 0x5AC0 + 3, "SwapSwitchChannels_USB"},
        {9, "1Swap2", 0x5AC0 + 4 + 3, "SwapSwitchChannels_LSB"},
        {24, "closedSwap1", 0x5AC0 + 8 + 4 + 3, "SwapSwitchChannels_FB"},
        {25, "ClosedSwap1", 0x5AC0 + 8 + 3, "SwapSwitchChannels_FB"},
    };
    // The swap functions are looked up by registered name, so the names must be in place before a
    // switch is made.
    Generation().names.Reset(Options().GetPrefix(), -1);
    Generation().api.RegisterCallNames();
    for (const Case& c : cases) {
        McuFileSwitch sw("S", 0, {c.kind, 6, 16, 16, c.phase}, chipA);
        EXPECT_EQ(sw.GetSwitchData(), c.data) << c.kind << c.phase;
        EXPECT_EQ(sw.GetSwapFunctionName(), "kv_" + c.swap);
        // Using a switch also marks its swap function as required, so that the API part gets
        // written with it.
        EXPECT_TRUE(Generation().api.IsRequiredByCam(c.swap));
    }
    // IO cells by instance name; an unknown name gives zeros.
    img.At(1, 22) = 0x66;
    img.At(1, 20) = 0x0E;
    images[a->GetObjectId()] = img;
    // The map holds a copy of the image and the chip has its own data, so a change to img needs
    // both the assignment and a new build.
    chipA.BuildConfigData();
    McuFileIOCell out("IOCell", 0, chipA, "OutputCell1");
    // The second value lies two bytes below the base address: 22 gives 0x66 and 20 gives 0x0E.
    EXPECT_EQ(out.GetDataRow(false), "   /* IOCell */\n   {\n      0x66, /* value1 */\n"
                                     "      0x16, /* baseAddress: 22 */\n      0x0E  /* value2 */\n"
                                     "   } \n");
    McuFileIOCell none("IOCell", 0, chipA, "Gain1");
    EXPECT_NE(none.GetDataRow(true).find("0x00, /* baseAddress: 0 */"), std::string::npos);
    McuFileCapacitor cap("Cin", 1, {2, 2, 23, 8, ""});
    // Bit offset 23 is rounded down to byte 23 / 8 = 2.
    EXPECT_EQ(cap.GetDataRow(true), "   /* Cin   */ { 0x02, 0x02, }, /* 2, 2 */\n");
}

TEST_F(McuExampleTest, WritingTheFiles) {
    BuildExample();
    const std::string folder = std::string(KV_BINARY_DIR) + "/tests/ccode/scratch/write/";
    // Clears what an earlier run left behind, as FilesExist must be false at first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    McuOutputFiles files = Options().GetOutputFiles();
    // The directory is put directly before the file names and so has to end with a slash.
    files.directory = folder;
    Options().SetOutputFiles(files);
    McuFileWriter writer;
    EXPECT_FALSE(writer.FilesExist());
    McuGenerationResult result = writer.WriteFiles();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.written.size(), 4u);
    // The paths are listed in the order of writing, from the API header to the CAM source.
    EXPECT_EQ(result.written[0], folder + "ApiCode.h");
    EXPECT_EQ(result.written[3], folder + "CAMCode.c");
    EXPECT_EQ(ReadFileText(folder + "CAMCode.c"), ReadFileText(kGoldenDir + "default/CAMCode.c"));
    EXPECT_TRUE(writer.FilesExist());
    EXPECT_NE(writer.GetFileCode(), nullptr);

    // The Generate command asks before replacing; No writes nothing.
    RecordingMessageSink sink;
    // The sink is a local object, so it is taken out again at the end of the test.
    InstallMessageSink(&sink);
    // The temporary stream closes at the end of this statement, so "old" is on disk before the
    // command runs.
    std::ofstream(folder + "ApiCode.h") << "old";
    // Replies are queued ahead of the command that asks for them.
    sink.replies.push_back({kIdNo, false});
    EXPECT_FALSE(writer.OnGenerate().ok);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "The C code files already exist.\nReplace existing files?");
    EXPECT_EQ(sink.shown[0].type, kMbYesNo | kMbIconQuestion);
    EXPECT_EQ(ReadFileText(folder + "ApiCode.h"), "old");
    sink.replies.push_back({kIdYes, false});
    EXPECT_TRUE(writer.OnGenerate().ok);
    // The sink keeps its earlier messages: two questions and the report of success.
    ASSERT_EQ(sink.shown.size(), 3u);
    EXPECT_EQ(sink.shown[2].text, "C Code Generated Successfully");
    EXPECT_NE(ReadFileText(folder + "ApiCode.h"), "old");

    // Base names with a folder or "..", and two equal paths, are refused
    // before anything is written.
    for (auto change : {+[](McuOutputFiles& f) { f.apiH = "../ApiCode"; },
                        +[](McuOutputFiles& f) { f.modC = "sub/CAMCode"; },
                        +[](McuOutputFiles& f) { f.modH = "ApiCode"; }}) {
        // A fresh copy for each round, so that every refusal comes from one change alone.
        McuOutputFiles bad = files;
        change(bad);
        Options().SetOutputFiles(bad);
        // The folder is emptied each time, so that a file written before the refusal would be
        // noticed.
        fs::remove_all(folder);
        fs::create_directories(folder);
        McuGenerationResult refused = writer.WriteFiles();
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.error.empty());
        EXPECT_TRUE(fs::is_empty(folder)) << refused.error;
    }
    // A folder that cannot be written: the file that failed is named, none is written.
    files.directory = folder + "missing/";
    Options().SetOutputFiles(files);
    // No reply is queued: the missing folder holds no files, so there is nothing to ask about
    // replacing.
    McuGenerationResult failed = writer.OnGenerate();
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("ApiCode.h"), std::string::npos) << failed.error;
    EXPECT_TRUE(failed.written.empty());
    EXPECT_EQ(sink.shown.back().type, kMbOk | kMbIconStop);
    InstallMessageSink(nullptr);
}

TEST_F(McuTest, NothingProgrammable) {
    chip* c = AddChip(1, "Plain", 1);
    images[c->GetObjectId()] = ConfigRamImage{};
    // The chip is not dynamic and so has no modules; with its primary output off as well, nothing
    // is left to generate.
    Options().SetPrimaryOn(*c, false);
    McuGeneratedTexts t = McuFileWriter().Generate();
    for (const std::string* text : {&t.apiHeader, &t.apiSource, &t.camHeader, &t.camSource}) {
        EXPECT_NE(text->find("/* No C Code Programmability. */\n\n"), std::string::npos);
        EXPECT_EQ(text->find("Data and Definitions"), std::string::npos);
    }
    // rfind with position 0 tests for a prefix: the text has to start with exactly these lines.
    EXPECT_EQ(t.apiSource.rfind("#include \"ApiCode.h\"\n\n/****", 0), 0u);
    EXPECT_EQ(
        t.camHeader.rfind("#ifndef CAMCODE_H\n#define CAMCODE_H\n\n#include \"ApiCode.h\"\n\n", 0),
        0u);

    // A chip without a routed image cannot give configuration data.
    images.clear();
    // The image is needed as soon as the primary output is on.
    Options().SetPrimaryOn(*c, true);
    EXPECT_THROW(McuFileWriter().Generate(), KvError);
    // A buffer too small for any update is refused.
    images[c->GetObjectId()] = ConfigRamImage{};
    chip* d = AddChip(0, "Dynamic", 2);
    images[d->GetObjectId()] = ConfigRamImage{};
    AddCam("CCodeGain.cam", "G", d);
    Options().SetReconfigSettings(*d, {false, 7, 0});
    EXPECT_THROW(McuFileWriter().Generate(), KvError);
    // Eight is the smallest size accepted. Nothing else changes from the refused setting, so the
    // size alone decides.
    Options().SetReconfigSettings(*d, {false, 8, 0});
    EXPECT_NO_THROW(McuFileWriter().Generate());
}
