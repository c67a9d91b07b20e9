// IniFile: a text settings file with the semantics of the private profile
// files that KD20.ini and the profile rely on.
//
//   ; comment
//   [Section]
//   Key=value
//
// Section and key names compare case-insensitively (ASCII) and keep their
// spelling in the file. A value is returned as written, without its
// surrounding blanks; nothing else is interpreted. A missing key gives the
// caller's default (callers pass sentinels such as "ERROR"). Writing changes
// only the one line and keeps every other section, key, comment and unknown
// line. Saving is atomic (temporary file + rename). Lines end with "\n"; "\r\n"
// files are read as well.
#pragma once

#include "foundation/RtfMessage.h" // SettingsStore
#include "platform/AtomicFile.h"

#include <string>
#include <string_view>
#include <vector>

class IniFile : public SettingsStore {
public:
    IniFile() = default;
    // Loads the file when it exists (a missing file is an empty one).
    explicit IniFile(std::string path);

    const std::string& GetPath() const { return m_path; }
    // Reads the file again; false (and empty contents) when it exists but
    // cannot be read. A missing file gives true and empty contents.
    bool Load();
    // Writes the contents to the path (creating its folder when needed).
    FileResult Save() const;
    // With auto-save (the default) every successful write is saved at once,
    // as the private profile functions do; without it, call Save().
    void SetAutoSave(bool autoSave) { m_autoSave = autoSave; }
    const std::string& GetLastError() const { return m_lastError; }

    // The value, or the default when the section or key is missing. With a
    // buffer size n > 0 the result is cut to n - 1 characters, as a caller's
    // fixed buffer would cut it.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const override;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize) const;
    // The value's leading decimal integer (0 when it has none); the default
    // when the key is missing.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;
    // The key names of a section in file order.
    std::vector<std::string> GetKeys(std::string_view section) const;
    std::vector<std::string> GetSections() const;

    // Sets the value, adding the key (at the end of its section) and the
    // section (at the end of the file) when needed. False for a name or value
    // that the file cannot hold (empty names, line ends, "=" in a key, "]" in a
    // section) or when the auto-save fails.
    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    bool WriteInt(std::string_view section, std::string_view key, int value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // The file's text as Save() writes it.
    std::string ToText() const;
    void FromText(std::string_view text);

private:
    struct Found {
        std::ptrdiff_t header = -1; // line index of the section header
        std::ptrdiff_t end = -1;    // one past the section's last line
        std::ptrdiff_t key = -1;    // line index of the key
    };
    Found Find(std::string_view section, std::string_view key) const;
    bool Commit();

    std::string m_path;
    std::vector<std::string> m_lines;
    bool m_autoSave = true;
    bool m_loadFailed = false;
    std::string m_lastError;
};

// One-call forms over a file path, as the private profile functions are used:
// each read loads the file, each write loads, changes and saves it.
std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize = 0);
int ReadIniInt(const std::string& path, std::string_view section, std::string_view key,
               int defaultValue);
bool WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);
bool WriteIniInt(const std::string& path, std::string_view section, std::string_view key,
                 int value);

// KDMsgBox's ignored-messages list kept in an ini file (section Settings, key
// IgnoreMessageBox).
void LoadIgnoredMessages(const std::string& iniPath);
bool SaveIgnoredMessages(const std::string& iniPath);
