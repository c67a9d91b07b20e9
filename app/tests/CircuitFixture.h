// Circuits made through the model for the circuit-file tests: chips with their
// IO cells, CAMs of the test modules (cam/tests/data) wired through the IO
// cells, a junction node, probes and the blocks of later subsystems.
#pragma once

#include "app/tests/AppTestSupport.h"

#include <set>

#include "app/CircuitBuilder.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipTypes.h"
#include "document/CircuitFile.h"
#include "platform/com/KvCom.h"
#include "wiring/CompoundWire.h"

inline const std::string kTestModules = KV_SOURCE_DIR "/cam/tests/data/";

class CircuitTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
        InstallCamChipServices();
        sheet->MakeActive();
    }
    void TearDown() override {
        sheet->ClearCircuit();
        AppTest::TearDown();
        Singleton<ChipServices>::Reset();
        Singleton<CamServices>::Reset();
        Singleton<IOCellFactory>::Reset();
        KvComSetServerFolder("");
    }

    // One first-family chip: an input cell into a gain stage, the gain stage
    // into a second one and (through a node) into an amplifier, the second
    // stage out through an output cell. Probes on two channels and a
    // generator on the input pin.
    void BuildFirstFamily(double x = 0, double y = 0) {
        chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), x, y);
        CAMg* gain = AddCamFromFile(*sheet, *c, kTestModules + "GainStage.cam", x + 8, y + 4);
        CAMg* second = AddCamFromFile(*sheet, *c, kTestModules + "GainStage.cam", x + 20, y + 4);
        CAMg* amp = AddCamFromFile(*sheet, *c, kTestModules + "PlacedAmp.cam", x + 20, y + 16);
        CAMg* in = FindIOCell(*c, "InputCell1");
        CAMg* out = FindIOCell(*c, "OutputCell1");
        ASSERT_TRUE(in && out);
        Connect(PinOf(*in, "Vout"), PinOf(*gain, "Vin"));
        Connect(PinOf(*gain, "Vout"), PinOf(*second, "Vin"));
        Connect(PinOf(*amp, "Vin"), PinOf(*gain, "Vout"));
        Connect(PinOf(*second, "Vout"), PinOf(*out, "Vin"));
        AddScopeProbe(2, PinOf(*second, "Vout")->GetObjectId());
        AddScopeProbe(4, PinOf(*gain, "Vout")->GetObjectId());
        ProbeRecord g;
        g.kind = ProbeRecord::Generator;
        g.variables.SetInt("SG_ConnectionObject", PinOf(*in, "Vpin")->GetObjectId());
        g.variables.SetInt("SG_PosDrawableID", 0);
        g.variables.SetInt("SG_NegDrawableID", 0);
        g.variables.SetText("SG_name", "sine source");
        sheet->GeneratorProbes().push_back(g);
    }
    void AddScopeProbe(int channel, int objectId) {
        ProbeRecord p;
        p.variables.SetInt("saved_drawable_id", objectId);
        p.variables.SetInt("myProbeChannelNumber", channel);
        p.channel = channel;
        sheet->TakeScopeChannelAt(channel);
        sheet->ScopeProbes().push_back(p);
    }

    // Saves, opens the file again into the same sheet and returns its text.
    LineArray SaveText() {
        LineArray lines = BuildCircuitLines(*sheet);
        std::string text;
        for (const std::string& l : lines)
            text += l;
        return cStdioFileArray::SplitIntoLines(text);
    }
    OpenResult SaveAndReopen(const std::string& name) {
        std::string path = Scratch(name);
        std::string error;
        EXPECT_TRUE(SaveCircuit(*sheet, path, &error)) << error;
        return OpenCircuit(*sheet, path);
    }

    struct Counts {
        int chips = 0, cams = 0, ioCells = 0, wires = 0, nodes = 0, nets = 0, scope = 0,
            generators = 0;
        bool operator==(const Counts&) const = default;
    };
    Counts CountObjects() {
        Counts n;
        n.chips = Singleton<ChipManager>::Instance().GetCount();
        auto& cams = Singleton<CAMManager>::Instance();
        for (auto it = cams.Begin(); it != cams.End(); ++it)
            ((*it)->GetObjectType() == kObjectIOCell ? n.ioCells : n.cams)++;
        n.wires = static_cast<int>(sheet->GetWires().size());
        n.nodes = static_cast<int>(Singleton<WireNodeManager>::Instance().GetCount());
        auto& nets = Singleton<WireMeshManager>::Instance();
        for (int i = 0; i < nets.GetCount(); ++i)
            n.nets += nets.GetEntry(i).free ? 0 : 1;
        n.scope = static_cast<int>(sheet->ScopeProbes().size());
        n.generators = static_cast<int>(sheet->GeneratorProbes().size());
        return n;
    }
};

// The nets, chips, view block and later blocks of a circuit text, with every
// object id replaced by its order of first appearance, so that two saves of
// one circuit compare equal whatever ids the objects had (a load gives every
// object a fresh id), and without the checksum values, which follow the ids.
// The CAM blocks are left out: a CAM read from a file keeps the marks of its
// restore and of its dialog run (a CAM's own round trip is the CAM tests').
LineArray NormaliseIds(const LineArray& lines);
