// Interpret, the client, over the real bin/libFormulex.so.
#include "interpreter/client/Interpret.h"

#include "platform/com/KvCom.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Points the component loader at the build's bin folder before a test and clears that setting
// afterwards, so an Interpret or InterpretProgram made in a test body finds the real library. The
// folder is set through a free function and not through the objects under test, so a test that
// changes it, as the missing-library test does, relies on TearDown and the next SetUp to put it
// right again.
class InterpretTest : public testing::Test {
protected:
    // GoogleTest calls this before the test body, so the folder is set before the body constructs
    // its first interpreter. KV_BINARY_DIR has to be a string that the build defines.
    void SetUp() override { KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin"); }
    // Runs also after a fatal assertion has ended the body early, so a changed folder does not
    // carry over into the next test.
    void TearDown() override { KvComSetServerFolder(""); }
};

// StrMake turns the int 10 into a string, so the answer is the text "10" of a string result and
// not a formatted number.
TEST_F(InterpretTest, StartUpCheckReturnsTen) {
    Interpret interpret;
    EXPECT_EQ(interpret.ExecuteText("string answer = StrMake(10);\n return answer;\n"), "10");
    EXPECT_EQ(interpret.GetErrorText(), "");
}

// The client hands back plain text without a type name. A double gets six decimals, and a bool
// becomes "-1" or "0", unlike StrMake(true) inside a program, which makes "1". An empty string
// result is an empty text, while a program that returns nothing answers "ERROR".
TEST_F(InterpretTest, ResultTextsByType) {
    struct Row {
        const char* program;
        const char* text;
    } rows[] = {
        {"return \"text\";", "text"}, {"return 42;", "42"},     {"return -7;", "-7"},
        {"return 2.5;", "2.500000"},  {"return 1 == 1;", "-1"}, {"return 1 == 2;", "0"},
        {"return \"\";", ""},         {"int x = 1;", "ERROR"},
    };
    // One interpreter serves all the rows, so a row also shows that the programs before it left
    // nothing behind that changes its answer.
    Interpret interpret;
    for (const Row& r : rows)
        EXPECT_EQ(interpret.Evaluate(r.program), r.text) << r.program;
    // Checked once after the loop, which is enough because a failure's text outlives later
    // successes: an error in an early row would still show here. The answer "ERROR" with an empty
    // error text therefore means that the program ran but gave no value.
    EXPECT_EQ(interpret.GetErrorText(), ""); // a valueless success sets no error text
}

// The error text is the sentence for the error, a fixed heading, a blank line and then the program
// unchanged, down to its last newline.
TEST_F(InterpretTest, FailureTextEndsWithTheProgram) {
    Interpret interpret;
    std::string program = "int a = 1;\nreturn a + undeclared;\n";
    EXPECT_EQ(interpret.Evaluate(program), "ERROR");
    EXPECT_EQ(interpret.GetErrorText(),
              "Symbol was not declared.  \nEncountered while attempting to interpret:\n\n" +
                  program);
    EXPECT_NE(interpret.GetErrorDescription().find("line 2"), std::string::npos);

    // A later success keeps the failure's text; a later failure replaces it.
    EXPECT_EQ(interpret.Evaluate("return 1;"), "1");
    // A caller must go by the answer "ERROR" and not by a non-empty error text, since the text may
    // belong to an earlier program.
    EXPECT_EQ(interpret.GetErrorText(),
              "Symbol was not declared.  \nEncountered while attempting to interpret:\n\n" +
                  program);
    EXPECT_EQ(interpret.Evaluate("return sqrt(-1.0);"), "ERROR");
    // The sentence with its full stop is 31 characters long. The rest of the text repeats the
    // program and is not compared here.
    EXPECT_EQ(interpret.GetErrorText().substr(0, 31), "Square root of negative number.");
}

// Every declaration form that the CAM code writes in front of its scripts, as it writes it.
TEST_F(InterpretTest, DeclarationTextsOfTheCamCode) {
    // The whole block is compiled in front of the return statement, so one declaration that the
    // language refuses fails the test even if its variable is never read. The last line is a
    // comment, and its newline is what keeps the return statement from becoming part of it.
    const std::string declarations =
        "int NumberOfParameters = 7; \n"
        "double clocka = 1000000;\n"     // DeclareDouble: no decimals from 1000000 on
        "double clockb = 12.50000;\n"    // five decimals for 12.5
        "double clockc = 0.001000000;\n" // nine for 0.001
        "double clockd = 0.000000;\n"    // six for 0
        "double GBW_MHz = 2.500000;\n"
        "string Orientation = \"left\";\n"
        " int firstTime = 1;\n"
        " int coreChoppingOn = 0;\n"
        "int Gain = 3;\n"
        "string wave = \";002;2;10;, 0.5000000 1.0000000\";\n"
        "string wave_load = \"\";\n"
        "int lowpass_available = 1;\n"
        "int TZERO = 1;\n"
        "int CLOCKAPHASE1 = 0;\n"
        "double In_CLOCKA_0 = 0.250000;\n"
        "double count_CLOCKA_1 = 4;\n" // an int set written as a double
        "double C1 = 12.000000;\n"
        "int counter1 = 5;\n"
        " string netlist = \"lowpass\";\n"
        " string who_I_am  = \"KV01 001 Gain\";\n"
        "int loafvar0 = 100.00000000;\n"
        " \n"
        "int simulationRunCount = 1; \n"
        "//CAMg name =  Gain1; \n";
    Interpret interpret;
    // The sum is 1000000 + 12.5 + 0.001 + 4 + 100 + 3 = 1000119.501, written with six decimals.
    // loafvar0 is an int although its initialiser has decimals. Index 1 of wave is its second
    // value, 1.0000000, because the indexes start at 0.
    EXPECT_EQ(interpret.Evaluate(
                  declarations +
                  "return who_I_am + \" \" + netlist + \" \" + Orientation + \" \" +"
                  " StrMake(clocka + clockb + clockc + count_CLOCKA_1 + loafvar0 + Gain) + \" \" +"
                  " StrMake(LutTextGetValue(1, wave));"),
              "KV01 001 Gain lowpass left 1000119.501000 1.000000")
        << interpret.GetErrorText();
}

// DescribeError is called on the class, without an interpreter. Its texts have no full stop; the
// error text of a failed program adds one. Codes outside the table's own range, here 0x80080016
// and 1, fall back to the same text as 0x80080009.
TEST_F(InterpretTest, DescribeErrorTable) {
    struct Row {
        std::uint32_t code;
        const char* text;
    } rows[] = {
        {0x80000008u, "Formulex interpreter failure - Fatal"},
        {0x80004001u, "Not Implemented"},
        {0x80004002u, "No such interface supported"},
        {0x80004003u, "Invalid Pointer"},
        {0x80004004u, "Operation Aborted"},
        {0x80004005u, "Unspecified failure"},
        {0x8000FFFFu, "Unexpected Failure"},
        {0x80070005u, "General access denied error"},
        {0x80070006u, "Invalid handle"},
        {0x8007000Eu, "Failed to allocate necessary memory"},
        {0x80070057u, "One or more arguments are invalid"},
        {0x80080001u, "Formulex Stack error - Fatal"},
        {0x80080002u, "Function argument has incorrect type"},
        {0x80080003u, "Function not defined"},
        {0x80080004u, "Function already defined previously"},
        {0x80080005u, "Invalid file name or cannot access file"},
        {0x80080006u, "Invalid expression"},
        {0x80080007u, "Square root of negative number"},
        {0x80080008u, "General syntax error"},
        {0x80080009u, "Default error case.  Unknown error"},
        {0x8008000Au, "File name is missing"},
        {0x8008000Bu, "No code is available to execute at global scope"},
        {0x8008000Cu, "Symbol was already declared previously"},
        {0x8008000Du, "Symbol was not declared"},
        {0x8008000Eu, "Parameter was declared in the function argument list"},
        {0x8008000Fu, "Data type mismatch"},
        {0x80080010u, "Return data type mismatch"},
        {0x80080011u, "Some function path does not return a value"},
        {0x80080012u, "Formulex data type mismatch - unexpected - fatal"},
        {0x80080013u, "Cannot modify a variable that is passed by reference"},
        {0x80080014u, "Unsupported or incomplete escape sequence exists in the string"},
        {0x80080015u, "Math library function call error"},
        {0x80080016u, "Default error case.  Unknown error"},
        {1u, "Default error case.  Unknown error"},
    };
    // The code is printed in hexadecimal on a mismatch, so that it can be found in the table
    // above.
    for (const Row& r : rows)
        EXPECT_EQ(Interpret::DescribeError(r.code), r.text) << std::hex << r.code;
}

// A library that cannot be loaded shows up as an ordinary failed evaluation, not as an exception
// from the constructor.
TEST_F(InterpretTest, MissingLibraryGivesTheCreationError) {
    auto empty = std::filesystem::temp_directory_path() / "interpret_test_no_formulex";
    // A folder left by an earlier run is no error for create_directories, so the test can be
    // repeated. It must stay empty, or the library might be found after all.
    std::filesystem::create_directories(empty);
    // Replaces the folder from SetUp and has to come before the interpreter is constructed.
    KvComSetServerFolder(empty.string());
    Interpret interpret;
    EXPECT_EQ(interpret.Evaluate("return 1;"), "ERROR");
    // The text is compared whole: unlike a program's own failure, it does not end with the
    // program.
    EXPECT_EQ(interpret.GetErrorText(),
              "C Interpreter creation error\n"
              "A specified class is not registered\n"
              "in the registration database or the type of server you\n"
              "requested in the CLSCTX enumeration is not registered\n"
              "or the values for the server types in the registry are corrupt.\n");
}

} // namespace

// One program compiled once and run with new start values of its globals.
TEST_F(InterpretTest, ACompiledProgramRunsWithNewValues) {
    InterpretProgram program;
    // Compilation must succeed before indexes can be asked for. The %.17g format writes enough
    // digits to tell any two doubles apart, so a value that lost precision on its way in would
    // change the text.
    ASSERT_TRUE(program.Compile("double x;\nint n;\nstring s;\ndouble fixed = 2;\n"
                                "return s + StrMakeF(\"%.17g\", x * n + fixed);"));
    const int x = program.IndexOf("x"), n = program.IndexOf("n"), s = program.IndexOf("s");
    const int fixed = program.IndexOf("fixed");
    ASSERT_GE(x, 0);
    // -1 stands for an unknown name, so an index has to be tested before use.
    EXPECT_EQ(program.IndexOf("missing"), -1);
    EXPECT_EQ(program.Run(), "2") << "globals start at 0 and the empty text";
    ASSERT_TRUE(program.SetDouble(x, 0.1234567890123));
    ASSERT_TRUE(program.SetInt(n, 3));
    ASSERT_TRUE(program.SetText(s, "v="));
    // 0.1234567890123 * 3 + 2 gives 2.3703703670369, whose nearest double prints as shown with 17
    // digits.
    EXPECT_EQ(program.Run(), "v=2.3703703670368999") << "the value reaches the text exactly";
    // The call succeeds, yet the value has no effect: the initialiser of fixed runs again with the
    // program and puts 2 back. Only globals declared without an initialiser can serve as inputs.
    ASSERT_TRUE(program.SetDouble(fixed, 100));
    EXPECT_EQ(program.Run(), "v=2.3703703670368999") << "an initialiser overwrites the value";
    EXPECT_FALSE(program.SetInt(x, 1)) << "a value of another type";
    // The program has four globals, so index 17 names none of them and is refused.
    EXPECT_FALSE(program.SetDouble(17, 1.0));
    // Start values stay set from one run to the next; x, n and s were not set again since the
    // first change.
    EXPECT_EQ(program.Run(), "v=2.3703703670368999") << "a refused value changes nothing";

    InterpretProgram bad;
    EXPECT_FALSE(bad.Compile("return y;"));
    EXPECT_EQ(bad.GetErrorText(),
              "Symbol was not declared.  \nEncountered while attempting to interpret:\n\nreturn y;");
    // Running a program that did not compile is allowed and answers "ERROR".
    EXPECT_EQ(bad.Run(), "ERROR");
    InterpretProgram failing;
    // Here compilation succeeds and the error arises only in Run, because the value of v is not
    // known before. Both kinds of failure are reported through the same GetErrorText.
    ASSERT_TRUE(failing.Compile("double v;\nreturn sqrt(v);"));
    ASSERT_TRUE(failing.SetDouble(failing.IndexOf("v"), -1.0));
    EXPECT_EQ(failing.Run(), "ERROR");
    EXPECT_EQ(failing.GetErrorText().substr(0, 31), "Square root of negative number.");
}
