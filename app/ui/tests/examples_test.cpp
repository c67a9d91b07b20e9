// Every circuit of examples/ in KD20 offscreen: it opens from the command line
// without a report, each chip routes through chip::RouteChip with its CAMs, IO
// cells and drawn wires, and Write Configuration Data writes the chips'
// configuration into one KHF file without a message. The three examples built
// from the test modules of cam/tests/data/ cannot be routed (README): their
// chips report the routing failure, shown once per failing chip, and the file
// holds the null configuration.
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

#include <algorithm>
#include <filesystem>
#include <map>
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

// The examples of the test modules, and the failure tag of each of their chips in load order
// ("" for a chip that routes).
const std::map<std::string, std::vector<std::string>> kNotRoutable = {
    {"nimb_amplifier.kd2", {"281644"}},
    {"two_families.kd2", {"061221", "281644"}},
    {"zephan_gain_chain.kd2", {"061221"}},
};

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
        std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
        ASSERT_FALSE(chips.empty());

        // One file for every chip.
        ASSERT_TRUE(WriteIniString(Folders::KD20IniPath(), "WriteConfig", "individualFiles", "1"));
        const std::string base = Path(fs::path(name).stem().string());
        Records().ClearRecords();
        Records().SetScript(
            {"fill fileTypeCombo KHF File (*.khf)", "fill fileNameEdit " + base, "dialog Save"});
        ASSERT_TRUE(m_app->Commands().Execute(ID_WRITE_CONFIG_FILE));
        const auto failing = kNotRoutable.find(name);
        std::vector<std::string> expectedBoxes, tags;
        if (failing != kNotRoutable.end())
            for (const std::string& tag : failing->second)
                if (!tag.empty())
                    expectedBoxes.push_back(
                        "box KorvaneDesigner2|10|KorvaneDesigner2 is unable to route this "
                        "circuit. A null configuration bitstream will  be generated. (" +
                        tag + ") -> ok");
        EXPECT_EQ(Boxes(), expectedBoxes);
        // The command routed each chip; routed again, each chip gives the same outcome.
        std::sort(chips.begin(), chips.end(),
                  [](chip* a, chip* b) { return a->GetLoadOrder() < b->GetLoadOrder(); });
        for (chip* c : chips) {
            const RouteChipResult r = c->RouteChip();
            EXPECT_GT(r.subNetlists, 0) << c->GetName();
            const std::string tag = r.ok() ? "" : r.message.substr(r.message.size() - 7, 6);
            tags.push_back(tag);
        }
        EXPECT_EQ(tags, failing == kNotRoutable.end() ? std::vector<std::string>(chips.size())
                                                      : failing->second);
        EXPECT_FALSE(ReadFile(base + ".khf").empty());

        m_app->Document()->SetModifiedFlag(false);
        m_app->MainFrame()->close();
        m_app->ExitInstance();
        m_app.reset();
        QApplication::processEvents();
        Singleton<ChipServices>::Reset();
    }
}
