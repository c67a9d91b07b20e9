// The fixture of the C code generator tests: clean registries, the generator
// installed into the CAM modules, fixed header lines (date, version, circuit
// title), and a small example circuit whose routed images and resource
// locations the test gives.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "ccode/McuApi.h"
#include "ccode/McuApiTypes.h"
#include "ccode/McuCircuitAccess.h"
#include "ccode/McuCodeInstall.h"
#include "ccode/McuFileCode.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFileFormatter.h"
#include "ccode/McuFunctionBank.h"
#include "ccode/McuGeneration.h"
#include "ccode/McuNameChecker.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "configdata/ChipConfigData.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"

inline const std::string kCamData = KV_SOURCE_DIR "/cam/tests/data/";
inline const std::string kGoldenDir = KV_TEST_DATA_DIR "/tests/golden/";

inline std::string Padded(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

inline std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// 2 March 2021, 14:05 local time.
inline std::time_t FixedGenerationTime() {
    std::tm t{};
    t.tm_year = 121;
    t.tm_mon = 2;
    t.tm_mday = 2;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class McuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        InstallModelServices(ModelPart::CCode);
        auto& header = Singleton<McuFileHeaderEnvironment>::Instance();
        header.circuitTitle = "Example.kd2";
        header.now = [] { return FixedGenerationTime(); };
        header.versionText = [] { return std::string("2.0.0 test build"); };
        auto& config = Singleton<ConfigDataEnvironment>::Instance();
        config.chipPreference = [] { return ChipPreference{}; };
        config.forceChipClocksOn = [] { return false; };
        config.hasBoardBanner = [] { return false; };
        config.clockUseMask = [] { return 0; };
        config.camClockMask = [] { return 0; };
        config.routedImage = [this](const chip& c) -> std::optional<RoutedImage> {
            auto it = images.find(c.GetObjectId());
            if (it == images.end())
                return std::nullopt;
            return RoutedImage{it->second, false};
        };
        auto& access = Singleton<McuCircuitAccess>::Instance();
        access.resourceLocation = [this](const CAMg& cam, const std::string& name) {
            auto it = resources.find({cam.GetUserVisibleInstanceName(), name});
            return it == resources.end() ? McuResourceLocation{} : it->second;
        };
        access.lowerRamBank = [this](const CAMg& cam) {
            auto it = lowerBanks.find(cam.GetUserVisibleInstanceName());
            return it == lowerBanks.end() ? -1 : it->second;
        };
    }
    void TearDown() override {
        generation.reset();
        Clean();
    }

    static void Clean() {
        Singleton<CAMManager>::Instance().RemoveAll();
        Singleton<ChipManager>::Instance().DeleteAllChips();
        ResetObjectRegistry();
        Singleton<McuFunctionBank>::Reset();
        Singleton<McuFileCodeOptions>::Reset();
        Singleton<McuCodeEnvironment>::Reset();
        Singleton<McuFileHeaderEnvironment>::Reset();
        Singleton<ConfigDataEnvironment>::Reset();
        Singleton<McuCircuitAccess>::Reset();
    }

    // The test's generation over the options as they are when it is first
    // asked for; NewGeneration starts another (as the next generation would).
    McuGeneration& Generation() {
        if (!generation)
            generation = std::make_unique<McuGeneration>(Options());
        return *generation;
    }
    void NewGeneration() { generation.reset(); }
    McuFileCode& Model() { return Generation().model; }
    McuApi& Api() { return Generation().api; }

    static chip* AddChip(int type, const std::string& name, int address1) {
        chip* c = Singleton<ChipManager>::Instance().AddChip(
            std::make_unique<chip>(type, 60.0 * Singleton<ChipManager>::Instance().GetCount(), 0));
        c->SetName(name);
        c->SetID1(address1);
        return c;
    }

    // A CAM read from a test module, placed on the chip (or none), its code group chosen.
    static CAMg* AddCam(const std::string& module, const std::string& instance, chip* owner,
                        const std::string& group = "Basic", int objectType = kObjectCam) {
        auto* cam = new CAMg(instance, nullptr, objectType);
        cam->SetLibrary("TestLibrary");
        EXPECT_EQ(cam->LoadCAMFromFile(kCamData + module), 0) << cam->GetMessageText();
        cam->SetUserVisibleInstanceName(instance);
        if (owner)
            cam->SetOwner(owner);
        cam->SelectMcuGroup(group);
        Singleton<CAMManager>::Instance().AddCam(cam);
        return cam;
    }

    static McuFileCodeOptions& Options() { return Singleton<McuFileCodeOptions>::Instance(); }

    std::unique_ptr<McuGeneration> generation;
    std::map<int, ConfigRamImage> images; // by chip id
    std::map<std::pair<std::string, std::string>, McuResourceLocation>
        resources;                         // (instance, name)
    std::map<std::string, int> lowerBanks; // by instance
};

// The example circuit of the golden tests: a dynamic chip of each family, a
// chip of the first family that is not dynamic; two CAMs of one type with C
// code, an input cell and a comparator on the second family that reads its
// clock; images and resource locations as a routing would leave them.
class McuExampleTest : public McuTest {
protected:
    void BuildExample() {
        chipA = AddChip(0, "ChipA", 0x01); // KV641R4: first family, dynamic
        chipB = AddChip(9, "ChipB", 0x02); // KV672R4: second family, dynamic
        chipC = AddChip(1, "ChipC", 0x03); // KV541R4: first family, not dynamic
        gain1 = AddCam("CCodeGain.cam", "Gain1", chipA);
        gain2 = AddCam("CCodeGain.cam", "Gain2", chipA);
        input = AddCam("CCodeInputCell.cam", "InputCell1", chipA, "Basic", kObjectIOCell);
        comp = AddCam("CCodeComparator.cam", "Comp1", chipB);
        AddCam("CCodeGain.cam", "Gain3", chipC);
        // The second gain stage does not report its sample rate.
        McuMethodState state = gain2->GetMcuCode().GetMethodState(false);
        state.SetFunctionState("Sample rate", "GetSampleRate", 0);
        gain2->GetMcuCode().SetMethodState(state);

        ConfigRamImage a{}, b{}, c{};
        a.At(0, 19) = 0x3F; // clock power-up byte
        a.At(1, 19) = 0x11; // input multiplexer
        a.At(1, 28) = 0x43; // input cell 1, second byte
        a.At(1, 29) = 0x95; // input cell 1, first byte
        a.At(2, 2) = 0x0C;  // Gain1 Cin
        a.At(2, 5) = 0x0A;  // Gain1 Cf
        a.At(3, 31) = 0x84; // CAB 1 clock select
        a.At(4, 1) = 0x05;  // Gain2 Cin
        b.At(0, 17) = 0x81;
        b.At(5, 10) = 0x52; // Comp1: three bytes
        b.At(5, 11) = 0x00;
        b.At(5, 12) = 0x80;
        b.At(4, 0) = 0xCD; // CAB 1 clock select
        c.At(2, 0) = 0x33;
        images[chipA->GetObjectId()] = a;
        images[chipB->GetObjectId()] = b;
        images[chipC->GetObjectId()] = c;
        resources[{"Gain1", "Cin"}] = {2, 2, 16, 8, ""};
        resources[{"Gain1", "Cf"}] = {5, 2, 40, 8, ""};
        resources[{"Gain2", "Cin"}] = {0, 4, 8, 8, ""};
        resources[{"Comp1", "Comp"}] = {26, 5, 80, 24, ""};
        lowerBanks["Gain1"] = 2;
        lowerBanks["Gain2"] = 4;
        lowerBanks["Comp1"] = 3;
    }

    chip* chipA = nullptr;
    chip* chipB = nullptr;
    chip* chipC = nullptr;
    CAMg* gain1 = nullptr;
    CAMg* gain2 = nullptr;
    CAMg* input = nullptr;
    CAMg* comp = nullptr;
};
