// kvcom: the suite's small COM-like layer in place of the Windows COM runtime.
//
// It keeps the codes, the types and the ownership rules that the components and
// their clients rely on:
//   - HRESULT failure codes with their usual values (E_NOINTERFACE, REGDB_E_CLASSNOTREG...);
//   - reference-counted interfaces (IUnknown, IDispatch, IClassFactory, IErrorInfo);
//   - BSTR: a length-prefixed string of 16-bit code units, allocated by SysAllocString*
//     and freed by SysFreeString; whoever receives a BSTR from a call owns it;
//   - VARIANT with VT_EMPTY, VT_I4, VT_R8, VT_BSTR, VT_BOOL and interface pointers;
//     VariantClear frees what the variant owns;
//   - per-thread error information (SetErrorInfo/GetErrorInfo/CreateErrorInfo);
//   - CoCreateInstance, which finds the server library of a class id in the class table
//     of this layer and loads it with dlopen from the server folder (the program folder
//     unless KvComSetServerFolder named another one).
//
// 8-bit texts cross into BSTRs byte for byte (each byte one code unit, as a single-byte
// code page does), so a text keeps its length and comes back unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using LONG = std::int32_t;
using DISPID = std::int32_t;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;

constexpr HRESULT KvHr(std::uint32_t code) {
    return static_cast<HRESULT>(code);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = KvHr(0x80004001);
constexpr HRESULT E_NOINTERFACE = KvHr(0x80004002);
constexpr HRESULT E_POINTER = KvHr(0x80004003);
constexpr HRESULT E_ABORT = KvHr(0x80004004);
constexpr HRESULT E_FAIL = KvHr(0x80004005);
constexpr HRESULT E_UNEXPECTED = KvHr(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = KvHr(0x80070005);
constexpr HRESULT E_HANDLE = KvHr(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = KvHr(0x8007000E);
constexpr HRESULT E_INVALIDARG = KvHr(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = KvHr(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = KvHr(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = KvHr(0x80040154);
constexpr HRESULT CO_E_ERRORINDLL = KvHr(0x800401F9);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = KvHr(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = KvHr(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = KvHr(0x80020006);
constexpr HRESULT DISP_E_OVERFLOW = KvHr(0x8002000A);
constexpr HRESULT DISP_E_EXCEPTION = KvHr(0x80020009);
constexpr HRESULT DISP_E_BADPARAMCOUNT = KvHr(0x8002000E);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_UNKNOWN = 13;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

// A class or interface id. Written in the registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}

// The registry form with braces and upper-case digits.
std::string GuidToString(const GUID& guid);

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct VARIANT;

// Arguments of IDispatch::Invoke, in reverse order as in COM: rgvarg[0] is the last argument.
struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;
    UINT cArgs = 0;
};

// Late-bound calls. Only what the suite's components use: names to ids, and Invoke.
struct IDispatch : IUnknown {
    virtual HRESULT GetIDsOfNames(const OLECHAR* const* names, UINT count, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) = 0;

protected:
    ~IDispatch() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;

protected:
    ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
    virtual HRESULT SetGUID(REFIID guid) = 0;
    virtual HRESULT SetSource(const OLECHAR* source) = 0;
    virtual HRESULT SetDescription(const OLECHAR* description) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_IClassFactory;
extern const IID IID_IErrorInfo;
extern const IID IID_ICreateErrorInfo;

struct VARIANT {
    VARTYPE vt;
    union {
        LONG lVal;
        double dblVal;
        BSTR bstrVal;
        VARIANT_BOOL boolVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
    };
};

// BSTR: length prefix (bytes, 32 bits) before the first code unit, NUL-terminated.
// A null BSTR is a valid empty string.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length); // text may be null: zero-filled
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// 8-bit text to a new BSTR and back, byte for byte (code units above 255 become '?').
BSTR BstrFromText(std::string_view text);
std::string TextFromBstr(const OLECHAR* text); // up to the first NUL
std::string TextFromBstr(BSTR text, UINT length);

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);

// The calling thread's error information. SetErrorInfo takes its own reference;
// GetErrorInfo hands the caller the reference and clears the slot (S_FALSE when empty).
HRESULT CreateErrorInfo(ICreateErrorInfo** info);
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

// Records error information with the given source and description on this thread
// and returns hr, for `return KvReportError(...)` at a component's boundary.
HRESULT KvReportError(HRESULT hr, REFIID iid, std::string_view source,
                      std::string_view description);

// Reads and clears this thread's error information: its description, empty when none.
std::string KvTakeErrorDescription(std::string* source = nullptr);

HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// Creates an object of a registered class in-process. Fails with REGDB_E_CLASSNOTREG when
// the class is unknown or its library cannot be loaded, CLASS_E_NOAGGREGATION when an outer
// object is given, E_NOINTERFACE when the object lacks the interface.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// The folder in which CoCreateInstance looks for server libraries. Default: the folder of
// the running program. Tests and tools point it at the build's bin/ folder; an empty
// text restores the default.
void KvComSetServerFolder(const std::string& folder);
std::string KvComServerFolder();

// The name of the entry point that every server library exports (extern "C"):
//   HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
using KvDllGetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);

// Small owning pointer for interfaces: releases on destruction.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { Reset(); }
    T* operator->() const { return ptr_; }
    T* Get() const { return ptr_; }
    T** Put() {
        Reset();
        return &ptr_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    void Reset() {
        if (ptr_)
            ptr_->Release();
        ptr_ = nullptr;
    }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    T* ptr_ = nullptr;
};

// Owning BSTR, freed on destruction.
class BStr {
public:
    BStr() = default;
    explicit BStr(std::string_view text) : s_(BstrFromText(text)) {}
    BStr(const BStr&) = delete;
    BStr& operator=(const BStr&) = delete;
    ~BStr() { SysFreeString(s_); }
    BSTR Get() const { return s_; }
    BSTR* Put() {
        SysFreeString(s_);
        s_ = nullptr;
        return &s_;
    }
    std::string Text() const { return s_ ? TextFromBstr(s_, SysStringLen(s_)) : std::string(); }

private:
    BSTR s_ = nullptr;
};
