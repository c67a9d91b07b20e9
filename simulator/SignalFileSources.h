// SignalFileSources: where a run's data-file generators get their samples,
// and which stored paths a run may read without asking.
//
// A circuit names its generators' data files by path, and a circuit may come
// from someone else. Opening a circuit reads no data file; a run reads them
// when it starts (LoadRunSignalFiles), each path once, its samples shared by
// every generator that names it. The points of all files a run reads are
// bounded (kMaxRunPoints) besides each file's own bounds (SignalDataFile.h).
//
// A path is trusted when the file lies in the circuit's folder or below it,
// or when it was chosen in a generator's settings on this machine (the list
// kept in KD20's profile, section "Signal Files"). Any other path is named in
// the load notice (OutsideFolderNotice) and asked about before a run reads
// it; a run without a person to answer (the automation, a driver) reads it
// only when its caller allows every signal file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class SchematicSheet;
class sigGen;

namespace SignalFiles {

// The most points the data files of one run hold together.
constexpr std::size_t kMaxRunPoints = 10'000'000;
// The most paths the profile remembers (the oldest is dropped).
constexpr int kMaxRememberedPaths = 100;
constexpr const char* kProfileSection = "Signal Files";

// True when the file lies in the folder of the circuit file or below it
// (both made absolute and normal, symbolic links followed where they exist).
// False for a circuit without a path.
bool IsBesideCircuit(const std::string& file, const std::string& circuitPath);
// The paths chosen in a generator's settings on this machine.
std::vector<std::string> ChosenPaths();
bool IsChosenHere(const std::string& file);
// Adds the path to the chosen ones (the most recent first).
void RememberChosen(const std::string& file);
// Beside the circuit or chosen here.
bool IsTrusted(const std::string& file, const std::string& circuitPath);

// "The signal generator NAME reads a signal file outside the circuit's
// folder: PATH\n" for each data-file generator of the sheet whose path is not
// trusted; empty when there is none.
std::string OutsideFolderNotice(SchematicSheet& sheet, const std::string& circuitPath);

// What the caller of a run says about its signal files.
struct RunSources {
    std::string circuitPath; // the circuit's file; empty: not saved
    bool allowAll = false;   // every path is read without a question
    std::size_t maxPoints = kMaxRunPoints;
};

// The files read by the runs of this process (the test seam of the sharing).
long long LoadCount();

// Loads the data file of every data-file generator of the sheet, each path
// once. An untrusted path is asked about ("Signal Data File", Yes/No, No the
// default) unless allowAll; No refuses it. False with the message (plain
// text, naming the file) when a path is refused, a file does not load or the
// points exceed the bound; the generators then keep no data.
bool LoadRunSignalFiles(SchematicSheet& sheet, const RunSources& sources, std::string& message);

} // namespace SignalFiles
