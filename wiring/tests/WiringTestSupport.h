// Shared fixture of the wiring tests: clean registries, device files from the
// source tree, and contacts placed on CAMs, chips or nowhere.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "cam/CAMg.h"
#include "circuit/ChipData.h"
#include "circuit/Contact.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"
#include "wiring/WireConnectivity.h"
#include "wiring/WireNode.h"
#include "wiring/WireNodeManager.h"

class WiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetObjectRegistry();
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        Singleton<ContactNetServices>::Reset();
        Singleton<WireNodeNetServices>::Reset();
        Singleton<WireNodeManager>::Reset();
        Singleton<WireConnectivity>::Reset();
    }
    void TearDown() override {
        Singleton<WireNodeManager>::Reset();
        Singleton<ContactNetServices>::Reset();
        Singleton<WireNodeNetServices>::Reset();
        EndIdTranslation();
    }
};
