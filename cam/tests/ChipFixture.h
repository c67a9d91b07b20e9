// Shared fixture of the CAM tests that put CAMs on chips: clean registries,
// the device resource files of the source tree, the CAMs' chip services.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/CamServices.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "foundation/Singleton.h"

inline const std::string kCamData = std::string(KV_TEST_DATA_DIR) + "/tests/data/";

class ChipFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        InstallCamChipServices();
    }
    void TearDown() override { Clean(); }
    static void Clean() {
        Singleton<CAMManager>::Instance().RemoveAll();
        Singleton<ChipManager>::Instance().DeleteAllChips();
        Singleton<CamServices>::Reset();
        Singleton<ChipServices>::Reset();
        EndIdTranslation();
        ResetObjectRegistry();
    }

    // A chip of that part number, registered.
    static chip* MakeChip(const std::string& part, double x = 0, double y = 0) {
        return Singleton<ChipManager>::Instance().AddChip(
            std::make_unique<chip>(GetChipTypeFromName(part), x, y));
    }
    // A CAM read from a test module, registered (the registry deletes it).
    static CAMg* LoadCam(const std::string& file, const std::string& instance = "") {
        auto* cam = new CAMg("CAMg_test", nullptr);
        EXPECT_EQ(cam->LoadCAMFromFile(kCamData + file), 0) << cam->GetMessageText();
        cam->SetUserVisibleInstanceName(instance);
        Singleton<CAMManager>::Instance().AddCam(cam);
        return cam;
    }
    // The free resources of every CAB of the chip and of the chip itself.
    static std::string FreeCounts(const chip& c) {
        std::string text;
        for (const CAB& cab : c.GetChipData().GetCabs()) {
            text += "CAB" + std::to_string(cab.number) + ":";
            for (const auto& [name, record] : cab.components)
                text += " " + name + "=" + std::to_string(record.GetFree());
            text += " clocks";
            for (int use : cab.clockUse)
                text += " " + std::to_string(use);
            text += "\n";
        }
        text += "chip:";
        for (const auto& [name, record] : c.GetChipData().GetChipComponents())
            text += " " + name + "=" + std::to_string(record.GetFree());
        return text;
    }
};
