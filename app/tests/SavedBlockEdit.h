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

// Edits the blocks of that name in the circuit, each with its index (0 for the
// first): every one, or only the first; the number edited (0 when there is none
// or the file cannot be read or written).
inline int EditSavedBlocks(const std::string& path, const std::string& blockName,
                           const std::function<void(GenericVariableList&, int)>& edit,
                           bool everyBlock) {
    cStdioFileArray reader;
    if (reader.Open(path) < 0)
        return 0;
    LineArray lines = reader.TakeLines();
    const std::string heading = "SAVED_VARIABLES: \"" + blockName + "\"";
    int edited = 0;
    for (std::size_t first = 0; first < lines.size(); ++first) {
        if (lines[first].compare(0, heading.size(), heading) != 0)
            continue;
        std::size_t last = first;
        while (last < lines.size() && lines[last].rfind("ENDSAVED_VARIABLES:", 0) != 0)
            ++last;
        if (last == lines.size())
            break;
        GenericVariableList block;
        block.Read(lines, static_cast<int>(first), static_cast<int>(last + 1));
        edit(block, edited++);
        const LineArray written = block.ToLines(blockName);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                    lines.begin() + static_cast<std::ptrdiff_t>(last + 1));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), written.begin(),
                     written.end());
        if (!everyBlock)
            break;
        first += written.size() - 1;
    }
    return edited && WriteCompressedLines(path, lines) ? edited : 0;
}

// Edits the first block of that name in the circuit; false when there is none.
inline bool EditSavedBlock(const std::string& path, const std::string& blockName,
                           const std::function<void(GenericVariableList&)>& edit) {
    return EditSavedBlocks(
               path, blockName, [&](GenericVariableList& block, int) { edit(block); }, false) > 0;
}

// Writes the circuit `from` to `to` with a design-rule section after its lines
// whose block holds the one variable DesignRule_IssueCount = count (so a count
// of 0 or 1 fits the block, any other does not); false when either file fails.
inline bool WithDesignRuleCount(const std::string& from, const std::string& to, int count) {
    cStdioFileArray reader;
    if (reader.Open(from) < 0)
        return false;
    LineArray lines = reader.TakeLines();
    GenericVariableList block;
    block.SetInt("DesignRule_IssueCount", count);
    lines.push_back("BEGIN_DESIGNRULE_SAVE:\n");
    for (const std::string& line : block.ToLines("DesignRule_IssueList"))
        lines.push_back(line);
    lines.push_back("END_DESIGNRULE_SAVE:\n");
    return static_cast<bool>(WriteCompressedLines(to, lines));
}
