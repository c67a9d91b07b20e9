// The library's example circuits of examples/: each committed file opens without a load
// report, routes and writes its configuration data headless (kdstream write) without a
// message, and is what the suite's code makes of the library today (the same chips, CAMs,
// IO cells, wires and nets as a circuit built afresh, and the same bytes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "cam/CamChipServices.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipData.h"
#include "circuit/ObjectRegistry.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"
#include "platform/com/KvCom.h"
#include "router/chiprouters/ChipRouters.h"
#include "tools/camlib/CamLibrary.h"
#include "tools/camlib/Examples.h"
#include "tools/camlib/LibraryCheck.h"
#include "tools/kd2/Kd2Tool.h"
#include "tools/kdstream/KdstreamTool.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

namespace {

namespace fs = std::filesystem;

const std::string kExamples = KV_SOURCE_DIR "/examples/";
const std::string kInstalled = KV_BINARY_DIR "/Libraries";

class LibraryExamples : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(KV_BINARY_DIR) / "tests" / "tools" /
                 ("camlib_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        Folders::SetProgramFolder(std::string(KV_BINARY_DIR) + "/bin/");
        ResetObjectRegistry();
        Singleton<DeviceLibrary>::Instance().SetFolder(kInstalled);
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(kInstalled);
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
    }
    void TearDown() override {
        Singleton<RoutingServices>::Reset();
        Singleton<ChipServices>::Reset();
        Singleton<CamServices>::Reset();
        Singleton<IOCellFactory>::Reset();
        Singleton<WireNodeManager>::Reset();
        Singleton<WireMeshManager>::Reset();
        KvComSetServerFolder("");
        Folders::SetProgramFolder("");
        unsetenv("XDG_CONFIG_HOME");
    }
    // What `kd2 info` says of the file.
    std::string Info(const std::string& path) {
        std::ostringstream out, err;
        EXPECT_EQ(RunKd2({"info", path}, out, err), 0) << path << ": " << err.str();
        return out.str();
    }

    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path folder;
};

TEST_F(LibraryExamples, EveryCommittedExampleOpensRoutesAndWritesItsConfiguration) {
    ASSERT_EQ(camlib::LibraryExamples().size(), 8u);
    for (const camlib::LibraryExample& e : camlib::LibraryExamples()) {
        const std::string path = kExamples + e.fileName;
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(Info(path).rfind("load report: (empty, the circuit was loaded)\n", 0), 0u)
            << e.fileName;
        // Routed and written as the Configuration menu writes it: no message at all (no
        // routing failure, no IO-cell warning), one KHF file per chip.
        fs::create_directories(folder / e.name);
        std::ostringstream out, err;
        const int status =
            RunKdstream({"write", path, "khf", "--folder", (folder / e.name).string()}, out, err);
        EXPECT_EQ(status, 0) << e.fileName << ": " << err.str();
        EXPECT_EQ(err.str(), "") << e.fileName;
        EXPECT_NE(out.str().find(".khf"), std::string::npos) << e.fileName << ": " << out.str();
    }
}

TEST_F(LibraryExamples, TheCommittedFilesHoldWhatTheLibraryMakesToday) {
    {
        camlib::Session session({KV_BINARY_DIR "/bin", kInstalled});
        ASSERT_EQ(
            camlib::WriteLibraryExamples(session.Sheet(), kInstalled, (folder / "fresh").string()),
            8);
        EXPECT_TRUE(session.TakeMessages().empty());
    }
    ResetObjectRegistry();
    for (const camlib::LibraryExample& e : camlib::LibraryExamples()) {
        const std::string fresh = (folder / "fresh" / e.fileName).string();
        EXPECT_EQ(Info(kExamples + e.fileName), Info(fresh))
            << e.fileName << ": make it again with build/bin/camlib example all examples";
        // Byte for byte: the file keeps no path of the folder or machine it was made in.
        EXPECT_TRUE(Bytes(kExamples + e.fileName) == Bytes(fresh))
            << e.fileName << ": make it again with build/bin/camlib example all examples";
    }
}

} // namespace
