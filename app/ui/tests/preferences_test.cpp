// The Preferences sheet: every page set through its controls, applied, written to
// KD20.ini at exit and found again at the next start; the chip frequency's limits;
// the Misc page's beep; the Port page's USB board; the Wires page's font text.
#include "app/ui/tests/ShellFixture.h"

#include "app/ui/CKD20View.h"
#include "app/ui/KD20Commands.h"
#include "app/ui/PreferenceSheet.h"

#include "circuit/ChipTypes.h"
#include "foundation/ui/CommandTable.h"
#include "platform/IniFile.h"
#include "wiring/MeshLabel.h"
#include "wiring/WireMeshManager.h"

#include <filesystem>

using namespace kd20;

namespace {

// Searches the part names in order and gives the index of the first match, or -1 when the name is
// unknown. Callers must rule out -1 before they compare the result with a stored chip type.
int PartIndex(const std::string& name) {
    for (int i = 0; i < kChipTypeCount; ++i)
        if (GetChipTypeName(i) == name)
            return i;
    return -1;
}

// Opens its own IniFile on KD20.ini at each call instead of asking the application, so a test sees
// what was written to the file.
std::string Setting(const std::string& key) {
    return IniFile(Folders::KD20IniPath()).GetString("Settings", key, "");
}

} // namespace

TEST(PreferenceSheetText, FontDescriptionNamesTheStyle) {
    struct Case {
        int weight;
        bool italic;
        std::string text;
    } cases[] = {
        {700, true, "Arial (8 pt - Bold Italic)"}, {700, false, "Arial (8 pt - Bold)"},
        {400, false, "Arial (8 pt - Regular)"},    {400, true, "Arial (8 pt - Italic)"},
        {600, false, "Arial (8 pt - )"},           {600, true, "Arial (8 pt - Italic)"},
    };
    // Weight 600 is neither 400 nor 700, so it adds no style word: upright it leaves "(8 pt - )"
    // with the space before the bracket, and italic it gives only "Italic".
    for (const Case& c : cases)
        EXPECT_EQ(CPreferenceSheet::FontDescription("Arial", 8, c.weight, c.italic), c.text)
            << c.weight << " " << c.italic;
}

TEST(PreferenceSheetText, ColourNamesWithoutActiveChipColours) {
    const std::vector<std::string> active = CPreferenceSheet::ColourListNames(true);
    const std::vector<std::string> plain = CPreferenceSheet::ColourListNames(false);
    // An ASSERT, because the lines below index up to plain[9] and a shorter list would be read
    // past its end.
    ASSERT_EQ(plain.size(), 10u);
    EXPECT_EQ(active[0], "Active chip border");
    EXPECT_EQ(plain[0], "Selected chip border");
    EXPECT_EQ(plain[1], "Unselected chip border");
    EXPECT_EQ(plain[5], "Unselected resource panel text");
    EXPECT_EQ(plain[6], "Selected resource panel item text");
    EXPECT_EQ(plain[8], "Unselected chip background");
    EXPECT_EQ(plain[9], "Selected item color");
}

TEST(PreferenceSheetPort, AUsbBoardBecomesThePortOfTheDownload) {
    TestModeFeedback feedback;
    InstallUiFeedback(&feedback);
    Preferences prefs;
    PreferenceSheetServices services;
    // The sheet's only source of USB boards here is this callback, so the list does not depend on
    // what is plugged into the machine.
    services.usbPorts = [] {
        return std::vector<USBPort>{
            {"Korvane Board", "usb:1-2", "Port is available and ready for use."}};
    };
    {
        // The sheet works on prefs and services, which are declared before it and so outlive it.
        CPreferenceSheet sheet(prefs, services);
        feedback.SetScript({"fill portList USB - Korvane Board", "fill 1429 115200", "dialog OK"});
        EXPECT_EQ(feedback.RunDialog(sheet), QDialog::Accepted);
    }
    EXPECT_EQ(prefs.port.portKind, 1);
    // The list shows the board as "USB - Korvane Board", but the port name is stored without the
    // "USB - " prefix. The second field of the USBPort goes to usbSymbolicName.
    EXPECT_EQ(prefs.port.portName, "Korvane Board");
    EXPECT_EQ(prefs.port.usbSymbolicName, "usb:1-2");
    EXPECT_EQ(prefs.port.baudRate, "115200");
    // The feedback object is a local of this test, so it must be uninstalled before it goes out of
    // scope, or later tests would reach a dead object.
    InstallUiFeedback(nullptr);
}

// The colour editor shows when its phrase is typed on the Misc page, and only where it is
// allowed; the phrases come from the settings and may hold any lower-case letters.
TEST(PreferenceSheetColours, TheRevealPhraseShowsTheColourEditorWhereAllowed) {
    struct Case {
        std::string reveal, hide, typed;
        bool allowed, shown;
    } cases[] = {
        {"colorize", "colorless", "colorize", true, true},
        {"colorize", "colorless", "xxcolorize", true, true},
        {"colorize", "colorless", "colorizecolorless", true, false},
        {"colorize", "colorless", "colorize", false, false},
        {"colorize", "colorless", "coloriz", true, false},
        {"secret", "hidden", "a secret", true, true},        // a "c" inside, not first
        {"open sesame", "close", "open sesame", true, true}, // longer than ten
        {"open sesame", "close", "open sesameclose", true, false},
    };
    Preferences prefs;
    for (const Case& c : cases) {
        PreferenceSheetServices services;
        // Captures the loop's case by reference. That holds because the sheet that calls it is
        // destroyed at the end of the same round.
        services.colourEditorAllowed = [&] { return c.allowed; };
        services.revealPhrase = c.reveal;
        services.hidePhrase = c.hide;
        // A new sheet for each case, so letters typed in one case cannot complete a phrase in the
        // next.
        CPreferenceSheet sheet(prefs, services);
        EXPECT_FALSE(sheet.ColourEditorShown());
        // The phrase is fed one letter at a time. "xxcolorize" must still match, so letters before
        // the phrase do no harm, and "colorizecolorless" first reveals the editor and then hides
        // it again.
        for (char ch : c.typed)
            sheet.TypeOnMiscPage(ch);
        EXPECT_EQ(sheet.ColourEditorShown(), c.shown) << c.reveal << " / " << c.typed;
    }
}

// Follows the chosen values through four places: the live options, the sheet's model, the ini file
// after exit and the options of a second start. The same expectations serve the first and the
// last, so a value that is applied but not saved fails only after the restart.
TEST_F(ShellTest, EveryPageIsAppliedWrittenAtExitAndReadAgain) {
    ASSERT_TRUE(Start({}));
    const int part = PartIndex("KV672R4");
    ASSERT_GE(part, 0);
    Records().SetScript({"fill 1424 KV672R4", "fill 1431 8000", "fill 1451 1", "fill 1423 0",
                         "fill 6403 1", "fill 6407 1", "fill 6410 0", "fill 1429 9600",
                         "fill 1404 0", "fill 1412 1", "dialog OK"});
    m_app->Commands().UpdateStates();
    EXPECT_TRUE(m_app->Commands().Action(ID_PREFERENCES)->isEnabled());
    m_app->Commands().Execute(ID_PREFERENCES);
    // What the script chose, in the options now and after the restart.
    auto expectChosen = [part](const Preferences& p) {
        EXPECT_EQ(p.chip.defaultChipType, part);
        EXPECT_DOUBLE_EQ(p.chip.defaultFrequency, 8000);
        EXPECT_EQ(p.chip.useCRC16, 1);
        EXPECT_EQ(p.camShowDialog, 0);
        EXPECT_EQ(p.wire.routeMethod, 0);
        EXPECT_EQ(p.wire.colourChoice, 1);
        EXPECT_FALSE(p.wire.showNewLabel);
        EXPECT_EQ(p.port.baudRate, "9600");
        EXPECT_EQ(p.display.soundOn, 0);
        EXPECT_EQ(p.display.printOnBlack, 1);
    };
    expectChosen(m_app->GetPreferences());
    // The sheet's model draws new wires with the new options at once.
    EXPECT_EQ(m_app->View()->GetSheet().GetWirePreferences().routeMethod, 0);
    EXPECT_EQ(m_app->View()->GetSheet().GetWirePreferences().colourChoice, 1);

    // The ini file is read only after the window is closed, ExitInstance has run and the
    // application is gone, so the values below come from the exit and not from a live object.
    m_app->MainFrame()->close();
    m_app->ExitInstance();
    m_app.reset();
    // rfind with position 0 tests for a prefix. The space after 8000 matters: without it a stored
    // 80000 would pass as well.
    EXPECT_EQ(Setting("Chip").rfind(std::to_string(part) + " 8000 ", 0), 0u) << Setting("Chip");
    EXPECT_EQ(Setting("CAM"), "0");
    EXPECT_EQ(Setting("Wire").rfind("0 1 ffffff 0 ", 0), 0u) << Setting("Wire");
    EXPECT_EQ(Setting("SerialBaudRate"), "9600");

    ASSERT_TRUE(Start({}));
    expectChosen(m_app->GetPreferences());
}

TEST_F(ShellTest, TheChipFrequencyIsRefusedOutsideItsRange) {
    ASSERT_TRUE(Start({}));
    struct Case {
        std::string text;
        bool taken;
    } cases[] = {{"0.001", true}, {"0.0009", false}, {"100000", true}, {"100000.5", false},
                 {"fast", false}};
    // Both limits belong to the range: 0.001 and 100000 are taken, while 0.0009, 100000.5 and text
    // that is no number are refused.
    for (const Case& c : cases) {
        // 1234 is none of the typed values, so finding it afterwards shows that a refused entry
        // left the old frequency alone.
        m_app->GetPreferences().chip.defaultFrequency = 1234;
        // Drops the boxes of the previous case, which would otherwise count as a message of this
        // one.
        Records().ClearRecords();
        Records().SetScript({"fill 1431 " + c.text, "dialog OK"});
        m_app->Commands().Execute(ID_PREFERENCES);
        // stod runs only for the accepted texts; for "fast" it would throw.
        const double expected = c.taken ? std::stod(c.text) : 1234;
        EXPECT_DOUBLE_EQ(m_app->GetPreferences().chip.defaultFrequency, expected) << c.text;
        bool said = false;
        for (const std::string& box : Boxes())
            said |= box.find("Please enter a number between 0.001 and 100000.") !=
                    std::string::npos;
        EXPECT_EQ(said, !c.taken) << c.text;
    }
}

TEST_F(ShellTest, SwitchingTheSoundOnBeepsOnceAtItsApply) {
    ASSERT_TRUE(Start({}));
    // Forces the sound off first, so that the script's 1 is a change whatever the default is.
    m_app->GetPreferences().display.soundOn = 0;
    Records().SetScript({"fill 1404 1", "dialog OK"});
    m_app->Commands().Execute(ID_PREFERENCES);
    EXPECT_EQ(m_app->GetPreferences().display.soundOn, 1);
    EXPECT_EQ(Records().RecordsStartingWith("beep").size(), 1u);
    Records().SetScript({"dialog OK"});
    m_app->Commands().Execute(ID_PREFERENCES);
    // The records are not cleared between the two runs, so the 1 counted here is still the first
    // run's beep.
    EXPECT_EQ(Records().RecordsStartingWith("beep").size(), 1u) << "no change, no beep";
}

TEST_F(ShellTest, MixedWireLabelsStayAsTheyAreUnlessTheBoxDecides) {
    const std::string copy = Path("zephan_gain_chain.kd2");
    // Works on a copy in the test's own folder, so the example in the source tree stays untouched.
    std::filesystem::copy_file(KV_SOURCE_DIR "/examples/zephan_gain_chain.kd2", copy);
    ASSERT_TRUE(Start({copy}));
    WireMeshManager& nets = Singleton<WireMeshManager>::Instance();
    // Collects the labels of the meshes in use, skipping free entries and meshes without a name
    // label. The pointers are used again after each dialog.
    std::vector<MeshLabel*> labels;
    for (int i = 0; i < nets.GetCount(); ++i)
        if (!nets.GetEntry(i).free && nets.GetMeshNameLabel(i))
            labels.push_back(nets.GetMeshNameLabel(i));
    // One label cannot be in a mixed state, so at least two are needed.
    ASSERT_GE(labels.size(), 2u);
    for (MeshLabel* l : labels)
        l->SetVisible(true);
    // One hidden label among shown ones makes the mixed state, for which GetLabelDisplayState
    // returns true below.
    labels[0]->SetVisible(false);
    bool allShown = true;
    ASSERT_TRUE(nets.GetLabelDisplayState(allShown));

    // Untouched, the third state keeps every label as it is.
    Records().SetScript({"dialog OK"});
    m_app->Commands().Execute(ID_PREFERENCES);
    EXPECT_FALSE(labels[0]->IsShown());
    EXPECT_TRUE(labels[1]->IsShown());

    // Checked, every label shows; unchecked, none does.
    Records().SetScript({"fill 1413 1", "dialog OK"});
    m_app->Commands().Execute(ID_PREFERENCES);
    for (MeshLabel* l : labels)
        EXPECT_TRUE(l->IsShown());
    Records().SetScript({"fill 1413 0", "dialog OK"});
    m_app->Commands().Execute(ID_PREFERENCES);
    for (MeshLabel* l : labels)
        EXPECT_FALSE(l->IsShown());
}
