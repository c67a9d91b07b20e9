// KD20's C code commands: Dynamic Config. > Algorithmic Method... opens
// Generate C Code over the open circuit; its settings go into the circuit.
#include "ShellFixture.h"

#include "app/ui/CKD20View.h"
#include "app/ui/KD20Commands.h"
#include "ccode/McuFileCodeOptions.h"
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
