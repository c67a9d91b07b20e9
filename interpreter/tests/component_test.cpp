// The Formulex component through the real bin/libFormulex.so: creation, ExecuteDirect,
// results and error information, .Fmx files, the Functions and Variables collections.
#include "interpreter/FormulexCodes.h"
#include "interpreter/FormulexInterfaces.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

namespace {

// Exercises the built libFormulex.so through its COM-like interfaces, both by direct calls and by
// dispatch id. The fixture points the server folder at the build's bin directory and creates a new
// Program for each test, and Run wraps a text in a BSTR for ExecuteDirect. Tests that provoke
// failures with error information take it afterwards, so that it does not stay on the thread. Two
// tests also open the library itself to call its exported functions.
class FormulexComponent : public testing::Test {
protected:
    void SetUp() override {
        // Must come before CoCreateInstance, which looks for the component's library in this
        // folder.
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        ASSERT_EQ(CoCreateInstance(CLSID_Program, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   program.PutVoid()),
                  S_OK);
    }
    void TearDown() override { KvComSetServerFolder(""); }

    HRESULT Run(const std::string& text, VARIANT* result) {
        BStr t(text);
        return program->ExecuteDirect(t.Get(), result);
    }

    // Filled through a request for IID_IDispatch, which works because the Program's IDispatch is
    // its dual IProgram interface.
    ComPtr<IProgram> program;
};

// One VARIANT serves all the runs. Int, double and bool results own no memory and can be
// overwritten, but the string must be cleared before the next run, because ExecuteDirect does not
// free what the VARIANT held.
TEST_F(FormulexComponent, ResultVariantsByType) {
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(Run("return 6 * 7;", &v), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 42);
    ASSERT_EQ(Run("return 2.5;", &v), S_OK);
    EXPECT_EQ(v.vt, VT_R8);
    EXPECT_EQ(v.dblVal, 2.5);
    ASSERT_EQ(Run("return 1 < 2;", &v), S_OK);
    EXPECT_EQ(v.vt, VT_BOOL);
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);
    ASSERT_EQ(Run("string answer = StrMake(10);\n return answer;\n", &v), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(TextFromBstr(v.bstrVal, SysStringLen(v.bstrVal)), "10");
    VariantClear(&v);
    // A program without a return statement still succeeds; it just has no value to give.
    ASSERT_EQ(Run("int x = 1;", &v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

// With its library in the server folder, only the class of the table is served; the library
// agrees to be unloaded once no object of it is alive.
TEST_F(FormulexComponent, OnlyItsClassIsServedAndItUnloadsWhenNoObjectLives) {
    CLSID other = CLSID_Program;
    // Changes one bit of the last byte, 0x11 to 0x10, which makes a class id the library does not
    // serve.
    other.Data4[7] ^= 1;
    // A non-null start value, so that the null check below proves the failed call cleared the
    // pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    const std::string path = std::string(KV_BINARY_DIR) + "/bin/libFormulex.so";
    // RTLD_NOLOAD gives a handle only if the library is already loaded, as it is since SetUp
    // created an object from it. The handle counts as a reference of its own and needs the dlclose
    // at the end.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto canUnloadNow = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_NE(canUnloadNow, nullptr);
    // The fixture's Program is still alive, so the library must refuse; once it is reset, no
    // object is left and the answer turns to S_OK.
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    program.Reset();
    EXPECT_EQ(canUnloadNow(), S_OK);
    dlclose(library);
}

TEST_F(FormulexComponent, FailureLeavesTheVariantAndReportsErrorInfo) {
    VARIANT v;
    VariantInit(&v);
    // A recognisable value that must survive the failed run, since a failure leaves *result as it
    // was.
    v.vt = VT_I4;
    v.lVal = 1234;
    EXPECT_EQ(static_cast<std::uint32_t>(Run("int a = 1;\nreturn a + b;", &v)), 0x8008000Du);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 1234);
    std::string source;
    // Lines and columns count from 1: in "return a + b;" the b is the twelfth character of the
    // second line.
    EXPECT_EQ(KvTakeErrorDescription(&source), "Symbol was not declared at line 2, column 12: 'b'");
    EXPECT_EQ(source, "Formulex");
    EXPECT_EQ(program->ExecuteDirect(nullptr, nullptr), E_POINTER);
    // Drops any error information left by the call above, so that later code on this thread does
    // not find it.
    KvTakeErrorDescription();
}

TEST_F(FormulexComponent, FmxFilesLoadAndSave) {
    // A null path counts as a missing name and has its own code, distinct from the one for a file
    // that cannot be read.
    EXPECT_EQ(static_cast<std::uint32_t>(program->LoadFile(nullptr)), 0x8008000Au);
    BStr missing("/nonexistent/folder/none.Fmx");
    EXPECT_EQ(static_cast<std::uint32_t>(program->LoadFile(missing.Get())), 0x80080005u);
    EXPECT_NE(KvTakeErrorDescription().find("Invalid file name or cannot access file"),
              std::string::npos);

    auto dir = std::filesystem::temp_directory_path() / "formulex_component_test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "answer.Fmx").string();
    BStr text("return \"from file\";");
    ASSERT_EQ(program->put_Text(text.Get()), S_OK);
    BStr p(path);
    ASSERT_EQ(program->SaveFile(p.Get()), S_OK);
    // Empties the text between saving and loading, so the result below can only come from the
    // file. A null BSTR is accepted as a text.
    ASSERT_EQ(program->put_Text(nullptr), S_OK);
    ASSERT_EQ(program->LoadFile(p.Get()), S_OK);
    VARIANT v;
    VariantInit(&v);
    // No Compile call is needed after LoadFile, because Execute compiles when it has to.
    ASSERT_EQ(program->Execute(&v), S_OK);
    EXPECT_EQ(TextFromBstr(v.bstrVal, SysStringLen(v.bstrVal)), "from file");
    VariantClear(&v);
    // A folder exists but cannot be read as a program, and gives the same code as a missing file.
    BStr folder(dir.string());
    EXPECT_EQ(static_cast<std::uint32_t>(program->LoadFile(folder.Get())), 0x80080005u);
    KvTakeErrorDescription();
    std::filesystem::remove_all(dir);
}

TEST_F(FormulexComponent, ListsWhatTheProgramDeclared) {
    VARIANT v;
    VariantInit(&v);
    // scale takes gain by reference, so the run changes it from 2 to 2 * 3 = 6. The value read
    // back later is therefore the final one, not the initial one.
    ASSERT_EQ(Run("double gain = 2;\nstring name = \"G\";\n"
                  "void scale(double& x, int by) { x = x * by; }\nscale(gain, 3);\nreturn 0;",
                  &v),
              S_OK);
    ComPtr<IFunctions> functions;
    ASSERT_EQ(program->get_Functions(functions.Put()), S_OK);
    LONG count = 0;
    functions->get_Count(&count);
    ASSERT_EQ(count, 1);
    ComPtr<IFunction> f;
    ASSERT_EQ(functions->get_Item(0, f.Put()), S_OK);
    BStr name, type;
    f->get_Name(name.Put());
    f->get_ReturnType(type.Put());
    EXPECT_EQ(name.Text(), "scale");
    EXPECT_EQ(type.Text(), "void");
    VARIANT_BOOL byRef = VARIANT_FALSE;
    f->get_ParameterByRef(0, &byRef);
    EXPECT_EQ(byRef, VARIANT_TRUE);
    // With one function the only valid index is 0, so 1 is just past the end.
    EXPECT_EQ(functions->get_Item(1, f.Put()), E_INVALIDARG);

    ComPtr<IVariables> variables;
    ASSERT_EQ(program->get_Variables(variables.Put()), S_OK);
    variables->get_Count(&count);
    // Only the globals gain and name count; the parameters x and by do not.
    ASSERT_EQ(count, 2);
    ComPtr<IVariable> var;
    ASSERT_EQ(variables->get_Item(0, var.Put()), S_OK);
    var->get_Name(name.Put());
    var->get_Type(type.Put());
    // v can be reused without clearing, as it holds only the int 0 that the program returned.
    ASSERT_EQ(var->get_Value(&v), S_OK);
    EXPECT_EQ(name.Text(), "gain");
    EXPECT_EQ(type.Text(), "double");
    EXPECT_EQ(v.vt, VT_R8);
    EXPECT_EQ(v.dblVal, 6.0);
}

TEST_F(FormulexComponent, LateBoundExecuteDirectAndStepLimit) {
    // The ids come back in the order of the names: ids[0] is ExecuteDirect (6) and ids[1] is
    // StepLimit (7).
    const OLECHAR* names[] = {u"ExecuteDirect", u"StepLimit"};
    DISPID ids[2];
    ASSERT_EQ(program->GetIDsOfNames(names, 2, ids), S_OK);
    VARIANT arg, result;
    VariantInit(&result);
    arg.vt = VT_I4;
    // A limit this small stops the endless loop below almost at once, as every iteration charges
    // the length of the loop's code.
    arg.lVal = 50;
    DISPPARAMS put{&arg, 1};
    ASSERT_EQ(program->Invoke(ids[1], DISPATCH_PROPERTYPUT, &put, nullptr), S_OK);
    arg.vt = VT_BSTR;
    arg.bstrVal = BstrFromText("int i = 0; while (true) i++;");
    DISPPARAMS call{&arg, 1};
    EXPECT_EQ(program->Invoke(ids[0], DISPATCH_METHOD, &call, &result), E_ABORT);
    KvTakeErrorDescription();
    // Frees the first program text before arg is given another.
    VariantClear(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = BstrFromText("return 3;");
    // call points at arg and so passes the new text. The limit of 50 still applies, but this
    // program has no loop or call to charge.
    ASSERT_EQ(program->Invoke(ids[0], DISPATCH_METHOD, &call, &result), S_OK);
    EXPECT_EQ(result.lVal, 3);
    VariantClear(&arg);
}

TEST_F(FormulexComponent, RefusesAggregationAndUnknownInterfaces) {
    // Any non-null outer object asks for aggregation; the Program's own IUnknown serves as one.
    ComPtr<IUnknown> outer;
    ASSERT_EQ(program->QueryInterface(IID_IUnknown, outer.PutVoid()), S_OK);
    IDispatch* aggregated = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Program, outer.Get(), CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&aggregated)),
              CLASS_E_NOAGGREGATION);
    IUnknown* other = nullptr;
    // The class exists but its object does not implement IErrorInfo, so the refusal concerns the
    // interface, not the class.
    EXPECT_EQ(CoCreateInstance(CLSID_Program, nullptr, CLSCTX_INPROC_SERVER, IID_IErrorInfo,
                               reinterpret_cast<void**>(&other)),
              E_NOINTERFACE);
}

// Asks the class factory and the Program for each other's interfaces as well as their own.
// IFunctions is refused too: the collection is a separate object, reached through get_Functions.
TEST_F(FormulexComponent, EachObjectAnswersToItsOwnInterfacesOnly) {
    const std::string path = std::string(KV_BINARY_DIR) + "/bin/libFormulex.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    const struct {
        const char* what;
        bool factory; // the class factory, else the program
        const IID* iid;
        HRESULT hr;
    } cases[] = {
        {"factory IUnknown", true, &IID_IUnknown, S_OK},
        {"factory IClassFactory", true, &IID_IClassFactory, S_OK},
        {"factory IDispatch", true, &IID_IDispatch, E_NOINTERFACE},
        {"factory IProgram", true, &IID_IProgram, E_NOINTERFACE},
        {"program IUnknown", false, &IID_IUnknown, S_OK},
        {"program IDispatch", false, &IID_IDispatch, S_OK},
        {"program IProgram", false, &IID_IProgram, S_OK},
        {"program IClassFactory", false, &IID_IClassFactory, E_NOINTERFACE},
        {"program IFunctions", false, &IID_IFunctions, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        // Starts non-null in every row, so a refused request must be seen to write null.
        void* object = reinterpret_cast<void*>(1);
        const HRESULT hr = c.factory ? getClassObject(CLSID_Program, *c.iid, &object)
                                     : program->QueryInterface(*c.iid, &object);
        EXPECT_EQ(hr, c.hr) << c.what;
        // Holds both ways: a pointer on success, null on failure.
        EXPECT_EQ(object == nullptr, c.hr != S_OK) << c.what;
        // Each granted interface carries a reference, which is given back here before the library
        // handle is closed.
        if (hr == S_OK)
            static_cast<IUnknown*>(object)->Release();
    }
    dlclose(library);
}

} // namespace
