// StateDrivenCCodeWriter: the C header and source with which a host
// microcontroller switches chips between the configurations of state-driven
// reconfiguration: one byte array per configuration, a table of the primary
// configurations and one of the transitions, StateID macros and two access
// functions. All configurations of all chip addresses go into the one pair of
// files (default base name "StateDrivenCode").
//
// The input is the list of configurations to emit (StateDrivenBlock, that is
// OutputBlock of configdata/StateDrivenGeneration.h: label, primary or
// transition, its configuration stream) in gathering order; the state-driven
// model of configdata/ gathers them and reaches this writer through
// StateDrivenEnvironment::runCCodeWriter (InstallMcuCodeGenerator sets it). Names come from
// McuNameChecker (kind 5) with the C code options' prefix and truncation:
// the fixed names first ("Byte", "State", "stateConfigInfo", ...), then each
// block's info name (label + "_Primary" for a primary block) and data name
// (info name + "_Data"). A block named like a fixed name gets the suffix; the
// writer keeps the fixed names' output names, so that the block's
// registration does not change what the types and functions are called.
//
// Header:  guard, file header ("State-driven Dynamic Configuration"), extern "C",
//          "Data and Definitions" banner, the byte type (inside
//          "#ifndef <name>_DEFINED", as in the API header), the state type, the
//          record type, one StateID macro per block (primaries and transitions
//          each numbered from 0), the two counts, the arrays, the two tables,
//          the "Functions" banner and GetStatePrimaryData /
//          GetStateTransitionData (the latter only with transitions).
// Source:  the include line, the header block, the arrays with the streams'
//          commented bytes, the tables, the function definitions.
// With no primary configuration the primary table still exists, with one
// placeholder entry (a C array cannot be empty); its count macro is 0.
//
// Files: every "\n" is written as "\r\n". Both files are written to
// temporary files and renamed over the old ones only when both were written.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ccode/McuNameChecker.h"
#include "configdata/StateDrivenGeneration.h"

class StateDrivenCCodeWriter : public StateDrivenWriter {
public:
    explicit StateDrivenCCodeWriter(const StateDrivenCCodeJob& job) : m_job(job) {}

    // Builds both texts; always true.
    bool Generate();
    const std::string& GetHeaderText() const { return m_header; }
    const std::string& GetSourceText() const { return m_source; }
    // The two paths: folder + header base + ".h", folder + source base + ".c".
    std::string HeaderPath() const;
    std::string SourcePath() const;
    bool AnyOutputFileExists() const;
    // The run of the dialog's Generate button: generates, shows the notes,
    // asks before replacing ("The output files already exist.\nReplace
    // existing files?" and the folder), writes both files, shows "Code
    // Generated Successfully" (or the error).
    StateDrivenRunResult Run();

private:
    struct Block {
        std::string label, infoName, dataName, text;
        std::size_t length = 0;
    };
    void RegisterNames();
    void WriteTypes();
    void WriteStateIds();
    void WriteConfigurationData();
    void WriteTable(const std::vector<Block>& blocks, const char* comment, const std::string& table,
                    const std::string& count);
    void WriteFunctions();
    void WriteFunction(const std::string& title, const std::string& declaration,
                       const std::string& description, const std::string& body);
    std::string N(const std::string& name) const;
    std::string Folder() const;

    const StateDrivenCCodeJob& m_job;
    McuNameChecker m_names;                     // this writer's own, made anew by every Generate
    std::map<std::string, std::string> m_fixed; // output names of the fixed names
    std::string m_header;
    std::string m_source;
    std::vector<Block> m_primaries, m_transitions;
};
