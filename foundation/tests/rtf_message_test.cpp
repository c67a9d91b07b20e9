/*
 * Checks the message functions through a recording sink instead of real windows. A call frames its
 * text as RTF where needed, fills in a default caption, skips messages on the ignored list and
 * hands the rest to the installed sink, whose queued reply becomes the result. The sink pointer,
 * the ignored list and the selected program version are shared by all callers, so the fixture sets
 * them before each of its tests.
 */
#include "foundation/RtfMessage.h"
#include "foundation/Version.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The outer brace opened here stays open; the "\n\\par }" behind the message text closes it.
const char kHeader[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
    "Arial;}{\\f1\\fmodern\\fcharset0 Courier New;}}\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red128\\green0\\blue0;\\red0\\green128\\blue0;"
    "\\red128\\green128\\blue0;\\red0\\green0\\blue128;\\red128\\green0\\blue128;"
    "\\red0\\green128\\blue128;\\red128\\green128\\blue128;\\red192\\green192\\blue192;"
    "\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;"
    "\\red0\\green0\\blue255;\\red255\\green0\\blue255;\\red0\\green255\\blue255;"
    "\\red255\\green255\\blue255;}\n"
    "\\viewkind4\\uc1\\pard\\nowidctlpar\\cf1\\f0\\fs16";

// Keeps settings in memory under "section/key", so a test can plant or inspect an entry directly.
// A missing entry returns the caller's default.
struct MemoryStore : SettingsStore {
    std::map<std::string, std::string> values;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def) const override {
        auto it = values.find(std::string(section) + "/" + std::string(key));
        return it == values.end() ? std::string(def) : it->second;
    }
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override {
        values[std::string(section) + "/" + std::string(key)] = std::string(value);
        return true;
    }
};

struct Messages : ::testing::Test {
    RecordingMessageSink sink;
    void SetUp() override {
        InstallMessageSink(&sink);
        KDMsgBox::ClearIgnoredMessages();
        // The default caption expected below, KorvaneDesigner2, goes with this selection.
        SelectProgramVersion(ProgramId::KD20);
    }
    void TearDown() override {
        // The sink is a member of the fixture, so its pointer must be taken out before the fixture
        // is destroyed.
        InstallMessageSink(nullptr);
        KDMsgBox::ClearIgnoredMessages();
    }
};

} // namespace

TEST(RtfFrame, ExactText) {
    EXPECT_EQ(RtfHeader(), kHeader);
    EXPECT_EQ(WrapPlainTextAsRtf("Line {1}\nC:\\x"),
              std::string(kHeader) + "Line \\{1\\}\\par\nC:\\\\x" + "\n\\par }");
}

TEST_F(Messages, PlainTextIsFramedAndCaptionDefaults) {
    sink.replies.push_back(MessageReply{kIdNo, false});
    EXPECT_EQ(ShowRtfMessage("Save?", nullptr, nullptr, kMbYesNo | kMbIconQuestion, false, ""),
              kIdNo);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].caption, "KorvaneDesigner2");
    EXPECT_EQ(sink.shown[0].text, std::string(kHeader) + "Save?\n\\par }");
    EXPECT_EQ(sink.shown[0].type, unsigned(kMbYesNo | kMbIconQuestion));

    // The reply queue is empty by now, so the sink answers kIdOk. With the flag true, text that is
    // already RTF arrives unframed.
    EXPECT_EQ(ShowRtfMessage("{\\rtf1 x}", nullptr, "Simulation Statistics", kMbIconInformation,
                             true, ""),
              kIdOk);
    EXPECT_EQ(sink.shown[1].text, "{\\rtf1 x}");
    EXPECT_EQ(sink.shown[1].caption, "Simulation Statistics");
}

TEST_F(Messages, SuppressedMessagesAreNotShownAgain) {
    // The true in the reply asks not to show the message again, which puts its id, 12, on the
    // ignored list.
    sink.replies.push_back(MessageReply{kIdOk, true});
    ShowRtfMessage("once", nullptr, nullptr, kMbOk, false, "12");
    ShowRtfMessage("once", nullptr, nullptr, kMbOk, false, "12");
    ShowRtfMessage("not suppressible", nullptr, nullptr, kMbOk, false, "");
    // The first and third calls are shown and the second is skipped. A message with an empty id
    // cannot be suppressed.
    EXPECT_EQ(sink.shown.size(), 2u);
    EXPECT_TRUE(KDMsgBox::IsIgnored(12));
}

TEST_F(Messages, IgnoredListInTheIniStore) {
    MemoryStore ini;
    KDMsgBox::LoadIgnoredMessages(ini); // missing key: empty list
    EXPECT_TRUE(KDMsgBox::GetIgnoredMessages().empty());
    ini.values["Settings/IgnoreMessageBox"] = "30 4  x 17 ";
    KDMsgBox::LoadIgnoredMessages(ini);
    // Extra blanks and the non-numeric x are skipped, and the set puts 30, 4, 17 in ascending
    // order.
    EXPECT_EQ(KDMsgBox::GetIgnoredMessages(), (std::set<int>{4, 17, 30}));
    KDMsgBox::SetIgnored(17, false);
    KDMsgBox::SetIgnored(2, true);
    ASSERT_TRUE(KDMsgBox::SaveIgnoredMessages(ini));
    // Dropping 17 and adding 2 leaves 2, 4 and 30. Each number is written with a blank after it,
    // including the last.
    EXPECT_EQ(ini.values["Settings/IgnoreMessageBox"], "2 4 30 ");
}

TEST_F(Messages, PlainBoxesAndTheSystemErrorBox) {
    EXPECT_EQ(ShowMessageBox("Could not write", nullptr, kMbOk), kIdOk);
    EXPECT_FALSE(sink.shown[0].isRichText);
    EXPECT_EQ(sink.shown[0].text, "Could not write");
    EXPECT_EQ(sink.shown[0].caption, "KorvaneDesigner2");
    const std::string text = ShowLastErrorBox("open", 2);
    // Only the start of the text is fixed; what follows the first line is left open.
    EXPECT_EQ(text.rfind("open failed: GetLastError returned 2\n", 0), 0u);
    EXPECT_EQ(sink.shown[1].caption, "Error");
    EXPECT_EQ(sink.shown[1].type, unsigned(kMbIconInformation));
}

TEST(MessagesWithoutSink, AnswerOk) {
    InstallMessageSink(nullptr);
    // Without a sink even a Yes/No box answers kIdOk, so callers must be ready for a result that
    // is neither of its buttons.
    EXPECT_EQ(ShowRtfMessage("x", nullptr, nullptr, kMbYesNo, false, ""), kIdOk);
}
