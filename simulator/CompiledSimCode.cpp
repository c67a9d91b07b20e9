/*
 * Finds the compiled model for a CAM and runs single steps of it. A look-up builds a type key,
 * tries the cache, and on a miss passes the equation text to the shared library and then to one
 * named after the module id; the outcome goes into the cache. Bind opens the libraries and keeps
 * their entry points, which the cached answers point to. Execute and ExecuteInputs use none of
 * that state: they take the entry and id from an earlier look-up, hand over the inputs and copy
 * the result text.
 */
#include "simulator/CompiledSimCode.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#include "cam/CAMg.h"
#include "foundation/GenericVariable.h"
#include "platform/Folders.h"

namespace {

// The result text of a model call is the caller's and is freed here whatever
// happens while it is copied.
class ResultTextGuard {
public:
    explicit ResultTextGuard(SimResultText result) : result_(result) {}
    ~ResultTextGuard() { SimFreeResultText(&result_); }
    // A copy would free the same text a second time.
    ResultTextGuard(const ResultTextGuard&) = delete;
    ResultTextGuard& operator=(const ResultTextGuard&) = delete;
    // Copies by length, so a NUL inside the text does not cut it short. A null text gives an empty
    // string.
    std::string Text() const {
        return result_.text ? std::string(result_.text, result_.length) : std::string();
    }

private:
    SimResultText result_;
};

// Returns "b" for both "a/b" and "a/b/". An empty folder gives an empty name.
std::string LastFolderName(const std::string& folder) {
    std::filesystem::path p(folder);
    if (!p.has_filename())
        p = p.parent_path(); // "a/b/" -> "a/b"
    return p.filename().string();
}

} // namespace

void* DlopenSimLibraryLoader::Open(const std::string& path) {
    // RTLD_NOW makes a library with unresolved symbols fail here, as a null handle, and not later
    // in the middle of a model call. RTLD_LOCAL keeps the exports of one library out of the symbol
    // resolution of others, which matters because the model libraries export the same names.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DlopenSimLibraryLoader::Symbol(void* library, const char* name) {
    // With glibc a null handle is RTLD_DEFAULT, and dlsym would then search the whole program
    // instead of failing.
    return library ? dlsym(library, name) : nullptr;
}

CompiledSimCode::CompiledSimCode() : CompiledSimCode(std::string(), nullptr) {}

CompiledSimCode::CompiledSimCode(std::string folder, std::unique_ptr<SimLibraryLoader> l)
    : programFolder(std::move(folder)), loader(std::move(l)) {
    if (!loader)
        loader = std::make_unique<DlopenSimLibraryLoader>();
    // File names are appended directly to the folder, so it must end in "/". An empty folder stays
    // empty, because Folder() reads that as the program folder.
    if (!programFolder.empty() && programFolder.back() != '/')
        programFolder += '/';
    cache.rehash(257);
}

// The loaded libraries are never closed: CAMs keep the entry points.
CompiledSimCode::~CompiledSimCode() = default;

std::string CompiledSimCode::Folder() const {
    return programFolder.empty() ? Folders::ProgramFolder() : programFolder;
}

// Has three outcomes. A library that does not open is tried again, one that opens but lacks a
// required export is remembered as an empty binding, and a bound one is returned from the map from
// then on.
CompiledSimCode::Binding CompiledSimCode::Bind(const std::string& path) {
    if (const auto found = libraries.find(path); found != libraries.end())
        return found->second;
    void* library = loader->Open(path);
    if (!library)
        return {}; // not remembered: the next cache miss tries again
    Binding binding{
        reinterpret_cast<SimExecuteFunctionProc>(loader->Symbol(library, KD20SIM_EXECUTE_FUNCTION)),
        reinterpret_cast<SimFindFunctionIdProc>(loader->Symbol(library, KD20SIM_FIND_FUNCTION_ID))};
    // Clears both pointers when one is missing, so callers can test find alone and rely on
    // execute.
    if (!binding.execute || !binding.find) {
        binding = {};
    } else {
        // The values are positional and must follow the member order of SimNumericEntry.
        const SimNumericEntry numeric{
            reinterpret_cast<SimBindModelProc>(loader->Symbol(library, KD20SIM_BIND_MODEL)),
            reinterpret_cast<SimStepModelProc>(loader->Symbol(library, KD20SIM_STEP_MODEL)),
            reinterpret_cast<SimUnknownOutputNameProc>(
                loader->Symbol(library, KD20SIM_UNKNOWN_OUTPUT_NAME)),
            reinterpret_cast<SimReleaseBindingProc>(
                loader->Symbol(library, KD20SIM_RELEASE_BINDING)),
            reinterpret_cast<SimPrepareModelProc>(loader->Symbol(library, KD20SIM_PREPARE_MODEL)),
            reinterpret_cast<SimPreparedStepLookupProc>(
                loader->Symbol(library, KD20SIM_PREPARED_STEP)),
            reinterpret_cast<SimPreparedReadsProc>(
                loader->Symbol(library, KD20SIM_PREPARED_READS)),
            reinterpret_cast<SimPreparedWritesEveryProc>(
                loader->Symbol(library, KD20SIM_PREPARED_WRITES_EVERY)),
            reinterpret_cast<SimPreparedPairLookupProc>(
                loader->Symbol(library, KD20SIM_PREPARED_PAIR_STEP))};
        // Checks the four required exports; the optional ones may still be null in an entry that
        // is handed out. The pointer stays valid as the map grows, since unordered_map does not
        // move its elements on a rehash.
        if (numeric.IsBound())
            binding.numeric = &numericEntries.emplace(path, numeric).first->second;
    }
    libraries.emplace(path, binding);
    return binding;
}

// A NUL matters because the path is passed on as a C string: the name would end there and lose its
// extension. ".." is refused anywhere, so "a..b" fails too.
bool CompiledSimCode::IsSafeLibraryName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

// Lookup(const CAMg&) builds the same key by hand, so a change here must be made there as well.
// The equation text is not part of it: CAMs with equal keys share the first answer.
std::string CompiledSimCode::MakeKey(const SimModelRequest& request) {
    return request.libraryName + "\\" + request.moduleVersion + "\\" + request.moduleId;
}

SimModelRequest CompiledSimCode::MakeRequest(const CAMg& cam) {
    SimModelRequest request;
    request.libraryName = cam.GetLibrary();
    if (request.libraryName.empty()) {
        // "/x/Lib/a.cam" gives "Lib". Without a file path the library folder of the CAM's type
        // supplies the name.
        const std::string& path = cam.GetCamFilePath();
        request.libraryName = path.empty()
                                  ? LastFolderName(cam.GetCamType().GetLibraryFolder())
                                  : std::filesystem::path(path).parent_path().filename().string();
    }
    request.moduleVersion = cam.GetModuleVersion();
    request.moduleId = cam.GetModuleId();
    request.simEquations = cam.GetSimEquationsText();
    return request;
}

bool CompiledSimCode::BindLibrary() {
    // Does nothing once bound. After a failure the pointer is still null, so the next call goes
    // through Bind again.
    if (!findFunctionId) {
        const Binding binding = Bind(Folder() + kLibraryFileName);
        executeFunction = binding.execute;
        findFunctionId = binding.find;
        numericEntry = binding.numeric;
    }
    return IsLibraryBound();
}

SimCodeEquation CompiledSimCode::Lookup(const CAMg& cam) {
    // A CAM of a type met before is found by its key alone; its equations' text, the long
    // part of a request, is copied only for the first CAM of a type.
    std::string key;
    // The choice of library name must match MakeRequest step by step, or the key found here would
    // differ from the one stored.
    if (!cam.GetLibrary().empty()) {
        key = cam.GetLibrary();
    } else if (const std::string& path = cam.GetCamFilePath(); path.empty()) {
        key = LastFolderName(cam.GetCamType().GetLibraryFolder());
    } else {
        // Remembers the folder name per path, which avoids taking the path apart again at each
        // look-up.
        auto known = libraryOfPath.find(path);
        if (known == libraryOfPath.end())
            known = libraryOfPath
                        .emplace(path, std::filesystem::path(path).parent_path().filename().string())
                        .first;
        key = known->second;
    }
    key += '\\';
    key += cam.GetModuleVersion();
    key += '\\';
    key += cam.GetModuleId();
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    return Lookup(MakeRequest(cam));
}

SimCodeEquation CompiledSimCode::Lookup(const SimModelRequest& request) {
    const std::string key = MakeKey(request);
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;

    // The result can be ignored, as findFunctionId is tested next and stays null when binding
    // failed.
    BindLibrary();
    SimCodeEquation result;
    if (findFunctionId) {
        const int id = findFunctionId(request.simEquations.c_str());
        if (id >= 0)
            result = {executeFunction, id, numericEntry};
    }
    // Reached when the shared library is not bound or answers with a negative id. The module id
    // becomes part of a path here, so it is checked first.
    if (!result.IsCompiled() && IsSafeLibraryName(request.moduleId)) {
        const Binding own = Bind(Folder() + request.moduleId + kLibraryExtension);
        if (own.find) {
            const int id = own.find(request.simEquations.c_str());
            if (id >= 0)
                result = {own.execute, id, own.numeric};
        }
    }
    // Stores a miss too. A type that missed while KD20.sim was not loaded keeps that answer, even
    // if a later miss of another type loads it.
    cache.emplace(key, result);
    return result;
}

std::string CompiledSimCode::Execute(SimExecuteFunctionProc execute, int id,
                                     const GenericVariableList& variables) const {
    if (id < 0 || !execute)
        return {};
    std::vector<SimNumericInput> numeric;
    std::vector<SimTextInput> texts;
    // The reserves are no limits; longer lists just grow.
    numeric.reserve(kNumericReserve);
    texts.reserve(kTextReserve);
    // The names and texts point into the list, which stays unchanged until
    // the call returns.
    for (const GenericVariable& v : variables) {
        switch (v.GetType()) {
        case GenericVariable::kInt:
            numeric.push_back({v.GetName().c_str(), static_cast<double>(v.GetInt())});
            break;
        case GenericVariable::kDouble:
            numeric.push_back({v.GetName().c_str(), v.GetDouble()});
            break;
        case GenericVariable::kLong:
            // A double holds whole numbers exactly up to 2^53; larger ones may be rounded.
            numeric.push_back({v.GetName().c_str(), static_cast<double>(v.GetLong())});
            break;
        case GenericVariable::kString: {
            const std::string& text = v.GetText();
            // The list's marker for an empty text is translated here, so the model receives a
            // really empty string.
            texts.push_back({v.GetName().c_str(),
                             text == GenericVariableList::kEmptyMarker ? "" : text.c_str()});
            break;
        }
        default:
            break; // other types are not passed to the model
        }
    }
    // Taken after the last push_back, because growth moves the elements and would leave data()
    // dangling.
    const SimNumericInputs n{numeric.data(), numeric.size()};
    const SimTextInputs t{texts.data(), texts.size()};
    return ExecuteInputs(execute, id, n, t);
}

std::string CompiledSimCode::ExecuteInputs(SimExecuteFunctionProc execute, int id,
                                           const SimNumericInputs& numeric,
                                           const SimTextInputs& texts) const {
    if (id < 0 || !execute)
        return {};
    // The returned string is built before the guard is destroyed, so the text is still valid while
    // it is copied.
    const ResultTextGuard result(execute(id, &numeric, &texts));
    return result.Text();
}
