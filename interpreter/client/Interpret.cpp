// Interpret: creating the interpreter, running a program, turning its value into text.
#include "interpreter/client/Interpret.h"

#include "interpreter/FormulexCodes.h"
#include "interpreter/FormulexInterfaces.h"

#include <cstdio>

namespace {

std::string CreationErrorText(HRESULT hr) {
    std::string text = "C Interpreter creation error\n";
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
    case VT_R8: {
        int n = std::snprintf(buf, sizeof buf, "%f", result.dblVal);
        if (n < static_cast<int>(sizeof buf))
            return buf;
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(big.data(), big.size(), "%f", result.dblVal);
        big.resize(static_cast<std::size_t>(n));
        return big;
    }
    case VT_BSTR: {
        std::string text = result.bstrVal
                               ? TextFromBstr(static_cast<const OLECHAR*>(result.bstrVal))
                               : std::string();
        VariantClear(&result);
        return text;
    }
    case VT_BOOL:
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(result.boolVal));
        return buf;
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
        errorDescription.clear();
        return "ERROR";
    }
    // The Program's IDispatch is its dual IProgram interface.
    IProgram* program = static_cast<IProgram*>(dispatch);
    BSTR text = BstrFromText(programText);
    hr = text ? program->ExecuteDirect(text, &result) : E_OUTOFMEMORY;
    program->Release();
    SysFreeString(text);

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
