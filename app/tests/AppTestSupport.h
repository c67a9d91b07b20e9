// Shared fixture of the shell's model tests: clean registries and managers,
// device files from the source tree, a headless sheet, a recording message
// sink, and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "cam/CAMManager.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "document/CircuitBlocks.h"
#include "document/SchematicSheet.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "wiring/WireConnectivity.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetObjectRegistry();
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        Singleton<ContactNetServices>::Reset();
        Singleton<WireNodeNetServices>::Reset();
        Singleton<WireConnectivity>::Reset();
        Singleton<CircuitBlocks>::Reset();
        sheet = std::make_unique<SchematicSheet>();
        sheet->ResetForNewCircuit();
        InstallMessageSink(&messages);
        // Kept after the run for a look; named by suite and test, since tests of one name in
        // two suites may run at the same time.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("scratch_") + test->test_suite_name() + "_" + test->name();
        std::replace(name.begin(), name.end(), '/', '_'); // parameterised tests
        scratch = std::filesystem::path(KV_BINARY_DIR) / "tests" / "app" / name;
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
    }
    void TearDown() override {
        InstallMessageSink(nullptr);
        sheet.reset();
        Singleton<WireNodeManager>::Reset();
        Singleton<WireMeshManager>::Reset();
        EndIdTranslation();
    }
    std::string Scratch(const std::string& name) const { return (scratch / name).string(); }

    std::unique_ptr<SchematicSheet> sheet;
    RecordingMessageSink messages;
    std::filesystem::path scratch;
};
