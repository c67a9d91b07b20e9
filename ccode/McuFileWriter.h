// McuFileWriter: the entry of the C code generator. From the circuit in memory
// (chips, CAMs and their C code) and the C code options it produces four
// texts, the API header and source and the CAM-functions header and source,
// and writes them as four files: output folder + base name + ".h"/".c"
// (defaults ApiCode.h, ApiCode.c, CAMCode.h, CAMCode.c).
//
// A generation (Generate) makes a new McuGeneration (names, component
// definitions, dependencies, required types, enumerations and calls, the
// template library and the file model), builds the file model, routes every
// chip and builds its configuration stream, collects what the CAM functions
// need, expands the template library, prepares the functions' texts and runs
// the two file makers over it. The writer keeps the last generation (the host
// project writers read its model and names). The same circuit and options
// always give the same texts.
//
// Failures: bad options or names (a base name with a folder or "..", two equal
// paths, a reconfiguration buffer below 8 bytes, an unknown CRC mode), two
// chips or CAMs that would share a C name, a chip without configuration data:
// KvError with a sentence saying what to change. Writing: the four files are
// written to temporary files and renamed over the old ones only when all four
// were written (WriteFilesAtomically); the result names the file that failed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "circuit/ChipRouting.h"

class McuFileCode;
class McuGeneration;

struct McuGeneratedTexts {
    std::string apiHeader, apiSource, camHeader, camSource;
};

struct McuGenerationResult {
    bool ok = false;
    std::string error;                 // why nothing (or not everything) was written
    std::vector<std::string> warnings; // chips whose routing failed, in chip order
    std::vector<std::string> written;  // paths written, in order
};

class McuFileWriter {
public:
    McuFileWriter();
    virtual ~McuFileWriter();

    // The routers and the chips' modules used to route every chip before its
    // configuration data is built (chip::RouteChip). Without them the program's
    // routing services (Singleton<RoutingServices>) route the chips; without a
    // router factory there either, a chip keeps the routing it has.
    void SetRoutingServices(const RoutingServices& services) { m_routing = services; }

    // The four texts; throws KvError as above.
    void Generate(std::string& apiHeader, std::string& apiSource, std::string& camHeader,
                  std::string& camSource);
    McuGeneratedTexts Generate();
    // Generates, then writes the four files; nothing is written when the
    // generation fails.
    McuGenerationResult WriteFiles();
    // True when any of the four files exists (FileExists, document/SharedUtilities.h:
    // a file that exists but cannot be read counts as existing).
    bool FilesExist() const;
    // The Generate command: asks before replacing existing files, writes, and
    // tells the user how it went (message boxes through the MessageSink).
    McuGenerationResult OnGenerate();

    // The last generation and its file model (null before the first).
    McuGeneration* GetGeneration() const { return m_generation.get(); }
    McuFileCode* GetFileCode() const;
    // The routing failures of the last generation.
    const std::vector<std::string>& GetWarnings() const { return m_warnings; }

    // The four paths of the options' output files (API header, API source, CAM
    // header, CAM source); throws KvError for a bad base name or folder.
    static std::vector<std::string> OutputPaths();

private:
    std::unique_ptr<McuGeneration> m_generation;
    RoutingServices m_routing;
    std::vector<std::string> m_warnings;
};
