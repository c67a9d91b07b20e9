/*
 * Runs a simulation on a sheet and reports on it, checks the script interpreter, and writes CAM
 * definitions to disk. BeginSimulation loads the signal files, resets the scope and run counts,
 * lets a SimulationDriver run, then turns the counts into report text that ShowSimulationResult
 * may display. The CAM registry, scope, sample store and running flag are singletons, so the steps
 * share state through them rather than through arguments. RefreshScopeTraces depends on the
 * sheet's completed step count, which the driver writes before calling it.
 */
#include "simulator/SimulationCommands.h"

#include <chrono>
#include <filesystem>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/Contact.h"
#include "document/SchematicSheet.h"
#include "foundation/CFormat.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "interpreter/client/Interpret.h"
#include "simulator/ProbeSet.h"
#include "simulator/SimulationSampleStore.h"
#include "simulator/oScope.h"

namespace {

struct SimulationRunState {
    bool running = false;
};

} // namespace

bool IsSimulationRunning() {
    return Singleton<SimulationRunState>::Instance().running;
}

// The earlier value is read before the flag is set, so nested marks work: an inner mark restores
// true, and only the outermost one puts back false.
SimulationRunningMark::SimulationRunningMark()
    : previous(Singleton<SimulationRunState>::Instance().running) {
    Singleton<SimulationRunState>::Instance().running = true;
}

SimulationRunningMark::~SimulationRunningMark() {
    Singleton<SimulationRunState>::Instance().running = previous;
}

// Relies on the run counts having been reset before the run, otherwise earlier runs would be added
// in. For example, 50 ms with two CAMs that ran 100 and 400 times gives a total of 500 and an
// average of 0.1 ms.
std::string BuildSimulationStatistics(double elapsedMs, bool doNotRunCompiled) {
    std::string lines;
    long long total = 0;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        const CAMg* cam = *it;
        const unsigned runs = cam->GetSimulationRunCount();
        if (runs == 0)
            continue;
        total += runs;
        const char* name = cam->GetUserVisibleInstanceName().c_str();
        // A CAM that has compiled code is still listed as interpreted when the run was told not to
        // use such code.
        lines += cam->IsSimulatedWithCompiledCode() && !doNotRunCompiled
                     ? CFormat("CAM \\b\\cf5 %s \\cf0\\b0 (id = %d) was simulated with \\b\\cf3 "
                               "COMPILED \\b0\\cf0 code and ran %u times \\par",
                               name, cam->GetObjectId(), runs)
                     : CFormat("CAM \\b\\cf5 %s \\cf0\\b0 (id = %d) was simulated with \\b\\cf10 "
                               "INTERPRETED \\b0\\cf0 code and ran %u times\\par",
                               name, cam->GetObjectId(), runs);
        lines += "\n";
    }
    // With no evaluations the average is reported as 0 instead of dividing by zero.
    const double average = total != 0 ? elapsedMs / static_cast<double>(total) : 0;
    std::string text = RtfHeader() + lines;
    text += "\\par\n" + CFormat("\\b Total simulation time \\b0 = %f \\i ms \\i0\\par", elapsedMs) +
            "\n";
    text += CFormat("\\b Total simulations \\b0 = %lld \\par", total) + "\n";
    text += CFormat("\\b Average time per simulation \\b0 = %f \\i ms \\i0\\par", average) + "\n";
    text += "\n\\par }";
    return text;
}

BeginSimulationResult BeginSimulation(SchematicSheet& sheet, SimulationHost& host,
                                      const SignalFiles::RunSources& sources) {
    return BeginSimulation(sheet, host, SimulationOptions::Of(sheet.Simulation()), sources);
}

BeginSimulationResult BeginSimulation(SchematicSheet& sheet, SimulationHost& host,
                                      const SimulationOptions& options,
                                      const SignalFiles::RunSources& sources) {
    BeginSimulationResult out;
    out.showStatistics = options.showStatistics;
    // Loading comes before anything is cleared, so a refusal leaves the scope's channels and the
    // run counts untouched, with the time at 0 and the statistics empty.
    if (!SignalFiles::LoadRunSignalFiles(sheet, sources, out.run.message)) {
        out.run.status = SimulationStatus::SignalFiles;
        out.run.told = true; // the file was refused or its failure shown
        return out;
    }
    oScope& scope = Singleton<oScope>::Instance();
    scope.ClearAllChannels();
    scope.RefreshTraces();
    // A steady clock keeps the measurement immune to system time changes. The span covers
    // preparation too, and any wait for the user to answer a question during the run.
    const auto begin = std::chrono::steady_clock::now();
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        (*it)->ResetRunCount();
    {
        // The block ends the mark's lifetime as soon as the run returns, and its destructor also
        // restores the flag if the run throws. The driver is declared second, so it is destroyed
        // while the mark is still set.
        SimulationRunningMark mark;
        SimulationDriver driver(sheet, host);
        out.run = driver.Run(options);
    }
    out.elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    out.statistics = BuildSimulationStatistics(out.elapsedMs, options.runOnlyInterpreted);
    return out;
}

void ShowSimulationResult(const BeginSimulationResult& result) {
    ShowSimulationResult(result.run);
    // Any status other than SignalFiles passes, so a run that ended with a clock error, for
    // instance, still gets its report.
    if (result.showStatistics && result.run.status != SimulationStatus::SignalFiles)
        ShowRtfMessage(result.statistics, nullptr, "Simulation Statistics", kMbIconInformation,
                       true, "");
}

void RefreshScopeTraces(SchematicSheet& sheet) {
    ProbeSet* probes = ProbesOf(sheet);
    oScope& scope = Singleton<oScope>::Instance();
    if (probes) {
        const auto& store = Singleton<SimulationSampleStore>::Instance();
        const long long steps = sheet.SimulationResult().completedSteps;
        for (const auto& probe : probes->Scopes()) {
            Contact* c = probe->GetProbedDrawable();
            const SimulationSampleStore::Samples* samples =
                c ? store.Find(c->GetObjectId()) : nullptr;
            // The test for a positive step count must precede the cast to an unsigned size. An
            // array shorter than the run is skipped because SetSamples is given that many values:
            // with 1000 steps, 400 samples are refused, while 1002 pass and the first 1000 are
            // used.
            if (!samples || steps <= 0 || samples->size() < static_cast<std::size_t>(steps))
                continue; // nothing stored for it: the channel keeps what it has
            scope.Channel(probe->GetChannel())
                .SetSamples(samples->data(), static_cast<std::size_t>(steps));
        }
    }
    scope.RefreshTraces();
}

// ---- the interpreter self-test and Save all CAMs -------------------------------------

bool InterpreterAnswers() {
    Interpret interpret;
    return interpret.ExecuteText("string answer = StrMake(10);\n return answer;\n") == "10";
}

std::string InterpreterFailureText() {
    return std::string("Fatal Error Detected.\n") +
           "The formulex interpreter (formulex.dll) is not installed correctly.\n" +
           "Please reinstall KorvaneDesigner2\n";
}

namespace {

// A folder or file name taken from a CAM's definition: it must name one level
// below the folder.
bool IsOneLevel(const std::string& name) {
    // Refusing '/' also rules out absolute names, which would replace the whole path when appended
    // with the path operator. The search for NUL is needed because a std::string can hold one in
    // its middle.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

std::string CamDefinitionPath(const CAMg& cam, const std::string& folder) {
    const std::string library = cam.GetLibraryName();
    const std::string& id = cam.GetModuleId();
    const std::string version = cam.GetModuleVersion();
    // Only the library may be empty; an empty id or version makes the result empty, which
    // SaveAllCams treats as a failure.
    if ((!library.empty() && !IsOneLevel(library)) || !IsOneLevel(id) || !IsOneLevel(version))
        return {};
    std::filesystem::path path(folder);
    if (!library.empty())
        path /= library;
    // Folder "out", library "L", id "Gain" and version "2" give out/L/Gain/2/Gain.cam.
    path = path / id / version / (id + ".cam");
    return path.string();
}

std::string SaveAllCams(const std::string& folder) {
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        CAMg* cam = *it;
        const std::string path = CamDefinitionPath(*cam, folder);
        if (path.empty())
            return "The CAM '" + cam->GetUserVisibleInstanceName() + "' of library '" +
                   cam->GetLibraryName() + "', module '" + cam->GetModuleId() + "' version '" +
                   cam->GetModuleVersion() + "' has a name that cannot be a folder.";
        // Only KvError becomes a returned message; other exceptions reach the caller. Files
        // written before a failure stay on disk.
        try {
            cam->WriteCamFile(path);
        } catch (const KvError& error) {
            return error.what();
        }
    }
    return {};
}
