// Reading the CAM blocks of a circuit file's lines (docs/file-formats.md,
// "CAM block of the circuit file").
//
// GetNextCAMaFromStringArray finds the next MODULE: ... ENDMODULE: block from
// line `line` on (1-based: line n is element n-1), makes the object its header
// calls for (module type IOCELL, INPUT_IO_CELL or OUTPUT_IO_CELL: io_cells, or
// io_cells_aux for an auxiliary module id; IOCELL_NIMB: io_cells_nimb; else a
// CAMg of object type 6), named "CAMg_" and the line number the search began
// at, and loads it from the block. The whole header is read before the class
// is chosen, whatever the order of its lines.
//
// The object comes back also when its load failed: GetLoadStatus() says -1,
// its message text says why, and `line` stays where it was (the caller
// reports it and stops or skips). On success `line` is the line after the
// block and the CAM's line reader is emptied. Null when no further MODULE:
// line exists or its ENDMODULE: is missing. The caller owns the object.
#pragma once

#include "foundation/cStdioFileArray.h"

class CAMg;
class CamDefinitionCache;
class CamView;

// With a cache, the CAMs of one read share the definitions of their types
// (cam/CamDefinitionCache.h): a block whose lines up to its instance blocks are those of one
// read before takes a copy of that definition and reads only the rest.
CAMg* GetNextCAMaFromStringArray(const LineArray& lines, int& line, CamView* view,
                                 CamDefinitionCache* definitions = nullptr);
// The same from line 1.
CAMg* GetFirstCAMFromStringArray(const LineArray& lines, int& line, CamView* view,
                                 CamDefinitionCache* definitions = nullptr);
