// The most-recently-used file list of a program's profile: section
// "Recent File List", entries "File1" .. "File<n>", the newest first.
#pragma once

#include "platform/Profile.h"

#include <string>
#include <vector>

class RecentFileList {
public:
    RecentFileList(Profile& profile, int size) : m_profile(profile), m_size(size) {}
    // The files in order, without empty entries.
    std::vector<std::string> Files() const;
    // Puts the path first (once); the oldest beyond the size drops off.
    void Add(const std::string& path);
    // Takes the path off the list (a file that could not be opened).
    void Remove(const std::string& path);

private:
    void Write(const std::vector<std::string>& files);
    Profile& m_profile;
    int m_size;
};
