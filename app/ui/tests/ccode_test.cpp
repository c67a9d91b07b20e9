// KD20's C code commands: Dynamic Config. > Algorithmic Method... opens
// Generate C Code over the open circuit; its settings go into the circuit.
#include "ShellFixture.h"

#include "app/ui/CKD20View.h"
#include "app/ui/KD20Commands.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFileFormatter.h"
#include "configdata/StateDrivenOptions.h"
#include "foundation/ui/CommandTable.h"

#include <QAction>

#include <filesystem>
#include <sstream>

using namespace kd20;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class CCodeCommands : public ShellTest {};

} // namespace

TEST_F(CCodeCommands, GenerateBesideTheCircuitAndKeepTheSettings) {
    const std::string copy = Path("Example.kd2");
    std::ofstream(copy, std::ios::binary)
        << ReadAll(KV_SOURCE_DIR "/examples/ccode_two_families.kd2");
    ASSERT_TRUE(Start({copy}));
    CommandTable& c = m_app->Commands();
    c.UpdateStates();
    EXPECT_TRUE(c.Action(ID_ALGORITHMIC_METHOD)->isEnabled());
    EXPECT_EQ(c.Action(ID_ALGORITHMIC_METHOD)->text().remove('&'), "Algorithmic Method...");

    Records().ClearRecords();
    Records().SetScript({"fill CamHeader Functions", "dialog Generate"});
    ASSERT_TRUE(c.Execute(ID_ALGORITHMIC_METHOD));
    for (const char* name : {"ApiCode.h", "ApiCode.c", "Functions.h", "CAMCode.c"})
        EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().find("C Code Generated Successfully"), std::string::npos)
        << Boxes().back();
    // Generate, then the test mode's Escape: stored by Generate, not marked.
    EXPECT_FALSE(m_app->Document()->IsModified());

    Records().SetScript({"fill ApiSource HostApi", "dialog Close"});
    ASSERT_TRUE(c.Execute(ID_ALGORITHMIC_METHOD));
    EXPECT_TRUE(m_app->Document()->IsModified());
    ASSERT_TRUE(m_app->Document()->DoFileSave());
    ASSERT_TRUE(c.Execute(ID_FILE_NEW));
    EXPECT_EQ(Singleton<McuFileCodeOptions>::Instance().GetOutputFiles().apiC, "ApiCode");
    ASSERT_TRUE(m_app->Document()->OpenDocumentFile(copy));
    const McuOutputFiles files = Singleton<McuFileCodeOptions>::Instance().GetOutputFiles();
    EXPECT_EQ(files.apiC, "HostApi");
    EXPECT_EQ(files.modH, "Functions");
    EXPECT_EQ(files.directory, m_root);
}

// "KD20 Example.kd2" started in the circuit's folder: the document's path is
// absolute (so are the recent file and the circuit folders of the C code and
// the state-driven output), Generate C Code writes beside the circuit, and
// every C file names the circuit in its header.
TEST_F(CCodeCommands, ACircuitNamedRelativeToTheCurrentFolderGetsItsCodeBesideIt) {
    const std::string folder = Path("circuits/");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "Example.kd2", std::ios::binary)
        << ReadAll(KV_SOURCE_DIR "/examples/ccode_two_families.kd2");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const bool started = Start({"Example.kd2"});
    std::filesystem::current_path(before);
    ASSERT_TRUE(started);
    EXPECT_EQ(m_app->Document()->GetPathName(), folder + "Example.kd2");
    EXPECT_EQ(m_app->Document()->GetRecentFiles().front(), folder + "Example.kd2");
    EXPECT_EQ(Singleton<StateDrivenOptions>::Instance().GetOutputDirectory(), folder);

    Records().ClearRecords();
    Records().SetScript({"dialog Generate"});
    ASSERT_TRUE(m_app->Commands().Execute(ID_ALGORITHMIC_METHOD));
    for (const char* name : {"ApiCode.h", "ApiCode.c", "CAMCode.h", "CAMCode.c"}) {
        const std::string text = ReadAll(folder + name);
        ASSERT_FALSE(text.empty()) << name << " is not beside the circuit";
        const std::string line = "*  Circuit:   Example.kd2";
        const std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_EQ(text.substr(at, text.find('\n', at) - at),
                  line + std::string(70 - 1 - line.size(), ' ') + "*")
            << name;
    }
    // A new circuit is "Untitled" in the headers.
    ASSERT_TRUE(m_app->Commands().Execute(ID_FILE_NEW));
    EXPECT_EQ(Singleton<McuFileHeaderEnvironment>::Instance().circuitTitle, "Untitled");
}

// Dynamic Config. > Visual C++ Prototype... opens the host project export.
TEST_F(CCodeCommands, VisualCppPrototypeOpensTheExport) {
    ASSERT_TRUE(Start({}));
    CommandTable& c = m_app->Commands();
    c.UpdateStates();
    EXPECT_TRUE(c.Action(ID_VISUAL_CPP)->isEnabled());
    Records().ClearRecords();
    Records().SetScript({"dialog Close"});
    ASSERT_TRUE(c.Execute(ID_VISUAL_CPP));
    EXPECT_EQ(Records().RecordsStartingWith("dialog Visual C++ Prototype").size(), 1u);
}
