// The fixture of C code tests over circuits routed as the program routes them:
// the real routers and images, the IO cells from the libraries, a sheet.
#pragma once

#include "McuTestSupport.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipRouting.h"
#include "document/SchematicSheet.h"
#include "platform/com/KvCom.h"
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
        InstallModelServices(ModelPart::Routing | ModelPart::ChipServices);
        sheet = std::make_unique<SchematicSheet>();
        sheet->ResetForNewCircuit();
    }
    void TearDown() override {
        sheet->ClearCircuit();
        sheet.reset();
        Singleton<WireNodeManager>::Reset();
        Singleton<WireMeshManager>::Reset();
        UninstallModelServices(ModelPart::Routing | ModelPart::ChipServices);
        Singleton<CamServices>::Reset();
        Singleton<IOCellFactory>::Reset();
        KvComSetServerFolder("");
        McuTest::TearDown();
    }

    std::unique_ptr<SchematicSheet> sheet;
};
