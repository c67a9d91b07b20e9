// kvcom: strings, variants, error information and in-process object creation.
#include "platform/com/KvCom.h"

#include "foundation/Singleton.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <new>
#include <unistd.h>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IErrorInfo = {
    0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

std::string GuidToString(const GUID& g) {
    // The text takes 38 characters and a NUL: 32 digits, 4 hyphens and 2 braces.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// ---------------------------------------------------------------- BSTR
//
//   +------------+-----------------------------+------+
//   | bytes (u32)| code units (char16_t) ...   | NUL  |
//   +------------+-----------------------------+------+
//                ^ the BSTR points here

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Keeps the byte count within the 32-bit prefix: the longest text, 0x3FFFFFF0 units, gives
    // 0x7FFFFFE0 bytes.
    if (length > 0x3FFFFFF0u)
        return nullptr;
    auto* block = static_cast<std::uint32_t*>(
        std::malloc(sizeof(std::uint32_t) + (std::size_t(length) + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    // The prefix counts bytes without the NUL: three units store 6, and SysStringLen divides back
    // to 3. The text may thus hold NULs of its own.
    block[0] = length * sizeof(OLECHAR);
    BSTR s = reinterpret_cast<BSTR>(block + 1);
    if (text)
        std::memcpy(s, text, std::size_t(length) * sizeof(OLECHAR));
    else
        std::memset(s, 0, std::size_t(length) * sizeof(OLECHAR));
    s[length] = 0;
    return s;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    UINT n = 0;
    while (text[n])
        ++n;
    return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text) {
    // The allocation starts at the prefix, one 32-bit word before the text, so this steps back to
    // the pointer malloc returned; a BSTR must never go to free directly.
    if (text)
        std::free(reinterpret_cast<std::uint32_t*>(text) - 1);
}

UINT SysStringLen(BSTR text) {
    return text ? reinterpret_cast<std::uint32_t*>(text)[-1] / sizeof(OLECHAR) : 0;
}

BSTR BstrFromText(std::string_view text) {
    BSTR s = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
    if (!s)
        return nullptr;
    // The cast to unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9, which would read back as '?'.
    for (std::size_t i = 0; i < text.size(); ++i)
        s[i] = static_cast<unsigned char>(text[i]);
    return s;
}

std::string TextFromBstr(BSTR text, UINT length) {
    std::string out(length, '\0');
    for (UINT i = 0; i < length; ++i)
        out[i] = text[i] < 256 ? static_cast<char>(text[i]) : '?';
    return out;
}

std::string TextFromBstr(const OLECHAR* text) {
    if (!text)
        return {};
    UINT n = 0;
    while (text[n])
        ++n;
    return TextFromBstr(const_cast<BSTR>(text), n);
}

// ---------------------------------------------------------------- VARIANT

void VariantInit(VARIANT* v) {
    // Releases nothing, so it suits only raw storage or a variant whose content has been released.
    // Zeroing the double also leaves the pointer members null.
    v->vt = VT_EMPTY;
    v->dblVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v)
        return E_POINTER;
    // Only strings and interface pointers own anything; the other types just get the reset below.
    // A new owning type needs a case here and in VariantCopy.
    switch (v->vt) {
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (v->punkVal)
            v->punkVal->Release();
        break;
    default:
        break;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
    if (!target || !source)
        return E_POINTER;
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
        source->punkVal->AddRef();
    }
    // The copy holds its own string or reference by now, so copying a variant onto itself works,
    // and a failed allocation has left the target untouched. The target must be an initialised
    // variant, since it is cleared here.
    VariantClear(target);
    *target = copy;
    return S_OK;
}

// ---------------------------------------------------------------- error information

namespace {

// One object with two interfaces and one shared count: it is filled through ICreateErrorInfo and
// read through IErrorInfo. Texts are kept as 8-bit strings, and each text getter hands out a fresh
// BSTR that the caller frees. The last Release deletes the object, so it must come from new.
class ErrorInfo final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        // The two bases lie at different addresses, so the cast must match the interface asked
        // for. IID_IUnknown gets the same base each time, since COM clients compare that pointer
        // to tell objects apart.
        if (iid == IID_IUnknown || iid == IID_IErrorInfo)
            *object = static_cast<IErrorInfo*>(this);
        else if (iid == IID_ICreateErrorInfo)
            *object = static_cast<ICreateErrorInfo*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because refs_ is gone after the delete, and a second read
        // could see another thread's change.
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT GetGUID(GUID* guid) override {
        if (!guid)
            return E_POINTER;
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return Give(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return Give(description_, description); }
    HRESULT SetGUID(REFIID guid) override {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(const OLECHAR* source) override {
        source_ = TextFromBstr(source);
        return S_OK;
    }
    HRESULT SetDescription(const OLECHAR* description) override {
        description_ = TextFromBstr(description);
        return S_OK;
    }

private:
    static HRESULT Give(const std::string& text, BSTR* out) {
        if (!out)
            return E_POINTER;
        *out = BstrFromText(text);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    std::atomic<ULONG> refs_{1};
    GUID guid_{};
    std::string source_, description_;
};

// COM keeps error information per thread; so does this layer. This slot is the only
// per-thread state of the suite.
struct ErrorSlot {
    IErrorInfo* info = nullptr;
    // Runs when the thread ends and drops information that nobody took.
    ~ErrorSlot() {
        if (info)
            info->Release();
    }
};
thread_local ErrorSlot t_errorSlot;

} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
    if (!info)
        return E_POINTER;
    auto* e = new (std::nothrow) ErrorInfo;
    if (!e)
        return E_OUTOFMEMORY;
    *info = e;
    return S_OK;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
    // AddRef comes before Release: if the slot holds this object's last reference, the other order
    // would delete it first. A null info just clears the slot.
    if (info)
        info->AddRef();
    if (t_errorSlot.info)
        t_errorSlot.info->Release();
    t_errorSlot.info = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
    if (!info)
        return E_POINTER;
    *info = t_errorSlot.info;
    // The slot's reference moves to the caller without an AddRef; a pointer left here would be
    // released a second time later.
    t_errorSlot.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

HRESULT KvReportError(HRESULT hr, REFIID iid, std::string_view source,
                      std::string_view description) {
    ComPtr<ICreateErrorInfo> create;
    // The given code is returned even when nothing could be recorded, so the caller still sees the
    // real failure.
    if (FAILED(CreateErrorInfo(create.Put())))
        return hr;
    BStr src(source), desc(description);
    create->SetGUID(iid);
    create->SetSource(src.Get());
    create->SetDescription(desc.Get());
    ComPtr<IErrorInfo> info;
    // SetErrorInfo adds a reference of its own; both ComPtrs release theirs on return, which
    // leaves the slot as the sole owner.
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, info.PutVoid())))
        SetErrorInfo(0, info.Get());
    return hr;
}

std::string KvTakeErrorDescription(std::string* source) {
    ComPtr<IErrorInfo> info;
    // With nothing recorded, *source is left as it was, not emptied.
    if (GetErrorInfo(0, info.Put()) != S_OK)
        return {};
    BStr desc, src;
    info->GetDescription(desc.Put());
    if (source) {
        info->GetSource(src.Put());
        *source = src.Text();
    }
    return desc.Text();
}

// ---------------------------------------------------------------- object creation

HRESULT CoInitialize(void*) {
    return S_OK;
}
void CoUninitialize() {}

namespace {

// The class table: which library serves which class id (the registry of Windows COM).
struct ServerClass {
    CLSID clsid;
    const char* library;
};
constexpr ServerClass kServerClasses[] = {
    // Formulex Program: the EvalX interpreter.
    {{0x2D8C5F40, 0x71AE, 0x4E3B, {0xA9, 0xC6, 0x0F, 0x5B, 0x3E, 0x82, 0xD7, 0x11}},
     "libFormulex.so"},
};

std::string ProgramFolder() {
    char path[4096];
    // readlink writes no NUL, so the string is built from the length it returns.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string p(path, static_cast<std::size_t>(n));
    std::size_t slash = p.rfind('/');
    // For a program directly in "/" this gives an empty text; CoCreateInstance adds the "/"
    // itself, so the library path still comes out right.
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

// Loaded server libraries stay loaded until the process ends, as a COM server that
// never agrees to unload does; objects created from them may outlive any caller.
class ServerRegistry {
public:
    ServerRegistry() : programFolder_(ProgramFolder()) {}
    void SetFolder(const std::string& folder) {
        std::lock_guard<std::mutex> lock(mutex_);
        folder_ = folder;
    }
    std::string Folder() {
        std::lock_guard<std::mutex> lock(mutex_);
        return folder_.empty() ? programFolder_ : folder_;
    }
    // The entry point of the library at path, or null when it cannot be loaded (*hr says why).
    KvDllGetClassObject EntryPoint(const std::string& path, HRESULT* hr) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = loaded_.find(path);
        // A library that loaded but lacks the entry point is cached as null, so it keeps failing
        // with CO_E_ERRORINDLL without another dlopen. The key is the full path, so a change of
        // folder leads to a new lookup.
        if (it != loaded_.end()) {
            *hr = it->second ? S_OK : CO_E_ERRORINDLL;
            return it->second;
        }
        // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL
        // keeps the servers' equally named entry points apart. The mutex is held meanwhile, so a
        // library's static initialisers must not call CoCreateInstance.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            *hr = REGDB_E_CLASSNOTREG; // not cached: the library may appear later
            return nullptr;
        }
        auto entry = reinterpret_cast<KvDllGetClassObject>(dlsym(handle, "DllGetClassObject"));
        loaded_[path] = entry;
        *hr = entry ? S_OK : CO_E_ERRORINDLL;
        return entry;
    }

private:
    std::mutex mutex_;
    const std::string programFolder_; // the running program does not move
    std::string folder_;
    std::map<std::string, KvDllGetClassObject> loaded_;
};

} // namespace

void KvComSetServerFolder(const std::string& folder) {
    Singleton<ServerRegistry>::Instance().SetFolder(folder);
}

std::string KvComServerFolder() {
    return Singleton<ServerRegistry>::Instance().Folder();
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    const ServerClass* cls = nullptr;
    for (const ServerClass& c : kServerClasses)
        if (c.clsid == clsid)
            cls = &c;
    if (!cls)
        return REGDB_E_CLASSNOTREG;
    ServerRegistry& registry = Singleton<ServerRegistry>::Instance();
    HRESULT hr = S_OK;
    // Each of the two calls holds the registry's lock only while it runs, so the server code
    // called below runs without it and may create further objects.
    KvDllGetClassObject entry = registry.EntryPoint(registry.Folder() + "/" + cls->library, &hr);
    if (!entry)
        return hr;
    ComPtr<IClassFactory> factory;
    hr = entry(clsid, IID_IClassFactory, factory.PutVoid());
    if (FAILED(hr))
        return hr;
    if (!factory)
        return E_UNEXPECTED;
    // The factory is released on return, while the new object belongs to the caller. The outer
    // object is passed on as it is, so refusing it is left to the factory.
    return factory->CreateInstance(outer, iid, object);
}
