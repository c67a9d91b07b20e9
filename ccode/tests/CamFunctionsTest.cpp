// The C functions of CAM types: signatures, token expansion, the function
// bank and the enable states of a CAM.
#include <gtest/gtest.h>

#include "McuTestSupport.h"
#include "ccode/McuCode.h"
#include "foundation/ip_parse.h"

namespace {

// A description from the text of a CCODE: section (after the CCODE: line).
McuProgrammable Description(const std::string& text) {
    // The FUNCTIONS: section has to come last in the text: its end line is added here, directly
    // before ENDCCODE:, and just when the text opens such a section.
    cStdioFileArray reader;
    const bool functions = text.find("FUNCTIONS:\n") != std::string::npos;
    reader.LoadFromText("t.cam",
                        "CCODE:\n" + text + (functions ? "ENDFUNCTIONS:\n" : "") + "ENDCCODE:\n");
    reader.ReadNextLine();
    ip_parse parser;
    McuProgrammable d;
    // An EXPECT, since gtest's ASSERT macros need a function returning void. A description that
    // fails to read is reported with its error text and still returned.
    EXPECT_TRUE(d.ReadCCode(reader, parser)) << d.GetErrorText();
    return d;
}

// The body must be empty or end with a line break, as ENDBODY: is appended directly and has to
// start its own line.
std::string Function(const std::string& signature, const std::string& body) {
    return "FUNCTION: " + signature + "\nBODY:\n" + body + "ENDBODY:\nENDFUNCTION:\n";
}

McuFunctionBank& Bank() {
    return Singleton<McuFunctionBank>::Instance();
}

// RegisterFunctions is given no group, so the name has to be set on the bank first. Find later
// takes the same group name.
void Register(const std::string& group, const McuProgrammable& d) {
    Bank().SetGroupName(group);
    Bank().RegisterFunctions(d);
}

} // namespace

TEST(McuMethod, Signatures) {
    // One row per outcome of the parser. Status 1 is a text without a parenthesis, 2 a parenthesis
    // without a name before it, 3 a list that is not closed, 5 an empty parameter after a comma, 6
    // a missing colon and 7 a missing return type. For rows with a status other than 0 just the
    // status and IsValid are compared.
    struct Case {
        const char* text;
        int status;
        const char* name;
        const char* result;
        std::vector<McuMethod::Parameter> parameters;
    } cases[] = {
        {"  SetGain ( DataType::Byte gain ) : void ;",
         0,
         "SetGain",
         "void",
         {{"DataType::Byte", "gain"}}},
        {"F() : DataType::Frequency", 0, "F", "DataType::Frequency", {}},
        {"F(unsigned char *p, double, long int n):int",
         0,
         "F",
         "int",
         {{"unsigned char", "*p"}, {"double", ""}, {"long int", "n"}}},
        {"", 1, "", "", {}},
        {"NoParenthesis : void", 1, "", "", {}},
        {"  (int a) : void", 2, "", "", {}},
        {"F(int a : void", 3, "F", "", {}},
        {"F(", 3, "F", "", {}},
        {"F(int a, ) : void", 5, "F", "", {}},
        {"F(int a)", 6, "F", "", {}},
        {"F(int a) void", 6, "F", "", {}},
        {"F(int a) : ;", 7, "F", "", {}},
    };
    for (const Case& c : cases) {
        McuMethod m(c.text);
        EXPECT_EQ(m.GetStatus(), c.status) << c.text;
        EXPECT_EQ(m.IsValid(), c.status == 0) << c.text;
        if (c.status == 0) {
            EXPECT_EQ(m.GetName(), c.name) << c.text;
            EXPECT_EQ(m.GetReturnType(), c.result) << c.text;
            // The last word of a parameter is its name and keeps a leading star: "unsigned char
            // *p" gives "unsigned char" and "*p". A single word such as "double" is a type with an
            // empty name.
            EXPECT_EQ(m.GetParameters(), c.parameters) << c.text;
        }
    }
    std::string type, name;
    EXPECT_THROW(McuMethod("F() : void").GetParameter(0, type, name), std::out_of_range);
}

// Follows one function through the steps of a generation: registering, collecting what its body
// refers to, registering output names, then replacing the tokens. The replacement looks names up,
// so it has to come last.
TEST_F(McuTest, FunctionTexts) {
    McuProgrammable d = Description(
        "FUNCTIONS:\n" + Function("Helper() : void", "   x();\n") +
        Function("Worker(int n) : int", "   return n;\n") +
        Function("Main(DataType::Byte v) : void",
                 "   ApiCall::SetCapValue(Component::Cin, v);\n"
                 "   ApiCall::SetCapValue(Component::Cf, v);\n"
                 "   InternalCall::Helper();\n   InternalCall::Helper(); InternalCall::Helper();\n"
                 "   v = InternalCall::Worker(2);\n   ApiCall::Unknown(v);\n"
                 "   InternalCall::Unknown(v);\n   ApiCall::AdjustCap(1.5);\n"
                 "   z = Component::Missing + Component::Cin;\n"
                 "   s = SwitchState::Open; DataType::Chip c;\n") +
        Function("NoCam() : void", "   x();\n"));
    Register("Lib_Type", d);
    McuFunction* main = Bank().Find("Lib_Type", "Main");
    ASSERT_NE(main, nullptr);
    main->CollectInternalCalls();
    main->CollectInternalCalls(); // once in its life
    // Helper is called three times and Worker once, which makes two entries. InternalCall::Unknown
    // matches no function of the type and adds none.
    ASSERT_EQ(main->GetInternalCallCount(), 2);
    EXPECT_EQ(main->GetInternalCall(0)->GetName(), "Helper");
    EXPECT_EQ(main->GetInternalCall(1)->GetName(), "Worker");
    main->CollectComponents();
    // Component names are gathered from the text alone, so Missing is in the set although no such
    // component exists. Cin is used three times and listed once.
    EXPECT_EQ(main->GetComponents(), (std::set<std::string>{"Cf", "Cin", "Missing"}));
    main->CollectApiCalls(Generation().api);
    EXPECT_TRUE(Generation().api.IsRequiredByCam("SetCapValue"));
    // A call is marked as required by its name even when the API has no such function.
    EXPECT_TRUE(Generation().api.IsRequiredByCam("Unknown"));
    EXPECT_FALSE(main->UsesClockApi());

    // The names a generation registers.
    McuNameChecker& names = Generation().names;
    // Starts the names afresh with the prefix that the expected texts below carry.
    names.Reset("kv_", -1);
    for (const char* f : {"Helper", "Worker", "Main", "NoCam"})
        names.MakeOutputName(f, 0, true);
    Generation().dataTypes.RegisterNames();
    Generation().enumerations.RegisterNames();
    Generation().api.RegisterDataNames();
    Generation().api.RegisterCallNames();
    // A type whose component map is empty: every component is not found.
    McuFileType type(Generation(), "Lib\\Type");
    main->PrepareOutput(Generation(), type);
    // The CAM becomes the first parameter, ahead of those in the signature, and DataType:: tokens
    // turn into prefixed type names.
    EXPECT_EQ(main->GetDeclaration(), "void kv_Main(kv_CAM cam, kv_Byte v)");
    const std::vector<std::string> body = main->GetBodyLines();
    // One output line per body line, with the indentation removed. No "(void) cam;" line is added
    // here because the expanded calls use cam.
    ASSERT_EQ(body.size(), 10u);
    EXPECT_EQ(body[0], "kv_SetCapValue(cam, <Not Found: Cin>, v);");
    EXPECT_EQ(body[1], "kv_SetCapValue(cam, <Not Found: Cf>, v);");
    // With no arguments of its own the call gets "cam" without a comma; Worker(2) below becomes
    // "cam, 2".
    EXPECT_EQ(body[2], "kv_Helper(cam);");
    EXPECT_EQ(body[3], "kv_Helper(cam); kv_Helper(cam);");
    EXPECT_EQ(body[4], "v = kv_Worker(cam, 2);");
    // A token that cannot be resolved stays as written, with neither prefix nor CAM argument, and
    // the rest of the body is still expanded.
    EXPECT_EQ(body[5], "ApiCall::Unknown(v);");
    EXPECT_EQ(body[6], "InternalCall::Unknown(v);");
    EXPECT_EQ(body[7], "kv_AdjustCap(1.5);"); // no CAM argument
    EXPECT_EQ(body[8], "z = <Not Found: Missing> + <Not Found: Cin>;");
    EXPECT_EQ(body[9], "s = kv_SwitchState_Open; kv_Chip c;");

    // A body that does not use the CAM says so.
    McuFunction* noCam = Bank().Find("Lib_Type", "NoCam");
    noCam->PrepareOutput(Generation(), type);
    EXPECT_EQ(noCam->GetBodyLines(), (std::vector<std::string>{"(void) cam;", "x();"}));
    EXPECT_EQ(noCam->GetDeclaration(), "void kv_NoCam(kv_CAM cam)");
}

TEST_F(McuTest, FunctionBankNames) {
    // Each type has a Set that clashes with the other types, a function with a name of its own,
    // and a signature without its closing parenthesis.
    auto type = [](const std::string& extra) {
        return Description("FUNCTIONS:\n" + Function("Set() : void", "   a();\n") +
                           Function("Only" + extra + "() : void", "   b();\n") +
                           Function("Bad(int : void", "   c();\n"));
    };
    Register("L_A", type("A"));
    EXPECT_EQ(Bank().Find("L_A", "Set")->GetOutputName(), "Set");
    EXPECT_EQ(Bank().Find("L_A", "Bad"), nullptr); // an invalid signature is skipped
    Register("L_B", type("B"));
    // A clash also renames the function registered earlier: the first Set changes from "Set" to
    // "Set_1". An output name is therefore final just when all types are registered.
    EXPECT_EQ(Bank().Find("L_A", "Set")->GetOutputName(), "Set_1");
    EXPECT_EQ(Bank().Find("L_B", "Set")->GetOutputName(), "Set_2");
    Register("L_C", type("C"));
    Register("L_D", type("D"));
    // The suffixes leave gaps. Each new Set adds the number of earlier ones to the last suffix: 2
    // + 2 = 4 for the third type, 4 + 3 = 7 for the fourth.
    EXPECT_EQ(Bank().Find("L_C", "Set")->GetOutputName(), "Set_4");
    EXPECT_EQ(Bank().Find("L_D", "Set")->GetOutputName(), "Set_7");
    EXPECT_EQ(Bank().Find("L_B", "OnlyB")->GetOutputName(), "OnlyB");
    // A second CAM of a type uses the functions of the first.
    McuFunction* first = Bank().Find("L_A", "Set");
    // Registering a known group changes nothing: the function pointers stay the same and even a
    // new name, Other, is not taken in.
    Register("L_A", Description("FUNCTIONS:\n" + Function("Other() : void", "")));
    EXPECT_EQ(Bank().Find("L_A", "Set"), first);
    EXPECT_EQ(Bank().Find("L_A", "Other"), nullptr);
    // Two functions of one name in one type: the later one is kept.
    Register("L_E", Description("FUNCTIONS:\n" + Function("Twice() : void", "   one();\n") +
                                Function("Twice() : int", "   two();\n")));
    EXPECT_EQ(Bank().Find("L_E", "Twice")->GetReturnType(), "int");

    Bank().Reset();
    EXPECT_EQ(Bank().Find("L_A", "Set"), nullptr);
    Register("L_B", type("B"));
    EXPECT_EQ(Bank().Find("L_B", "Set")->GetOutputName(), "Set"); // counters start again
}

TEST_F(McuTest, EnableStates) {
    McuProgrammable d = Description(
        "CODEGROUP: G\nFUNCTIONSET: Two words\nA // B is off the list\nA Unknown\n"
        "ENDFUNCTIONSET:\nFUNCTIONSET: Other\nC\nENDFUNCTIONSET:\nENDCODEGROUP:\n"
        "CODEGROUP: Empty\nENDCODEGROUP:\nFUNCTIONS:\n" +
        Function("A() : void", "") + Function("B() : void", "") + Function("C() : void", ""));
    // "//" ends a line just when it stands as a word of its own. So "b c" is dropped, "//d" counts
    // as a word, and the line holding nothing but "//" gives no entry.
    EXPECT_EQ(McuCode::SplitFunctionSetText("a // b c\n//d e\n  //\nf"),
              (std::vector<std::string>{"a", "//d", "e", "f"}));
    // Registered ahead of Build, which turns the words of the function sets into functions.
    Register("L_T", d);
    McuCode code;
    code.Build(d);
    // The group without function sets still makes a list.
    ASSERT_EQ(code.GetVariableLists().size(), 2u);
    EXPECT_EQ(code.GetVariableCount(), 0); // no list is current yet
    EXPECT_TRUE(code.GetMethodState(true).GetMap().IsEmpty());
    code.SelectVariableList("G");
    ASSERT_EQ(code.GetVariableCount(), 2);
    const McuVariable* twoWords = code.GetVariable(0);
    EXPECT_EQ(twoWords->GetName(), "Two words");
    ASSERT_EQ(twoWords->GetFunctionCount(), 2); // "A" twice; "B" after "//" is not read
    EXPECT_EQ(twoWords->GetFunction(0)->GetName(), "A");
    EXPECT_EQ(twoWords->GetFunction(1)->GetName(), "A");
    EXPECT_EQ(code.GetVariable(1)->GetFunction(0)->GetName(), "C");
    // False asks for the pairs of all lists, true for those of the current list. Function B is in
    // no set and so has no pair.
    McuMethodState all = code.GetMethodState(false);
    EXPECT_EQ(all.GetCount(), 2u); // (Two words, A) once, (Other, C)
    EXPECT_EQ(all.GetState(), 1);

    // The current list's view gives -1 for a pair without entry.
    McuMethodState state;
    state.SetFunctionState("Two words", "A", 0);
    // The new state replaces the old one as a whole. It holds one pair, so (Other, C), enabled
    // until now, has no entry afterwards.
    code.SetMethodState(state);
    McuMethodState current = code.GetMethodState(true);
    EXPECT_EQ(current.GetFunctionState("Two words", "A"), 0);
    EXPECT_EQ(current.GetFunctionState("Other", "C"), -1);
    EXPECT_EQ(current.GetState(), 2);
    // Selecting an unknown name leaves no list current.
    code.SelectVariableList("Nothing");
    EXPECT_EQ(code.GetCurrentListName(), "");

    // Merging two CAMs' lists of one type into "MergeGroup".
    McuCode second;
    second.Build(d);
    // A list has to be current before the merge, since a McuCode without one shows no variables.
    second.SelectVariableList("G");
    McuCode merged;
    merged.MergeVariables(second, "MergeGroup");
    // Merging the same list again adds nothing: variables and functions are matched by name, which
    // also reduces the double "A" to one.
    merged.MergeVariables(second, "MergeGroup");
    merged.SelectVariableList("MergeGroup");
    ASSERT_EQ(merged.GetVariableCount(), 2);
    EXPECT_EQ(merged.GetVariable(0)->GetFunctionCount(), 1); // each name once
    EXPECT_EQ(merged.GetMethodState(true).GetState(), 1);
}

TEST_F(McuTest, CamsRegisterTheirType) {
    chip* a = AddChip(0, "A", 1);
    CAMg* first = AddCam("CCodeGain.cam", "G1", a);
    CAMg* second = AddCam("CCodeGain.cam", "G2", a);
    auto* c1 = dynamic_cast<McuCode*>(&first->GetMcuCode());
    auto* c2 = dynamic_cast<McuCode*>(&second->GetMcuCode());
    ASSERT_NE(c1, nullptr);
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c1->GetCurrentListName(), "Basic");
    // Both CAMs point at the same function object, because the bank holds one set of functions per
    // type. The group name joins library and type with an underscore.
    EXPECT_EQ(c1->GetVariable(0)->GetFunction(0), c2->GetVariable(0)->GetFunction(0));
    EXPECT_NE(Bank().Find("TestLibrary_TestCCodeGain", "SetGain"), nullptr);
    EXPECT_EQ(McuFileCode::HasEnabledFunctions(*first), true);
}

TEST_F(McuTest, StreamsTakeTheClockForcing) {
    // Reset comes first so that the hook tested is the one installed on the next line.
    Singleton<ConfigDataEnvironment>::Reset();
    InstallMcuCodeGenerator();
    auto& force = Singleton<ConfigDataEnvironment>::Instance().forceChipClocksOn;
    ASSERT_TRUE(force);
    EXPECT_FALSE(force());
    Options().SetForceChipClocksOn(true);
    // The hook reads the option at each call, so a change takes effect without installing it
    // again.
    EXPECT_TRUE(force());
}
