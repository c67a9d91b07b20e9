// Shared fixture of the simulator's circuit tests: clean registries, the
// device files and IO-cell modules of the source tree, the CAMs' chip
// services, the real bin/libFormulex.so, the compiled models of the test
// modules (their own ".sim" libraries, built into tests/simulator/simlibs),
// live probes on a headless sheet, a recording message sink and a Log folder
// of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/CircuitBuilder.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "document/CircuitBlocks.h"
#include "document/SchematicSheet.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "platform/com/KvCom.h"
#include "simulator/CompiledSimServices.h"
#include "simulator/ProbeSet.h"
#include "simulator/SimulatorHooks.h"
#include "simulator/oScope.h"
#include "wiring/WireConnectivity.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

inline const std::string kSimData = std::string(KV_TEST_DATA_DIR) + "/data/";
inline const std::string kCamTestModules = std::string(KV_SOURCE_DIR) + "/cam/tests/data/";

// dlopen, with the numeric entry hidden: the library offers its text contract only.
class TextContractLoader : public DlopenSimLibraryLoader {
public:
    void* Symbol(void* library, const char* name) override {
        if (std::strncmp(name, "Sim", 3) == 0)
            return nullptr;
        return DlopenSimLibraryLoader::Symbol(library, name);
    }
};

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = std::filesystem::path(::testing::TempDir()) /
                  ("sim_" + std::string(test->test_suite_name()) + "_" + test->name() + "_" +
                   std::to_string(::getpid()));
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        ::setenv("XDG_DATA_HOME", scratch.string().c_str(), 1);
        ResetObjectRegistry();
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        Singleton<ContactNetServices>::Reset();
        Singleton<WireNodeNetServices>::Reset();
        Singleton<WireConnectivity>::Reset();
        Singleton<CircuitBlocks>::Reset();
        Singleton<oScope>::Reset();
        Singleton<SimulatorHooks>::Reset();
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
        ModelServiceOptions options;
        options.parts = ModelPart::ChipServices | ModelPart::Probes | ModelPart::SimulatorModels;
        options.simulatorModels = std::make_unique<CompiledSimServices>(
            std::make_unique<CompiledSimCode>(SIM_TEST_LIBS_DIR, nullptr));
        services = InstallModelServices(std::move(options)).simulation;
        sheet = std::make_unique<SchematicSheet>();
        sheet->ResetForNewCircuit();
        InstallMessageSink(&messages);
        // The oscilloscope's display as its window would give it.
        Singleton<oScope>::Instance().SetDisplaySize(401, 241);
    }
    void TearDown() override {
        InstallMessageSink(nullptr);
        sheet->ClearCircuit();
        sheet.reset();
        UninstallModelServices(ModelPart::ChipServices | ModelPart::Probes |
                               ModelPart::SimulatorModels);
        Singleton<WireNodeManager>::Reset();
        Singleton<WireMeshManager>::Reset();
        EndIdTranslation();
        Singleton<CamServices>::Reset();
        Singleton<IOCellFactory>::Reset();
        Singleton<oScope>::Reset();
        Singleton<SimulatorHooks>::Reset();
        KvComSetServerFolder("");
        std::filesystem::remove_all(scratch);
    }

    ProbeSet& Probes() { return *ProbesOf(*sheet); }
    std::string Scratch(const std::string& name) const { return (scratch / name).string(); }

    std::unique_ptr<SchematicSheet> sheet;
    RecordingMessageSink messages;
    CompiledSimServices* services = nullptr;
    std::filesystem::path scratch;
};
