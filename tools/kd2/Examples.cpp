// The example circuits of examples/, made through the model as the editor
// would make them: chips with their IO cells, CAMs of the test modules
// (cam/tests/data) and of the library, wires through the IO cells, a junction
// node, a signal generator and scope probes.
#include <string>

#include "app/CircuitBuilder.h"
#include "app/SchematicSheet.h"
#include "cam/CAMg.h"
#include "circuit/ChipTypes.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "simulator/ProbeSet.h"
#include "tools/kd2/Kd2Tool.h"
#include "wiring/WireMeshManager.h"

#ifndef KV_SOURCE_DIR
#define KV_SOURCE_DIR "."
#endif

namespace {

std::string Module(const std::string& file) {
    return std::string(KV_SOURCE_DIR) + "/cam/tests/data/" + file;
}

// The net of the contact's wire gets the name.
void NameNet(Contact* contact, const std::string& name) {
    auto& nets = Singleton<WireMeshManager>::Instance();
    Drawable* w = contact->GetCachedConnection();
    if (w && nets.IsValidIndex(w->GetMeshIndex()))
        nets.SetMeshName(w->GetMeshIndex(), name);
}

// A second-family IO cell made an output cell: its "Direction" item set to
// "Output", its parameters accepted again (the dialog equations choose its
// netlist) and its contacts made.
void MakeOutputCell(CAMg* cell) {
    cell->GetCurrentDialogItemList().SetRadioSelection("Direction", 1); // the second choice
    cell->SetAcceptParametersSilently(1);
    cell->DoModal();
}

// First family: input cell -> gain stage -> switched-capacitor gain -> output
// cell, the gain stage's output also into an amplifier through a node.
chip* BuildZephan(SchematicSheet& sheet, double x, double y) {
    chip* c = sheet.NewChipAt(GetChipTypeFromName("KV641R4"), x, y);
    c->SetName("Zephan");
    CAMg* gain = AddCamFromFile(sheet, *c, Module("GainStage.cam"), x + 8, y + 4, "Gain1");
    CAMg* sc = AddCamFromFile(sheet, *c, Module("SwitchedCapGain.cam"), x + 22, y + 4, "SCGain1");
    CAMg* amp = AddCamFromFile(sheet, *c, Module("PlacedAmp.cam"), x + 22, y + 17, "Amp1");
    CAMg* in = FindIOCell(*c, "InputCell1");
    CAMg* out = FindIOCell(*c, "OutputCell1");
    if (!in || !out)
        throw KvError("The first family's IO cells are missing.");
    Connect(PinOf(*in, "Vout"), PinOf(*gain, "Vin"));
    Connect(PinOf(*gain, "Vout"), PinOf(*sc, "Vin"));
    Connect(PinOf(*amp, "Vin"), PinOf(*gain, "Vout"));
    Connect(PinOf(*sc, "Vout"), PinOf(*out, "Vin"));
    NameNet(PinOf(*in, "Vout"), "Vin");
    NameNet(PinOf(*gain, "Vout"), "Vgain");
    NameNet(PinOf(*sc, "Vout"), "Vout");
    return c;
}

// Second family: IO cell 1 (input) -> amplifier -> IO cell 3 (output).
chip* BuildNimb(SchematicSheet& sheet, double x, double y) {
    chip* c = sheet.NewChipAt(GetChipTypeFromName("KV672R4"), x, y);
    c->SetName("Nimb");
    CAMg* amp = AddCamFromFile(sheet, *c, Module("PlacedAmp.cam"), x + 14, y + 8, "Amp1");
    CAMg* in = FindIOCell(*c, "IOCell1");
    CAMg* out = FindIOCell(*c, "IOCell3");
    if (!in || !out)
        throw KvError("The second family's IO cells are missing.");
    MakeOutputCell(out);
    Connect(PinOf(*in, "Vout"), PinOf(*amp, "Vin"));
    Connect(PinOf(*amp, "Vout"), PinOf(*out, "Vin"));
    NameNet(PinOf(*in, "Vout"), "Vin");
    NameNet(PinOf(*amp, "Vout"), "Vamp");
    return c;
}

// The CAM's clock A runs from chip clock 0, which divides the chip's system
// clock by the divisor; its dialog equations run again with it.
void ClockCam(CAMg& cam, chip& c, int divisor) {
    c.SetZephanClockDivisor(0, divisor);
    const double hz = c.GetZephanSystemClockFrequency() * 1000 / divisor;
    cam.SetIntVariable("clocka_chipClock_assignment", 0);
    cam.SetIntVariable("clocka_systemClock_divisor", divisor);
    cam.SetDoubleVariable("CAMa_ClockA", hz);
    cam.clockFrequencies[0] = hz;
    cam.SetAcceptParametersSilently(1);
    cam.DoModal();
}

// First family, for the simulator: a 2 kHz sine (0.5 V peak about 0 V) on input cell 1 into the
// library's low-pass biquad (1 kHz, Q 0.707, clocked at 1 MHz), out through
// output cell 1; scope probes on the filter's input and output.
chip* BuildLowPass(SchematicSheet& sheet, double x, double y) {
    chip* c = sheet.NewChipAt(GetChipTypeFromName("KV641R4"), x, y);
    c->SetName("Filter");
    CAMg* biquad = AddCamFromFile(
        sheet, *c, std::string(KV_SOURCE_DIR) + "/Libraries/KorvaneZephan/FilterBiquad.cam", x + 14,
        y + 8, "LowPass1");
    ClockCam(*biquad, *c, static_cast<int>(c->GetZephanSystemClockFrequency() / 1000));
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
    generator->GetGenerator().dcOffset = 0.0; // the CAMs compute about 0 V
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
         "a KV641R4 with a gain stage, a switched-capacitor gain and an amplifier between its "
         "input and output cells"},
        {"nimb", "nimb_amplifier.kd2", "a KV672R4 with an amplifier between two IO cells"},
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
    // The editor saves what it shows: the circuit as painted once.
    sheet.Paint();
    sheet.SetModifiedFlag(false);
    return true;
}
