// The set-up of tests that route real chips on the sheet: the device library, the
// CAMs' chip services and the installed routing services, emptied again around each
// test, and the making of chips and CAMs.
#pragma once

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace router::test {

class ChipRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        InstallModelServices(ModelPart::Routing | ModelPart::ChipServices);
    }
    void TearDown() override { Clean(); }
    static void Clean() {
        Singleton<CAMManager>::Instance().RemoveAll();
        Singleton<ChipManager>::Instance().DeleteAllChips();
        UninstallModelServices(ModelPart::Routing | ModelPart::ChipServices);
        EndIdTranslation();
        ResetObjectRegistry();
    }
    static chip* MakeChip(const std::string& part) {
        return Singleton<ChipManager>::Instance().AddChip(
            std::make_unique<chip>(GetChipTypeFromName(part), 0, 0));
    }
    // A CAM module of the test's data/ folder placed on the chip with the given netlist.
    static CAMg* PlaceCam(chip* c, const std::string& file, const std::string& netlist) {
        auto* cam = new CAMg("CAMg_test", nullptr);
        EXPECT_EQ(cam->LoadCAMFromFile(KV_TEST_DATA_DIR "/data/" + file), 0)
            << cam->GetMessageText();
        Singleton<CAMManager>::Instance().AddCam(cam);
        cam->SetCurrentNetlistName(netlist);
        cam->SetOwner(c);
        cam->SetUpContacts();
        EXPECT_TRUE(cam->PlaceMeInChip(c));
        return cam;
    }
};

} // namespace router::test
