// The example circuits of examples/, made through the model as the editor
// would make them: chips with their IO cells, CAMs of the suite's CAM library
// (Libraries/, read from the source tree), wires through the IO cells, a junction
// node, a signal generator and scope probes. Every chip is routed before the circuit
// is saved, as in the library's own examples (tools/camlib/Examples.cpp), so that the
// files keep the CABs the router chose.
#include <string>

#include "app/CircuitBuilder.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/chip.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "simulator/ProbeSet.h"
#include "tools/kd2/Kd2Tool.h"

#ifndef KV_SOURCE_DIR
#define KV_SOURCE_DIR "."
#endif

namespace {

// The library module of the family folder ("KorvaneZephan", "KorvaneNimb").
std::string Module(const std::string& family, const std::string& moduleId) {
    return std::string(KV_SOURCE_DIR) + "/Libraries/" + family + "/" + moduleId + ".cam";
}

// First family: input cell 1 -> an inverting gain of 2 (the gain stage) -> an inverting
// half-cycle gain of 2 (the switched-capacitor gain) -> output cell 1, the gain stage's
// output also, through a junction node, into an inverting gain of 10 (the amplifier).
chip* BuildZephan(SchematicSheet& sheet, double x, double y) {
    chip* c = sheet.NewChipAt(GetChipTypeFromName("KV641R4"), x, y);
    c->SetName("Zephan");
    const std::string family = "KorvaneZephan";
    CAMg* gain = AddCamFromFile(sheet, *c, Module(family, "GainInv"), x + 8, y + 4, "Gain1");
    AcceptParameters(*gain, {{"Gain", 2}});
    CAMg* sc = AddCamFromFile(sheet, *c, Module(family, "GainHalfCycle"), x + 22, y + 4, "SCGain1");
    AcceptParameters(*sc, {{"Gain", 2}}, {{"pol", 1}}); // inverting
    CAMg* amp = AddCamFromFile(sheet, *c, Module(family, "GainInv"), x + 22, y + 17, "Amp1");
    AcceptParameters(*amp, {{"Gain", 10}});
    CAMg* in = FindIOCell(*c, "InputCell1");
    CAMg* out = FindIOCell(*c, "OutputCell1");
    if (!in || !out)
        throw KvError("The first family's IO cells are missing.");
    Connect(PinOf(*in, "Vout"), PinOf(*gain, "In"));
    Connect(PinOf(*gain, "Out"), PinOf(*sc, "In"));
    Connect(PinOf(*amp, "In"), PinOf(*gain, "Out"));
    Connect(PinOf(*sc, "Out"), PinOf(*out, "Vin"));
    NameNet(PinOf(*in, "Vout"), "Vin");
    NameNet(PinOf(*gain, "Out"), "Vgain");
    NameNet(PinOf(*sc, "Out"), "Vout");
    return c;
}

// Second family: IO cell 1 (input) -> an inverting gain of 10 (the amplifier) -> IO
// cell 3, made an output cell.
chip* BuildNimb(SchematicSheet& sheet, double x, double y) {
    chip* c = sheet.NewChipAt(GetChipTypeFromName("KV672R4"), x, y);
    c->SetName("Nimb");
    CAMg* amp = AddCamFromFile(sheet, *c, Module("KorvaneNimb", "GainInv"), x + 14, y + 8, "Amp1");
    AcceptParameters(*amp, {{"Gain", 10}});
    CAMg* in = FindIOCell(*c, "IOCell1");
    CAMg* out = FindIOCell(*c, "IOCell3");
    if (!in || !out)
        throw KvError("The second family's IO cells are missing.");
    AcceptParameters(*out, {}, {{"Direction", 1}}); // the second choice, Output
    Connect(PinOf(*in, "Vout"), PinOf(*amp, "In"));
    Connect(PinOf(*amp, "Out"), PinOf(*out, "Vin"));
    NameNet(PinOf(*in, "Vout"), "Vin");
    NameNet(PinOf(*amp, "Out"), "Vamp");
    return c;
}

// Every chip routed as the Configuration menu routes it.
void RouteEveryChip(const std::string& name) {
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        const RouteChipResult routed = c->RouteChip();
        if (!routed.ok())
            throw KvError("The example " + name + " does not route: " + routed.message);
    }
}

// First family, for the simulator: a 2 kHz sine (0.5 V peak about the chip's mid-level of 2 V,
// the generator's default on the chip's pin, so 0 V inside the chip) on input cell 1 into the
// library's low-pass biquad (1 kHz, Q 0.707, clocked at 1 MHz), out through
// output cell 1; scope probes on the filter's input and output.
chip* BuildLowPass(SchematicSheet& sheet, double x, double y) {
    chip* c = sheet.NewChipAt(GetChipTypeFromName("KV641R4"), x, y);
    c->SetName("Filter");
    // Chip clock 0, which the biquad's clock A runs from, divides the system clock down to 1 MHz.
    SetChipClockDivisor(*c, 0, c->GetZephanSystemClockFrequency() / 1000);
    AcceptChipClocks(*c); // the IO cells, made at the undivided clock, take the 1 MHz
    CAMg* biquad = AddCamFromFile(sheet, *c, Module("KorvaneZephan", "FilterBiquad"), x + 14, y + 8,
                                  "LowPass1");
    CAMg* in = FindIOCell(*c, "InputCell1");
    CAMg* out = FindIOCell(*c, "OutputCell1");
    ProbeSet* probes = ProbesOf(sheet);
    if (!in || !out || !probes)
        throw KvError("The first family's IO cells or the sheet's probes are missing.");
    Connect(PinOf(*in, "Vout"), PinOf(*biquad, "In"));
    Connect(PinOf(*biquad, "Out"), PinOf(*out, "Vin"));
    NameNet(PinOf(*in, "Vout"), "Vin");
    NameNet(PinOf(*biquad, "Out"), "Vfiltered");
    sProbe* generator = probes->AddGeneratorAt(PinOf(*in, "Vpin"), false);
    if (!generator)
        throw KvError("The generator cannot drive the input pin.");
    generator->GetGenerator().frequency = 2000;
    generator->GetGenerator().amplitude = 0.5;
    generator->ApplyGeneratorSettings();
    probes->AddOscilloscopeProbe(PinOf(*biquad, "Out"));
    probes->AddOscilloscopeProbe(PinOf(*in, "Vout"));
    SimulationSettings& settings = sheet.Simulation();
    settings.simulationStartTime = 0;
    settings.simulationEndTime = 0.002;
    return c;
}

} // namespace

const std::vector<ExampleCircuit>& ExampleCircuits() {
    static const std::vector<ExampleCircuit> examples = {
        {"zephan", "zephan_gain_chain.kd2",
         "a KV641R4 with a gain stage, a switched-capacitor gain and an amplifier of the CAM "
         "library between its input and output cells"},
        {"nimb", "nimb_amplifier.kd2",
         "a KV672R4 with an amplifier of the CAM library between two IO cells"},
        {"both", "two_families.kd2",
         "the KV641R4 circuit driving the KV672R4 circuit through their pins"},
        {"lowpass", "lowpass_filter.kd2",
         "a KV641R4 with a sine generator on its input pin, the library's low-pass biquad and "
         "scope probes on the filter's input and output"},
    };
    return examples;
}

bool BuildExampleCircuit(const std::string& name, SchematicSheet& sheet) {
    sheet.ResetForNewCircuit();
    // The chips stand clear of the sheet's top and left edges, with room for
    // the IO cells beside their outlines and the part name above.
    constexpr double x = 10, y = 4;
    if (name == "zephan") {
        BuildZephan(sheet, x, y);
    } else if (name == "nimb") {
        BuildNimb(sheet, x, y);
    } else if (name == "both") {
        chip* first = BuildZephan(sheet, x, y);
        chip* second = BuildNimb(sheet, x + 70, y);
        Connect(PinOf(*FindIOCell(*first, "OutputCell1"), "Vpin"),
                PinOf(*FindIOCell(*second, "IOCell1"), "Vpin"));
        NameNet(PinOf(*FindIOCell(*first, "OutputCell1"), "Vpin"), "Link");
    } else if (name == "lowpass") {
        BuildLowPass(sheet, x, y);
    } else {
        return false;
    }
    RouteEveryChip(name);
    // The editor saves what it shows: the circuit as painted once.
    sheet.Paint();
    sheet.SetModifiedFlag(false);
    return true;
}
