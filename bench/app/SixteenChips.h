// The circuit of the shell's benchmarks: 16 first-family chips in a 4 x 4
// grid, each filled with gain stages until it takes no more, chained from input
// cell 1 to output cell 1, saved once to a temporary circuit file.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/CircuitBuilder.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipData.h"
#include "circuit/ChipTypes.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "platform/com/KvCom.h"

namespace bench {

inline const std::string kModule = KV_SOURCE_DIR "/cam/tests/data/GainStage.cam";

// The data folder, the interpreter component, the device and IO-cell files of
// the build, the chips' CAM services.
inline void Environment() {
    static bool done = false;
    if (done)
        return;
    done = true;
    static const std::string data = "/tmp/kd20_bench_" + std::to_string(::getpid());
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (data + "/config").c_str(), 1);
    KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
    Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
    Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
    InstallCamChipServices();
}

struct BigCircuit {
    std::string path = "/tmp/kd20_bench_" + std::to_string(::getpid()) + ".kd2";
    int cams = 0;
    int wires = 0;

    BigCircuit() {
        Environment();
        SchematicSheet sheet;
        sheet.ResetForNewCircuit();
        for (int k = 0; k < 16; ++k) {
            // Clear of the sheet's edges, with room for the IO cells between chips.
            double x = 10 + (k % 4) * 70.0, y = 4 + (k / 4) * 50.0;
            chip* c = sheet.NewChipAt(GetChipTypeFromName("KV641R4"), x, y);
            Contact* previous = PinOf(*FindIOCell(*c, "InputCell1"), "Vout");
            for (int slot = 0; slot < 12; ++slot) {
                CAMg* cam = nullptr;
                try {
                    cam = AddCamFromFile(sheet, *c, kModule, x + 4 + (slot % 4) * 9,
                                         y + 3 + (slot / 4) * 9);
                } catch (const KvError&) {
                    break; // the chip is full
                }
                ++cams;
                Connect(previous, PinOf(*cam, "Vin"));
                previous = PinOf(*cam, "Vout");
            }
            Connect(previous, PinOf(*FindIOCell(*c, "OutputCell1"), "Vin"));
        }
        sheet.Paint();
        wires = static_cast<int>(sheet.GetWires().size());
        SaveCircuit(sheet, path);
    }
    ~BigCircuit() { std::remove(path.c_str()); }
};

inline BigCircuit& Circuit() {
    static BigCircuit circuit;
    return circuit;
}

} // namespace bench
