// The Help buttons of "Setup Simulation" and of the signal generator: each opens
// its page of KD20's help, the generator the section of its waveform and output
// mode; every page and section they name is among the program's help pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cam/CamDialog.h"
#include "cam/tests/RecordingOpener.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Folders.h"
#include "simulator/SetupSimulation.h"
#include "simulator/SimulatorHelp.h"
#include "simulator/sigGen.h"
#include "simulator/ui/SimulationDialogs.h"

namespace {

// Checks the path from a Help button to a help page: a context number is mapped to a page and an
// anchor, and the opener receives the program folder's help path with "#anchor" added. One test
// walks the mapping as a table and looks up the named anchors in the real pages. The others click
// Help in the dialogs and read what a recording opener noted. The fixture puts the feedback, the
// program folder and the opener into global state, so it has to take them out again after each
// test.
const std::string kHelpFolder = KV_SOURCE_DIR "/app/ui/help/";

// The ids of the headings and anchors of a help page.
std::set<std::string> IdsOf(const std::string& page) {
    std::ifstream in(kHelpFolder + page);
    std::stringstream text;
    text << in.rdbuf();
    // The regex iterators point into this string and at the regex below, so both must be named
    // variables that outlive the loop.
    const std::string html = text.str();
    std::set<std::string> ids;
    // The first group is the text between the quotes: id="sine" yields sine. The word boundary
    // keeps out names that merely end in these letters, such as gridid. A page that can't be
    // opened gives an empty set, and the anchor check then fails.
    const std::regex id("\\bid=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), id);
         it != std::sregex_iterator(); ++it)
        ids.insert((*it)[1].str());
    return ids;
}

class SimulatorHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallUiFeedback(&feedback);
        Folders::SetProgramFolder(KV_SOURCE_DIR "/app/ui/");
        // The opener writes into the fixture's own vector, which is how the tests see the clicks.
        Singleton<CamDialogServices>::Instance().documentOpener =
            std::make_unique<RecordingOpener>(opened);
    }
    void TearDown() override {
        // The singleton outlives the fixture, so the opener must go before the vector it writes
        // to; the same holds for the feedback pointer below.
        Singleton<CamDialogServices>::Instance().documentOpener.reset();
        Folders::SetProgramFolder("");
        InstallUiFeedback(nullptr);
    }
    static QPushButton* HelpButton(QWidget& dialog) {
        return dialog.findChild<QPushButton*>("Help");
    }
    TestModeFeedback feedback;
    std::vector<std::string> opened;
};

} // namespace

// Every context of the table, the pages and anchors it names, and the
// contexts around them that name none.
TEST(SimulatorHelpTopics, EveryContextHasItsSectionOfTheHelp) {
    struct Row {
        unsigned context;
        const char* page;
        const char* anchor;
    };
    // The prefix fills the upper 16 bits and leaves the lower ones for the id: 4001 is 0xFA1, so g
    // is 0x8FA10000, and with 4072 (0xFE8) the context is 0x8FA10FE8.
    const unsigned g = 0x80000000u | (4001u << 16);
    // An empty anchor means the page as a whole, an empty page means no topic. The differential
    // ids follow no fixed offset from the single-ended ones (4072 to 4055 is 17, 4073 to 4053 is
    // 20), so each pair is spelled out.
    const Row rows[] = {
        {132088, "KD20_Simulation.html", "setup"},
        {135073, "KD20_Signal_Generator.html", ""},
        {g | 4072, "KD20_Signal_Generator.html", "sine"},
        {g | 4073, "KD20_Signal_Generator.html", "square"},
        {g | 4074, "KD20_Signal_Generator.html", "triangle"},
        {g | 4075, "KD20_Signal_Generator.html", "sawtooth"},
        {g | 4076, "KD20_Signal_Generator.html", "pulse"},
        {g | 4077, "KD20_Signal_Generator.html", "datafile"},
        {g | 4055, "KD20_Signal_Generator.html", "sine-differential"},
        {g | 4053, "KD20_Signal_Generator.html", "square-differential"},
        {g | 4056, "KD20_Signal_Generator.html", "triangle-differential"},
        {g | 4054, "KD20_Signal_Generator.html", "sawtooth-differential"},
        {g | 4058, "KD20_Signal_Generator.html", "pulse-differential"},
        {g | 4057, "KD20_Signal_Generator.html", "datafile-differential"},
        // None: a neighbour of each id, another dialog's prefix, no prefix.
        {132087, "", ""},
        {132089, "", ""},
        {135072, "", ""},
        {g | 4071, "", ""},
        {g | 4078, "", ""},
        {(0x80000000u | (4002u << 16)) | 4072, "", ""},
        {4072, "", ""},
    };
    for (const Row& row : rows) {
        const HelpTopic topic = SimulatorHelpTopic(row.context);
        EXPECT_EQ(topic.page, row.page) << std::hex << row.context;
        EXPECT_EQ(topic.anchor, row.anchor) << std::hex << row.context;
        // Rows without a topic start with the terminating zero and skip the file checks.
        if (*row.page) {
            std::ifstream page(kHelpFolder + row.page);
            EXPECT_TRUE(page.good()) << row.page;
            if (*row.anchor) {
                EXPECT_EQ(IdsOf(row.page).count(row.anchor), 1u) << row.page << "#" << row.anchor;
            }
        }
    }
}

TEST_F(SimulatorHelpTest, SetupSimulationsHelpOpensItsSection) {
    SimulationSettings view;
    SetupSimulationDialog dialog(16000, view, nullptr);
    dialog.show();
    QPushButton* help = HelpButton(dialog);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isEnabled());
    help->click();
    EXPECT_EQ(opened, std::vector<std::string>{kHelpFolder + "KD20_Simulation.html#setup"});
    EXPECT_TRUE(dialog.isVisible()) << "Help leaves the dialog open";
    EXPECT_TRUE(feedback.RecordsStartingWith("box ").empty());
}

// The generator's Help opens the section of the waveform and the output mode
// that the dialog shows at that moment.
TEST_F(SimulatorHelpTest, TheGeneratorsHelpOpensTheSectionOfItsWaveform) {
    sigGen generator;
    sigGenDialog dialog(generator, nullptr);
    dialog.show();
    QPushButton* help = HelpButton(dialog);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isEnabled());
    // Ends in "#", so the loop below has just the anchor to add.
    const std::string page = kHelpFolder + "KD20_Signal_Generator.html#";
    struct Row {
        const char* button;
        const char* anchor;
    };
    const Row rows[] = {{"SINE", "sine"},         {"SQUARE", "square"}, {"TRIANGLE", "triangle"},
                        {"SAWTOOTH", "sawtooth"}, {"PULSE", "pulse"}};
    // Two modes times five waveforms give ten sections. The radio button changes the generator at
    // once, without OK, which the assertion confirms before the waveforms are tried.
    for (bool differential : {false, true}) {
        for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            if (radio->text() == (differential ? "Differential" : "Single-ended"))
                radio->click();
        ASSERT_EQ(generator.differential, differential);
        for (const Row& row : rows) {
            // Emptied before each click on Help, so the comparison also proves that one click
            // opens exactly one page.
            opened.clear();
            dialog.findChild<QPushButton*>(row.button)->click();
            help->click();
            const std::string anchor =
                std::string(row.anchor) + (differential ? "-differential" : "");
            EXPECT_EQ(opened, std::vector<std::string>{page + anchor}) << row.button;
        }
    }
    EXPECT_TRUE(feedback.RecordsStartingWith("box ").empty());
}

// Without the page (or an opener) the user is told.
TEST_F(SimulatorHelpTest, WithoutThePageTheUserIsTold) {
    // Replaces the folder from SetUp with one that doesn't exist; TearDown resets it, so later
    // tests are not affected.
    Folders::SetProgramFolder(KV_BINARY_DIR "/no-such-folder/");
    SimulationSettings view;
    SetupSimulationDialog dialog(16000, view, nullptr);
    HelpButton(dialog)->click();
    EXPECT_TRUE(opened.empty());
    // The whole list is compared, so a second box would fail the test as much as a different text.
    EXPECT_EQ(feedback.RecordsStartingWith("box "),
              std::vector<std::string>{"box KorvaneDesigner2|30|Failed to launch help. -> ok"});
}
