// A CAM type's dialog program compiled once and run with each CAM's values: what it gives
// against the program text's own run (through the real bin/libFormulex.so), over every
// module of the libraries, over the values a declaration can write, for failing equations
// and for the values that only the text can carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <unistd.h>

#include "cam/CAMg.h"
#include "cam/CamView.h"
#include "cam/DialogProgram.h"
#include "cam/io_cells.h"
#include "cam/tests/TestSupport.h"
#include "foundation/RtfMessage.h"
#include "interpreter/client/Interpret.h"
#include "platform/com/KvCom.h"

namespace fs = std::filesystem;

namespace {

class RecordingView : public CamView {
public:
    void DisplayText(const std::string& text, bool ownedByView) override {
        shown += (ownedByView ? "[owned]" : "[free]") + text + "\n";
    }
    std::string shown;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Bits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(b));
    return buf;
}

// Everything a run leaves in a CAM that a user or a later step can see: every variable
// (doubles by their bits), the chosen list, netlist, symbol, notes and code group, the
// substitutions, the simulation flag and the items of the current list.
std::string StateOf(CAMg& cam) {
    std::string s;
    for (const GenericVariable& v : cam.GetVariables()) {
        s += v.GetName() + ":" + std::to_string(v.GetType()) + "=";
        if (v.GetType() == GenericVariable::kDouble)
            s += Bits(v.GetDouble());
        else if (v.GetType() == GenericVariable::kString)
            s += "\"" + v.GetText() + "\"";
        else
            s += v.GetText();
        s += "\n";
    }
    s += "dialog " + cam.GetCurrentDialogName() + "\nnetlist " + cam.GetCurrentNetlistName() +
         "\nsymbol " + cam.GetCurrentSymbolNames() + "\nnotes " + cam.GetCurrentNotesName() +
         "\ngroup " + cam.GetCurrentMcuGroup() + "\nsimulated " +
         std::to_string(cam.IsSimulated()) + "\n";
    for (const std::string& part : cam.GetSubstitutionList())
        s += "substitute " + part + "\n";
    for (const Dialog_Value& item : cam.GetCurrentDialogItemList().values)
        s += "value " + item.name + " " + Bits(item.value) + " [" + item.limitsText + "] [" +
             item.realizedText + "]\n";
    for (const Dialog_Radio& radio : cam.GetCurrentDialogItemList().radios)
        s += "radio " + radio.name + " " + std::to_string(radio.selectedIndex) + "\n";
    s += cam.GetDialogProgramText();
    return s;
}

class DialogProgramTest : public testing::Test {
protected:
    void SetUp() override {
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        scratch =
            fs::path(testing::TempDir()) /
            ("dialog_program_test_" + std::string(test->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        const char* old = std::getenv("XDG_DATA_HOME");
        oldDataHome = old ? old : "";
        hadDataHome = old != nullptr;
        ::setenv("XDG_DATA_HOME", scratch.string().c_str(), 1);
        InstallMessageSink(&sink);
        SetCompiledDialogPrograms(true);
    }
    void TearDown() override {
        SetCompiledDialogPrograms(true);
        InstallMessageSink(nullptr);
        if (hadDataHome)
            ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        KvComSetServerFolder("");
        fs::remove_all(scratch);
    }

    // A library module as the kind of object the program makes of it.
    std::unique_ptr<CAMg> LoadModule(const std::string& path, RecordingView& view) {
        const std::string text = ReadFile(path);
        std::unique_ptr<CAMg> cam;
        if (text.find("MODULE_TYPE: IOCELL_NIMB") != std::string::npos)
            cam = std::make_unique<io_cells_nimb>("cell", &view);
        else if (text.find("MODULE_TYPE: IOCELL") != std::string::npos)
            cam = std::make_unique<io_cells>("cell", &view);
        else
            cam = std::make_unique<CAMg>("cam", &view);
        if (auto* cell = dynamic_cast<io_cells*>(cam.get()))
            cell->SetOrientationText("right");
        EXPECT_EQ(cam->LoadCAMFromFile(path), 0) << path << cam->GetReadErrorText();
        return cam;
    }
    std::unique_ptr<CAMg> LoadText(const std::string& sections, RecordingView& view) {
        const std::string path = (scratch / ("module" + std::to_string(++files) + ".cam")).string();
        std::ofstream(path, std::ios::binary)
            << "KDVERSION: 2.0.0\nMODULE:\nMODULE_NAME: T\nMODULE_ID: TID\nMODULE_VERSION: 100\n"
            << sections << "ENDMODULE:\n";
        auto cam = std::make_unique<CAMg>("cam", &view);
        EXPECT_EQ(cam->LoadCAMFromFile(path), 0) << cam->GetReadErrorText();
        return cam;
    }
    std::string Messages() const {
        std::string texts;
        for (const MessageRequest& r : sink.shown)
            texts += r.text + "\n";
        return texts;
    }
    std::string ErrorLog() const {
        return ReadFile((scratch / "Korvane" / "Log" / "equation_error.txt").string());
    }

    fs::path scratch;
    std::string oldDataHome;
    bool hadDataHome = false;
    int files = 0;
    RecordingMessageSink sink;
};

// The user's settings of one run: each value item of the current list at one of its
// edges, inside, outside or at an odd value; each radio at a choice; the chip's
// gain-bandwidth and the chopping choice.
void ApplyValueSet(CAMg& cam, int set, std::mt19937& random) {
    static const double kOdd[] = {0.0, -3.25, 1e-7, 123456.789012345, 1e12, 0.1, 9.9999996};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    DialogItemList& list = cam.GetCurrentDialogItemList();
    for (const Dialog_Value& item : std::vector<Dialog_Value>(list.values)) {
        double lower = item.value, upper = item.value;
        cam.GetDoubleVariable(item.name + "_lower_limit", lower);
        cam.GetDoubleVariable(item.name + "_upper_limit", upper);
        double v = item.value;
        switch ((set + static_cast<int>(item.name.size())) % 6) {
        case 0:
            v = lower;
            break;
        case 1:
            v = upper;
            break;
        case 2:
            v = lower + (upper - lower) * unit(random);
            break;
        case 3:
            v = upper + std::fabs(upper) * 0.1 + 1.0;
            break;
        case 4:
            v = lower - std::fabs(lower) * 0.1 - 1.0;
            break;
        default:
            v = kOdd[(set + item.name.size()) % std::size(kOdd)];
            break;
        }
        list.SetRequestedValue(item.name, v);
        cam.SetDoubleVariable(item.name, v);
    }
    for (const Dialog_Radio& radio : list.radios)
        if (!radio.choices.empty())
            list.SetRadioSelection(radio.name, (set + static_cast<int>(radio.name.size())) %
                                                   static_cast<int>(radio.choices.size()));
    static const double kClocks[] = {1000000.0, 250000.0, 31250.5, 2000000.0, 62.5};
    for (int k = 0; k < 4; ++k)
        cam.clockFrequencies[k] = kClocks[(set + k) % std::size(kClocks)];
    cam.SetDoubleVariable("GBW_MHz", 0.5 + 20.0 * unit(random));
    cam.SetOpampChopping(set % 2 == 1);
}

// What one module gives over the value sets: the state after each run, the messages and
// the windows.
std::string RunValueSets(CAMg& cam, RecordingView& view, RecordingMessageSink& sink) {
    std::mt19937 random(42);
    std::string trace;
    for (int set = 0; set < 8; ++set) {
        if (set > 0)
            ApplyValueSet(cam, set, random);
        cam.runDialogEquations();
        trace += "---- set " + std::to_string(set) + "\n" + StateOf(cam);
    }
    for (const MessageRequest& r : sink.shown)
        trace += "message " + r.text + "\n";
    return trace + view.shown;
}

} // namespace

// Every module of the three family libraries, eight value sets each, gives the same state,
// messages and windows as the program text's own runs, bit for bit; and the runs were the
// compiled program's, one compile per module and shape.
TEST_F(DialogProgramTest, EveryLibraryModuleGivesWhatItsTextGives) {
    std::vector<fs::path> modules;
    for (const char* family : {"KorvaneZephan", "KorvaneNimb", "KorvaneNimbSE"})
        for (const auto& entry :
             fs::directory_iterator(fs::path(KV_SOURCE_DIR) / "Libraries" / family))
            if (entry.path().extension() == ".cam")
                modules.push_back(entry.path());
    std::sort(modules.begin(), modules.end());
    ASSERT_GE(modules.size(), 70u);
    for (const fs::path& path : modules) {
        SCOPED_TRACE(path.string());
        std::string traces[2];
        for (int form = 0; form < 2; ++form) {
            SetCompiledDialogPrograms(form == 0);
            sink.shown.clear();
            RecordingView view;
            auto cam = LoadModule(path.string(), view);
            const DialogProgramCounts before = GetDialogProgramCounts();
            traces[form] = RunValueSets(*cam, view, sink);
            const DialogProgramCounts after = GetDialogProgramCounts();
            if (form == 0) {
                EXPECT_TRUE(cam->GetDialogProgramInputs().Passable());
                EXPECT_GT(after.runs - before.runs, after.compiles - before.compiles);
                EXPECT_EQ(after.textRuns, before.textRuns);
            } else {
                EXPECT_EQ(after.runs, before.runs);
                EXPECT_EQ(after.compiles, before.compiles);
            }
        }
        EXPECT_EQ(traces[0], traces[1]);
    }
}

// The values a declaration writes reach the equations as the text gives them: the
// equations answer every declared double with all seventeen digits, the ints and the
// strings as they are, and the compiled program's answer is the text's, value by value.
TEST_F(DialogProgramTest, EachWrittenValueReachesTheEquationsAsTheTextGivesIt) {
    RecordingView view;
    auto cam = LoadText("DIALOGITEMS:\nDIALOGITEMLIST: \"default\"\n"
                        "RADIO: \"Mode\" \"Mode\" \"a\" \"b\" \"c\"\n"
                        "VALUE: \"G\" \"Gain\" 1 \"0 to 100\"\n"
                        "LUT: \"Table\" \"Table\" \"-1 to 1\" 2 1 \"Tab\"\n"
                        "ENDDIALOGITEMLIST:\nENDDIALOGITEMS:\n"
                        "DIALOGEQUATIONS:\n"
                        "return StrMakeF(\"%.17g \", clocka) + StrMakeF(\"%.17g \", GBW_MHz) +\n"
                        "  StrMakeF(\"%.17g \", G) + StrMake(Mode) + \" \" +\n"
                        "  StrMake(NumberOfParameters) + \" \" + StrMake(firstTime) + \" [\" +\n"
                        "  Table + \"] [\" + Table_load + \"] \" + StrMake(StrLen(Table_load));\n"
                        "ENDDIALOGEQUATIONS:\n",
                        view);
    ASSERT_TRUE(cam->SelectDialogItemList("default"));
    cam->SetStringVariable("Table", ";002;2;10;, 20000.000 0.5000000");
    const double denormal = std::numeric_limits<double>::denorm_min();
    struct Row {
        double value;
        const char* load;
    } rows[] = {
        {0.0, ""},
        {-0.0, "plain"},
        {12.5, "quote \" and backslash \\"},
        {12.345678901, "line\nbreak\rand\ttab"},
        {9.9999996, "\x01\x1f\x7f bytes \xc3\xa9"},
        {10.0, "\\x41 stays text"},
        {0.001234, ""},
        {1e-300, ""},
        {denormal, ""},
        {-1e-9, ""},
        {1e20, ""},
        {1.7976931348623157e308, ""},
        {-1.7976931348623157e308, ""},
        {123456.789012345, ""},
        {2147483647.0, ""},
        {2147483648.0, ""},
        {999999999999999.9, ""},
        {0.30000000000000004, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Bits(row.value));
        cam->clockFrequencies[0] = row.value;
        cam->SetDoubleVariable("GBW_MHz", row.value);
        cam->SetStringVariable("Table_load", row.load);
        cam->BuildDialogDeclarations({});
        const std::string text = cam->GetDialogDeclarationsText() + cam->GetDialogEquationsText();
        const std::optional<std::string> compiled =
            RunCompiledDialogProgram(cam->GetDialogProgramInputs(), cam->GetDialogEquationsText());
        ASSERT_TRUE(compiled.has_value());
        Interpret interpret;
        EXPECT_EQ(*compiled, interpret.Evaluate(text));
        EXPECT_NE(*compiled, "ERROR");
    }
}

// A value the text writes in a form of its own, a name that is not an identifier, a NUL in
// a text: the run is the text's, and gives what the text gives.
TEST_F(DialogProgramTest, WhatOnlyTheTextCarriesIsRunAsText) {
    const char* const plain = "VALUE: \"G\" \"Gain\" 1 \"0 to 100\"\n";
    struct Row {
        const char* what;
        const char* item;
        void (*set)(CAMg&);
        bool passable; // the values can be passed to the compiled program
        bool compiled; // and it ran
    } rows[] = {
        {"an int at its lowest plus one", plain,
         [](CAMg& cam) { cam.SetIntVariable("n_available", INT_MIN + 1); }, true, true},
        {"an int at its highest", plain,
         [](CAMg& cam) { cam.SetIntVariable("n_available", INT_MAX); }, true, true},
        {"an int at its lowest", plain,
         [](CAMg& cam) { cam.SetIntVariable("n_available", INT_MIN); }, false, false},
        {"infinity", plain, [](CAMg& cam) { cam.SetDoubleVariable("GBW_MHz", HUGE_VAL); }, false,
         false},
        {"minus infinity", plain, [](CAMg& cam) { cam.SetDoubleVariable("GBW_MHz", -HUGE_VAL); },
         false, false},
        {"not a number", plain,
         [](CAMg& cam) {
             cam.SetDoubleVariable("GBW_MHz", std::numeric_limits<double>::quiet_NaN());
         },
         false, false},
        {"a NUL in the table's text", plain,
         [](CAMg& cam) { cam.SetStringVariable("Table_load", std::string("a\0b", 3)); }, false,
         false},
        {"a name that is no identifier", "VALUE: \"G-1\" \"Gain\" 1 \"0 to 100\"\n", [](CAMg&) {},
         false, false},
        {"a name that is a keyword", "VALUE: \"return\" \"Gain\" 1 \"0 to 100\"\n", [](CAMg&) {},
         true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string traces[2];
        for (int form = 0; form < 2; ++form) {
            SetCompiledDialogPrograms(form == 0);
            sink.shown.clear();
            RecordingView view;
            auto cam = LoadText(std::string("DIALOGITEMS:\nDIALOGITEMLIST: \"a\"\n") + row.item +
                                    "LUT: \"Table\" \"Table\" \"-1 to 1\" 2 1 \"Tab\"\n"
                                    "ENDDIALOGITEMLIST:\nENDDIALOGITEMS:\n"
                                    "CIRCUIT:\nNETLIST: \"n\"\nINPUT: Vin 1 0 left 0 20\n"
                                    "ENDNETLIST:\nENDCIRCUIT:\n"
                                    "DIALOGEQUATIONS:\n"
                                    "return StrMakeF(\"%f \", GBW_MHz) + StrMake(n_available) +\n"
                                    "  \" \" + StrMake(StrLen(Table_load));\n"
                                    "ENDDIALOGEQUATIONS:\n",
                                view);
            row.set(*cam);
            const DialogProgramCounts before = GetDialogProgramCounts();
            cam->SetupAndExecuteDialogEquations({});
            const DialogProgramCounts after = GetDialogProgramCounts();
            if (form == 0) {
                EXPECT_EQ(cam->GetDialogProgramInputs().Passable(), row.passable);
                EXPECT_EQ(after.runs - before.runs, row.compiled ? 1u : 0u);
                EXPECT_EQ(after.textRuns - before.textRuns, row.compiled ? 0u : 1u);
            }
            traces[form] = StateOf(*cam) + Messages() + view.shown;
        }
        EXPECT_EQ(traces[0], traces[1]);
    }
}

// CAMs of one type with other values share one compiled program; the program of another
// shape (another list current, an IO cell's orientation) is a program of its own.
TEST_F(DialogProgramTest, CamsOfOneTypeCompileOnce) {
    RecordingView view;
    const std::string module =
        "DIALOGITEMS:\nDIALOGITEMLIST: \"a\"\n"
        "RADIO: \"Mode\" \"Mode\" \"low\" \"high\"\n"
        "VALUE: \"F\" \"Frequency\" 1000 \"10 to 100000\"\n"
        "VALUE: \"Q\" \"Quality\" 0.7 \"0.5 to 20\"\n"
        "ENDDIALOGITEMLIST:\nENDDIALOGITEMS:\n"
        "DIALOGEQUATIONS:\n"
        "// the CAMs of one type\n"
        "double c = clocka / (6.283185307179586 * F * Q);\n"
        "return \"CAPACITOR: C1 \" + StrMakeF(\"%.6f\", c) + \" VALUE: F \" + StrMake(Mode);\n"
        "ENDDIALOGEQUATIONS:\n";
    std::vector<std::unique_ptr<CAMg>> cams;
    for (int k = 0; k < 5; ++k) {
        cams.push_back(LoadText(module, view));
        ASSERT_TRUE(cams.back()->SelectDialogItemList("a"));
    }
    std::mt19937 random(7);
    const DialogProgramCounts before = GetDialogProgramCounts();
    for (int k = 0; k < 5; ++k) {
        ApplyValueSet(*cams[k], k + 1, random);
        EXPECT_EQ(cams[k]->SetupAndExecuteDialogEquations({}), 0);
    }
    DialogProgramCounts after = GetDialogProgramCounts();
    EXPECT_EQ(after.compiles - before.compiles, 1u);
    EXPECT_EQ(after.runs - before.runs, 5u);
    // Again with the first CAM, also after the compiled form was off for a while: no compile.
    cams[0]->SetupAndExecuteDialogEquations({});
    SetCompiledDialogPrograms(false);
    cams[1]->SetupAndExecuteDialogEquations({});
    SetCompiledDialogPrograms(true);
    cams[2]->SetupAndExecuteDialogEquations({});
    EXPECT_EQ(GetDialogProgramCounts().compiles, after.compiles);
    EXPECT_EQ(GetDialogProgramCounts().runs, after.runs + 2);
    EXPECT_EQ(GetDialogProgramCounts().textRuns, after.textRuns + 1);
}

// The programs of the most recently used shapes are kept: with as many other shapes run
// since, the first is still there; with one more it is compiled again.
TEST_F(DialogProgramTest, TheMostRecentlyUsedProgramsAreKept) {
    RecordingView view;
    // Each CAM has a netlist of its own name: a declaration of its own, a shape of its own.
    std::vector<std::unique_ptr<CAMg>> cams;
    for (std::size_t k = 0; k <= kMaxDialogPrograms; ++k)
        cams.push_back(LoadText("CIRCUIT:\nNETLIST: \"n" + std::to_string(k) +
                                    "\"\nINPUT: Vin 1 0 left 0 20\nENDNETLIST:\nENDCIRCUIT:\n"
                                    "DIALOGEQUATIONS:\nreturn \"CIRCUIT: n" +
                                    std::to_string(k) + "\";\nENDDIALOGEQUATIONS:\n",
                                view));
    const auto compilesAfter = [&](std::size_t others) {
        cams[0]->SetupAndExecuteDialogEquations({});
        for (std::size_t k = 1; k <= others; ++k)
            cams[k]->SetupAndExecuteDialogEquations({});
        const std::uint64_t before = GetDialogProgramCounts().compiles;
        cams[0]->SetupAndExecuteDialogEquations({});
        return GetDialogProgramCounts().compiles - before;
    };
    EXPECT_EQ(compilesAfter(kMaxDialogPrograms - 1), 0u);
    EXPECT_EQ(compilesAfter(kMaxDialogPrograms), 1u);
    EXPECT_EQ(cams[0]->GetCurrentNetlistName(), "n0");
}

// Failing equations are reported with the text's own error: the same error file, box and
// window as without the compiled form, the message naming the line of the fault in the
// program text.
TEST_F(DialogProgramTest, AFailureIsReportedWithTheTextsErrorAndLine) {
    struct Row {
        const char* what;
        const char* equations;
        int line; // of the fault within the equations
        const char* message;
    } rows[] = {
        {"undeclared name", "double x = 1;\nreturn undeclared;\n", 2, "Symbol was not declared"},
        {"syntax", "double x = 1;\ndouble y = 2;\nx = = y;\nreturn \"\";\n", 3,
         "General syntax error"},
        {"square root of a negative value",
         "double x = -1;\nx = x * 2;\nx = sqrt(x);\nreturn \"\";\n", 3,
         "Square root of negative number"},
        {"integer division by zero", "int z = 0;\nint q = 1 / z;\nreturn \"\";\n", 2,
         "Invalid expression"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string traces[2];
        for (int form = 0; form < 2; ++form) {
            SetCompiledDialogPrograms(form == 0);
            sink.shown.clear();
            fs::remove_all(scratch / "Korvane");
            RecordingView view;
            auto cam = LoadText("DIALOGITEMS:\nDIALOGITEMLIST: \"a\"\n"
                                "VALUE: \"G\" \"Gain\" 1 \"0 to 100\"\n"
                                "ENDDIALOGITEMLIST:\nENDDIALOGITEMS:\n"
                                "DIALOGEQUATIONS:\n" +
                                    std::string(row.equations) + "ENDDIALOGEQUATIONS:\n",
                                view);
            EXPECT_EQ(cam->SetupAndExecuteDialogEquations({}), 1);
            EXPECT_EQ(IntVar(*cam, "RunTimeErrors_detected"), 1);
            const std::string log = ErrorLog();
            EXPECT_NE(log.find(std::string(row.message) +
                               ".  \nEncountered while attempting to interpret:"),
                      std::string::npos)
                << log;
            // The line the interpreter names is the fault's line of the whole text.
            Interpret interpret;
            EXPECT_EQ(interpret.Evaluate(cam->GetDialogProgramText()), "ERROR");
            const int declarationLines =
                static_cast<int>(std::count(cam->GetDialogDeclarationsText().begin(),
                                            cam->GetDialogDeclarationsText().end(), '\n'));
            EXPECT_NE(interpret.GetErrorDescription().find(
                          "line " + std::to_string(declarationLines + row.line)),
                      std::string::npos)
                << interpret.GetErrorDescription();
            traces[form] = log + Messages() + view.shown + StateOf(*cam);
        }
        EXPECT_EQ(traces[0], traces[1]);
    }
}

// The switch that shows each program before it runs shows the program text with the
// CAM's values, as it always did, and the run that follows is the compiled program's.
TEST_F(DialogProgramTest, TheEquationDisplayShowsTheTextWithItsValues) {
    class DisplayView : public RecordingView {
    public:
        bool IsEquationDisplayOn() const override { return true; }
    } view;
    auto cam = LoadModule(KV_SOURCE_DIR "/Libraries/KorvaneZephan/GainInv.cam", view);
    cam->SetDoubleVariable("GBW_MHz", 2.5);
    const DialogProgramCounts before = GetDialogProgramCounts();
    cam->SetupAndExecuteDialogEquations({});
    EXPECT_EQ(GetDialogProgramCounts().runs, before.runs + 1);
    EXPECT_EQ(view.shown, "[free]" + cam->GetDialogProgramText() + "\n");
    EXPECT_NE(view.shown.find("double GBW_MHz = 2.500000;\n"), std::string::npos);
    EXPECT_EQ(cam->GetDialogProgramText(),
              cam->GetDialogDeclarationsText() + cam->GetDialogEquationsText());
}
