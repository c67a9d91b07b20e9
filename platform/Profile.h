// Profile: the per-user store of window and dialog state, in place of the
// registry key "Korvane" of the running program. Sections hold entries that are
// strings, integers or binary blobs (written as upper-case hexadecimal text).
// It is an ini file (Folders::ProfileIniPath()); every write reads the file
// again, changes the one entry and saves it atomically, so two running
// programs do not undo each other's other entries.
#pragma once

#include "platform/IniFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Profile {
public:
    // The running program's profile file.
    Profile();
    explicit Profile(std::string path);

    const std::string& GetPath() const { return m_ini.GetPath(); }
    void SetPath(std::string path);

    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue = "") const;
    // The default when the entry is missing or is not a whole decimal number.
    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const;
    // std::nullopt when the entry is missing or is not hexadecimal text.
    std::optional<std::vector<std::uint8_t>> GetProfileBinary(std::string_view section,
                                                              std::string_view entry) const;

    bool WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value);
    bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
    bool WriteProfileBinary(std::string_view section, std::string_view entry,
                            std::span<const std::uint8_t> bytes);
    bool DeleteEntry(std::string_view section, std::string_view entry);
    bool DeleteSection(std::string_view section);

    // Reads the file again (another program may have written it).
    void Reload();

private:
    IniFile m_ini;
};
