/*
 * Decides which signal files a simulation run may read, and loads them into the sheet's data-file
 * generators. A path passes without a question when it lies below the circuit's folder or is in
 * the list kept in the profile; both tests compare paths normalized by Normal. LoadRunSignalFiles
 * walks the generators in order, asks where needed, picks a reader by extension and shares the
 * samples between generators with the same path. One failure ends the load and discards the data
 * of all of them.
 */
#include "simulator/SignalFileSources.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "foundation/RtfMessage.h"
#include "foundation/Version.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "simulator/ProbeSet.h"
#include "simulator/SimulatorHooks.h"
#include "simulator/sProbe.h"
#include "simulator/sigGen.h"

namespace SignalFiles {

namespace {

namespace fs = std::filesystem;

// Counts attempts for the whole process; it is raised before the reader runs, so failed reads
// count too.
std::atomic<long long> g_loads{0};

// KD20's profile file, whichever program asks (the driver too).
std::string Kd20ProfilePath() {
    return Folders::ConfigFolder() + GetVersionTable(ProgramId::KD20).ProductName +
           ".profile.ini";
}

// weakly_canonical resolves links in the part of the path that exists and accepts a missing rest.
// If it fails, the path is tidied as text only, without following links.
fs::path Normal(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
    if (ec)
        p = fs::absolute(fs::path(path), ec).lexically_normal();
    return p;
}

// The data-file generators of the sheet, in list order.
std::vector<sProbe*> DataFileGenerators(SchematicSheet& sheet) {
    std::vector<sProbe*> list;
    // A sheet without a probe set gives an empty list. The returned pointers do not own the
    // probes.
    if (ProbeSet* probes = ProbesOf(sheet))
        for (const auto& probe : probes->Generators())
            if (probe->GetGenerator().waveformType == sigGen::kDataFile &&
                !probe->GetGenerator().dataFilePath.empty())
                list.push_back(probe);
    return list;
}

// Entries are numbered from 1: index 0 is "File1".
std::string EntryName(int index) {
    return "File" + std::to_string(index + 1);
}

} // namespace

bool IsBesideCircuit(const std::string& file, const std::string& circuitPath) {
    if (file.empty() || circuitPath.empty())
        return false;
    const fs::path folder = Normal(circuitPath).parent_path();
    const fs::path target = Normal(file);
    auto f = folder.begin();
    auto t = target.begin();
    for (; f != folder.end(); ++f, ++t)
        if (t == target.end() || *f != *t)
            return false;
    return t != target.end(); // something below the folder, not the folder itself
}

std::vector<std::string> ChosenPaths() {
    const IniFile profile(Kd20ProfilePath());
    std::vector<std::string> paths;
    for (int i = 0; i < kMaxRememberedPaths; ++i) {
        std::string path = profile.GetString(kProfileSection, EntryName(i), "");
        // The first empty entry ends the list, so entries must be numbered without gaps.
        if (path.empty())
            break;
        paths.push_back(std::move(path));
    }
    return paths;
}

bool IsChosenHere(const std::string& file) {
    if (file.empty())
        return false;
    const fs::path target = Normal(file);
    for (const std::string& chosen : ChosenPaths())
        if (Normal(chosen) == target)
            return true;
    return false;
}

void RememberChosen(const std::string& file) {
    if (file.empty())
        return;
    const std::string normal = Normal(file).string();
    std::vector<std::string> paths = ChosenPaths();
    // Removing the path before inserting it moves a known one to the front instead of doubling it:
    // choosing C from A, B, C gives C, A, B. The resize below then cuts from the old end.
    paths.erase(std::remove(paths.begin(), paths.end(), normal), paths.end());
    paths.insert(paths.begin(), normal);
    if (paths.size() > static_cast<std::size_t>(kMaxRememberedPaths))
        paths.resize(kMaxRememberedPaths);
    // One save of the whole list (the file read again just before).
    IniFile profile(Kd20ProfilePath());
    if (!profile.Load())
        return; // a profile that cannot be read is not overwritten
    // Without this setting off, the entries could be saved one by one; the list goes out in the
    // single Save after the loop.
    profile.SetAutoSave(false);
    for (std::size_t i = 0; i < paths.size(); ++i)
        profile.WriteString(kProfileSection, EntryName(static_cast<int>(i)), paths[i]);
    profile.Save();
}

bool IsTrusted(const std::string& file, const std::string& circuitPath) {
    // The folder test comes first, so the profile is read only for files outside the circuit's
    // folder.
    return IsBesideCircuit(file, circuitPath) || IsChosenHere(file);
}

std::string OutsideFolderNotice(SchematicSheet& sheet, const std::string& circuitPath) {
    std::string notice;
    for (sProbe* probe : DataFileGenerators(sheet)) {
        const std::string& path = probe->GetGenerator().dataFilePath;
        if (!IsTrusted(path, circuitPath))
            notice += "The signal generator " + probe->GetName() +
                      " reads a signal file outside the circuit's folder: " + path + "\n";
    }
    return notice;
}

long long LoadCount() {
    return g_loads.load();
}

bool LoadRunSignalFiles(SchematicSheet& sheet, const RunSources& sources, std::string& message) {
    const std::vector<sProbe*> generators = DataFileGenerators(sheet);
    struct Loaded {
        std::shared_ptr<const SignalPoints> points;
        bool scaled = false;
    };
    // The run's cache: one load per path.
    std::map<std::string, Loaded> loaded;
    std::set<std::string> allowed;
    std::size_t total = 0;
    // Discards the data of every generator, including those already served in this call, so that a
    // failed load leaves no partial set behind.
    auto fail = [&](const std::string& text) {
        for (sProbe* probe : generators)
            probe->GetGenerator().DiscardData();
        message = text;
        return false;
    };
    for (sProbe* probe : generators) {
        sigGen& g = probe->GetGenerator();
        const std::string path = g.dataFilePath;
        // A path already loaded needs neither a question nor a read, and adds nothing to the
        // total: its generators hold the same points through a shared pointer.
        if (auto it = loaded.find(path); it != loaded.end()) {
            g.SetData(it->second.points, it->second.scaled);
            continue;
        }
        if (!sources.allowAll && !allowed.count(path) && !IsTrusted(path, sources.circuitPath)) {
            const int answer = ShowMessageBox(
                "The signal generator " + probe->GetName() +
                    " reads a signal file outside the circuit's folder:\n\n" + path +
                    "\n\nRead this file for the simulation?",
                "Signal Data File", kMbYesNo | kMbIconQuestion | kMbDefButton2);
            // Any answer but Yes counts as a refusal.
            if (answer != kIdYes)
                return fail("The signal file outside the circuit's folder was not read: " + path +
                            "\n\nThe simulation cannot run.");
            allowed.insert(path);
        }
        // The extension alone selects the reader; a file with any other extension is read as text.
        const bool wav = sigGen::ExtensionOf(sigGen::FileTitleOf(path)) == "WAV";
        auto points = std::make_shared<SignalPoints>();
        bool over = false;
        // What earlier files left of the run's bound: with 10,000,000 allowed and 4,000,000
        // loaded, this file may bring 6,000,000. The min keeps the unsigned subtraction from
        // wrapping.
        const std::size_t left = sources.maxPoints - std::min(total, sources.maxPoints);
        ++g_loads;
        const bool ok = wav ? SignalDataFile::ReadWav(path, *points, left, &over)
                            : SignalDataFile::ReadText(path, *points, left, &over);
        // Tested before ok, because a reader that meets the bound also returns false and would
        // otherwise be reported as an ordinary load error.
        if (over) {
            const std::string text = "The signal files of the circuit hold more than " +
                                     std::to_string(sources.maxPoints) +
                                     " points, the most a simulation reads; the file " + path +
                                     " is not read.\n\nThe simulation cannot run.";
            ShowMessageBox(text, "Signal Data File", kMbOk | kMbIconStop);
            return fail(text);
        }
        if (!ok) {
            ShowSignalGeneratorLoadError(path);
            return fail("The signal data file did not load: " + path +
                        "\n\nThe simulation cannot run.");
        }
        // The size has to be taken before the next line moves the pointer away.
        total += points->size();
        Loaded entry{std::move(points), wav};
        g.SetData(entry.points, wav);
        g.SetNeedsDataReload(false);
        loaded.emplace(path, std::move(entry));
    }
    return true;
}

} // namespace SignalFiles
