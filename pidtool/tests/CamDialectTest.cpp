// Every name the controller's stages use, turned into the library's, is a
// name of the first family's module: its options and choices (RADIO lines),
// parameters (VALUE lines) and contacts.
#include "pidtool/CamDialect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace {

// The library's side of the comparison, holding only names, so a lookup answers whether a
// translated name exists and nothing about its value or order.
struct Module {
    std::map<std::string, std::set<std::string>> options; // option -> choices
    std::set<std::string> parameters, contacts;
};

// Scans the module line by line and ignores each line that is not a RADIO, VALUE or contact line.
// A file that cannot be opened fails the expectation but does not stop the run: the loop reads
// nothing, an empty Module comes back, and the caller's lookups then fail too.
Module ReadModule(const std::string& file) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/Libraries/KorvaneZephan/" + file + ".cam");
    EXPECT_TRUE(in) << file;
    Module m;
    const std::regex quoted("\"([^\"]*)\"");
    // Group 1 is the direction and group 2 the contact's name. The leading class lets a prefix of
    // capitals and underscores stand before INPUT or OUTPUT.
    const std::regex contact("^[A-Z_]*(INPUT|OUTPUT): (\\w+)");
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (line.rfind("RADIO:", 0) == 0 || line.rfind("VALUE:", 0) == 0) {
            std::vector<std::string> words;
            for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted);
                 it != std::sregex_iterator(); ++it)
                words.push_back((*it)[1]);
            // Without this, a line with no quoted text would reach words[0] on an empty vector.
            if (words.empty())
                continue;
            // Only RADIO and VALUE lines get here, so the first letter tells them apart. The first
            // quoted string is the name in both; for RADIO the second is passed over and the
            // choices start at the third.
            if (line[0] == 'V')
                m.parameters.insert(words[0]);
            else
                m.options[words[0]].insert(words.begin() + 2, words.end());
        } else if (std::regex_search(line, match, contact)) {
            m.contacts.insert(match[2]);
        }
    }
    return m;
}

struct Use {
    std::string toolType, file; // file empty: the library's module of the type
    std::map<std::string, std::vector<std::string>> options;
    std::vector<std::string> parameters, contacts;
};

} // namespace

TEST(CamDialect, EveryNameTheStagesUseIsTheLibrarys) {
    const std::vector<std::string> inputs = {"Inverting", "Non-inverting"};
    // Only in3 and in4 are checked for "Off", which LibraryChoice turns into "Not used" for a
    // SumDiff.
    const std::vector<std::string> spare = {"Inverting", "Non-inverting", "Off"};
    const std::vector<Use> uses = {
        {"SumDiff",
         "",
         {{"in1", inputs}, {"in2", inputs}, {"in3", spare}, {"in4", spare}, {"outp", {"Phase 1"}}},
         {"G1", "G2", "G3", "G4"},
         {"Input1", "Input2", "Input3", "Input4", "Out"}},
        {"GainHalf", "", {{"pol", {"Inverting"}}, {"isp", {"Phase 1"}}}, {"G"}, {"In", "Out"}},
        {"Integrator", "", {{"isp", {"Phase 1"}}}, {"K"}, {"In", "Out"}},
        {"Voltage", "", {}, {}, {"Out"}},
        {"Hold", "", {}, {}, {"In", "Out"}},
        {"FilterBilinear", "", {}, {"Fo", "G"}, {"In", "Out"}},
        {"FilterBiquad", "", {}, {"Fo", "G"}, {"In", "Out"}},
        {std::string(kInputCellKind), "KVx4x_INPUTCELL", {}, {}, {"Out"}},
        {std::string(kOutputCellKind),
         "KVx4x_OUTPUTCELL",
         {{"mode", {"Voltage Output"}}},
         {"Faa"},
         {"In"}},
    };
    for (const Use& use : uses) {
        SCOPED_TRACE(use.toolType);
        // The two cell kinds give their file outright; the other types find it through
        // LibraryCamType.
        const Module m = ReadModule(use.file.empty() ? LibraryCamType(use.toolType) : use.file);
        for (const auto& [option, choices] : use.options) {
            const std::string name = LibraryOption(use.toolType, option);
            // Fatal, because at(name) below would throw for a missing option. It ends the whole
            // test, so later entries go unchecked, while the EXPECT lines let the loop go on.
            ASSERT_TRUE(m.options.count(name)) << option;
            for (const std::string& choice : choices)
                EXPECT_TRUE(m.options.at(name).count(LibraryChoice(use.toolType, choice)))
                    << option << " " << choice;
        }
        for (const std::string& p : use.parameters)
            EXPECT_TRUE(m.parameters.count(LibraryParameterOf(use.toolType, p).name)) << p;
        for (const std::string& c : use.contacts)
            EXPECT_TRUE(m.contacts.count(LibraryContact(use.toolType, c))) << c;
    }
}

TEST(CamDialect, NamesAndScales) {
    EXPECT_EQ(LibraryCamPath("SumDiff"), "KorvaneZephan\\Sum");
    EXPECT_EQ(LibraryCamPath("Integrator"), "KorvaneZephan\\Integrator");
    EXPECT_EQ(LibraryChoice("SumDiff", "Off"), "Not used");
    EXPECT_EQ(LibraryChoice("GainHalf", "Inverting"), "Inverting");
    // One stage name becomes two library names, so the translation needs the type as well as the
    // name.
    EXPECT_EQ(LibraryParameterOf("FilterBilinear", "Fo").name, "Fc");
    EXPECT_EQ(LibraryParameterOf("FilterBiquad", "Fo").name, "F0");
    EXPECT_EQ(LibraryParameterOf("SumDiff", "G3").name, "G3");
    EXPECT_EQ(LibraryParameterOf("SumDiff", "G3").scale, 1.0);
    // K = 1/us integrates to unity gain at 1 / (2 pi) MHz.
    const LibraryParameter k = LibraryParameterOf("Integrator", "K");
    // The scale is 1000 / (2 pi), about 159.155, so K = 1 gives an Fu of 159.155, which is 1 / (2
    // pi) MHz in kHz.
    EXPECT_EQ(k.name, "Fu");
    EXPECT_NEAR(k.scale * 2 * 3.14159265358979323846, 1000.0, 1e-10);
    EXPECT_EQ(LibraryContact(kOutputCellKind, "In"), "Vin");
    EXPECT_EQ(LibraryContact("Hold", "In"), "In");
}
