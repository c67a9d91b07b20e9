/*
 * Turns the list into numbered profile entries and back. A change reads all slots into a vector,
 * edits that and rewrites every slot, so the object keeps no copy of its own and gaps close on the
 * next write.
 */
#include "platform/RecentFileList.h"

#include <algorithm>

namespace {
constexpr const char* kSection = "Recent File List";

std::string Entry(int i) {
    return "File" + std::to_string(i + 1);
}
} // namespace

std::vector<std::string> RecentFileList::Files() const {
    std::vector<std::string> files;
    for (int i = 0; i < m_size; ++i) {
        std::string f = m_profile.GetProfileString(kSection, Entry(i), "");
        if (!f.empty())
            files.push_back(std::move(f));
    }
    return files;
}

void RecentFileList::Add(const std::string& path) {
    if (path.empty())
        return;
    std::vector<std::string> files = Files();
    std::erase(files, path);
    files.insert(files.begin(), path);
    Write(files);
}

void RecentFileList::Remove(const std::string& path) {
    std::vector<std::string> files = Files();
    std::erase(files, path);
    Write(files);
}

void RecentFileList::Write(const std::vector<std::string>& files) {
    // Slots beyond the list are deleted, or a removal would leave stale ones: A, B, C without B
    // writes A, C and deletes File3.
    for (int i = 0; i < m_size; ++i) {
        if (i < static_cast<int>(files.size()))
            m_profile.WriteProfileString(kSection, Entry(i), files[i]);
        else
            m_profile.DeleteEntry(kSection, Entry(i));
    }
}
