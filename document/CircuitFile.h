// The circuit file (.kd2): one text of keyword lines, stored deflated and
// byte-scrambled (docs/file-formats.md, "Circuit files (.kd2)").
//
//   KD20_VERSION: "2.5.1"                 the format version (element 0)
//   //WARNING: ... (two comment lines)
//   MODULE: ... ENDMODULE:                one block per CAM and IO cell
//   START_KV20_WIRE_MESH: ...             one block per net (its nodes and wires inside)
//   BEGIN_KD20_CHIPSAVE: ...              one block per chip, ascending id
//   BEGIN_KD20_VIEWSAVE: ... END_KD20_VIEWSAVE:   probes and the view's settings
//   BEGIN_MCUSAVE:, BEGIN_STATEDRIVEN_SAVE:, BEGIN_AUTOMATION_SAVE:,
//   BEGIN_DESIGNRULE_SAVE:                the blocks of later subsystems
//
// Saving builds the lines and writes them through WriteFileAtomically, so a
// failed save leaves the old file as it was. Loading (CircuitLoad.cpp) checks
// the version line and the balance of the sections, reads the blocks in file
// order, maps the stored object ids, and returns a rich-text report that is
// empty when the circuit was loaded.
#pragma once

#include <string>
#include <vector>

#include "foundation/cStdioFileArray.h"
#include "platform/AtomicFile.h"

#include <functional>

class CompoundWire;
class SchematicSheet;
class chip;

// ---- saving ----------------------------------------------------------------------

// Inserts the version line ("KD20_VERSION: \"<version>\" \n") as element 0.
bool WriteCircuitVersionLine(LineArray& lines, const std::string& version);
// The circuit's text as the file holds it before compression.
LineArray BuildCircuitLines(SchematicSheet& sheet);
// Deflates the elements as one zlib stream, scrambles it from counter 0 and
// writes it atomically. Every compression status is checked: a failure writes
// nothing and says so.
FileResult WriteCompressedLines(const std::string& path, const LineArray& lines);
// BuildCircuitLines + WriteCompressedLines.
FileResult SaveCircuitFile(const std::string& path, SchematicSheet& sheet);
// SaveCircuitFile; on success the document is no longer modified.
bool SaveCircuit(SchematicSheet& sheet, const std::string& path, std::string* error = nullptr);

// ---- the view block --------------------------------------------------------------

// The chip blocks, then BEGIN_KD20_VIEWSAVE: with the probes and the view's
// "stateVariables" (the simulation settings and INFO1).
void WriteViewBlock(SchematicSheet& sheet, LineArray& lines);
// Reads the view block from the position on (an index into the lines); false,
// with the position unchanged, when it is missing or not closed.
bool ReadViewBlock(SchematicSheet& sheet, const LineArray& lines, int& position);

// ---- loading (CircuitLoad.cpp) ----------------------------------------------------

// The report frame of a load: the rich-text prefix, the message and "\n\par }".
std::string LoadReport(const std::string& message);
// True when the first non-empty first token is KD20_VERSION:; then the next
// token becomes the sheet's file version (else it is emptied).
bool CheckCircuitHeader(SchematicSheet& sheet, const LineArray& lines);
// The integrity check after a load: 0 (with the text) when the load must be
// aborted, else 1.
int CheckLoadedCircuit(SchematicSheet& sheet, std::string& text);
// Reads the circuit file into the managers (which the caller emptied). The
// compound wires of an older file without net blocks are appended to
// olderWires. Returns the report, empty when the circuit was loaded.
std::string LoadCircuitFile(SchematicSheet& sheet, const std::string& path,
                            std::vector<CompoundWire*>* olderWires = nullptr);
// While the chips of a file (or of pasted text) are read, a new chip makes no
// IO cells: the IO cells read take their places. Afterwards a chip that got
// none makes its own (MakeMissing for the chips of the circuit, MakeMissingFor
// one chip); the chips' services are restored however the read ends.
class IOCellsMadeLater {
public:
    IOCellsMadeLater();
    ~IOCellsMadeLater();
    IOCellsMadeLater(const IOCellsMadeLater&) = delete;
    IOCellsMadeLater& operator=(const IOCellsMadeLater&) = delete;
    void MakeMissing();
    static void MakeMissingFor(chip& c);
    void Restore();

private:
    std::function<void(chip&)> m_make;
};

// After a successful load: removes broken wires and lone nodes, gives every
// wire the obstacle list, and builds the nets of an older file's wires (with
// the older-format notice).
void CleanUpLoadedWires(SchematicSheet& sheet);

// Opening a circuit the way the view's initial update does: the sheet is reset,
// the file loaded; after a successful load the wires are cleaned up, the sheet
// painted once, CAMs and chips at negative positions removed and reported,
// the RAM transfer triggers reset; the notice collects what the user should
// know. report is empty on success.
struct OpenResult {
    std::string report; // rich text; empty when the circuit was loaded
    std::string notice; // plain text without the "Notice:" heading; may be empty
    bool Ok() const { return report.empty(); }
};
OpenResult OpenCircuit(SchematicSheet& sheet, const std::string& path);
