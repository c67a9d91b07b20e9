// A folder of circuits moved (or sent to another machine): the paths a saved
// circuit keeps are relative to its folder, or to the libraries folder for its
// modules, so that each still finds its file when the folder is opened
// elsewhere; a circuit written with absolute paths (every file written before)
// reads them as it always did. The committed examples keep no path of the
// machine that made them.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/CamLibraryIndex.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "ccode/McuFileCodeOptions.h"
#include "circuit/ChipData.h"
#include "circuit/ObjectRegistry.h"
#include "document/CircuitBlocks.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "platform/com/KvCom.h"
#include "simulator/ProbeSet.h"
#include "tools/kd2/Kd2Session.h"
#include "tools/kd2/Kd2Tool.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

namespace {

namespace fs = std::filesystem;

// The installed library of the build, as the programs find it.
const std::string kLibraries = KV_BINARY_DIR "/Libraries/";

class MovedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ResetObjectRegistry();
        Singleton<DeviceLibrary>::Instance().SetFolder(kLibraries);
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(kLibraries);
        Singleton<CamLibraryIndex>::Instance().SetLibrariesFolder(kLibraries);
        Singleton<CircuitBlocks>::Reset();
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        root = fs::path(KV_BINARY_DIR) / "tests" / "tools" /
               ("kd2_moved_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "A" / "signals");
        std::ofstream(root / "A" / "signals" / "sine.txt") << "0 0\n0.0005 1\n0.001 0\n";
    }
    void TearDown() override {
        Singleton<ChipServices>::Reset();
        Singleton<CamServices>::Reset();
        Singleton<IOCellFactory>::Reset();
        Singleton<CamLibraryIndex>::Reset();
        Singleton<WireNodeManager>::Reset();
        Singleton<WireMeshManager>::Reset();
        KvComSetServerFolder("");
    }
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return RunKd2(args, out, err);
    }
    std::string In(const char* folder, const std::string& name = "") const {
        return (root / folder / name).string();
    }
    // The low-pass example in folder A, its generator reading A/signals/sine.txt and its
    // C code going into A/code/; saved by the circuit file's writer, or, with oldForm, with
    // every path absolute as files written before relative paths hold them.
    void MakeCircuit(bool oldForm) {
        ASSERT_EQ(Run({"example", "lowpass", In("A", "circuit.kd2")}), 0) << err.str();
        const int status =
            WithOpenCircuit(In("A", "circuit.kd2"), out, err, [&](SchematicSheet& s) {
                sigGen& g = ProbesOf(s)->Generators().front()->GetGenerator();
                g.waveformType = sigGen::kDataFile;
                g.SetDataFilePath(In("A", "signals/sine.txt"));
                McuOutputFiles files = Singleton<McuFileCodeOptions>::Instance().GetOutputFiles();
                files.useCircuitDir = false;
                files.specified = files.directory = In("A", "code/");
                Singleton<McuFileCodeOptions>::Instance().SetOutputFiles(files);
                return SaveCircuit(s, In("A", "circuit.kd2")) ? 0 : 1;
            });
        ASSERT_EQ(status, 0) << err.str();
        if (oldForm)
            WriteAbsoluteForm(In("A", "circuit.kd2"));
    }
    // The stored path texts of the file, by variable name (the first of each).
    std::map<std::string, std::string> StoredPaths(const std::string& path) {
        EXPECT_EQ(Run({"unpack", path}), 0) << err.str();
        std::map<std::string, std::string> found;
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);)
            for (const char* name : {"SG_signalFileName", "Specified", "Directory"})
                if (line.rfind("\"" + std::string(name) + "\" STRING_VARIABLE: ", 0) == 0)
                    found.emplace(name, line.substr(line.find(": ") + 2));
        std::istringstream again(out.str());
        for (std::string line; std::getline(again, line);)
            if (line.rfind("\"OriginalCAMbPath\" STRING_VARIABLE: ", 0) == 0 &&
                line.find("FilterBiquad") != std::string::npos)
                found.emplace("OriginalCAMbPath", line.substr(line.find(": ") + 2));
        return found;
    }
    // What the circuit names once it is open: the generator's file, the C code folders, the
    // filter CAM's module and an IO cell's module; and the load notice.
    struct Opened {
        std::string signalFile, specified, directory, camModule, cellModule, notice;
    };
    Opened Open(const std::string& path) {
        Opened o;
        out.str("");
        err.str("");
        const int status = WithOpenCircuit(path, out, err, [&](SchematicSheet& s) {
            o.signalFile = ProbesOf(s)->Generators().front()->GetGenerator().GetDataFilePath();
            const McuOutputFiles f = Singleton<McuFileCodeOptions>::Instance().GetOutputFiles();
            o.specified = f.specified;
            o.directory = f.directory;
            const CAMManager& cams = Singleton<CAMManager>::Instance();
            for (auto it = cams.Begin(); it != cams.End(); ++it) {
                const std::string& module = (*it)->GetOriginalCAMbPath();
                if (module.find("FilterBiquad") != std::string::npos)
                    o.camModule = module;
                else if (module.find("KVx4x_OUTPUTCELL") != std::string::npos)
                    o.cellModule = module;
            }
            return 0;
        });
        EXPECT_EQ(status, 0) << err.str();
        o.notice = out.str();
        return o;
    }
    // Rewrites the file's relative path texts as the absolute ones of folder A, with the
    // checksums of the blocks they are in made again (CRC-32 of the block's variable lines,
    // each trimmed and ended by "\n").
    void WriteAbsoluteForm(const std::string& path) {
        ASSERT_EQ(Run({"unpack", path}), 0);
        std::istringstream text(out.str());
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        const std::string a = In("A", "");
        auto replace = [&](std::string& line, const std::string& from, const std::string& to) {
            if (line.size() >= from.size() &&
                line.compare(line.size() - from.size(), from.size(), from) == 0)
                line = line.substr(0, line.size() - from.size()) + to;
        };
        std::size_t begin = 0;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            std::string& line = lines[k];
            if (line.rfind("SAVED_VARIABLES: ", 0) == 0)
                begin = k;
            replace(line, "STRING_VARIABLE: ./signals/sine.txt",
                    "STRING_VARIABLE: " + a + "signals/sine.txt");
            replace(line, "STRING_VARIABLE: ./code/", "STRING_VARIABLE: " + a + "code/");
            if (line.rfind("\"OriginalCAMbPath\" STRING_VARIABLE: ", 0) == 0)
                line = "\"OriginalCAMbPath\" STRING_VARIABLE: " + kLibraries +
                       line.substr(line.find(": ") + 2);
            if (line.find("VARIABLES_CHECKSUM:") != std::string::npos) {
                uLong crc = crc32(0, nullptr, 0);
                for (std::size_t j = begin + 1; j < k; ++j) {
                    std::string t = lines[j];
                    t.erase(0, t.find_first_not_of(" \t\r"));
                    t.erase(t.find_last_not_of(" \t\r") + 1);
                    if (t.empty())
                        continue;
                    t += "\n";
                    crc = crc32(crc, reinterpret_cast<const Bytef*>(t.data()),
                                static_cast<uInt>(t.size()));
                }
                char hex[9];
                std::snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(crc));
                line = "\"checksum\" VARIABLES_CHECKSUM: " + std::string(hex);
            }
        }
        std::ofstream plain(path + ".txt", std::ios::binary);
        for (const std::string& line : lines)
            plain << line << "\n";
        plain.close();
        ASSERT_EQ(Run({"pack", path + ".txt", path}), 0) << err.str();
    }

    fs::path root;
    std::ostringstream out, err;
};

TEST_F(MovedFolder, EveryPathOfACircuitMovedWithItsFolderStillResolves) {
    MakeCircuit(false);
    // The exact stored texts: relative to the circuit's folder with "./", the module
    // relative to its library without.
    const std::map<std::string, std::string> stored = StoredPaths(In("A", "circuit.kd2"));
    const std::map<std::string, std::string> expected = {
        {"SG_signalFileName", "./signals/sine.txt"},
        {"Specified", "./code/"},
        {"Directory", "./code/"},
        {"OriginalCAMbPath", "KorvaneZephan/FilterBiquad.cam"},
    };
    EXPECT_EQ(stored, expected);

    fs::rename(root / "A", root / "B");
    const Opened o = Open(In("B", "circuit.kd2"));
    const struct {
        const char* kind;
        std::string got, want;
    } rows[] = {
        {"signal file", o.signalFile, In("B", "signals/sine.txt")},
        {"chosen C code folder", o.specified, In("B", "code/")},
        {"C code folder", o.directory, In("B", "code/")},
        {"CAM module", o.camModule, kLibraries + "KorvaneZephan/FilterBiquad.cam"},
        {"IO cell module", o.cellModule, kLibraries + "KorvaneZephan/KVx4x_OUTPUTCELL.cam"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.got, row.want) << row.kind;
    // Nothing to tell: no file from elsewhere, no CAM unlike its library's module.
    EXPECT_EQ(o.notice.find("outside the circuit's folder"), std::string::npos) << o.notice;
    EXPECT_EQ(o.notice.find("These CAMs"), std::string::npos) << o.notice;
    // The moved file is found and trusted: the run reads it without being allowed to read
    // files from elsewhere.
    EXPECT_EQ(Run({"simulate", In("B", "circuit.kd2"), "--end", "0.0002", "--out", In("B", "")}), 0)
        << out.str() << err.str();

    // Saved again in its new place, it stores the same texts.
    ASSERT_EQ(Run({"resave", In("B", "circuit.kd2"), In("B", "again.kd2")}), 0) << err.str();
    EXPECT_EQ(StoredPaths(In("B", "again.kd2")), expected);
}

TEST_F(MovedFolder, TheAbsoluteFormOfOlderFilesIsReadUnchanged) {
    MakeCircuit(true);
    const std::string a = In("A", "");
    EXPECT_EQ(StoredPaths(In("A", "circuit.kd2")),
              (std::map<std::string, std::string>{
                  {"SG_signalFileName", a + "signals/sine.txt"},
                  {"Specified", a + "code/"},
                  {"Directory", a + "code/"},
                  {"OriginalCAMbPath", kLibraries + "KorvaneZephan/FilterBiquad.cam"},
              }));
    const Opened before = Open(In("A", "circuit.kd2"));
    EXPECT_EQ(before.signalFile, a + "signals/sine.txt");
    EXPECT_EQ(before.directory, a + "code/");
    EXPECT_EQ(before.camModule, kLibraries + "KorvaneZephan/FilterBiquad.cam");
    EXPECT_EQ(before.notice.find("outside the circuit's folder"), std::string::npos);

    // Moved, it still names folder A: an absolute path does not move with the file, and the
    // signal file is then one outside the circuit's folder, named in the notice and not read
    // without leave.
    fs::create_directories(root / "B");
    fs::copy_file(root / "A" / "circuit.kd2", root / "B" / "circuit.kd2");
    const Opened moved = Open(In("B", "circuit.kd2"));
    EXPECT_EQ(moved.signalFile, a + "signals/sine.txt");
    EXPECT_EQ(moved.specified, a + "code/");
    EXPECT_EQ(moved.directory, a + "code/");
    EXPECT_NE(moved.notice.find("The signal generator Sine Generator reads a signal file outside the "
                                "circuit's folder: " +
                                a + "signals/sine.txt\n"),
              std::string::npos)
        << moved.notice;
    EXPECT_EQ(Run({"simulate", In("B", "circuit.kd2"), "--end", "0.0002", "--out", In("B", "")}),
              1);
    EXPECT_NE(err.str().find("The signal file outside the circuit's folder was not read: " + a +
                             "signals/sine.txt"),
              std::string::npos)
        << err.str();
}

TEST_F(MovedFolder, ASignalFileLeftBehindIsNamedWhereTheCircuitNowLooksForIt) {
    MakeCircuit(false);
    fs::rename(root / "A", root / "B");
    fs::remove_all(root / "B" / "signals");
    EXPECT_EQ(Run({"simulate", In("B", "circuit.kd2"), "--end", "0.0002", "--out", In("B", "")}),
              1);
    EXPECT_NE(err.str().find(In("B", "signals/sine.txt")), std::string::npos) << err.str();
}

// Every text of the committed examples (the circuits' unpacked lines, the README): no path
// of the machine or the checkout they were made in.
TEST_F(MovedFolder, NoCommittedExampleCarriesAnAbsolutePath) {
    const std::vector<std::string> machine = {"/work/",      "/home/",     "/tmp/", "/root/",
                                              "/usr/",       "/opt/",      "/mnt/", "/var/",
                                              KV_SOURCE_DIR, KV_BINARY_DIR};
    int files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(KV_SOURCE_DIR "/examples")) {
        std::string text;
        if (e.path().extension() == ".kd2") {
            ASSERT_EQ(Run({"unpack", e.path().string()}), 0) << e.path();
            text = out.str();
        } else {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            text = s.str();
        }
        ++files;
        std::istringstream lines(text);
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            for (const std::string& part : machine)
                EXPECT_EQ(line.find(part), std::string::npos)
                    << e.path().filename() << " line " << number << ": " << line;
            // A stored text that is an absolute path (a drive letter too).
            const std::size_t value = line.find("STRING_VARIABLE: ");
            if (value != std::string::npos) {
                const std::string v = line.substr(value + 17);
                const bool drive = v.size() > 2 && std::isalpha(static_cast<unsigned char>(v[0])) &&
                                   v[1] == ':' && (v[2] == '\\' || v[2] == '/');
                EXPECT_FALSE(!v.empty() && (v[0] == '/' || v[0] == '\\' || drive))
                    << e.path().filename() << " line " << number << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 0);
}

} // namespace
