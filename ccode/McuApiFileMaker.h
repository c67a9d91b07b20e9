// McuApiFileMaker: the two texts of the generated host API, the API header
// and the API source, from the file model of one generation (McuFileCode),
// after the template library has been expanded. It writes nothing to disk.
//
// Order of both texts:
//   header: include guard, file header block, <stdlib.h> <math.h>, extern "C" {,
//           data and definitions, functions, }, end of the guard
//   source: #include "<header>.h", file header block, data, functions
// With no chip carrying code both hold "/* No C Code Programmability. */".
//
// Data and definitions, each writer only under its condition:
//   typedefs and enumerations; NULL and apiInvalid; chip ids and apiChipCount;
//   apiAddress1; primary configuration (PrimaryConfigEnabled); with
//   ReconfigEnabled apiSynchByte, apiCRCTable (Speed Optimized CRC),
//   apiReconfigInfo and apiReconfigData, the buffers (no AutoGrowEnabled); with
//   modules the CAM ids, apiChipFromCAM, component ids and structures, tables,
//   maps, apiCAMComponentData, apiActiveIOMuxPad, apiCabFromCAM,
//   apiCabClockSelect (by dependency); the clock tables.
// Functions: per template group with an included call, a banner and each
// included call in a box, its prototype in the header, its definition in the
// source.
//
// Table comments are McuFileFormatter::WriteComment texts (style: empty left
// border, blank right border and fill; wrap 70, indent 0, width 70, margin 0).
// Chip index: position among the chips carrying code; CAM index: position
// among the modules.
#pragma once

#include <string>

#include "ccode/McuFileCode.h"
#include "ccode/McuFileFormatter.h"

class McuApiCallGroup;
class McuGeneration;

class McuApiFileMaker {
public:
    // The files of the generation's model, with its names and library.
    explicit McuApiFileMaker(McuGeneration& generation);
    virtual ~McuApiFileMaker() = default;

    void Write(const std::string& headerBase, const std::string& sourceBase);
    void GetText(std::string& header, std::string& source) const {
        header = m_header;
        source = m_source;
    }

    void CollectChips();
    void WriteDataAndDefinitions();
    void WriteFunctions();

    // Configuration data tables.
    void WriteInvalid();
    void WriteSynchByte();
    void WriteCrcTable();
    void WritePrimaryConfigData();
    void WriteReconfigInfoType();
    void WriteReconfigData();
    void WriteReconfigBuffers();
    // Chip, CAM and component tables.
    void WriteChipIds();
    void WriteCamIds();
    void WriteChipFromCam();
    void WriteAddress1();
    void WriteComponentIds();
    void WriteComponentTables();
    void WriteComponentMaps();
    void WriteCamComponentData();
    void WriteActiveIOMuxPad();
    void WriteCabFromCam();
    void WriteCabClockSelect();
    // Clock tables.
    void WriteClockTables();
    void WriteZephanClockTable(const McuFileChip& c);
    void WriteNimbClockTable(const McuFileChip& c);
    // Functions of one template group.
    void WriteFunctionGroup(const McuApiCallGroup& group);

    const McuFileObjectSet<McuFileChip>& GetProgrammableChips() const { return m_chips; }

    // The CRC16 table entry of index i (polynomial 0x1021, most significant bit first).
    static unsigned CrcTableEntry(unsigned i);

private:
    // A table comment, to the header and (both) to the source.
    void Comment(const std::string& text, bool both);
    // Output name of a library identifier (kind 1).
    std::string N(const std::string& name) const;
    bool IsLastChip(const McuFileChip* c) const;
    bool IsLastModule(const McuFileModule* m) const;

    std::string m_header;
    std::string m_source;
    int m_commentIndent = 0;
    int m_commentWidth = 70;
    BannerStyle m_commentStyle{"", " ", " "};
    McuGeneration& m_generation;
    McuFileCode& m_model;
    McuFileObjectSet<McuFileChip> m_chips;
};
