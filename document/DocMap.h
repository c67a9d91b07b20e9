// DocMap: a developer aid for mapping what was written into a configuration
// document. Only its reset paths exist: a process-wide list of text lines that
// the first family's router empties when it sets up, and an HTML map file,
// "DocMap.htm" in the log folder, that every configuration-file write empties
// (created or truncated; nothing ever writes content into it).
#pragma once

#include <string>
#include <vector>

class DocMap {
public:
    virtual ~DocMap() = default;
    static constexpr const char* kFileName = "DocMap.htm";

    // Empties the line list.
    static void ClearLines();
    static std::vector<std::string>& Lines();
    // Creates or truncates the map file; a failure to open it is ignored.
    static void ResetFile();
    static std::string FilePath();
};
