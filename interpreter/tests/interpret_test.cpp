// Interpret, the client, over the real bin/libFormulex.so.
#include "interpreter/client/Interpret.h"

#include "platform/com/KvCom.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class InterpretTest : public testing::Test {
protected:
    void SetUp() override { KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin"); }
    void TearDown() override { KvComSetServerFolder(""); }
};

TEST_F(InterpretTest, StartUpCheckReturnsTen) {
    Interpret interpret;
    EXPECT_EQ(interpret.ExecuteText("string answer = StrMake(10);\n return answer;\n"), "10");
    EXPECT_EQ(interpret.GetErrorText(), "");
}

TEST_F(InterpretTest, ResultTextsByType) {
    struct Row {
        const char* program;
        const char* text;
    } rows[] = {
        {"return \"text\";", "text"},   {"return 42;", "42"},        {"return -7;", "-7"},
        {"return 2.5;", "2.500000"},    {"return 1 == 1;", "-1"},    {"return 1 == 2;", "0"},
        {"return \"\";", ""},           {"int x = 1;", "ERROR"},
    };
    Interpret interpret;
    for (const Row& r : rows)
        EXPECT_EQ(interpret.Evaluate(r.program), r.text) << r.program;
    EXPECT_EQ(interpret.GetErrorText(), ""); // a valueless success sets no error text
}

TEST_F(InterpretTest, FailureTextEndsWithTheProgram) {
    Interpret interpret;
    std::string program = "int a = 1;\nreturn a + undeclared;\n";
    EXPECT_EQ(interpret.Evaluate(program), "ERROR");
    EXPECT_EQ(interpret.GetErrorText(),
              "Symbol was not declared.  \nEncountered while attempting to interpret:\n\n" + program);
    EXPECT_NE(interpret.GetErrorDescription().find("line 2"), std::string::npos);

    // A later success keeps the failure's text; a later failure replaces it.
    EXPECT_EQ(interpret.Evaluate("return 1;"), "1");
    EXPECT_EQ(interpret.GetErrorText(),
              "Symbol was not declared.  \nEncountered while attempting to interpret:\n\n" + program);
    EXPECT_EQ(interpret.Evaluate("return sqrt(-1.0);"), "ERROR");
    EXPECT_EQ(interpret.GetErrorText().substr(0, 31), "Square root of negative number.");
}

TEST_F(InterpretTest, DeclarationTextsOfTheCamCode) {
    Interpret interpret;
    EXPECT_EQ(interpret.Evaluate(" int firstTime = 1;\nint loafvar0 = 100.00000000;\n"
                                 " string who_I_am  = \"KV01 001 Gain\";\n"
                                 "double In_CLOCKA_0 = 0;\n"
                                 "int NumberOfParameters = 3; \nint simulationRunCount = 1; \n"
                                 "//CAMg name =  Gain1; \n"
                                 "return who_I_am + \" \" + StrMake(firstTime + loafvar0);"),
              "KV01 001 Gain 101");
}

TEST_F(InterpretTest, DescribeErrorTable) {
    EXPECT_EQ(Interpret::DescribeError(0x80080001u), "Formulex Stack error - Fatal");
    EXPECT_EQ(Interpret::DescribeError(0x80080015u), "Math library function call error");
    EXPECT_EQ(Interpret::DescribeError(0x8000FFFFu), "Unexpected Failure");
    EXPECT_EQ(Interpret::DescribeError(0x80080009u), "Default error case.  Unknown error");
    EXPECT_EQ(Interpret::DescribeError(1u), "Default error case.  Unknown error");
}

TEST_F(InterpretTest, MissingLibraryGivesTheCreationError) {
    auto empty = std::filesystem::temp_directory_path() / "interpret_test_no_formulex";
    std::filesystem::create_directories(empty);
    KvComSetServerFolder(empty.string());
    Interpret interpret;
    EXPECT_EQ(interpret.Evaluate("return 1;"), "ERROR");
    EXPECT_EQ(interpret.GetErrorText(),
              "C Interpreter creation error\n"
              "A specified class is not registered\n"
              "in the registration database or the type of server you\n"
              "requested in the CLSCTX enumeration is not registered\n"
              "or the values for the server types in the registry are corrupt.\n");
}

} // namespace
