// Fixtures of the state-driven tests: a state with fixed images per sub-state,
// chips placed at chosen addresses, clean state-driven singletons, and the
// circuit set-up of the circuit-file tests (test modules, headless sheet).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "app/tests/CircuitFixture.h"
#include "configdata/StateDrivenEditing.h"
#include "configdata/StateDrivenGeneration.h"
#include "configdata/StateDrivenOptions.h"
#include "configdata/StateDrivenPersist.h"
#include "configdata/StateManager.h"
#include "configdata/StateParamGroup.h"
#include "foundation/KvError.h"
#include "platform/Folders.h"

// A state whose sub-states have fixed images (a sub-state without one fails
// to produce its image with the given reason).
class ImageState : public State {
public:
    ImageState(std::string name, int address1, int chipType = 0, std::string type = "Test")
        : m_name(std::move(name)), m_type(std::move(type)), m_address1(address1),
          m_chipType(chipType) {}
    ImageState& Sub(const std::string& name, const ConfigRamImage& image) {
        m_subs.push_back(name);
        m_images[name] = image;
        return *this;
    }
    ImageState& Failing(const std::string& name, const std::string& reason) {
        m_subs.push_back(name);
        m_failures[name] = reason;
        return *this;
    }
    void SetValid(bool valid, bool remove = true) {
        m_valid = valid;
        m_remove = remove;
    }
    int produced = 0;

    std::string GetName() const override { return m_name; }
    std::string GetTypeName() const override { return m_type; }
    std::string GetPersistText() const override { return m_name; }
    bool RestoreFromText(const std::string& text) override {
        m_name = text;
        return true;
    }
    void AppendSubStateNames(std::vector<std::string>& names) const override {
        if (m_subs.empty())
            names.push_back(m_name);
        names.insert(names.end(), m_subs.begin(), m_subs.end());
    }
    int GetAddress1() const override { return m_address1; }
    int GetChipType() const override { return m_chipType; }
    bool CheckValidity(std::string& message, bool& removeFlag) override {
        if (m_valid)
            return true;
        message = "Not valid.";
        removeFlag = m_remove;
        return false;
    }
    int Compare(const State& other) const override {
        if (int r = State::Compare(other))
            return r;
        return CompareBytes(m_name, other.GetName());
    }
    void ProduceImage(ConfigRamImage& image, const std::string& sub) override {
        ++produced;
        if (auto f = m_failures.find(sub); f != m_failures.end())
            throw KvError(f->second);
        if (auto i = m_images.find(sub); i != m_images.end())
            image = i->second;
    }

private:
    std::string m_name, m_type;
    int m_address1, m_chipType;
    std::vector<std::string> m_subs;
    std::map<std::string, ConfigRamImage> m_images;
    std::map<std::string, std::string> m_failures;
    bool m_valid = true, m_remove = true;
};

// An image with the given bytes set (flat index, value).
inline ConfigRamImage ImageWith(std::initializer_list<std::pair<int, int>> bytes,
                                int fill = 0) {
    ConfigRamImage image;
    image.bytes.fill(static_cast<std::uint8_t>(fill));
    for (auto [at, v] : bytes)
        image.bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v);
    return image;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class StateDrivenTest : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        ResetSingletons();
        Singleton<ConfigDataEnvironment>::Instance().chipPreference = [] {
            return ChipPreference{};
        };
    }
    void TearDown() override {
        ResetSingletons();
        CircuitTest::TearDown();
        Singleton<RoutingServices>::Reset();
        Folders::SetProgramFolder("");
    }
    static void ResetSingletons() {
        Singleton<TransitionManager>::Reset();
        Singleton<StateManager>::Reset();
        Singleton<StateDrivenOptions>::Reset();
        Singleton<StateDrivenEnvironment>::Reset();
        Singleton<ConfigDataEnvironment>::Reset();
    }
    // A chip of the type with the Address1 (and the name, when given).
    chip* AddChip(int type, int address1, const std::string& name = "") {
        ChipManager& chips = Singleton<ChipManager>::Instance();
        chip* c = chips.AddChip(std::make_unique<chip>(type, 80.0 * chips.GetCount(), 0));
        c->SetID1(address1);
        if (!name.empty())
            c->SetName(name);
        return c;
    }
    // Adds a state to the manager and returns it.
    template <class S> S* Hold(std::unique_ptr<S> s) {
        S* raw = s.get();
        EXPECT_TRUE(Singleton<StateManager>::Instance().Add(std::move(s)));
        return raw;
    }
    ImageState* HoldImage(const std::string& name, int address1, int chipType = 0) {
        return Hold(std::make_unique<ImageState>(name, address1, chipType));
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const MessageRequest& r : messages.shown)
            texts.push_back(r.text);
        return texts;
    }
};

// The KHF text of one primary stream of an image (CRC off, zero skipping on).
inline std::string KhfTextOf(const ConfigRamImage& image, int chipType, int address1) {
    ChipConfigData data{false};
    data.BuildPrimaryFromImage(image.bytes, chipType, address1, true, false);
    return ChipConfigData::ToKhfText(data.GetStream(), false, 5, 1);
}

// Compares the text with its golden file in tests/golden/state_driven/; a
// missing golden file is written as "<name>.new" for review and fails.
inline void ExpectGolden(const std::string& text, const std::string& name) {
    const std::string path = std::string(KV_TEST_DATA_DIR) + "/tests/golden/state_driven/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path + ".new", std::ios::binary) << text;
        ADD_FAILURE() << "no golden file; wrote " << path << ".new";
        return;
    }
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(text, expected.str()) << name;
}
