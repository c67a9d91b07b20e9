// Interpret: creating the interpreter, running a program, turning its value into text.
#include "interpreter/client/Interpret.h"

#include "foundation/CFormat.h"
#include "interpreter/FormulexCodes.h"
#include "interpreter/FormulexInterfaces.h"

#include <cstdio>

namespace {

// Runs program texts on Formulex Program objects and turns results and failures into text.
// Evaluate makes a Program, runs one text through ExecuteDirect and releases it, while
// InterpretProgram keeps the Program that Compile made, so that values given to SetInt, SetDouble
// or SetText reach the next Run. Both paths end in ResultText, where an empty VARIANT becomes
// "ERROR". When a compile or run fails, the thread's error description is taken, copied and
// reported again.
std::string CreationErrorText(HRESULT hr) {
    std::string text = "C Interpreter creation error\n";
    // HRESULT is signed and failure codes have the top bit set, so the cast lets them match the
    // unsigned case labels.
    switch (static_cast<std::uint32_t>(hr)) {
    case 0x80004002u: // E_NOINTERFACE
        text += "The specified class does not implement the requested\n";
        text += "interface, or the controlling IUnknown does not\n";
        text += "expose the requested interface.\n";
        break;
    case 0x80040110u: // CLASS_E_NOAGGREGATION
        text += "This class cannot be created as part of an aggregate.";
        break;
    case 0x80040154u: // REGDB_E_CLASSNOTREG
        text += "A specified class is not registered\n";
        text += "in the registration database or the type of server you\n";
        text += "requested in the CLSCTX enumeration is not registered\n";
        text += "or the values for the server types in the registry are corrupt.\n";
        break;
    // Also reached when creation reported success but gave no object.
    default:
        text += "Unknown error";
        break;
    }
    return text;
}

// Stops at the first NUL, as "%s" does; EvalX strings hold none.
std::string ResultText(VARIANT& result) {
    char buf[512];
    switch (result.vt) {
    case VT_I4:
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(result.lVal));
        return buf;
    case VT_R8:
        return CFormat("%f", result.dblVal);
    case VT_BSTR: {
        std::string text = result.bstrVal
                               ? TextFromBstr(static_cast<const OLECHAR*>(result.bstrVal))
                               : std::string();
        // The text is already copied into a std::string, so the BSTR that the run handed over is
        // freed here.
        VariantClear(&result);
        return text;
    }
    case VT_BOOL:
        // VARIANT_TRUE is -1, so true gives "-1" and false gives "0".
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(result.boolVal));
        return buf;
    // VT_EMPTY lands here: a failed run leaves the VARIANT empty, and a program that returns
    // nothing succeeds with an empty one.
    default:
        VariantClear(&result);
        return "ERROR";
    }
}

} // namespace

std::string Interpret::DescribeError(std::uint32_t code) {
    const char* message = formulex::CodeMessage(code);
    return message ? message : "Default error case.  Unknown error";
}

std::string Interpret::Evaluate(std::string programText) {
    VARIANT result;
    VariantInit(&result);

    IDispatch* dispatch = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_Program, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&dispatch));
    if (FAILED(hr) || !dispatch) {
        errorText = CreationErrorText(hr);
        // Clears the description of an earlier failure, which would otherwise stand beside this
        // creation error.
        errorDescription.clear();
        return "ERROR";
    }
    // The Program's IDispatch is its dual IProgram interface.
    IProgram* program = static_cast<IProgram*>(dispatch);
    BSTR text = BstrFromText(programText);
    // A null BSTR means the text could not be allocated; it takes the same failure path as a
    // program that did not run.
    hr = text ? program->ExecuteDirect(text, &result) : E_OUTOFMEMORY;
    program->Release();
    SysFreeString(text);

    // Anything but S_OK counts as a failure here, other success codes included.
    if (hr != S_OK) {
        errorText = DescribeError(static_cast<std::uint32_t>(hr)) +
                    ".  \nEncountered while attempting to interpret:\n\n" + programText;
        // Leave the thread's error information as the interpreter left it, for callers
        // that read it themselves; keep a copy here.
        std::string source;
        errorDescription = KvTakeErrorDescription(&source);
        if (!errorDescription.empty())
            KvReportError(hr, IID_IProgram, source, errorDescription);
    }
    return ResultText(result);
}

// ---- InterpretProgram ---------------------------------------------------------------

InterpretProgram::~InterpretProgram() {
    Release();
}

// May be called repeatedly, since the pointer is null afterwards. The name table goes too, because
// its indexes belong to the released program.
void InterpretProgram::Release() {
    if (program)
        program->Release();
    program = nullptr;
    globals.clear();
}

// Needs text to be set already, as the message quotes it. Taking the description removes it from
// the thread, so it is reported again with the same source for callers that read it themselves.
void InterpretProgram::SetFailure(std::uint32_t code) {
    errorText = Interpret::DescribeError(code) +
                ".  \nEncountered while attempting to interpret:\n\n" + text;
    std::string source;
    errorDescription = KvTakeErrorDescription(&source);
    if (!errorDescription.empty())
        KvReportError(static_cast<HRESULT>(code), IID_IProgram, source, errorDescription);
}

bool InterpretProgram::Compile(const std::string& programText) {
    // The old program goes first, so a failed Compile leaves IsCompiled false instead of keeping
    // the previous program.
    Release();
    text = programText;
    IDispatch* dispatch = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_Program, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&dispatch));
    if (FAILED(hr) || !dispatch) {
        errorText = CreationErrorText(hr);
        errorDescription.clear();
        return false;
    }
    IProgram* p = static_cast<IProgram*>(dispatch);
    BSTR b = BstrFromText(text);
    hr = b ? p->put_Text(b) : E_OUTOFMEMORY;
    SysFreeString(b);
    if (hr == S_OK)
        hr = p->Compile();
    if (hr != S_OK) {
        // The error information is kept per thread, so SetFailure can still read it after the
        // object is released.
        p->Release();
        SetFailure(static_cast<std::uint32_t>(hr));
        return false;
    }
    // Run needs only the returned value and nothing here reads the globals back, so each Execute
    // can skip copying them.
    p->put_KeepVariables(VARIANT_FALSE);
    IVariables* variables = nullptr;
    if (p->get_Variables(&variables) == S_OK && variables) {
        LONG count = 0;
        variables->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            IVariable* v = nullptr;
            if (variables->get_Item(i, &v) != S_OK || !v)
                continue;
            BSTR name = nullptr;
            // The position in Variables is the index that SetVariableValue expects. For "int a;
            // double b;" the table holds a as 0 and b as 1.
            if (v->get_Name(&name) == S_OK && name)
                globals.emplace(TextFromBstr(static_cast<const OLECHAR*>(name)),
                                static_cast<int>(i));
            SysFreeString(name);
            v->Release();
        }
        variables->Release();
    }
    // Stored only after compiling and indexing are done; from here Release owns the reference.
    program = p;
    return true;
}

int InterpretProgram::IndexOf(const std::string& name) const {
    const auto it = globals.find(name);
    // The setters refuse a negative index, so the -1 for an unknown name can be passed straight on
    // and gives false.
    return it == globals.end() ? -1 : it->second;
}

bool InterpretProgram::SetInt(int index, int value) {
    if (!program || index < 0)
        return false;
    VARIANT v;
    VariantInit(&v);
    // The tag must match the declared type: an int offered to a double global is refused, not
    // converted.
    v.vt = VT_I4;
    v.lVal = value;
    return program->SetVariableValue(index, &v) == S_OK;
}

bool InterpretProgram::SetDouble(int index, double value) {
    if (!program || index < 0)
        return false;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return program->SetVariableValue(index, &v) == S_OK;
}

bool InterpretProgram::SetText(int index, const std::string& value) {
    if (!program || index < 0)
        return false;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = BstrFromText(value);
    const bool ok = v.bstrVal && program->SetVariableValue(index, &v) == S_OK;
    // Frees the string whether or not the value was accepted; the VARIANT built here owns it.
    VariantClear(&v);
    return ok;
}

std::string InterpretProgram::Run() {
    if (!program) {
        // After a failed Compile the text already holds the reason, which is kept.
        if (errorText.empty())
            errorText = "The program is not compiled.";
        return "ERROR";
    }
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = program->Execute(&result);
    // result is still empty after a failure, so ResultText below returns "ERROR".
    if (hr != S_OK)
        SetFailure(static_cast<std::uint32_t>(hr));
    return ResultText(result);
}
