// Every circuit of examples/ in KD20 offscreen: it opens from the command line
// without a report and with every wire routed, Write Configuration Data routes each
// chip and writes the chips' configuration into one KHF file without a message (no routing failure), and
// each chip routes again through chip::RouteChip with its CAMs, IO cells and drawn
// wires.
#include "app/ui/tests/ShellFixture.h"

#include "app/ui/CKD20View.h"
#include "app/ui/ConfigurationUi.h"
#include "app/ui/KD20Commands.h"
#include "cam/CamChipServices.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "configdata/ChipConfigData.h"
#include "foundation/Singleton.h"
#include "foundation/ui/CommandTable.h"
#include "platform/IniFile.h"
#include "wiring/CompoundWire.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using namespace kd20;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Examples : public ShellTest {
protected:
    void TearDown() override {
        ShellTest::TearDown();
        Singleton<ChipServices>::Reset();
    }
};

} // namespace

TEST_F(Examples, EachOpensRoutesAndWritesItsConfiguration) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(KV_SOURCE_DIR "/examples"))
        if (entry.path().extension() == ".kd2")
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 13u);
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string copy = Path(name);
        fs::copy_file(KV_SOURCE_DIR "/examples/" + name, copy,
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(Start({copy}));
        ASSERT_EQ(m_app->Document()->GetPathName(), copy);
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
        // Every wire as loaded has a routed path: the router found one (not the
        // straight fallback), from contact to exit to exit to contact at least.
        for (CompoundWire* w : m_app->View()->GetSheet().GetWires()) {
            EXPECT_TRUE(w->IsRouted()) << "wire " << w->GetObjectId();
            EXPECT_NE(w->GetRouteMethod(), 0) << "wire " << w->GetObjectId();
            EXPECT_GE(w->GetPoints().size(), 4u) << "wire " << w->GetObjectId();
        }
        std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
        ASSERT_FALSE(chips.empty());

        // One file for every chip.
        ASSERT_TRUE(WriteIniString(Folders::KD20IniPath(), "WriteConfig", "individualFiles", "1"));
        const std::string base = Path(fs::path(name).stem().string());
        Records().ClearRecords();
        Records().SetScript(
            {"fill fileTypeCombo KHF File (*.khf)", "fill fileNameEdit " + base, "dialog Save"});
        ASSERT_TRUE(m_app->Commands().Execute(ID_WRITE_CONFIG_FILE));
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
        // Routed again, each chip routes.
        for (chip* c : chips) {
            const RouteChipResult r = c->RouteChip();
            EXPECT_TRUE(r.ok()) << c->GetName() << ": " << r.message;
            EXPECT_GT(r.subNetlists, 0) << c->GetName();
        }
        EXPECT_FALSE(ReadFile(base + ".khf").empty());

        m_app->Document()->SetModifiedFlag(false);
        m_app->MainFrame()->close();
        m_app->ExitInstance();
        m_app.reset();
        QApplication::processEvents();
        Singleton<ChipServices>::Reset();
    }
}
