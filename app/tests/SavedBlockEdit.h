// Crafting a circuit file for a test: one saved-variable block of a stored
// circuit is read, changed by the test and written back in the stored form,
// as a hand (or a tool) could change a file that arrives from someone else.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/CircuitFile.h"
#include "foundation/GenericVariable.h"
#include "foundation/cStdioFileArray.h"

// Edits the first block of that name in the circuit; false when there is none.
inline bool EditSavedBlock(const std::string& path, const std::string& blockName,
                           const std::function<void(GenericVariableList&)>& edit) {
    cStdioFileArray reader;
    if (reader.Open(path) < 0)
        return false;
    LineArray lines = reader.TakeLines();
    const std::string heading = "SAVED_VARIABLES: \"" + blockName + "\"";
    for (std::size_t first = 0; first < lines.size(); ++first) {
        if (lines[first].compare(0, heading.size(), heading) != 0)
            continue;
        std::size_t last = first;
        while (last < lines.size() && lines[last].rfind("ENDSAVED_VARIABLES:", 0) != 0)
            ++last;
        if (last == lines.size())
            return false;
        GenericVariableList block;
        block.Read(lines, static_cast<int>(first), static_cast<int>(last + 1));
        edit(block);
        const LineArray written = block.ToLines(blockName);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                    lines.begin() + static_cast<std::ptrdiff_t>(last + 1));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), written.begin(),
                     written.end());
        return static_cast<bool>(WriteCompressedLines(path, lines));
    }
    return false;
}
