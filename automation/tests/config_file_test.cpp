// A chip's configuration data file as the two writers make it: the view's Write
// Configuration command and a client's IChip.WriteConfigData give the same bytes in
// every form, and a write that fails on the way leaves the file that was there.
#include "document/Preferences.h"
#include "app/tests/CircuitFixture.h"
#include "automation/AutomationServer.h"
#include "automation/Objects.h"
#include "automation/tests/RecordingHost.h"
#include "configdata/ChipConfigData.h"
#include "configdata/ConfigCommands.h"
#include "configdata/PosixSerialTransport.h"
#include "configdata/testing/TestRouting.h"
#include "configdata/vtConfigurationIO.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace automation;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The view's dialog answered: the path and form, the options untouched.
class ChosenFile : public ConfigCommandHost {
public:
    std::string path;
    int formatCode = 0;
    std::optional<WriteConfigChoice> AskWriteConfigFile(const std::string&, int) override {
        WriteConfigChoice c;
        c.path = path;
        c.formatCode = formatCode;
        return c;
    }
    std::optional<unsigned> AskStartAddress(int) override { return 0u; }
    std::optional<std::string> AskKhfFile() override { return std::nullopt; }
    void PlaySoundFile(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    void ShowTransmitData(const std::string&) override {}
    std::string DocumentTitle() const override { return "design.kd2"; }
    bool SelectionIsEmpty() const override { return true; }
    bool IsSelected(const chip&) const override { return false; }
};

// While it lives, a file may grow to `limit` bytes: a longer write fails with
// EFBIG (even for root, whom a read-only folder would not stop).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit small = m_old;
        small.rlim_cur = limit;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        m_set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    bool Set() const { return m_set; }

private:
    struct rlimit m_old {};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

class ConfigurationFiles : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        Singleton<ConfigDataEnvironment>::Reset();
        // A new user's chip preference: its block terminator is the one the view's
        // options start with, so the bus and the untouched options write alike.
        Singleton<ConfigDataEnvironment>::Instance().chipPreference = [] {
            return ChipPreference{};
        };
        routing = std::make_unique<FixedImageRouting>();
        server = std::make_unique<AutomationServer>(host);
        c = Singleton<ChipManager>::Instance().AddChip(std::make_unique<chip>(0, 0.0, 0.0));
    }
    void TearDown() override {
        server.reset();
        routing.reset();
        Singleton<ConfigDataEnvironment>::Reset();
        CircuitTest::TearDown();
    }
    // IChip.WriteConfigData; the error's text, "" when it succeeded.
    std::string WriteOverTheBus(const std::string& path, int form) {
        CallArgs args;
        args.args = {Value(path), Value(std::int32_t(form))};
        try {
            server->Call(server->ObjectOf(c)->Path(), "IChip", "WriteConfigData", args);
        } catch (const AutomationError& e) {
            return e.Text();
        }
        return "";
    }
    void WriteThroughTheView(const std::string& path, int form) {
        chosen.path = path;
        chosen.formatCode = form;
        commands.OnWriteConfigToFiles(false);
    }

    RecordingHost host;
    std::unique_ptr<FixedImageRouting> routing;
    std::unique_ptr<AutomationServer> server;
    chip* c = nullptr;
    ChosenFile chosen;
    PosixSerialTransport serial{PortRoots{}, PosixSerialTransport::Options{true}};
    vtConfigurationIO io{serial};
    Preferences prefs;
    ConfigurationCommands commands{chosen, io, prefs};
};

} // namespace

TEST_F(ConfigurationFiles, BothWritersGiveTheSameBytesInEveryForm) {
    for (int form = kFormatKhf; form <= kFormatBinaryReversed; ++form) {
        SCOPED_TRACE(form);
        const std::string bus = Scratch("bus." + std::to_string(form));
        const std::string view = Scratch("view." + std::to_string(form));
        ASSERT_EQ(WriteOverTheBus(bus, form), "");
        WriteThroughTheView(view, form);
        EXPECT_TRUE(messages.shown.empty());
        // One chip alone in its file, from address 0, with the default options.
        ChipConfigData data;
        data.BuildForChip(*c, false, -1);
        std::string expected;
        int address = 0;
        data.WriteToFile(expected, form, address, true, true);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ReadFile(bus), expected);
        EXPECT_EQ(ReadFile(view), expected);
    }
    // A form outside the bus's KdConfigFileType is refused before anything is written.
    EXPECT_EQ(WriteOverTheBus(Scratch("bus.8"), kFormatBinaryReversed + 1),
              "Invalid KdConfigFileType value (8).");
    EXPECT_EQ(WriteOverTheBus(Scratch("bus.-1"), kFormatKhf - 1),
              "Invalid KdConfigFileType value (-1).");
    EXPECT_FALSE(std::filesystem::exists(Scratch("bus.8")));
    EXPECT_FALSE(std::filesystem::exists(Scratch("bus.-1")));
}

TEST_F(ConfigurationFiles, AWriteThatFailsLeavesTheOldFile) {
    const std::string old = "the file of the last run";
    const std::string bus = Scratch("bus.khf");
    const std::string view = Scratch("view.khf");
    std::ofstream(bus, std::ios::binary) << old;
    std::ofstream(view, std::ios::binary) << old;
    c->RouteChip();
    ChipConfigData data;
    data.BuildForChip(*c, false, -1);
    std::string bytes;
    int address = 0;
    data.WriteToFile(bytes, kFormatKhf, address, true, true);
    // The limit lets the old files be but not the new one.
    ASSERT_GT(bytes.size(), 2 * old.size());
    std::string busError;
    {
        FileSizeLimit limit(old.size() + 1);
        ASSERT_TRUE(limit.Set());
        busError = WriteOverTheBus(bus, kFormatKhf);
        WriteThroughTheView(view, kFormatKhf);
    }
    EXPECT_EQ(busError, std::strerror(EFBIG));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find(view), std::string::npos) << messages.shown[0].text;
    EXPECT_NE(messages.shown[0].text.find(std::strerror(EFBIG)), std::string::npos)
        << messages.shown[0].text;
    EXPECT_EQ(ReadFile(bus), old);
    EXPECT_EQ(ReadFile(view), old);
    // No temporary file is left beside them.
    EXPECT_EQ(Names(scratch), (std::vector<std::string>{"bus.khf", "view.khf"}));
    // Without the limit both replace the file.
    EXPECT_EQ(WriteOverTheBus(bus, kFormatKhf), "");
    WriteThroughTheView(view, kFormatKhf);
    EXPECT_EQ(ReadFile(bus), bytes);
    EXPECT_EQ(ReadFile(view), bytes);
    // A folder that is not there: the system's text over the bus, the file named in the view.
    const std::string missing = Scratch("no/such/folder/c.khf");
    EXPECT_EQ(WriteOverTheBus(missing, kFormatKhf), std::strerror(ENOENT));
    EXPECT_FALSE(std::filesystem::exists(missing));
}
