/*
 * Keeps one process-wide list of text lines in a Singleton, and empties the map file by opening it
 * for binary writing and closing it at once.
 */
#include "document/DocMap.h"

#include <cstdio>

#include "foundation/Singleton.h"
#include "platform/Folders.h"

namespace {
struct DocMapLines {
    std::vector<std::string> lines;
};
} // namespace

std::vector<std::string>& DocMap::Lines() {
    return Singleton<DocMapLines>::Instance().lines;
}

void DocMap::ClearLines() {
    Lines().clear();
}

std::string DocMap::FilePath() {
    return Folders::LogFolder() + kFileName;
}

void DocMap::ResetFile() {
    if (std::FILE* f = std::fopen(FilePath().c_str(), "wb"))
        std::fclose(f);
}
