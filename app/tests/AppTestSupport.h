// Shared fixture of the shell's model tests: clean registries and managers,
// device files from the source tree, a headless sheet, a recording message
// sink, and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CircuitBlocks.h"
#include "app/SchematicSheet.h"
#include "cam/CAMManager.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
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
        scratch = std::filesystem::path(KV_BINARY_DIR) / "tests" / "app" /
                  ("scratch_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
