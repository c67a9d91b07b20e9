// The CAM libraries and their types as the object model lists them from a
// library folder of the test's own.
#include "automation/AutomationServer.h"
#include "automation/Objects.h"
#include "automation/tests/RecordingHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace automation;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty library folder on disk and a host that names it, then asks a real
// AutomationServer what it finds there. A test first lays out folders and files, then creates
// m_server, and from there works with object paths: Item and Items return paths, which go into the
// next call as its target. The helpers unpack the returned values or turn an AutomationError into
// its text, so that a refusal can be compared like any other result.
class LibrariesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder's name is fixed, so whatever an interrupted run left there is removed before
        // the test starts.
        m_folder = fs::path(::testing::TempDir()) / "automation-libraries";
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // path::string() ends without a slash here, and the host's field is expected to have one.
        m_host.libraries = m_folder.string() + "/";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void Folder(const std::string& name) { fs::create_directories(m_folder / name); }
    // The folder part of the name must exist already, since ofstream creates none. The temporary
    // stream closes at the end of the statement, so the text is in the file before the next step.
    void File(const std::string& name, const std::string& text) {
        std::ofstream(m_folder / name, std::ios::binary) << text;
    }
    std::string Text(const std::string& path, const std::string& iface, const std::string& name) {
        return std::get<std::string>(m_server->GetProperty(path, iface, name));
    }
    // A read that succeeds gives "(no refusal)", which fails the caller's comparison with a
    // readable text. The result code is checked here too, without ending the test.
    std::string Refusal(const std::string& path, const std::string& iface,
                        const std::string& name) {
        try {
            m_server->GetProperty(path, iface, name);
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.Result(), DISP_E_EXCEPTION);
            return e.Text();
        }
        return "(no refusal)";
    }
    // The index is a name as a string or a position as an int32, counted from 0.
    std::string ItemRefusal(const std::string& path, const std::string& iface, Value index) {
        CallArgs args;
        args.args = {std::move(index)};
        try {
            m_server->Call(path, iface, "Item", args);
        } catch (const AutomationError& e) {
            return e.Text();
        }
        return "(no refusal)";
    }
    // The path serves as the item's identity: two lookups found the same object when their paths
    // are equal.
    std::string Item(const std::string& path, const std::string& iface, Value index) {
        CallArgs args;
        args.args = {std::move(index)};
        return std::get<ObjectPath>(m_server->Call(path, iface, "Item", args)).path;
    }
    // Keeps the order in which Items returned the paths, so a comparison with a list checks the
    // order as well.
    std::vector<std::string> Names(const std::string& path, const std::string& iface,
                                   const std::string& itemIface) {
        std::vector<std::string> names;
        const Value items = m_server->Call(path, iface, "Items", {});
        for (const ObjectPath& p : std::get<std::vector<ObjectPath>>(items))
            names.push_back(Text(p.path, itemIface, "Name"));
        return names;
    }

    fs::path m_folder;
    RecordingHost m_host;
    // Null until the test creates it, so no helper that asks the server may run earlier. Declared
    // after m_host, it is destroyed before the host it was given.
    std::unique_ptr<AutomationServer> m_server;
};

// Fourteen names in byte order, where "KV" comes before "Ko". The test compares the server's list
// with this one directly, so a new name must go in at its sorted place.
const std::vector<std::string> kAccepted = {
    "KVx41 Customer", "KVx41 Extended", "KVx41 Standard", "KVx42 Customer", "KVx42 Extended",
    "KVx42 Standard", "KVx43 Customer", "KVx43 Extended", "KVx43 Standard", "KVx48 Customer",
    "KVx48 Extended", "KVx48 Standard", "KorvaneNimb",    "KorvaneZephan"};

// MODULE_NAME comes back as the type's Description, MODULE_ID as its Name and MODULE_VERSION as
// its Version, still a text.
const char* const kHeader = "MODULE:\n"
                            "MODULE_NAME: Test Gain\n"
                            "MODULE_ID: TestGain\n"
                            "MODULE_VERSION: 107\n";

} // namespace

TEST_F(LibrariesTest, OnlyTheAcceptedFoldersAreLibrariesInNameOrder) {
    for (const std::string& name : kAccepted)
        Folder(name);
    // Near misses: an accepted name with more letters, one in other letter case, a number not in
    // the list and an unrelated name.
    for (const char* other : {"KorvaneNimbSE", "korvanezephan", "KVx44 Standard", "IOCells"})
        Folder(other);
    // The folder is still empty, so fs::remove can delete it and a plain file can take over the
    // accepted name.
    fs::remove(m_folder / "KVx48 Standard");
    File("KVx48 Standard", "a file, no folder");
    m_server = std::make_unique<AutomationServer>(m_host);
    std::vector<std::string> expected = kAccepted;
    expected.erase(std::find(expected.begin(), expected.end(), "KVx48 Standard"));
    const std::string libs = "/Application/CamLibraries";
    EXPECT_EQ(Names(libs, "ICamLibraries", "ICamLibrary"), expected);
    EXPECT_EQ(std::get<std::int32_t>(m_server->GetProperty(libs, "ICamLibraries", "Count")), 13);
    EXPECT_EQ(ItemRefusal(libs, "ICamLibraries", Value(std::string("KorvaneNimbSE"))),
              "No such library: KorvaneNimbSE");
    // The 13 libraries have positions 0 to 12, so 13 is the first one past the end. A bad position
    // gets this general text, while a bad name is quoted.
    EXPECT_EQ(ItemRefusal(libs, "ICamLibraries", Value(std::int32_t(13))),
              "The requested member of the collection does not exist.");
    // The libraries are listed once.
    fs::remove(m_folder / "KVx48 Standard");
    Folder("KVx48 Standard");
    // All fourteen folders exist now, yet the same server still gives the thirteen it found
    // before.
    EXPECT_EQ(Names(libs, "ICamLibraries", "ICamLibrary"), expected);
}

TEST_F(LibrariesTest, EveryCamFileIsATypeAndAnUnreadableOneSaysSo) {
    Folder("KorvaneZephan");
    // A folder with the right extension must not count as a type.
    Folder("KorvaneZephan/Folder.cam");
    File("KorvaneZephan/Gain.cam", kHeader);
    File("KorvaneZephan/Empty.cam", "");
    File("KorvaneZephan/notes.txt", kHeader);
    Folder("KVx41 Standard");
    m_server = std::make_unique<AutomationServer>(m_host);
    const std::string libs = "/Application/CamLibraries";
    const std::string zephan = Item(libs, "ICamLibraries", Value(std::string("KorvaneZephan")));
    const std::string types = std::get<ObjectPath>(
        m_server->GetProperty(zephan, "ICamLibrary", "CamTypes")).path;
    const std::string gain = Item(types, "ICamTypes", Value(std::string("Gain")));
    // Empty comes before Gain although Gain.cam was written first.
    const std::string empty = Item(types, "ICamTypes", Value(std::int32_t(0)));
    EXPECT_EQ(Item(types, "ICamTypes", Value(std::int32_t(1))), gain);
    // Empty.cam and Gain.cam; the folder and notes.txt are left out.
    EXPECT_EQ(std::get<std::int32_t>(m_server->GetProperty(types, "ICamTypes", "Count")), 2);
    // The type's name is the module id of its header, not its file's title.
    EXPECT_EQ(Text(gain, "ICamType", "Name"), "TestGain");
    EXPECT_EQ(Text(gain, "ICamType", "FullName"), "KorvaneZephan\\TestGain");
    EXPECT_EQ(Text(gain, "ICamType", "Description"), "Test Gain");
    EXPECT_EQ(Text(gain, "ICamType", "Version"), "107");
    EXPECT_FALSE(std::get<bool>(m_server->GetProperty(gain, "ICamType", "Approved")));
    // These five need the module header, which the empty file lacks. Parent and Library below
    // answer without it.
    for (const char* member : {"Name", "FullName", "Description", "Version", "Approved"})
        EXPECT_EQ(Refusal(empty, "ICamType", member), "Could not initialize CAM type.") << member;
    for (const char* member : {"Parent", "Library"})
        EXPECT_EQ(std::get<ObjectPath>(m_server->GetProperty(empty, "ICamType", member)).path,
                  zephan)
            << member;
    // Lookup by name goes by the file's title in exact letter case; the module id, tried next, is
    // no key.
    EXPECT_EQ(ItemRefusal(types, "ICamTypes", Value(std::string("gain"))),
              "No such cam type: KorvaneZephan\\gain");
    EXPECT_EQ(ItemRefusal(types, "ICamTypes", Value(std::string("TestGain"))),
              "No such cam type: KorvaneZephan\\TestGain");
    // A library without CAM files has no types.
    const std::string standard = Item(libs, "ICamLibraries", Value(std::string("KVx41 Standard")));
    const std::string none = std::get<ObjectPath>(
        m_server->GetProperty(standard, "ICamLibrary", "CamTypes")).path;
    EXPECT_EQ(std::get<std::int32_t>(m_server->GetProperty(none, "ICamTypes", "Count")), 0);
    // Files added later are not seen.
    File("KorvaneZephan/Later.cam", kHeader);
    EXPECT_EQ(std::get<std::int32_t>(m_server->GetProperty(types, "ICamTypes", "Count")), 2);
}
