// The Formulex component (bin/libFormulex.so): the Program object and its Functions and
// Variables collections over the EvalX compiler and machine, its class factory and the
// library's entry point DllGetClassObject.
//
// Every failure leaves this thread's error information: source "Formulex", the
// description from the interpreter's status (message, line and column, detail).
#include "interpreter/EvalxCompiler.h"
#include "interpreter/EvalxMachine.h"
#include "interpreter/FmxFile.h"
#include "interpreter/FormulexCodes.h"
#include "interpreter/FormulexInterfaces.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Exposes the compiler and the machine as COM objects. A client gets a factory from
// DllGetClassObject and a Program from the factory; the program keeps its text, the compiled
// declarations and any start values, and compiles on demand when it is run. New text drops the
// compiled state, so start values have to be set between Compile and Execute. The collections
// share ownership of declarations that are not changed once published, so they stay valid after
// the program is recompiled or released. The counter here covers dual objects and server locks and
// decides what DllCanUnloadNow answers.
std::atomic<long> g_objects{0}; // live objects and locks, for a server that wants to know

HRESULT Fail(HRESULT hr, const std::string& description) {
    return KvReportError(hr, IID_IProgram, "Formulex", description);
}

// The status code is passed on with its bits unchanged, so the table's value, such as 0x80080006
// for an invalid expression, serves as the HRESULT.
HRESULT FailStatus(const evalx::Status& st) {
    return Fail(static_cast<HRESULT>(st.code), st.Description());
}

// Hands the caller a new BSTR to free. A null from BstrFromText is taken as lack of memory, and
// *out is then null as well.
HRESULT GiveText(const std::string& text, BSTR* out) {
    if (!out)
        return E_POINTER;
    *out = BstrFromText(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Reference counting and QueryInterface for an object of one interface I, which answers to
// IID_IUnknown and to what Answers() accepts. The object starts with one reference and
// deletes itself when the last one is released.
template <class I> class CountedObject : public I {
public:
    // Success adds a reference that the caller must release; a refused interface sets *object to
    // null and leaves the count alone.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || Answers(iid)) {
            *object = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because refs_ no longer exists after the delete. The atomic
        // decrement lets just one of several releasing threads see 0.
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    // Protected, so that outside code has to go through Release; virtual, so that the delete there
    // also runs ~DualObject, which lowers g_objects.
    virtual ~CountedObject() = default;
    virtual bool Answers(REFIID iid) const = 0;

private:
    std::atomic<ULONG> refs_{1};
};

// An object with one dual interface I (also IDispatch), counted among the live objects.
template <class I> class DualObject : public CountedObject<I> {
public:
    DualObject(const IID& iid) : iid_(iid) { ++g_objects; }
    ~DualObject() override { --g_objects; }
    // Objects that do not override this pair offer no late binding; Program replaces both.
    HRESULT GetIDsOfNames(const OLECHAR* const*, UINT, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, WORD, DISPPARAMS*, VARIANT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    bool Answers(REFIID iid) const override { return iid == IID_IDispatch || iid == iid_; }

    IID iid_;
};

// What a compiled program declared; shared by the collections handed out.
struct Declarations {
    // Set by both places that build a Declarations, Compile and Execute, so Variables and Variable
    // use it without a null check.
    std::shared_ptr<const evalx::Code> code;
    // Indexed like code->globals. A later run publishes a new Declarations instead of writing
    // here, because Variables and Variable objects may still be reading this one.
    std::vector<evalx::Value> values; // empty before a successful run
};

class Function final : public DualObject<IFunction> {
public:
    // f_ is bound through code_ because the move has emptied the parameter. This works only while
    // code_ is declared before f_, since members are initialized in declaration order.
    Function(std::shared_ptr<const evalx::Code> code, std::size_t index)
        : DualObject(IID_IFunction), code_(std::move(code)), f_(code_->functions[index]) {}
    HRESULT get_Name(BSTR* name) override { return GiveText(f_.name, name); }
    HRESULT get_ReturnType(BSTR* type) override {
        return GiveText(evalx::TypeName(f_.returnType), type);
    }
    HRESULT get_ParameterCount(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(f_.params.size());
        return S_OK;
    }
    HRESULT get_ParameterName(LONG index, BSTR* name) override {
        // The sign is tested before the cast, as -1 would turn into a huge size_t. With two
        // parameters, 0 and 1 pass and 2 is refused.
        if (index < 0 || static_cast<std::size_t>(index) >= f_.params.size())
            return E_INVALIDARG;
        return GiveText(f_.params[static_cast<std::size_t>(index)].name, name);
    }
    HRESULT get_ParameterType(LONG index, BSTR* type) override {
        if (index < 0 || static_cast<std::size_t>(index) >= f_.params.size())
            return E_INVALIDARG;
        return GiveText(evalx::TypeName(f_.params[static_cast<std::size_t>(index)].type), type);
    }
    HRESULT get_ParameterByRef(LONG index, VARIANT_BOOL* byRef) override {
        if (!byRef)
            return E_POINTER;
        if (index < 0 || static_cast<std::size_t>(index) >= f_.params.size())
            return E_INVALIDARG;
        *byRef = f_.params[static_cast<std::size_t>(index)].byRef ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    std::shared_ptr<const evalx::Code> code_;
    // Points into the Code that code_ keeps alive, so the two members belong together.
    const evalx::Function& f_;
};

class Functions final : public DualObject<IFunctions> {
public:
    explicit Functions(std::shared_ptr<const evalx::Code> code)
        : DualObject(IID_IFunctions), code_(std::move(code)) {}
    HRESULT get_Count(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(code_->functions.size() - 1); // not the global code
        return S_OK;
    }
    HRESULT get_Item(LONG index, IFunction** function) override {
        if (!function)
            return E_POINTER;
        *function = nullptr;
        // Entry 0 is the global code, so item i is entry i + 1. With three entries get_Count gives
        // 2, items 0 and 1 are entries 1 and 2, and item 2 is refused because 2 + 1 >= 3.
        if (index < 0 || static_cast<std::size_t>(index) + 1 >= code_->functions.size())
            return E_INVALIDARG;
        *function = new (std::nothrow) Function(code_, static_cast<std::size_t>(index) + 1);
        return *function ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::shared_ptr<const evalx::Code> code_;
};

class Variable final : public DualObject<IVariable> {
public:
    Variable(std::shared_ptr<const Declarations> d, std::size_t index)
        : DualObject(IID_IVariable), d_(std::move(d)), index_(index) {}
    HRESULT get_Name(BSTR* name) override { return GiveText(d_->code->globals[index_].name, name); }
    HRESULT get_Type(BSTR* type) override {
        return GiveText(evalx::TypeName(d_->code->globals[index_].type), type);
    }
    HRESULT get_Value(VARIANT* value) override;

private:
    // Holding the whole Declarations keeps name, type and value from the same compilation, even
    // after the program has run again or been given other text.
    std::shared_ptr<const Declarations> d_;
    std::size_t index_;
};

class Variables final : public DualObject<IVariables> {
public:
    explicit Variables(std::shared_ptr<const Declarations> d)
        : DualObject(IID_IVariables), d_(std::move(d)) {}
    HRESULT get_Count(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(d_->code->globals.size());
        return S_OK;
    }
    HRESULT get_Item(LONG index, IVariable** variable) override {
        if (!variable)
            return E_POINTER;
        *variable = nullptr;
        if (index < 0 || static_cast<std::size_t>(index) >= d_->code->globals.size())
            return E_INVALIDARG;
        *variable = new (std::nothrow) Variable(d_, static_cast<std::size_t>(index));
        return *variable ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::shared_ptr<const Declarations> d_;
};

// A value of the machine as a VARIANT; false when the value has no VARIANT form.
bool ToVariant(const evalx::Value& v, VARIANT* out) {
    switch (v.type) {
    case evalx::Type::Int:
        out->vt = VT_I4;
        out->lVal = v.i;
        return true;
    case evalx::Type::Double:
        out->vt = VT_R8;
        out->dblVal = v.d;
        return true;
    case evalx::Type::Bool:
        out->vt = VT_BOOL;
        // VARIANT_TRUE is -1, so the machine's truth value has to be mapped and cannot be copied.
        out->boolVal = v.i ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case evalx::Type::String:
        out->vt = VT_BSTR;
        out->bstrVal = BstrFromText(v.s);
        // On a failed allocation vt is already VT_BSTR with a null string; both callers then
        // discard their local variant.
        return out->bstrVal != nullptr;
    // Leaves *out untouched. Execute tests for Void before it calls, so that a program without a
    // result is not reported as out of memory.
    case evalx::Type::Void:
        break;
    }
    return false;
}

HRESULT Variable::get_Value(VARIANT* value) {
    if (!value)
        return E_POINTER;
    VARIANT v;
    VariantInit(&v);
    // Before a kept run values is empty, so the test on index_ fails and the caller gets VT_EMPTY
    // with S_OK. For a global that has a value, a false from ToVariant is reported as lack of
    // memory.
    if (index_ < d_->values.size() && !ToVariant(d_->values[index_], &v))
        return E_OUTOFMEMORY;
    *value = v; // an out value: whatever the variant held is the caller's
    return S_OK;
}

// Ties three pieces of state together: decl_ is either null or compiled from the current text_,
// and initial_ is indexed by the globals of decl_. Whatever replaces the text must therefore reset
// both.
class Program final : public DualObject<IProgram> {
public:
    Program() : DualObject(IID_IProgram) {}

    HRESULT get_Text(BSTR* text) override { return GiveText(text_, text); }
    HRESULT put_Text(BSTR text) override {
        // The explicit length comes from the BSTR itself, and a null BSTR counts as empty text.
        text_ = text ? TextFromBstr(text, SysStringLen(text)) : std::string();
        decl_.reset();
        initial_.clear();
        return S_OK;
    }
    HRESULT LoadFile(BSTR path) override {
        std::string text;
        evalx::Status st =
            evalx::LoadFmxFile(path ? TextFromBstr(path, SysStringLen(path)) : std::string(), text);
        // The file was read into a local, so a failed load leaves the old text, its compiled form
        // and the start values in place.
        if (!st.Ok())
            return FailStatus(st);
        text_ = std::move(text);
        decl_.reset();
        initial_.clear();
        return S_OK;
    }
    HRESULT SaveFile(BSTR path) override {
        evalx::Status st = evalx::SaveFmxFile(
            path ? TextFromBstr(path, SysStringLen(path)) : std::string(), text_);
        return st.Ok() ? S_OK : FailStatus(st);
    }
    // Builds into a fresh Code and publishes it only on success, so collections handed out earlier
    // keep the old one. Exceptions are turned into codes here because they must not cross the COM
    // interface.
    HRESULT Compile() override {
        try {
            auto code = std::make_shared<evalx::Code>();
            evalx::Status st = evalx::Compile(text_, *code);
            if (!st.Ok())
                return FailStatus(st);
            auto d = std::make_shared<Declarations>();
            d->code = std::move(code);
            decl_ = std::move(d);
            initial_.clear(); // the globals may be others now
            return S_OK;
        } catch (const std::bad_alloc&) {
            return Fail(E_OUTOFMEMORY, formulex::CodeMessage(formulex::FMX_OUTOFMEMORY));
        } catch (...) {
            return Fail(E_UNEXPECTED, formulex::CodeMessage(formulex::FMX_UNEXPECTED));
        }
    }
    HRESULT Execute(VARIANT* result) override {
        if (!result)
            return Fail(E_POINTER, formulex::CodeMessage(formulex::FMX_POINTER));
        // Compiles only when no compiled form exists; repeated runs reuse it, and start values
        // survive from run to run.
        if (!decl_) {
            HRESULT hr = Compile();
            if (FAILED(hr))
                return hr;
        }
        try {
            evalx::RunOptions options;
            options.stepLimit = stepLimit_;
            evalx::Value value;
            std::vector<evalx::Value> globals;
            // Null stands for "not wanted" in both optional arguments: no globals are collected
            // when variables are not kept, and no start values are passed when none were set.
            evalx::Status st = evalx::Run(*decl_->code, options, &value,
                                          keepVariables_ ? &globals : nullptr,
                                          initial_.empty() ? nullptr : &initial_);
            if (!st.Ok())
                return FailStatus(st);
            // Filled locally so that *result is written only when everything has succeeded. A Void
            // result leaves it VT_EMPTY.
            VARIANT v;
            VariantInit(&v);
            if (value.type != evalx::Type::Void && !ToVariant(value, &v))
                return Fail(E_OUTOFMEMORY, formulex::CodeMessage(formulex::FMX_OUTOFMEMORY));
            if (keepVariables_) {
                // Needs a new object because decl_ is shared and const; the compiled code itself
                // is reused. After a failed run, or with keepVariables_ off, decl_ stays as it
                // was, including values from an earlier kept run.
                auto d = std::make_shared<Declarations>();
                d->code = decl_->code;
                d->values = std::move(globals);
                decl_ = std::move(d); // collections handed out earlier keep their own view
            }
            *result = v;          // an out value: whatever the variant held is the caller's
            return S_OK;
        } catch (const std::bad_alloc&) {
            return Fail(E_OUTOFMEMORY, formulex::CodeMessage(formulex::FMX_OUTOFMEMORY));
        } catch (...) {
            return Fail(E_UNEXPECTED, formulex::CodeMessage(formulex::FMX_UNEXPECTED));
        }
    }
    HRESULT ExecuteDirect(BSTR text, VARIANT* result) override {
        if (!result)
            return Fail(E_POINTER, formulex::CodeMessage(formulex::FMX_POINTER));
        // Comes after the null check, so a call without a result pointer does not lose the current
        // text. It also clears the start values, so a direct run begins without them.
        put_Text(text);
        return Execute(result);
    }
    HRESULT get_Functions(IFunctions** functions) override {
        if (!functions)
            return E_POINTER;
        *functions = nullptr;
        // Unlike Execute, the collections do not compile on demand; the caller must have compiled
        // or run the present text first.
        if (!decl_)
            return Fail(E_UNEXPECTED, "Unexpected Failure: the program is not compiled");
        *functions = new (std::nothrow) Functions(decl_->code);
        return *functions ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT get_Variables(IVariables** variables) override {
        if (!variables)
            return E_POINTER;
        *variables = nullptr;
        // After Compile alone the collection already lists names and types; values appear once a
        // run has kept them.
        if (!decl_)
            return Fail(E_UNEXPECTED, "Unexpected Failure: the program is not compiled");
        *variables = new (std::nothrow) Variables(decl_);
        return *variables ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT get_StepLimit(LONG* limit) override {
        if (!limit)
            return E_POINTER;
        *limit = static_cast<LONG>(stepLimit_);
        return S_OK;
    }
    HRESULT put_StepLimit(LONG limit) override {
        // Zero and negative limits are refused before the cast to unsigned, where -1 would become
        // 18446744073709551615, in effect no limit.
        if (limit <= 0)
            return E_INVALIDARG;
        stepLimit_ = static_cast<std::uint64_t>(limit);
        return S_OK;
    }
    // Stores a start value for the runs that follow; values already published in decl_ do not
    // change. The variant's type must match the declared type exactly: VT_I4 for a double global
    // is refused, not converted.
    HRESULT SetVariableValue(LONG index, const VARIANT* value) override {
        if (!value)
            return E_POINTER;
        if (!decl_)
            return Fail(E_UNEXPECTED, "Unexpected Failure: the program is not compiled");
        const auto& globals = decl_->code->globals;
        if (index < 0 || static_cast<std::size_t>(index) >= globals.size())
            return E_INVALIDARG;
        evalx::Value v;
        const evalx::Type type = globals[static_cast<std::size_t>(index)].type;
        switch (value->vt) {
        // Leaves v as constructed, which replaces, and so withdraws, a start value set earlier for
        // this index.
        case VT_EMPTY:
            break;
        case VT_I4:
            if (type != evalx::Type::Int)
                return E_INVALIDARG;
            v.type = type;
            v.i = value->lVal;
            break;
        case VT_R8:
            if (type != evalx::Type::Double)
                return E_INVALIDARG;
            v.type = type;
            v.d = value->dblVal;
            break;
        case VT_BOOL:
            if (type != evalx::Type::Bool)
                return E_INVALIDARG;
            v.type = type;
            // Brings VARIANT_TRUE (-1) and other non-zero values to 1.
            v.i = value->boolVal ? 1 : 0;
            break;
        case VT_BSTR:
            if (type != evalx::Type::String)
                return E_INVALIDARG;
            v.type = type;
            try {
                v.s = value->bstrVal ? TextFromBstr(static_cast<const OLECHAR*>(value->bstrVal))
                                     : std::string();
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
            break;
        default:
            return E_INVALIDARG;
        }
        // Sized on first use to cover all globals. With three globals and a first call for index
        // 2, entries 0 and 1 are default values that set nothing.
        if (initial_.size() < globals.size())
            initial_.resize(globals.size());
        initial_[static_cast<std::size_t>(index)] = std::move(v);
        return S_OK;
    }
    HRESULT put_KeepVariables(VARIANT_BOOL keep) override {
        keepVariables_ = keep != VARIANT_FALSE;
        return S_OK;
    }

    HRESULT GetIDsOfNames(const OLECHAR* const* names, UINT count, DISPID* ids) override;
    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) override;

private:
    std::string text_;
    // Null until the current text has compiled; replaced as a whole and not modified, since
    // collections share it.
    std::shared_ptr<const Declarations> decl_;
    std::uint64_t stepLimit_ = evalx::RunOptions{}.stepLimit;
    std::vector<evalx::Value> initial_; // start values by global index (Void: none)
    bool keepVariables_ = true;
};

struct MemberName {
    const char* name;
    DISPID id;
};
// The names open to late binding. The collections, SetVariableValue and the KeepVariables switch
// are not listed and have no case in Invoke, so they are reached through the interface only.
constexpr MemberName kMembers[] = {
    {"Text", DISPID_PROGRAM_TEXT},           {"LoadFile", DISPID_PROGRAM_LOADFILE},
    {"SaveFile", DISPID_PROGRAM_SAVEFILE},   {"Compile", DISPID_PROGRAM_COMPILE},
    {"Execute", DISPID_PROGRAM_EXECUTE},     {"ExecuteDirect", DISPID_PROGRAM_EXECUTEDIRECT},
    {"StepLimit", DISPID_PROGRAM_STEPLIMIT},
};

HRESULT Program::GetIDsOfNames(const OLECHAR* const* names, UINT count, DISPID* ids) {
    if (!names || !ids)
        return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        // -1 marks a name as unknown. The loop goes on after a miss, so the other names still get
        // their ids although the call as a whole returns DISP_E_UNKNOWNNAME. The comparison is
        // case-sensitive: "text" does not find "Text".
        ids[i] = -1;
        std::string name = TextFromBstr(names[i]);
        for (const MemberName& m : kMembers)
            if (name == m.name)
                ids[i] = m.id;
        if (ids[i] < 0)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Late-bound calls: arguments arrive last first, as in COM.
HRESULT Program::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
    // Missing params count as no arguments, so oneArgOf refuses the call before arg can touch the
    // null pointer.
    UINT n = params ? params->cArgs : 0;
    // Turns the reversed array round: with two arguments, arg(0) is rgvarg[1] and arg(1) is
    // rgvarg[0].
    auto arg = [&](UINT i) -> VARIANT* { return &params->rgvarg[n - 1 - i]; };
    // One argument of the given type, or the dispatch error that says why not.
    auto oneArgOf = [&](VARTYPE vt) -> HRESULT {
        if (n != 1)
            return DISP_E_BADPARAMCOUNT;
        return arg(0)->vt == vt ? S_OK : DISP_E_TYPEMISMATCH;
    };
    switch (id) {
    case DISPID_PROGRAM_TEXT:
        // The put flag alone tells a write from a read; without it the call is taken as a read and
        // needs a result.
        if (flags & DISPATCH_PROPERTYPUT) {
            if (HRESULT hr = oneArgOf(VT_BSTR); FAILED(hr))
                return hr;
            return put_Text(arg(0)->bstrVal);
        }
        if (!result)
            return E_POINTER;
        result->vt = VT_BSTR;
        return get_Text(&result->bstrVal);
    case DISPID_PROGRAM_LOADFILE:
    case DISPID_PROGRAM_SAVEFILE:
        if (HRESULT hr = oneArgOf(VT_BSTR); FAILED(hr))
            return hr;
        return id == DISPID_PROGRAM_LOADFILE ? LoadFile(arg(0)->bstrVal)
                                             : SaveFile(arg(0)->bstrVal);
    case DISPID_PROGRAM_COMPILE:
        return Compile();
    case DISPID_PROGRAM_EXECUTE: {
        VARIANT scratch;
        VariantInit(&scratch);
        HRESULT hr = Execute(result ? result : &scratch);
        VariantClear(&scratch);
        return hr;
    }
    case DISPID_PROGRAM_EXECUTEDIRECT: {
        if (HRESULT hr = oneArgOf(VT_BSTR); FAILED(hr))
            return hr;
        VARIANT scratch;
        VariantInit(&scratch);
        HRESULT hr = ExecuteDirect(arg(0)->bstrVal, result ? result : &scratch);
        VariantClear(&scratch);
        return hr;
    }
    case DISPID_PROGRAM_STEPLIMIT:
        if (flags & DISPATCH_PROPERTYPUT) {
            // Only VT_I4 is accepted; range checking is left to put_StepLimit.
            if (HRESULT hr = oneArgOf(VT_I4); FAILED(hr))
                return hr;
            return put_StepLimit(arg(0)->lVal);
        }
        if (!result)
            return E_POINTER;
        result->vt = VT_I4;
        return get_StepLimit(&result->lVal);
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// Built directly on CountedObject because a class factory answers to IClassFactory and IUnknown
// but not to IDispatch.
class ProgramFactory final : public CountedObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        Program* p = new (std::nothrow) Program;
        if (!p)
            return E_OUTOFMEMORY;
        // The new program starts with one reference. A successful query makes it 2 and the Release
        // below leaves 1 for the caller; after a refused interface the same Release brings it to 0
        // and deletes the program.
        HRESULT hr = p->QueryInterface(iid, object);
        p->Release();
        return hr;
    }
    HRESULT LockServer(bool lock) override {
        // Locks share the counter with the live objects: two objects and one lock give 3. Each
        // lock therefore has to be matched by one unlock.
        g_objects += lock ? 1 : -1;
        return S_OK;
    }

private:
    bool Answers(REFIID iid) const override { return iid == IID_IClassFactory; }
};

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT
DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // This library serves a single class; *object is already null when another one is asked for.
    if (clsid != CLSID_Program)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) ProgramFactory;
    if (!factory)
        return E_OUTOFMEMORY;
    // Follows the same pattern as CreateInstance: the query takes the caller's reference, and
    // Release gives up the initial one or destroys the factory if the query failed.
    HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    // S_OK means that neither a counted object nor a lock remains at the moment of the call.
    return g_objects == 0 ? S_OK : S_FALSE;
}
