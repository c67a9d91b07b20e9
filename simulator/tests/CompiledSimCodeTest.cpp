// The compiled model binding through the real bin/KD20.sim and the two test
// libraries of this folder, each test in a program folder of its own.
#include "simulator/CompiledSimCode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cam/CAMg.h"
#include "foundation/GenericVariable.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"
#include "simmodels/SimModelHashes.h"
#include "simulator/CompiledSimServices.h"

namespace fs = std::filesystem;

namespace {

const std::string kBuiltLibrary = std::string(KV_BINARY_DIR) + "/bin/KD20.sim";
const std::string kTestLibs = std::string(SIM_TEST_LIBS_DIR) + "/";
const std::string kOwnModel = kTestLibs + "TestOwnModel.sim";
const std::string kNoExports = kTestLibs + "TestNoExports.sim";

// The id of model 66 in KD20.sim's table and the hash of its equations.
constexpr int kModel66 = 66;
constexpr int kModel66Hash = 547079;
constexpr int kModel0Hash = 975429; // the hash of model 0

// A text whose equation hash (sum of signed byte times position) is the
// target: "x", then printable bytes at positions 1 .. n.
std::string TextWithHash(long long target) {
    for (long long n = 1; n < 100000; ++n) {
        const long long positions = n * (n + 1) / 2;
        long long rest = target;
        if (rest < 32 * positions || rest > 126 * positions)
            continue;
        std::string text(static_cast<std::size_t>(n + 1), ' ');
        text[0] = 'x';
        rest -= 32 * positions;
        for (long long i = n; i >= 1; --i) {
            const long long extra = std::min<long long>(94, rest / i);
            text[static_cast<std::size_t>(i)] = static_cast<char>(32 + extra);
            rest -= extra * i;
        }
        if (rest == 0)
            return text;
    }
    ADD_FAILURE() << "no text for hash " << target;
    return {};
}

// dlopen, with every path it was asked to open recorded.
class CountingLoader : public SimLibraryLoader {
public:
    explicit CountingLoader(std::vector<std::string>* opened) : opened_(opened) {}
    void* Open(const std::string& path) override {
        opened_->push_back(path);
        return real_.Open(path);
    }
    void* Symbol(void* library, const char* name) override { return real_.Symbol(library, name); }

private:
    DlopenSimLibraryLoader real_;
    std::vector<std::string>* opened_;
};

// dlopen, with one export (if any) hidden, as from a library that does not have it.
class HidingLoader : public SimLibraryLoader {
public:
    explicit HidingLoader(std::string hidden) : hidden_(std::move(hidden)) {}
    void* Open(const std::string& path) override { return real_.Open(path); }
    void* Symbol(void* library, const char* name) override {
        return name == hidden_ ? nullptr : real_.Symbol(library, name);
    }

private:
    DlopenSimLibraryLoader real_;
    std::string hidden_;
};

// A fresh folder under the temporary folder: <root>/bin/ is the program
// folder, into which the test links the libraries it wants.
class ProgramFolder {
public:
    ProgramFolder() {
        std::string pattern = (fs::temp_directory_path() / "simbind-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(root_.empty());
        fs::create_directories(Bin());
    }
    ~ProgramFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string Root() const { return root_ + "/"; }
    std::string Bin() const { return root_ + "/bin/"; }
    void Link(const std::string& target, const std::string& name) const {
        fs::create_symlink(target, Bin() + name);
    }

private:
    std::string root_;
};

struct Binding {
    ProgramFolder folder;
    std::vector<std::string> opened;
    CompiledSimCode code{folder.Bin(), std::make_unique<CountingLoader>(&opened)};
};

SimModelRequest Request(const std::string& equations, const std::string& id = "TestCam",
                        const std::string& version = "100", const std::string& library = "Lib") {
    return {library, version, id, equations};
}

} // namespace

TEST(CompiledSimCodeLookup, KnownTextFindsItsModelAndStepsIt) {
    Binding b;
    b.folder.Link(kBuiltLibrary, "KD20.sim");
    const SimCodeEquation found = b.code.Lookup(Request(TextWithHash(kModel66Hash)));
    EXPECT_TRUE(b.code.IsLibraryBound());
    ASSERT_TRUE(found.IsCompiled());
    EXPECT_EQ(found.id, kModel66);

    // "pol" as each numeric type reaches the model as the same number.
    struct Row {
        const char* what;
        void (*set)(GenericVariableList&);
    };
    const Row rows[] = {
        {"int", [](GenericVariableList& l) { l.SetInt("pol", 1); }},
        {"long", [](GenericVariableList& l) { l.SetLong("pol", 1); }},
        {"double", [](GenericVariableList& l) { l.SetDouble("pol", 1.0); }},
    };
    for (const Row& row : rows) {
        GenericVariableList variables;
        row.set(variables);
        EXPECT_EQ(b.code.Execute(found, variables), "Out 3.0000000000") << row.what;
    }
}

// Id 0 is a model like any other: the finder's answer 0 is found, and steps model 0.
TEST(CompiledSimCodeLookup, IdZeroIsAFoundModel) {
    Binding b;
    b.folder.Link(kBuiltLibrary, "KD20.sim");
    const SimCodeEquation found = b.code.Lookup(Request(TextWithHash(kModel0Hash)));
    ASSERT_TRUE(found.IsCompiled());
    EXPECT_EQ(found.id, 0);
    GenericVariableList variables;
    variables.SetInt("OUTCLK_CLOCKA_1", 0);
    EXPECT_EQ(b.code.Execute(found, variables).rfind("OUTCLK ", 0), 0u);
    // Compiled means an entry and an id of at least 0, both.
    EXPECT_TRUE((SimCodeEquation{found.execute, 0}.IsCompiled()));
    EXPECT_FALSE((SimCodeEquation{found.execute, -1}.IsCompiled()));
    EXPECT_FALSE((SimCodeEquation{nullptr, 0}.IsCompiled()));
    EXPECT_FALSE(SimCodeEquation{}.IsCompiled());
    // A program folder given without its final slash is the same folder.
    std::string bin = b.folder.Bin();
    bin.pop_back();
    CompiledSimCode code(bin, nullptr);
    EXPECT_EQ(code.Lookup(Request(TextWithHash(kModel0Hash))).id, 0);
}

TEST(CompiledSimCodeLookup, WhatFindsNoModel) {
    struct Row {
        const char* what;
        const char* library; // linked as KD20.sim, or none
        std::string equations;
        bool bound;
    };
    const Row rows[] = {
        {"unknown text", "built", TextWithHash(kModel66Hash + 1), true},
        {"empty text", "built", "", true},
        {"library missing", nullptr, TextWithHash(kModel66Hash), false},
        {"library without the exports", "noexports", TextWithHash(kModel66Hash), false},
    };
    for (const Row& row : rows) {
        Binding b;
        if (row.library)
            b.folder.Link(std::string(row.library) == "built" ? kBuiltLibrary : kNoExports,
                          "KD20.sim");
        const SimCodeEquation found = b.code.Lookup(Request(row.equations));
        EXPECT_EQ(found.execute, nullptr) << row.what;
        EXPECT_EQ(found.id, -1) << row.what;
        EXPECT_EQ(b.code.IsLibraryBound(), row.bound) << row.what;
        EXPECT_EQ(b.code.Execute(found, GenericVariableList()), "") << row.what;
    }
}

TEST(CompiledSimCodeLookup, MissingLibraryIsTriedAgainAtTheNextMiss) {
    Binding b;
    const std::string text = TextWithHash(kModel66Hash);
    EXPECT_EQ(b.code.Lookup(Request(text, "First")).id, -1);
    b.folder.Link(kBuiltLibrary, "KD20.sim");
    EXPECT_EQ(b.code.Lookup(Request(text, "First")).id, -1); // the cached miss
    EXPECT_EQ(b.code.Lookup(Request(text, "Second")).id, kModel66);
}

// Binding the library ahead of the first look-up: it is opened then and never again; a folder
// without it answers false and is tried again, by the next bind or look-up.
TEST(CompiledSimCodeLookup, TheLibraryBoundAheadServesTheLookUps) {
    Binding b;
    const std::string kd20 = b.folder.Bin() + "KD20.sim";
    EXPECT_FALSE(b.code.BindLibrary());
    EXPECT_EQ(b.opened, std::vector<std::string>{kd20});
    b.folder.Link(kBuiltLibrary, "KD20.sim");
    EXPECT_TRUE(b.code.BindLibrary());
    EXPECT_TRUE(b.code.IsLibraryBound());
    EXPECT_EQ(b.code.GetCacheSize(), 0u); // nothing looked up yet
    EXPECT_TRUE(b.code.BindLibrary());
    EXPECT_EQ(b.code.Lookup(Request(TextWithHash(kModel66Hash))).id, kModel66);
    EXPECT_EQ(b.opened, (std::vector<std::string>{kd20, kd20}));
}

TEST(CompiledSimCodeLookup, CamOwnLibraryAfterKD20Sim) {
    struct Row {
        const char* what;
        bool withKD20;
        std::string moduleId;
        std::string equations;
        int id;
        bool own; // the entry is the own library's
    };
    const Row rows[] = {
        {"KD20.sim knows the text first", true, "TestOwnModel", TextWithHash(kModel66Hash),
         kModel66, false},
        {"own library knows it", true, "TestOwnModel", "own model", 7, true},
        {"own library without KD20.sim", false, "TestOwnModel", "own model", 7, true},
        {"own library does not know it", true, "TestOwnModel", "other model", -1, false},
        {"own library without the exports", true, "TestNoExports", "own model", -1, false},
        {"no library of that name", true, "TestMissing", "own model", -1, false},
    };
    for (const Row& row : rows) {
        Binding b;
        if (row.withKD20)
            b.folder.Link(kBuiltLibrary, "KD20.sim");
        b.folder.Link(kOwnModel, "TestOwnModel.sim");
        b.folder.Link(kNoExports, "TestNoExports.sim");
        const SimCodeEquation found = b.code.Lookup(Request(row.equations, row.moduleId));
        EXPECT_EQ(found.id, row.id) << row.what;
        if (row.own) {
            GenericVariableList variables;
            variables.SetInt("n", 2);
            EXPECT_EQ(b.code.Execute(found, variables), "n=2") << row.what;
        }
    }
}

TEST(CompiledSimCodeLookup, ModuleIdsThatWouldLeaveTheProgramFolderAreRefused) {
    const std::string ids[] = {"../TestOwnModel", "bin/../../TestOwnModel", "/tmp/TestOwnModel",
                               "sub/TestOwnModel", "..", "a..b", "", std::string("Test\0x", 6)};
    for (const std::string& id : ids) {
        Binding b;
        b.folder.Link(kBuiltLibrary, "KD20.sim");
        // A library that such a name would reach, outside the program folder.
        fs::create_symlink(kOwnModel, b.folder.Root() + "TestOwnModel.sim");
        const SimCodeEquation found = b.code.Lookup(Request("own model", id));
        EXPECT_EQ(found.id, -1) << id;
        EXPECT_EQ(found.execute, nullptr) << id;
        EXPECT_EQ(b.opened, std::vector<std::string>{b.folder.Bin() + "KD20.sim"}) << id;
        EXPECT_FALSE(CompiledSimCode::IsSafeLibraryName(id)) << id;
    }
    EXPECT_TRUE(CompiledSimCode::IsSafeLibraryName("TestOwnModel"));
    EXPECT_TRUE(CompiledSimCode::IsSafeLibraryName("KV.Gain_2"));
}

TEST(CompiledSimCodeLookup, AnswersAreCachedPerCamType) {
    Binding b;
    b.folder.Link(kBuiltLibrary, "KD20.sim");
    b.folder.Link(kOwnModel, "TestOwnModel.sim");
    const std::string kd20 = b.folder.Bin() + "KD20.sim";
    const std::string own = b.folder.Bin() + "TestOwnModel.sim";
    const std::string known = TextWithHash(kModel66Hash);

    EXPECT_EQ(b.code.Lookup(Request(known)).id, kModel66);
    // The same library, version and id share the entry, whatever the text.
    EXPECT_EQ(b.code.Lookup(Request("own model")).id, kModel66);
    EXPECT_EQ(b.opened, std::vector<std::string>{kd20});

    // A miss is remembered too: the own library is opened once.
    EXPECT_EQ(b.code.Lookup(Request("other", "TestOwnModel")).id, -1);
    EXPECT_EQ(b.code.Lookup(Request("own model", "TestOwnModel")).id, -1);
    EXPECT_EQ(b.opened, (std::vector<std::string>{kd20, own}));

    // Another version is another type, looked up anew in the libraries
    // already loaded.
    EXPECT_EQ(b.code.Lookup(Request("own model", "TestOwnModel", "101")).id, 7);
    EXPECT_EQ(b.code.Lookup(Request(known, "TestCam", "100", "OtherLib")).id, kModel66);
    EXPECT_EQ(b.opened, (std::vector<std::string>{kd20, own}));
    EXPECT_EQ(b.code.GetCacheSize(), 4u);
}

TEST(CompiledSimCodeExecute, VariablesReachTheModelByType) {
    Binding b;
    b.folder.Link(kOwnModel, "TestOwnModel.sim");
    const SimCodeEquation found = b.code.Lookup(Request("own model", "TestOwnModel"));
    ASSERT_TRUE(found.IsCompiled());

    GenericVariableList variables;
    variables.SetInt("count", -5);
    variables.SetText("netlist", "gain a b");
    variables.SetDouble("TZERO", 1.0);
    variables.SetLong("steps", 123456789L);
    variables.SetText("vtable_load", GenericVariableList::kEmptyMarker);
    variables.SetDouble("Vin_CLOCKA_1", -0.25);
    EXPECT_EQ(b.code.Execute(found, variables),
              "count=-5 TZERO=1 steps=1.23457e+08 Vin_CLOCKA_1=-0.25 netlist:'gain a b' "
              "vtable_load:''");

    EXPECT_EQ(b.code.Execute(found.execute, -1, variables), "");
    EXPECT_EQ(b.code.Execute(nullptr, found.id, variables), "");
}

TEST(CompiledSimCodeLookup, CamDefinitionGivesTheRequest) {
    ProgramFolder folder;
    folder.Link(kBuiltLibrary, "KD20.sim");
    const std::string libraryFolder = folder.Root() + "Libraries/MyLib/";
    fs::create_directories(libraryFolder);
    const std::string equations = TextWithHash(kModel66Hash);
    {
        std::ifstream in(std::string(KV_SOURCE_DIR) + "/cam/tests/data/GainStage.cam");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string from = "   Vout = Gain * Vin;";
        ASSERT_NE(text.find(from), std::string::npos);
        text.replace(text.find(from), from.size(), equations);
        std::ofstream(libraryFolder + "GainStage.cam") << text;
    }
    CAMg cam("cam", nullptr);
    ASSERT_EQ(cam.LoadCAMFromFile(libraryFolder + "GainStage.cam"), 0) << cam.GetMessageText();
    ASSERT_EQ(cam.GetSimEquationsText(), equations);

    const SimModelRequest request = CompiledSimCode::MakeRequest(cam);
    EXPECT_EQ(request.libraryName, "MyLib");
    EXPECT_EQ(request.moduleVersion, "100");
    EXPECT_EQ(request.moduleId, "TestGainStage");
    EXPECT_EQ(CompiledSimCode::MakeKey(request), "MyLib\\100\\TestGainStage");

    CompiledSimCode code(folder.Bin(), nullptr);
    EXPECT_EQ(code.Lookup(cam).id, kModel66);

    // The CAM is found under its request's key: the answer a request of that key left (a miss,
    // for another text) is the CAM's; its folder's name and its own library name are two keys.
    CompiledSimCode keyed(folder.Bin(), nullptr);
    SimModelRequest other = request;
    other.simEquations = "no model";
    EXPECT_EQ(keyed.Lookup(other).id, -1);
    EXPECT_EQ(keyed.Lookup(cam).id, -1);
    EXPECT_EQ(keyed.Lookup(cam).id, -1);
    EXPECT_EQ(keyed.GetCacheSize(), 1u);
    cam.SetLibrary("Chosen");
    EXPECT_EQ(keyed.Lookup(cam).id, kModel66);
    EXPECT_EQ(keyed.GetCacheSize(), 2u);
    other.libraryName = "Chosen";
    EXPECT_EQ(keyed.Lookup(other).id, kModel66);
    EXPECT_EQ(keyed.GetCacheSize(), 2u);
    EXPECT_EQ(CompiledSimCode::MakeRequest(cam).libraryName, "Chosen");
}

TEST(CompiledSimCodeLookup, TheSingletonLoadsFromTheProgramFolder) {
    ProgramFolder folder;
    folder.Link(kBuiltLibrary, "KD20.sim");
    Folders::SetProgramFolder(folder.Bin());
    Singleton<CompiledSimCode>::Reset();
    CompiledSimCode& code = Singleton<CompiledSimCode>::Instance();
    EXPECT_EQ(code.Lookup(Request(TextWithHash(kModel66Hash))).id, kModel66);
    EXPECT_EQ(&code, &Singleton<CompiledSimCode>::Instance());
    Singleton<CompiledSimCode>::Reset();
    Folders::SetProgramFolder("");
}

// A prepared model tells through the services whether its step writes every output at every
// step: the inverting gain does with its one output named, not with a second output it never
// writes, nor before it is prepared, nor from a library without that export; a caller that
// does not ask gets the same step.
TEST(CompiledSimServicesNumeric, APreparedStepTellsWhetherItWritesEveryOutput) {
    for (const std::string& hidden :
         {std::string(), std::string(KD20SIM_PREPARED_WRITES_EVERY)}) {
        for (const std::vector<const char*>& outputs :
             {std::vector<const char*>{"Out"}, std::vector<const char*>{"Out", "Other"}}) {
            SCOPED_TRACE(hidden + " " + std::to_string(outputs.size()) + " outputs");
            ProgramFolder folder;
            folder.Link(kBuiltLibrary, "KD20.sim");
            CompiledSimServices services(std::make_unique<CompiledSimCode>(
                folder.Bin(), std::make_unique<HidingLoader>(hidden)));
            const SimCodeEquation found =
                services.GetCode().Lookup(Request(TextWithHash(kd20sim::kModelHashes[51])));
            ASSERT_EQ(found.id, 51);
            CamCompiledModel model;
            model.id = found.id;
            model.entry = reinterpret_cast<std::uintptr_t>(found.execute);
            model.numericEntry = reinterpret_cast<std::uintptr_t>(found.numeric);
            const std::unique_ptr<CamNumericModel> bound =
                services.BindNumericModel(model, {"In_CLOCKA_0", "Cin", "Cout"}, {}, outputs);
            ASSERT_TRUE(bound);
            const void* state = nullptr;
            bool every = true;
            EXPECT_FALSE(bound->GetPreparedStep(state, &every));
            EXPECT_FALSE(every) << "before a preparation";
            const double values[] = {0.5, 2, 4};
            const unsigned char fixed[] = {0, 1, 1};
            ASSERT_TRUE(bound->Prepare(values, nullptr, fixed));
            const CamNumericModel::PreparedStep step = bound->GetPreparedStep(state, &every);
            ASSERT_TRUE(step);
            EXPECT_EQ(every, hidden.empty() && outputs.size() == 1);
            const void* again = nullptr;
            EXPECT_EQ(bound->GetPreparedStep(again), step);
            EXPECT_EQ(again, state);
            double out[2] = {9, 9};
            unsigned char written[2] = {0, 0};
            EXPECT_EQ(step(state, values, out, written), 1);
            EXPECT_EQ(out[0], -0.25);
            EXPECT_EQ(written[0], 1);
            EXPECT_EQ(written[1], 0);
        }
    }
}
