#include "tools/camlib/Examples.h"

#include <filesystem>
#include <map>

#include "app/CircuitBuilder.h"
#include "cam/CAMg.h"
#include "ccode/McuFileCodeOptions.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/chip.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "simulator/ProbeSet.h"
#include "simulator/sProbe.h"
#include "wiring/WireMeshManager.h"

namespace camlib {

namespace {

// One family's chip and the names of its IO-cell pins.
struct Family {
    const char* part;
    const char* folder;
    const char* input;     // the input cell
    const char* inputPin;  // its pin into the chip
    const char* output;    // the output cell
    const char* outputPin; // its pin from the chip
    bool outputIsIOCell;   // a second-family IO cell made an output first
};

constexpr Family kZephan{"KV641R4",     "KorvaneZephan", "InputCell1", "Vout",
                         "OutputCell1", "Vin",           false};
constexpr Family kNimb{"KV672R4", "KorvaneNimb", "IOCell1", "Vout", "IOCell3", "Vin", true};

using Values = std::map<std::string, double>;
using Choices = std::map<std::string, int>; // radio name to choice, counted from 0

class Builder {
public:
    Builder(SchematicSheet& sheet, const std::string& libraries, const Family& family)
        : sheet(sheet), libraries(libraries), family(family) {
        c = sheet.NewChipAt(GetChipTypeFromName(family.part), 10, 4);
        // The CAMs run at 1 MHz: chip clock 0 divides the 4 MHz master clock by 4.
        SetChipClockDivisor(*c, 0, 4);
        AcceptChipClocks(*c); // the IO cells, made at the undivided clock, take the 1 MHz
        input = FindIOCell(*c, family.input);
        output = FindIOCell(*c, family.output);
        if (!input || !output)
            throw KvError(std::string("The IO cells of the ") + family.part + " are missing.");
        if (family.outputIsIOCell)
            AcceptParameters(*output, {}, {{"Direction", 1}});
    }
    // A library CAM on the chip at the column of the chain.
    CAMg& Add(const std::string& moduleId, const std::string& instance, const Values& values = {},
              const Choices& choices = {}) {
        const std::string path =
            (std::filesystem::path(libraries) / family.folder / (moduleId + ".cam")).string();
        CAMg* cam = AddCamFromFile(sheet, *c, path, 22 + 16 * column++, 10, instance);
        if (!values.empty() || !choices.empty())
            AcceptParameters(*cam, values, choices);
        return *cam;
    }
    // The chip's input pin into the CAM's pin, the CAM's pin out through the output cell.
    void FromInput(CAMg& cam, const std::string& pin, const std::string& net) {
        Wire(PinOf(*input, family.inputPin), PinOf(cam, pin), net);
    }
    void ToOutput(CAMg& cam, const std::string& pin, const std::string& net) {
        Wire(PinOf(cam, pin), PinOf(*output, family.outputPin), net);
    }
    void Wire(Contact* from, Contact* to, const std::string& net) {
        Connect(from, to);
        NameNet(from, net);
    }
    // What the simulator shows of it: a 2 kHz sine of 0.5 V peak on the chip's input pin
    // (about the chip's mid-level, the generator's default), scope probes on the CAM's pin
    // (channel 1) and on the input cell's output (channel 2), 2 ms of simulation.
    void DriveWithSine(const std::string& chipPin, CAMg& probed, const std::string& pin) {
        ProbeSet* probes = ProbesOf(sheet);
        sProbe* generator =
            probes ? probes->AddGeneratorAt(PinOf(*input, chipPin), false) : nullptr;
        if (!generator)
            throw KvError("The generator cannot drive the input pin.");
        generator->GetGenerator().frequency = 2000;
        generator->GetGenerator().amplitude = 0.5;
        generator->ApplyGeneratorSettings();
        probes->AddOscilloscopeProbe(PinOf(probed, pin));
        probes->AddOscilloscopeProbe(PinOf(*input, family.inputPin));
        SimulationSettings& settings = sheet.Simulation();
        settings.simulationStartTime = 0;
        settings.simulationEndTime = 0.002;
    }
    chip& Chip() { return *c; }

private:
    SchematicSheet& sheet;
    std::string libraries;
    const Family& family;
    chip* c = nullptr;
    CAMg* input = nullptr;
    CAMg* output = nullptr;
    int column = 0;
};

void AntialiasGain(Builder& b, bool first) {
    // A 20 kHz Butterworth low pass ahead of a gain of 4 (at the 1 MHz CAM clock).
    CAMg& filter = b.Add("FilterBiquad", "AntiAlias1", {{"F0", 20}, {"Q", 0.7071}, {"Gain", 1}},
                         {{"filt", 0}});
    CAMg& gain = b.Add("GainInv", "Gain1", {{"Gain", 4}});
    b.FromInput(filter, "In", "Vin");
    b.Wire(PinOf(filter, "Out"), PinOf(gain, "In"), "Vfiltered");
    b.ToOutput(gain, "Out", "Vout");
    if (first)
        b.DriveWithSine("Vpin", gain, "Out");
}

void RectifierPeak(Builder& b, bool first) {
    CAMg& rectifier = b.Add("Rectifier", "Rectifier1", {{"Gain", 1}}, {{"rect", 0}});
    CAMg& peak = first
                     ? b.Add("PeakDetector", "Peak1", {{"Rise", 0.2}, {"Fall", 1}}, {{"decay", 1}})
                     : b.Add("PeakDetector", "Peak1", {{"Margin", 10}, {"Fall", 1}});
    b.FromInput(rectifier, "In", "Vin");
    b.Wire(PinOf(rectifier, "Out"), PinOf(peak, "In"), "Vrectified");
    b.ToOutput(peak, "Out", "Vpeak");
}

void ComparatorHysteresis(Builder& b, bool first) {
    // First family: against the internal reference of 1 V with 40 mV hysteresis; second
    // family: against ground with 10 mV (its hysteresis is not available with the
    // internal reference).
    CAMg& comparator =
        first ? b.Add("Comparator", "Comparator1", {{"vref", 1}}, {{"inputs", 2}, {"hyst", 3}})
              : b.Add("Comparator", "Comparator1", {}, {{"inputs", 0}, {"hyst", 1}});
    b.FromInput(comparator, "In", "Vin");
    b.ToOutput(comparator, "Out", "Vcompared");
}

void SineOscillator(Builder& b, bool first) {
    CAMg& oscillator = b.Add("OscillatorSine", "Sine1", {{"F0", 10}, {"Amplitude", 1}, {"A", 0.5}});
    b.ToOutput(oscillator, "Out", "Vsine");
    (void)first;
}

struct Recipe {
    const char* name;
    void (*build)(Builder&, bool);
    const char* description;
};

constexpr Recipe kRecipes[] = {
    {"antialias_gain", AntialiasGain,
     "an anti-aliasing low-pass biquad (20 kHz) from the input pin into an inverting gain of 4, "
     "out through the output pin"},
    {"rectifier_peak", RectifierPeak,
     "a full-wave rectifier from the input pin into a peak detector, out through the output "
     "pin"},
    {"comparator_hysteresis", ComparatorHysteresis,
     "a comparator with hysteresis from the input pin, its decision out through the output pin"},
    {"sine_oscillator", SineOscillator, "a 10 kHz sine oscillator out through the output pin"},
};

} // namespace

const std::vector<LibraryExample>& LibraryExamples() {
    static const std::vector<LibraryExample> examples = [] {
        std::vector<LibraryExample> list;
        for (const char* family : {"zephan", "nimb"})
            for (const Recipe& r : kRecipes) {
                const std::string name = std::string(family) + "_" + r.name;
                const std::string part =
                    std::string(family) == "zephan" ? "a KV641R4" : "a KV672R4";
                list.push_back({name, name + ".kd2", part + ": " + r.description});
            }
        return list;
    }();
    return examples;
}

bool BuildLibraryExample(const std::string& name, SchematicSheet& sheet,
                         const std::string& libraries) {
    for (const char* familyName : {"zephan", "nimb"})
        for (const Recipe& r : kRecipes) {
            if (name != std::string(familyName) + "_" + r.name)
                continue;
            const bool first = std::string(familyName) == "zephan";
            sheet.ResetForNewCircuit();
            sheet.MakeActive();
            Builder builder(sheet, libraries, first ? kZephan : kNimb);
            r.build(builder, first);
            builder.Chip().SetName(first ? "Zephan" : "Nimb");
            // Routed as the Configuration menu routes it, so that the file keeps the
            // CABs the router chose.
            for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
                const RouteChipResult routed = c->RouteChip();
                if (!routed.ok())
                    throw KvError("The example " + name + " does not route: " + routed.message);
            }
            // The editor saves what it shows: the circuit as painted once.
            sheet.Paint();
            sheet.SetModifiedFlag(false);
            return true;
        }
    return false;
}

int WriteLibraryExamples(SchematicSheet& sheet, const std::string& libraries,
                         const std::string& folder) {
    int written = 0;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (const LibraryExample& e : LibraryExamples()) {
        BuildLibraryExample(e.name, sheet, libraries);
        std::string error;
        const std::string path = (std::filesystem::path(folder) / e.fileName).string();
        Singleton<McuFileCodeOptions>::Instance().SetOutputFoldersBeside(path);
        if (!SaveCircuit(sheet, path, &error))
            throw KvError("The example " + path + " cannot be written: " + error);
        ++written;
    }
    sheet.ResetForNewCircuit();
    return written;
}

} // namespace camlib
