// The CAM types met while one circuit is read.
//
// Every CAM block of a saved circuit holds its module's whole definition, then the blocks
// of its own instance (its saved variables and C code state) before ENDMODULE:. A circuit
// of many CAMs of one type repeats the same definition lines in each block. The first CAM
// of those lines reads them as always; what the read left in the CAM once it stood before
// its instance blocks is kept here (CamDefinition), and a further CAM whose lines up to its
// instance blocks are the same, line for line, takes a copy of that instead of reading them
// again: it reads only its instance blocks. A read is shared only when it met no error and
// no message, read at least one section and no instance block of its own before that point.
// What no CAM changes (its symbols, dialog item lists, notes and revision history) the CAMs
// share with the definition (cam/SharedPart.h); the rest each takes a copy of (its variables,
// netlists, current dialog item list, equation texts and C code description).
//
// One cache serves one read of one circuit's lines (the definitions name no file: the
// lines themselves are the key).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cam/CAMg.h"
#include "foundation/cStdioFileArray.h"

// What reading a module's definition lines left in a new CAM: the header, every section,
// the variables the sections made, the library block.
struct CamDefinition {
    std::string runtimeClass; // the class of the object that read it
    LineArray lines;          // the lines read, from MODULE: on
    // One of the lines holds the text of an approval mark's keyword (IPCHECKSUM:,
    // MODULE_APPROVAL:): the CAMs that take the definition test the mark over their lines.
    bool holdsApprovalKeyword = false;

    CamType camType;
    std::string moduleTypeText;
    std::string requiredProgramVersion;
    GenericVariableList variables;
    std::string lookUpTableName;
    GenericVariableList simVariables;
    std::string library;
    int variablesCorrupted = 0;
    SharedPart<std::vector<std::shared_ptr<const kvbitmap>>> bitmaps;
    SharedPart<std::vector<std::shared_ptr<const LineDrawing>>> lineDrawings;
    std::vector<std::unique_ptr<Netlist>> netlists;
    SharedPart<std::vector<std::shared_ptr<const DialogItemList>>> dialogItemLists;
    DialogItemList currentDialogItemList;
    std::string currentDialogName;
    SharedPart<std::vector<CAMg::ipNote>> notes;
    SharedPart<std::vector<CAMg::ipRevisionHistoryEntry>> revisionHistory;
    std::string dialogEquationsText;
    std::string simEquationsText;
    McuProgrammable mcuProgrammable;
    bool hasCCode = false; // a CCODE: section was read (the C code is built from it)
    int minimumStepRequested = 0;
    std::string lastRawToken;
};

class CamDefinitionCache {
public:
    // The definition read by an object of that class from the same lines as the source's
    // lines first .. end-1 (1-based), or null.
    const CamDefinition* Find(const std::string& runtimeClass, const LineArray& source, int first,
                              int end) const;
    void Add(std::unique_ptr<CamDefinition> definition);
    std::size_t Size() const { return m_definitions.size(); }

private:
    std::vector<std::unique_ptr<CamDefinition>> m_definitions;
};

// The first line (1-based) of the instance blocks that end the module whose MODULE: line is
// `first` and whose ENDMODULE: line is `endModule`: the saved-variable and C code state
// blocks that stand last before ENDMODULE:, with the lines without tokens between them.
// 0 when the module ends with none.
int FindInstanceBlocks(const LineArray& lines, int first, int endModule);
