// The chip block of the circuit file (docs/file-formats.md, "Chip block of the
// circuit file"):
//
//   BEGIN_KD20_CHIPSAVE:
//   SAVED_VARIABLES: "KV20_Saved_Chip_information"
//   ... the chip's variables ...
//   ENDSAVED_VARIABLES:
//   END_KD20_CHIPSAVE:
//
// chip::saveCircuitVariables writes it. The readers below take a block apart
// again. A block is untrusted input: an unknown part number or a chip whose
// device resource file cannot be read refuses the block (the reader goes on
// with the next one); values out of range are corrected; every refusal and
// correction is appended to the report, and a corrected or checksum-damaged
// block marks the chip corrupted. The stored object id only goes into the
// registry's cross-reference (Drawable::MapOldIdToThis).
#pragma once

#include <memory>
#include <string>

#include "circuit/chip.h"
#include "foundation/GenericVariable.h"

constexpr const char* kChipVariablesBlockName = "KV20_Saved_Chip_information";

// The first chip block at or after the position (an index into the lines); the
// position moves past the block. Null when no further chip could be read.
std::unique_ptr<chip> ReadChipBlock(const LineArray& lines, int& position,
                                    std::string* report = nullptr,
                                    const ChipDefaults& defaults = {});
// The next chip block after the position; the same reader.
std::unique_ptr<chip> GetNextChipFromStringArray(const LineArray& lines, int& position,
                                                 std::string* report = nullptr,
                                                 const ChipDefaults& defaults = {});
// The chip's variables as they are saved (what the block holds).
GenericVariableList ChipToVariables(const chip& c);
