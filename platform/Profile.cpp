/*
 * Puts typed entries on top of one IniFile, storing integers and binary blobs as text. Reads use
 * the contents loaded last, so another program's changes show only after Reload or a write made
 * here. Each write loads the file first and then relies on the IniFile's auto-save to store the
 * result.
 */
#include "platform/Profile.h"

#include "foundation/TextHelpers.h"
#include "platform/Folders.h"

Profile::Profile() : m_ini(Folders::ProfileIniPath()) {}

Profile::Profile(std::string path) : m_ini(std::move(path)) {}

void Profile::SetPath(std::string path) {
    m_ini = IniFile(std::move(path));
}

void Profile::Reload() {
    m_ini.Load();
}

std::string Profile::GetProfileString(std::string_view section, std::string_view entry,
                                      std::string_view defaultValue) const {
    return m_ini.GetString(section, entry, defaultValue);
}

int Profile::GetProfileInt(std::string_view section, std::string_view entry,
                           int defaultValue) const {
    if (!m_ini.HasKey(section, entry))
        return defaultValue;
    int value = defaultValue;
    // Unlike IniFile::GetInt, text that StringToInt refuses gives the default and not a leading
    // number or 0.
    return StringToInt(m_ini.GetString(section, entry, ""), value) ? value : defaultValue;
}

std::optional<std::vector<std::uint8_t>> Profile::GetProfileBinary(std::string_view section,
                                                                   std::string_view entry) const {
    if (!m_ini.HasKey(section, entry))
        return std::nullopt;
    const std::string text = m_ini.GetString(section, entry, "");
    // Two digits make one byte, so "0AFF" needs room for 2 bytes and an odd length cannot be
    // valid.
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(text.size() / 2);
    std::size_t count = 0;
    // Both tests are needed: the conversion must reach the end of the text and must have filled
    // every byte.
    if (HexTextToBytes(text, bytes, count) != kHexLineEnd || count != bytes.size())
        return std::nullopt;
    return bytes;
}

bool Profile::WriteProfileString(std::string_view section, std::string_view entry,
                                 std::string_view value) {
    // Without this load the save would write back old values of the other entries. If it fails,
    // the IniFile refuses to save and the write returns false.
    m_ini.Load();
    return m_ini.WriteString(section, entry, value);
}

bool Profile::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    return WriteProfileString(section, entry, std::to_string(value));
}

bool Profile::WriteProfileBinary(std::string_view section, std::string_view entry,
                                 std::span<const std::uint8_t> bytes) {
    std::string text = BytesToHexText(bytes);
    // WriteString rejects a value that contains a line end, so it has to be removed first.
    text.pop_back(); // the line end
    return WriteProfileString(section, entry, text);
}

bool Profile::DeleteEntry(std::string_view section, std::string_view entry) {
    m_ini.Load();
    return m_ini.DeleteKey(section, entry);
}

bool Profile::DeleteSection(std::string_view section) {
    m_ini.Load();
    return m_ini.DeleteSection(section);
}
