// Shared fixture of the CAM tests that put CAMs on chips: clean registries,
// the device resource files and IO-cell modules of the source tree, the CAMs'
// chip services, the real bin/libFormulex.so for the dialog equations, a Log
// folder of the test's own and a recording message sink.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "platform/com/KvCom.h"

// A router that records what the chip hands it.
class RecordingRouter : public ChipRouter {
public:
    struct SubNetList {
        LineArray lines;
        int cab, id;
        RoutableModule* module;
    };
    void vtSubNetList(const LineArray& lines, int cab, int id, RoutableModule& m) override {
        subNetLists.push_back({lines, cab, id, &m});
    }
    void vLutValues(const std::vector<int>& values) override { lut.push_back(values); }
    void vIOCellNetList(const LineArray& lines) override { ioLines = lines; }
    void vtWireInterConnections(const std::string& line) override { wires.push_back(line); }
    int vtRoute() override { return 0; }
    std::vector<SubNetList> subNetLists;
    std::vector<std::vector<int>> lut;
    LineArray ioLines, wires;
};

class RecordingFactory : public RouterFactory {
public:
    std::unique_ptr<ChipRouter> CreateRouter(chip&) override {
        auto router = std::make_unique<RecordingRouter>();
        last = router.get();
        return router;
    }
    RecordingRouter* last = nullptr;
};

// The id a pin's contact keeps in "<pin>.unique_id" (-1 when none).
inline long PinId(const CAMg& cam, const std::string& pin) {
    long id = -1;
    cam.GetLongVariable(pin + ".unique_id", id);
    return id;
}

inline const std::string kCamData = std::string(KV_SOURCE_DIR) + "/cam/tests/data/";

class ChipFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = std::filesystem::path(::testing::TempDir()) /
                  ("cam_chip_" + std::string(test->name()) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        const char* old = std::getenv("XDG_DATA_HOME");
        hadDataHome = old != nullptr;
        oldDataHome = old ? old : "";
        ::setenv("XDG_DATA_HOME", scratch.string().c_str(), 1);
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        InstallMessageSink(&sink);
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
        InstallCamChipServices();
    }
    void TearDown() override {
        Clean();
        InstallMessageSink(nullptr);
        KvComSetServerFolder("");
        if (hadDataHome)
            ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(scratch);
    }
    static void Clean() {
        Singleton<CAMManager>::Instance().RemoveAll();
        Singleton<ChipManager>::Instance().DeleteAllChips();
        Singleton<CamServices>::Reset();
        Singleton<ChipServices>::Reset();
        Singleton<IOCellFactory>::Reset();
        EndIdTranslation();
        ResetObjectRegistry();
    }

    // A chip of that part number, registered.
    static chip* MakeChip(const std::string& part, double x = 0, double y = 0) {
        return Singleton<ChipManager>::Instance().AddChip(
            std::make_unique<chip>(GetChipTypeFromName(part), x, y));
    }
    // A CAM read from a test module of the CAM tests (or from a path),
    // registered (the registry deletes it).
    static CAMg* LoadCam(const std::string& file, const std::string& instance = "") {
        auto* cam = new CAMg("CAMg_test", nullptr);
        const std::string path = file.find('/') == std::string::npos ? kCamData + file : file;
        EXPECT_EQ(cam->LoadCAMFromFile(path), 0) << cam->GetMessageText();
        cam->SetUserVisibleInstanceName(instance);
        Singleton<CAMManager>::Instance().AddCam(cam);
        return cam;
    }
    // Everything made so far is gone, as in a new program session (the
    // process-wide folders and the Log folder stay).
    static void NewSession() {
        Clean();
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
        InstallCamChipServices();
    }
    // The Log folder of the test.
    std::string LogFolder() const { return (scratch / "Korvane" / "Log").string() + "/"; }

    std::filesystem::path scratch;
    bool hadDataHome = false;
    std::string oldDataHome;
    RecordingMessageSink sink;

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
