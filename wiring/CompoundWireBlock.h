// Readers shared by the wire and net blocks of the circuit file.
#pragma once

#include <memory>
#include <string>

#include "foundation/GenericVariable.h"
#include "foundation/cStdioFileArray.h"

class CompoundWire;

// The next compound wire block at or after the position (an index into the
// lines): a new wire (unfilled when its variable block is damaged or has
// another name), or null when no complete START/END pair follows. The
// position moves two lines past END_KV20_COMPOUND_WIRES:.
std::unique_ptr<CompoundWire> ReadCompoundWire(const LineArray& lines, int& position);
// The same within the block of indexes blockStart..blockEnd-1 (the position is an index
// of the lines), its errors numbering the block's lines from 1.
std::unique_ptr<CompoundWire> ReadCompoundWire(const LineArray& lines, int& position,
                                               int blockStart, int blockEnd);

// Reads one named variable block from the line source: the first line, or the
// next line that holds a keyword, must open it; its lines up to the next
// keyword line are read as variables (the checksum flag tells whether they
// matched). False when the lines run out first (the premature-end error is
// recorded in the source) or the block has another name.
bool ReadSavedVariableBlock(cStdioFileArray& source, const std::string& expectedName,
                            GenericVariableList& variables);

// An id stored in a file mapped to the id it now stands for; -1 for none (a
// stored id below 1, or one that maps to no object in paste mode).
int TranslateStoredId(int id);
