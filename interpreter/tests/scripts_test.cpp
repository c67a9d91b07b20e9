// Runs every script of tests/scripts: each holds one "// expect: <result>" line (the
// result as the test helpers show it, "int 10") or "// expect error: <code> line <n>".
#include "EvalxTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Directory order is unspecified, so the names are sorted to give the tests one order everywhere.
// It runs while the suite is registered, before a test starts, and a missing scripts folder makes
// the iterator throw.
std::vector<std::string> ScriptNames() {
    std::vector<std::string> names;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(KV_TEST_DATA_DIR) + "/tests/scripts"))
        if (e.path().extension() == ".evx")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class EvalxScript : public testing::TestWithParam<std::string> {};

TEST_P(EvalxScript, GivesItsExpectedResult) {
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/tests/scripts/" + GetParam(),
                     std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    std::string expected;
    std::size_t p = text.find("// expect: ");
    // With a match at 0 and the newline at 17, characters 11 to 16 ("int 10") are kept. Without a
    // final newline find gives npos, and substr cuts the huge count down to the end of the text.
    if (p != std::string::npos)
        expected = text.substr(p + 11, text.find('\n', p) - p - 11);
    // An error line wins when a script has both, since it overwrites the first result.
    p = text.find("// expect error: ");
    if (p != std::string::npos)
        expected = "error " + text.substr(p + 17, text.find('\n', p) - p - 17);
    ASSERT_FALSE(expected.empty()) << "no expect line";
    evalx::Status st;
    EXPECT_EQ(evalx_test::RunText(text, &st), expected) << st.Description();
}

INSTANTIATE_TEST_SUITE_P(Scripts, EvalxScript, testing::ValuesIn(ScriptNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique: "a-b.evx" becomes "a_b" and would clash with "a_b.evx".
                             std::string n = info.param.substr(0, info.param.size() - 4);
                             std::replace_if(
                                 n.begin(), n.end(),
                                 [](char c) {
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return n;
                         });

} // namespace
