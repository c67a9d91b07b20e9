/*
 * Runs a whole generation of C code and puts the result on disk. The command entry asks about
 * existing files; the write step then checks the paths, generates the four texts in memory and
 * hands them to a single atomic write. Generation is a fixed sequence over one fresh generation
 * object: model, routing and configuration data, calls, names, components, library expansion,
 * function texts, file makers. Options come from a program-wide singleton, and a KvError travels
 * up to the write step, which turns it into a failed result.
 */
#include "ccode/McuFileWriter.h"

#include "ccode/McuApi.h"
#include "ccode/McuApiFileMaker.h"
#include "ccode/McuApiTypes.h"
#include "ccode/McuFileCode.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFunction.h"
#include "ccode/McuGeneration.h"
#include "ccode/McuModFileMaker.h"
#include "ccode/McuNameChecker.h"
#include "circuit/chip.h"
#include "document/SharedUtilities.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "platform/AtomicFile.h"

namespace {

McuFileCodeOptions& Options() {
    return Singleton<McuFileCodeOptions>::Instance();
}

// The ".." test matches anywhere in the name, so "a..b" is refused as well as "../a", while a
// single dot passes.
void CheckBaseName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find("..") != std::string::npos)
        throw KvError("The C code file name \"" + name +
                      "\" must be a plain file name, without a folder and without \"..\".");
}

void CheckOptions(const std::vector<McuFileChip*>& chips) {
    McuFileCodeOptions& o = Options();
    if (o.GetCrc16Mode() < kCrc16None || o.GetCrc16Mode() > kCrc16SizeOptimized)
        throw KvError("The CRC16 option " + std::to_string(o.GetCrc16Mode()) +
                      " is not one of 0 (None), 1 (Speed Optimized) and 2 (Size Optimized).");
    if (o.GetTruncate() && o.GetTruncateCount() < 1)
        throw KvError("Generated names cannot be cut to " + std::to_string(o.GetTruncateCount()) +
                      " characters; please enter a value of 1 or greater.");
    // The buffer limits apply only to chips with modules and are inclusive: 8 and 32767 pass, 7
    // throws. The grow size counts only when dynamic growth is on, and there 0 is allowed.
    for (McuFileChip* c : chips) {
        const McuReconfigSettings s = o.GetReconfigSettings(c->GetChip());
        if (!c->HasModules())
            continue;
        if (s.initSize < 8 || s.initSize > 32767)
            throw KvError("The reconfiguration buffer of chip " + c->GetChip().GetName() +
                          " holds " + std::to_string(s.initSize) +
                          " bytes; please enter a size from 8 to 32767 bytes.");
        if (s.dynamicGrow && (s.growSize < 0 || s.growSize > 32767))
            throw KvError("The grow size of the reconfiguration buffer of chip " +
                          c->GetChip().GetName() + " is " + std::to_string(s.growSize) +
                          "; please enter a value from 0 to 32767 bytes.");
    }
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares
// McuGeneration, and unique_ptr needs the complete type to delete it.
McuFileWriter::McuFileWriter() = default;
McuFileWriter::~McuFileWriter() = default;

McuFileCode* McuFileWriter::GetFileCode() const {
    return m_generation ? &m_generation->model : nullptr;
}

std::vector<std::string> McuFileWriter::OutputPaths() {
    const McuOutputFiles files = Options().GetOutputFiles();
    std::string folder = files.directory;
    if (folder.empty())
        throw KvError("No folder is set for the C code files.");
    if (folder.back() != '/')
        folder += '/';
    for (const std::string* base : {&files.apiH, &files.apiC, &files.modH, &files.modC})
        CheckBaseName(*base);
    std::vector<std::string> paths = {folder + files.apiH + ".h", folder + files.apiC + ".c",
                                      folder + files.modH + ".h", folder + files.modC + ".c"};
    // Full paths are compared, extension included. The same base name for API header and source is
    // fine ("X.h" and "X.c"), but the same name for both headers throws.
    for (std::size_t i = 0; i < paths.size(); ++i)
        for (std::size_t j = i + 1; j < paths.size(); ++j)
            if (paths[i] == paths[j])
                throw KvError("Two of the C code files would both be written to " + paths[i] +
                              "; please give them different names.");
    return paths;
}

void McuFileWriter::Generate(std::string& apiHeader, std::string& apiSource, std::string& camHeader,
                             std::string& camSource) {
    m_warnings.clear();
    const McuOutputFiles files = Options().GetOutputFiles();
    // Repeated here because this method can be called without OutputPaths. A bad name throws
    // before the last generation is dropped, though its warnings are already cleared.
    for (const std::string* base : {&files.apiH, &files.apiC, &files.modH, &files.modC})
        CheckBaseName(*base);

    // A new generation: nothing of the last one is left.
    m_generation.reset();
    // From here on a throw leaves this new, partly filled generation in place, so after a failure
    // GetFileCode can return an incomplete model.
    m_generation = std::make_unique<McuGeneration>(Options());
    McuGeneration& g = *m_generation;
    McuFileCode& model = g.model;
    model.Build();

    std::vector<McuFileChip*> chips(model.GetChips().begin(), model.GetChips().end());
    // The services are taken whole from one source: the writer's own when they have routers,
    // otherwise the shared ones. The two are never mixed.
    const RoutingServices& routing =
        m_routing.routers ? m_routing : Singleton<RoutingServices>::Instance();
    for (McuFileChip* c : chips) {
        if (routing.routers) {
            std::string failure;
            // A routing failure does not stop the generation; it adds a warning, and the
            // configuration data is still built afterwards. Routing has to come first so that this
            // data reflects it.
            if (!c->Route(routing, failure))
                m_warnings.push_back("The chip " + c->GetChip().GetName() + " could not be routed" +
                                     (failure.empty() ? "." : ": " + failure));
        }
        c->BuildConfigData();
        Options().GetReconfigSettings(c->GetChip());
        Options().GetPrimaryOn(c->GetChip());
        Options().GetClocksOn(c->GetChip());
    }

    McuApi& api = g.api;
    // Must run before ExpandCalls, because this pass marks the library calls that the CAM
    // functions require.
    for (McuFileFunction* f : model.GetFunctions())
        f->GetFunction().CollectApiCalls(api);
    CheckOptions(chips);

    // All names are registered before PrepareOutput, which looks up output names while it
    // translates the function texts.
    g.dataTypes.RegisterNames();
    g.enumerations.RegisterNames();
    api.RegisterDataNames();
    api.RegisterCallNames();

    for (McuFileFunction* f : model.GetFunctions())
        f->GetFunction().CollectComponents();
    for (McuFileType* t : model.GetTypes())
        t->CollectComponentNames();
    for (McuFileModule* m : model.GetModules())
        m->CollectComponents();

    api.ExpandCalls();
    api.CollectDependencies();
    for (McuFileFunction* f : model.GetFunctions())
        f->GetFunction().PrepareOutput(g, *f->GetType());

    McuApiFileMaker apiMaker(g);
    McuModFileMaker modMaker(g);
    // The caller's four strings are not touched until both makers have written, so an earlier
    // throw leaves them as they were passed in.
    apiMaker.Write(files.apiH, files.apiC);
    modMaker.Write(files.modH, files.modC, files.apiH);
    apiMaker.GetText(apiHeader, apiSource);
    modMaker.GetText(camHeader, camSource);
}

McuGeneratedTexts McuFileWriter::Generate() {
    McuGeneratedTexts t;
    Generate(t.apiHeader, t.apiSource, t.camHeader, t.camSource);
    return t;
}

McuGenerationResult McuFileWriter::WriteFiles() {
    McuGenerationResult result;
    McuGeneratedTexts texts;
    std::vector<std::string> paths;
    try {
        // Paths come first, so a missing folder or two equal paths fail before any generation
        // work. Only KvError is turned into a result; other exceptions reach the caller.
        paths = OutputPaths();
        texts = Generate();
    } catch (const KvError& e) {
        result.error = e.what();
        return result;
    }
    // Set only after a successful generation, and kept even if the write then fails.
    result.warnings = m_warnings;
    // The four files are written together: all of them or none.
    FileResult written = WriteFilesAtomically({{paths[0], texts.apiHeader},
                                               {paths[1], texts.apiSource},
                                               {paths[2], texts.camHeader},
                                               {paths[3], texts.camSource}});
    result.ok = written.ok;
    if (written)
        result.written = paths;
    else
        result.error = written.error;
    return result;
}

bool McuFileWriter::FilesExist() const {
    std::vector<std::string> paths;
    try {
        paths = OutputPaths();
    } catch (const KvError&) {
        // Bad options count as "no files". OnGenerate then skips its question, and WriteFiles
        // meets the same error and reports it.
        return false;
    }
    for (const std::string& path : paths)
        if (FileExists(path))
            return true;
    return false;
}

McuGenerationResult McuFileWriter::OnGenerate() {
    if (FilesExist() && ShowMessageBox("The C code files already exist.\nReplace existing files?",
                                       "KorvaneDesigner2", kMbYesNo | kMbIconQuestion) != kIdYes)
        return McuGenerationResult{};
    McuGenerationResult result = WriteFiles();
    if (result.ok)
        ShowMessageBox("C Code Generated Successfully", nullptr, kMbOk);
    else
        ShowMessageBox(result.error, "KorvaneDesigner2", kMbOk | kMbIconStop);
    return result;
}
