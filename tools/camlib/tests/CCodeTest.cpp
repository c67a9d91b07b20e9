// The C functions of the library's CAMs, on the library's example circuits: kdcgen writes the
// C code of each example, gcc compiles it (C99, pedantic, every warning an error) with a host
// program that calls one CAM function, and the reconfiguration stream the host builds is held
// against the reconfiguration KD20 writes for the same parameter values: the state-driven
// transition from the circuit as saved to the circuit with those values (its own routing and
// configuration image). Both streams carry the same header, and each, applied to the chip's
// configuration memory, leaves exactly the memory KD20 routes for the new values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include "app/CircuitFile.h"
#include "app/SchematicSheet.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "cam/LutText.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFileFormatter.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "configdata/StateDrivenGeneration.h"
#include "configdata/StateManager.h"
#include "configdata/StateParamGroup.h"
#include "foundation/Singleton.h"
#include "foundation/testing/ShellQuote.h"
#include "platform/Folders.h"
#include "platform/com/KvCom.h"
#include "router/chiprouters/ChipRouters.h"
#include "tools/camlib/LibraryCheck.h"
#include "tools/kdcgen/KdcgenTool.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

namespace {

namespace fs = std::filesystem;

const std::string kExamples = KV_SOURCE_DIR "/examples/";
const std::string kInstalled = KV_BINARY_DIR "/Libraries";

// One call of a CAM function: the C statement that sets `r` (the host prints it: what the
// function returned, never 0, which says the change did not fit the stream), and the
// parameters KD20 is given for the same change: values, and radio choices counted from 0.
struct Call {
    const char* statement;
    std::map<std::string, double> values;
    double (*table)(int) = nullptr; // the level of each entry of the CAM's table "vtable"
};

// The levels a host loads into a table (multiples of 1/16 V, exact in the table's text).
double Levels(int k) {
    return ((k % 40) - 20) / 16.0;
}

struct Example {
    // The example, or a copy of it with the CAM's `prepare` choices; or a module of the
    // installed library ("KorvaneZephan/WaveformTable.cam"), alone on a new chip of its
    // family (KV641R4, KV672R4) whose clock 0 runs at 1 MHz, its CAM named `cam`.
    const char* file;
    const char* chip; // the chip's name on the sheet, so its C name is kv_<chip>
    bool nimb;
    const char* cam; // the CAM's instance name
    std::vector<Call> calls;
    std::map<std::string, int> prepare; // radio choices (from 0) made before the code
};

// Every row changes at least one capacitor, comparator or table byte of the circuit as saved.
const std::vector<Example>& Examples() {
    static const std::vector<Example> examples = {
        {"zephan_antialias_gain.kd2",
         "Zephan",
         false,
         "Gain1",
         {
             {"r = kv_GainInv_SetGain(kv_Zephan_Gain1, 2.5);", {{"Gain", 2.5}}},
             {"r = kv_GainInv_SetGain(kv_Zephan_Gain1, 0.37);", {{"Gain", 0.37}}},
             {"r = kv_GainInv_SetGain(kv_Zephan_Gain1, 100);", {{"Gain", 100}}},
             {"r = kv_GainInv_SetGain(kv_Zephan_Gain1, 250);", {{"Gain", 250}}},
         }},
        {"nimb_antialias_gain.kd2",
         "Nimb",
         true,
         "Gain1",
         {
             {"r = kv_GainInv_SetGain(kv_Nimb_Gain1, 0.01);", {{"Gain", 0.01}}},
             {"r = kv_GainInv_SetGain(kv_Nimb_Gain1, 7.3);", {{"Gain", 7.3}}},
         }},
        {"zephan_antialias_gain.kd2",
         "Zephan",
         false,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetLowPass(kv_Zephan_AntiAlias1, 8, 1.2, 2);",
              {{"F0", 8}, {"Q", 1.2}, {"Gain", 2}}},
             {"r = kv_FilterBiquad_SetLowPass(kv_Zephan_AntiAlias1, 0.5, 0.7071, 1);",
              {{"F0", 0.5}}},
         }},
        {"zephan_antialias_gain.kd2",
         "Zephan",
         false,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetHighPass(kv_Zephan_AntiAlias1, 5, 0.9, 1.5);",
              {{"F0", 5}, {"Q", 0.9}, {"Gain", 1.5}}},
         },
         {{"filt", 1}}},
        {"zephan_antialias_gain.kd2",
         "Zephan",
         false,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetBandPass(kv_Zephan_AntiAlias1, 12, 8, 1);",
              {{"F0", 12}, {"Q", 8}}},
         },
         {{"filt", 2}}},
        {"zephan_antialias_gain.kd2",
         "Zephan",
         false,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetNotch(kv_Zephan_AntiAlias1, 10, 2, 1, 0.5);",
              {{"F0", 10}, {"Q", 2}, {"Glow", 0.5}}},
         },
         {{"filt", 3}}},
        {"nimb_antialias_gain.kd2",
         "Nimb",
         true,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetLowPass(kv_Nimb_AntiAlias1, 45, 3, 1);",
              {{"F0", 45}, {"Q", 3}}},
         }},
        {"nimb_antialias_gain.kd2",
         "Nimb",
         true,
         "AntiAlias1",
         {
             {"r = kv_FilterBiquad_SetNotch(kv_Nimb_AntiAlias1, 3, 5, 2, 1);",
              {{"F0", 3}, {"Q", 5}, {"Gain", 2}}},
         },
         {{"filt", 3}}},
        {"zephan_rectifier_peak.kd2",
         "Zephan",
         false,
         "Rectifier1",
         {
             {"r = kv_Rectifier_SetGain(kv_Zephan_Rectifier1, 3.3);", {{"Gain", 3.3}}},
         }},
        {"zephan_rectifier_peak.kd2",
         "Zephan",
         false,
         "Peak1",
         {
             {"r = kv_PeakDetector_SetSteps(kv_Zephan_Peak1, 0.5, 2);", {{"Rise", 0.5}, {"Fall", 2}}},
             {"r = kv_PeakDetector_SetSteps(kv_Zephan_Peak1, 0.012, 50);",
              {{"Rise", 0.012}, {"Fall", 50}}},
         }},
        {"nimb_rectifier_peak.kd2",
         "Nimb",
         true,
         "Rectifier1",
         {
             {"r = kv_Rectifier_SetGain(kv_Nimb_Rectifier1, 12);", {{"Gain", 12}}},
         }},
        {"nimb_rectifier_peak.kd2",
         "Nimb",
         true,
         "Peak1",
         {
             {"r = kv_PeakDetector_SetMargin(kv_Nimb_Peak1, 40);", {{"Margin", 40}}},
             {"r = kv_PeakDetector_SetDecay(kv_Nimb_Peak1, 7.5);", {{"Fall", 7.5}}},
         }},
        {"zephan_comparator_hysteresis.kd2",
         "Zephan",
         false,
         "Comparator1",
         {
             {"r = kv_Comparator_SetPositiveThreshold(kv_Zephan_Comparator1, 0.25);",
              {{"vref", 0.25}}},
             {"r = kv_Comparator_SetPositiveThreshold(kv_Zephan_Comparator1, 2.9);",
              {{"vref", 2.9}}},
             {"r = kv_Comparator_SetHysteresis(kv_Zephan_Comparator1, 0);", {{"hyst", 0}}},
             {"r = kv_Comparator_SetHysteresis(kv_Zephan_Comparator1, 10);", {{"hyst", 1}}},
             {"r = kv_Comparator_SetHysteresis(kv_Zephan_Comparator1, 20);", {{"hyst", 2}}},
         }},
        {"nimb_comparator_hysteresis.kd2",
         "Nimb",
         true,
         "Comparator1",
         {
             {"r = kv_Comparator_SetHysteresis(kv_Nimb_Comparator1, 0);", {{"hyst", 0}}},
         }},
        {"zephan_sine_oscillator.kd2",
         "Zephan",
         false,
         "Sine1",
         {
             {"r = kv_OscillatorSine_SetOscillator(kv_Zephan_Sine1, 2.5, 1);", {{"F0", 2.5}}},
             {"r = kv_OscillatorSine_SetOscillator(kv_Zephan_Sine1, 20, 0.4);",
              {{"F0", 20}, {"Amplitude", 0.4}}},
         }},
        {"nimb_sine_oscillator.kd2",
         "Nimb",
         true,
         "Sine1",
         {
             {"r = kv_OscillatorSine_SetOscillator(kv_Nimb_Sine1, 4, 2);",
              {{"F0", 4}, {"Amplitude", 2}}},
         }},
        {"KorvaneZephan/WaveformTable.cam",
         "Zephan",
         false,
         "Wave1",
         {
             {"r = kv_WaveformTable_SetSine(kv_Zephan_Wave1, 25, 1.5, 0.5);",
              {{"F", 25}, {"Amplitude", 1.5}, {"Offset", 0.5}}},
             {"r = kv_WaveformTable_SetSine(kv_Zephan_Wave1, 3.91, 2, -0.25);",
              {{"F", 3.91}, {"Offset", -0.25}}},
         }},
        {"KorvaneZephan/WaveformTable.cam",
         "Zephan",
         false,
         "Wave1",
         {
             {"r = kv_WaveformTable_SetSquare(kv_Zephan_Wave1, 100, 3.9, -3);",
              {{"F", 100}, {"Amplitude", 3.9}, {"Offset", -3}}},
         },
         {{"shape", 3}}},
        {"KorvaneZephan/WaveformTable.cam",
         "Zephan",
         false,
         "Wave1",
         {
             {"{ double v[256]; int k; for (k = 0; k < 256; k++) v[k] = ((k % 40) - 20) / 16.0;"
              " r = kv_WaveformTable_SetTable(kv_Zephan_Wave1, v); }",
              {},
              Levels},
             {"r = kv_WaveformTable_SetFrequency(kv_Zephan_Wave1, 7);", {{"F", 7}}},
         },
         {{"shape", 4}}},
        {"KorvaneNimb/WaveformTable.cam",
         "Nimb",
         true,
         "Wave1",
         {
             {"r = kv_WaveformTable_SetTriangle(kv_Nimb_Wave1, 40, 1, 1);",
              {{"F", 40}, {"Amplitude", 1}, {"Offset", 1}}},
         },
         {{"shape", 1}}},
        {"KorvaneNimb/WaveformTable.cam",
         "Nimb",
         true,
         "Wave1",
         {
             {"r = kv_WaveformTable_SetDualSawtooth(kv_Nimb_Wave1, 5, 1.5, 0);", {{"F", 5}}},
         },
         {{"shape", 2}, {"dual", 1}}},
        {"KorvaneNimb/WaveformTable.cam",
         "Nimb",
         true,
         "Wave1",
         {
             {"{ double v[256]; int k; for (k = 0; k < 256; k++) v[k] = ((k % 40) - 20) / 16.0;"
              " r = kv_WaveformTable_SetDualTable(kv_Nimb_Wave1, v); }",
              {},
              Levels},
             {"r = kv_WaveformTable_SetDualFrequency(kv_Nimb_Wave1, 2.5);", {{"F", 2.5}}},
         },
         {{"shape", 4}, {"dual", 1}}},
    };
    return examples;
}

struct RunResult {
    int status = -1;
    std::string output;
};

RunResult RunCommand(const std::string& command) {
    RunResult r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Q(const std::string& text) {
    return kvtest::ShellQuote(text);
}

// The host: its reconfiguration stream begins with KD20's control byte of a transition
// (end of execution and pull-ups, on the second family the clock update too), then the one
// call the first argument chooses; it prints what the call returned and the stream's bytes.
std::string HostProgram(const Example& e) {
    const std::string family = e.nimb ? "Nimb" : "Zephan";
    const std::string chipId = std::string("kv_") + e.chip;
    const std::string flags =
        e.nimb ? "kv_NimbControlByte_EndExecute | kv_NimbControlByte_Pullups | "
                 "kv_NimbControlByte_UpdateClocks"
               : "kv_ZephanControlByte_EndExecute | kv_ZephanControlByte_Pullups";
    std::string text = "#include <stdio.h>\n#include <stdlib.h>\n#include \"CAMCode.h\"\n\n"
                       "int main(int argc, char** argv)\n{\n"
                       "   int which = argc > 1 ? atoi(argv[1]) : -1, count = 0, i;\n"
                       "   double r = 0;\n"
                       "   const kv_Byte* data;\n";
    text += "   kv_Initialize" + family + "ReconfigData(" + chipId + ");\n";
    text += "   kv_Set" + family + "ReconfigControlFlags(" + chipId + ", (kv_" + family +
            "ControlByte) (" + flags + "));\n";
    text += "   switch (which) {\n";
    for (std::size_t i = 0; i < e.calls.size(); ++i)
        text += "   case " + std::to_string(i) + ":\n      " + e.calls[i].statement +
                "\n      break;\n";
    text += "   default:\n      return 2;\n   }\n";
    text += "   data = kv_Get" + family + "ReconfigData(" + chipId + ", &count);\n";
    text += "   printf(\"%.6f\", r);\n"
            "   for (i = 0; i < count; i++)\n"
            "      printf(\" %02X\", data[i]);\n"
            "   printf(\"\\n\");\n"
            "   return 0;\n}\n";
    return text;
}

using Bytes = std::vector<std::uint8_t>;

Bytes ParseHex(std::istringstream& in) {
    Bytes bytes;
    std::string word;
    while (in >> word)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
    return bytes;
}

// Applies a reconfiguration stream to an image: the 3-byte header (0xD5, address, control),
// then blocks of {byte number | 0x80, | 0x40 when a block follows; bank; count (0 for 256);
// the data; 0x2A}. False with the reason when the stream is not so made.
bool Apply(const Bytes& s, ConfigRamImage& image, std::string& why) {
    if (s.size() < 3 || s[0] != 0xD5) {
        why = "no header";
        return false;
    }
    std::size_t at = 3;
    bool more = s.size() > 3;
    while (more) {
        if (at + 4 > s.size()) {
            why = "a block runs past the end at " + std::to_string(at);
            return false;
        }
        const std::uint8_t flags = s[at];
        const int bank = s[at + 1], count = s[at + 2] == 0 ? 256 : s[at + 2];
        if (!(flags & 0x80) || (flags & 0x20) || bank >= ConfigRamImage::kBanks ||
            at + 3 + count >= s.size() || s[at + 3 + count] != 0x2A) {
            why = "a bad block at " + std::to_string(at);
            return false;
        }
        const std::size_t start = ConfigRamImage::Offset(bank, flags & 0x1F);
        if (start + count > image.bytes.size()) {
            why = "a block past the memory at " + std::to_string(at);
            return false;
        }
        for (int i = 0; i < count; ++i)
            image.bytes[start + i] = s[at + 3 + i];
        more = (flags & 0x40) != 0;
        at += 4 + count;
    }
    if (at != s.size()) {
        why = "bytes after the last block";
        return false;
    }
    return true;
}

// The banks and bytes in which two images differ, for a failure message.
std::string Differences(const ConfigRamImage& a, const ConfigRamImage& b) {
    std::string text;
    for (std::size_t i = 0; i < a.bytes.size(); ++i)
        if (a.bytes[i] != b.bytes[i]) {
            char line[64];
            std::snprintf(line, sizeof line, " bank %zu byte %zu: %02X/%02X", i / 32, i % 32,
                          a.bytes[i], b.bytes[i]);
            text += line;
        }
    return text;
}

struct Kd20Change {
    ConfigRamImage after;
    Bytes stream;
};

// The reconfiguration KD20 writes for new parameters of a CAM: the image of the chip routed
// with them, and the state-driven transition from `before` to it (the byte ranges in which
// the two differ). Values take the way of a parameter state's sub-state (the CAM's variables
// with "circuit_restore", its dialog equations, the chip routed); a radio choice the way
// automation selects it. The CAM gets its parameters back.
Kd20Change Kd20Transition(chip& c, CAMg& cam, const std::map<std::string, double>& set,
                          double (*table)(int), const ConfigRamImage& before) {
    std::map<std::string, int> choices, previous;
    StateParamGroup state;
    state.SetChip(&c);
    state.SetGroupName("Host");
    for (const auto& [name, value] : set) {
        bool isValue = false;
        for (const Dialog_Value& item : cam.GetCurrentDialogItemList().values)
            if (item.name == name) {
                isValue = true;
                ParameterGroup group(name);
                group.SetMin(std::min(item.value, value));
                group.SetMax(std::max(item.value, value));
                group.SetNumberOfSteps(1);
                state.AddGroup(&cam, group);
            }
        if (!isValue) {
            choices[name] = static_cast<int>(value);
            int now = 0;
            EXPECT_TRUE(cam.GetIntVariable(name, now)) << name;
            previous[name] = now;
        }
    }
    auto choose = [&cam](const std::map<std::string, int>& to) {
        for (const auto& [name, index] : to) {
            cam.SetIntVariable("circuit_restore", 1);
            cam.SetIntVariable(name, index);
            cam.runDialogEquations();
            cam.runDialogEquations();
        }
    };
    choose(choices);
    // A table is the CAM's table text with the levels written into its entries.
    std::string tableBefore;
    if (table) {
        EXPECT_TRUE(cam.GetStringVariable("vtable", tableBefore));
        std::string text = tableBefore;
        for (int k = 0; k < LutTextGetSize(text); ++k)
            EXPECT_EQ(LutTextSetValue(k, text, table(k)), 1);
        cam.SetIntVariable("circuit_restore", 1);
        cam.SetStringVariable("vtable", text);
        cam.runDialogEquations();
    }
    SubState from(&state, "saved"), to(&state, "");
    from.SetImage(before);
    std::vector<SweptParameter> sweep;
    state.GetSweepList(sweep);
    if (sweep.empty()) {
        to = SubState(&state, "chosen");
        to.SetImage(RoutedImageOfChip(c));
    } else {
        std::string name;
        for (const SweptParameter& p : sweep)
            name += (name.empty() ? "" : ", ") + p.name + "[" + ShortestDouble(set.at(p.name)) +
                    "]";
        to = SubState(&state, name);
        to.ComputeImage();
    }
    choose(previous);
    if (table) {
        cam.SetIntVariable("circuit_restore", 1);
        cam.SetStringVariable("vtable", tableBefore);
        cam.runDialogEquations();
    }
    RoutedImageOfChip(c);
    TransitionRanges ranges;
    std::vector<SubState*> both = {&from, &to};
    ranges.Build(both);
    OutputBlock block;
    block.BuildTransition(to.GetName(), to.GetImage(), c.GetID1(), ranges);
    return {to.GetImage(), Bytes(block.data.GetStream().begin(), block.data.GetStream().end())};
}

class LibraryCCode : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(KV_BINARY_DIR) / "tests" / "tools" /
                 ("camlib_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        Folders::SetProgramFolder(std::string(KV_BINARY_DIR) + "/bin/");
        ResetObjectRegistry();
        Singleton<DeviceLibrary>::Instance().SetFolder(kInstalled);
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(kInstalled);
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
    }
    void TearDown() override {
        Singleton<McuFileHeaderEnvironment>::Reset();
        Singleton<McuFileCodeOptions>::Reset();
        Singleton<RoutingServices>::Reset();
        Singleton<ChipServices>::Reset();
        Singleton<CamServices>::Reset();
        Singleton<IOCellFactory>::Reset();
        Singleton<WireNodeManager>::Reset();
        Singleton<WireMeshManager>::Reset();
        KvComSetServerFolder("");
        Folders::SetProgramFolder("");
        unsetenv("XDG_CONFIG_HOME");
    }

    // kdcgen's four files of the circuit, compiled with the host into `host`.
    void BuildHost(const Example& e, const std::string& circuit, const std::string& out) {
        std::ostringstream o, err;
        // A table's 256 bytes take a stream of 264 bytes: the chip's buffer is made larger
        // than the 64 bytes it has by default.
        ASSERT_EQ(RunKdcgen({"--buffer", std::string(e.chip) + "=300", circuit, out}, o, err), 0)
            << e.file << ": " << err.str();
        EXPECT_EQ(err.str(), "") << e.file;
        std::ofstream(out + "/host.c") << HostProgram(e);
        const RunResult built =
            RunCommand(Q(KV_GCC) + " -std=c99 -pedantic -Wall -Wextra -Werror -I" + Q(out) + " " +
                       Q(out + "/ApiCode.c") + " " + Q(out + "/CAMCode.c") + " " +
                       Q(out + "/host.c") + " -lm -o " + Q(out + "/host"));
        ASSERT_EQ(built.status, 0) << e.file << ":\n" << built.output;
    }

    fs::path folder;
};

TEST_F(LibraryCCode, EachFunctionBuildsTheReconfigurationKD20WritesForItsValues) {
    const std::string gcc = KV_GCC;
    ASSERT_FALSE(gcc.empty() || gcc.find("NOTFOUND") != std::string::npos) << "no gcc";
    for (const Example& e : Examples()) {
        SCOPED_TRACE(e.file);
        std::string name = fs::path(e.file).stem().string() + "_" + e.cam;
        for (const auto& [radio, choice] : e.prepare)
            name += "_" + radio + std::to_string(choice);
        const std::string out = (folder / name).string();
        std::string circuit = kExamples + e.file;

        camlib::Session session({KV_BINARY_DIR "/bin", kInstalled});
        chip* c = nullptr;
        CAMg* cam = nullptr;
        auto open = [&](const std::string& path) {
            const OpenResult opened = OpenCircuit(session.Sheet(), path);
            ASSERT_TRUE(opened.Ok()) << opened.report;
            c = nullptr;
            cam = nullptr;
            for (chip* each : Singleton<ChipManager>::Instance().GetChips())
                if (each->GetName() == e.chip)
                    c = each;
            ASSERT_NE(c, nullptr);
            for (CAMg* each : StateParamGroup::CamsOfChip(c))
                if (each->GetUserVisibleInstanceName() == e.cam)
                    cam = each;
            ASSERT_NE(cam, nullptr);
        };
        if (fs::path(e.file).extension() == ".cam") {
            std::string error;
            CAMg* made = camlib::AddModule(session, kInstalled + "/" + e.file,
                                           e.nimb ? "KV672R4" : "KV641R4", error);
            ASSERT_NE(made, nullptr) << error;
            made->SetUserVisibleInstanceName(e.cam);
            chip* owner = Singleton<ChipManager>::Instance().GetChips().front();
            owner->SetName(e.chip);
            ASSERT_TRUE(owner->RouteChip().ok());
            circuit = (folder / (name + ".kd2")).string();
            ASSERT_TRUE(SaveCircuit(session.Sheet(), circuit, &error)) << error;
        }
        ASSERT_NO_FATAL_FAILURE(open(circuit));
        if (!e.prepare.empty()) {
            // The choices made as automation makes them, the CAM placed again, and saved.
            for (const auto& [radio, choice] : e.prepare) {
                cam->SetIntVariable("circuit_restore", 1);
                cam->SetIntVariable(radio, choice);
                cam->runDialogEquations();
                cam->runDialogEquations();
            }
            cam->deallocateAllChipResourcesThatI_Use();
            ASSERT_TRUE(cam->PlaceMeInChip(c));
            cam->RebuildSymbolAndContacts();
            ASSERT_TRUE(c->RouteChip().ok());
            circuit = (folder / (name + ".kd2")).string();
            std::string error;
            ASSERT_TRUE(SaveCircuit(session.Sheet(), circuit, &error)) << error;
            ASSERT_NO_FATAL_FAILURE(open(circuit));
        }
        ASSERT_NO_FATAL_FAILURE(BuildHost(e, circuit, out));
        ASSERT_NO_FATAL_FAILURE(open(circuit));
        const ConfigRamImage before = RoutedImageOfChip(*c);

        for (std::size_t i = 0; i < e.calls.size(); ++i) {
            const Call& call = e.calls[i];
            SCOPED_TRACE(call.statement);
            // KD20's transition from the circuit as saved to the circuit with the new parameters.
            const Kd20Change kd20 = Kd20Transition(*c, *cam, call.values, call.table, before);
            ASSERT_NE(Differences(before, kd20.after), "") << "the parameters change nothing";

            const RunResult ran = RunCommand(Q(out + "/host") + " " + std::to_string(i));
            ASSERT_EQ(ran.status, 0) << ran.output;
            std::istringstream words(ran.output);
            std::string returned;
            words >> returned;
            const Bytes host = ParseHex(words);
            EXPECT_NE(returned, "0.000000") << "the change did not fit the stream";

            ASSERT_GE(host.size(), 3u) << ran.output;
            EXPECT_EQ(Bytes(host.begin(), host.begin() + 3),
                      Bytes(kd20.stream.begin(), kd20.stream.begin() + 3))
                << "the headers";
            ConfigRamImage byHost = before, byKd20 = before;
            std::string why;
            ASSERT_TRUE(Apply(kd20.stream, byKd20, why)) << "KD20's stream: " << why;
            EXPECT_EQ(Differences(byKd20, kd20.after), "");
            ASSERT_TRUE(Apply(host, byHost, why)) << "the host's stream: " << why << "\n"
                                                  << ran.output;
            EXPECT_EQ(Differences(byHost, kd20.after), "")
                << "host: " << ran.output << "before/after:" << Differences(before, kd20.after);
        }
    }
}

} // namespace
