// Shared fixture of the circuit tests: a clean chip registry and object-id
// registry, device resource files from the source tree's Libraries folder.
#pragma once

#include <gtest/gtest.h>

#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ObjectRegistry.h"
#include "foundation/Singleton.h"

class CircuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        Singleton<ChipManager>::Instance().DeleteAllChips();
        ResetObjectRegistry();
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
    }
    void TearDown() override {
        Singleton<ChipManager>::Instance().DeleteAllChips();
        EndIdTranslation();
    }
    static ChipManager& Chips() { return Singleton<ChipManager>::Instance(); }
};
