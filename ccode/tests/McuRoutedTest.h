// The fixture of C code tests over circuits routed as the program routes them:
// the real routers and images, the IO cells from the libraries, a sheet.
#pragma once

#include "McuTestSupport.h"
#include "cam/CamChipServices.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipRouting.h"
#include "document/SchematicSheet.h"
#include "platform/com/KvCom.h"
#include "router/chiprouters/ChipRouters.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

class McuRoutedTest : public McuTest {
protected:
    void SetUp() override {
        McuTest::SetUp();
        Singleton<ConfigDataEnvironment>::Instance().routedImage = nullptr; // the real images
        Singleton<McuCircuitAccess>::Reset();                               // the real routers
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
        InstallCamChipServices();
        router::InstallChipRouting();
        sheet = std::make_unique<SchematicSheet>();
        sheet->ResetForNewCircuit();
    }
    void TearDown() override {
        sheet->ClearCircuit();
        sheet.reset();
        Singleton<WireNodeManager>::Reset();
        Singleton<WireMeshManager>::Reset();
        Singleton<ChipServices>::Reset();
        Singleton<CamServices>::Reset();
        Singleton<IOCellFactory>::Reset();
        Singleton<RoutingServices>::Reset();
        KvComSetServerFolder("");
        McuTest::TearDown();
    }

    std::unique_ptr<SchematicSheet> sheet;
};
