/*
 * Keeps a settings file in memory as its plain lines and parses them anew at each lookup, so
 * comments, blank lines and unknown text survive a rewrite. Reads and writes both go through Find,
 * which gives line indexes into m_lines; these hold only until a line is inserted or erased. A
 * write changes the lines first and then calls Commit, which saves the whole text when auto-save
 * is on. A failed load is remembered and blocks saving until a later load succeeds. The functions
 * at the end build a short-lived IniFile for a single operation.
 */
#include "platform/IniFile.h"

#include "foundation/TextHelpers.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's text, so it must not outlive that text. A "\r" counts as
// blank, which covers one left inside the line ends of a file.
std::string_view Trim(std::string_view t) {
    while (!t.empty() && (IsBlank(t.front()) || t.front() == '\r'))
        t.remove_prefix(1);
    while (!t.empty() && (IsBlank(t.back()) || t.back() == '\r'))
        t.remove_suffix(1);
    return t;
}

// A header line "[name]" (blanks allowed around); gives the trimmed name.
bool ParseHeader(std::string_view line, std::string_view& name) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[')
        return false;
    t.remove_prefix(1);
    const std::size_t close = t.find(']');
    // A header without "]" is accepted, and text after the first "]" is ignored: "[Main" and
    // "[Main] x" both give "Main".
    name = Trim(close == std::string_view::npos ? t : t.substr(0, close));
    return true;
}

// A "key=value" line; comments (";") and lines without "=" are no entries.
bool ParseEntry(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return false;
    // The first "=" splits the line, so a value may contain more of them: "a=b=c" gives key "a"
    // and value "b=c". That is why ValidKey refuses "=" in a key while WriteString lets it pass in
    // a value.
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return !key.empty();
}

// A line end inside a name or value would become an extra line at the next load, which could then
// read as another entry or header.
bool HasLineEnd(std::string_view t) {
    return t.find_first_of("\r\n") != std::string_view::npos;
}

// ParseHeader stops at the first "]", so a name containing one could not be found again after
// writing.
bool ValidSection(std::string_view s) {
    s = Trim(s);
    return !s.empty() && !HasLineEnd(s) && s.find(']') == std::string_view::npos;
}

// A leading ";" or "[" would make ParseEntry skip the written line, and the key would be lost on
// reading.
bool ValidKey(std::string_view k) {
    k = Trim(k);
    return !k.empty() && !HasLineEnd(k) && k.find('=') == std::string_view::npos &&
           k.front() != ';' && k.front() != '[';
}

// The value's leading integer (sign, digits), saturated; the value is trimmed already, so
// unlike LeadingInt no white space is skipped.
int IntAtStart(std::string_view t) {
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    long long v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        // Testing after each digit keeps v far below the limit of long long, however many digits
        // follow. "3000000000" gives INT_MAX and "-3000000000" gives INT_MIN; "-2147483648" also
        // leaves here, with its exact value.
        if (v > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -v : v);
}

} // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path)) {
    Load();
}

// The old lines and error are dropped first, so changes not yet saved are lost, and a failed load
// leaves no stale contents behind.
bool IniFile::Load() {
    m_lines.clear();
    m_lastError.clear();
    m_loadFailed = false;
    std::error_code ec;
    if (m_path.empty() || !std::filesystem::exists(m_path, ec))
        return true;
    // Binary mode leaves the bytes as they are; FromText deals with the line ends itself.
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        m_lastError = "Cannot read \"" + m_path + "\".";
        m_loadFailed = true;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        m_lastError = "Cannot read \"" + m_path + "\".";
        m_loadFailed = true;
        return false;
    }
    FromText(text.str());
    return true;
}

// A line end closes a line and does not open another: "a\nb\n" and "a\nb" both give two lines, and
// ToText writes the final "\n" in either case. The path and the load state are not touched.
void IniFile::FromText(std::string_view text) {
    m_lines.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") // a byte-order mark left by an editor
        text.remove_prefix(3);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_lines.push_back(std::move(line));
        start = end + 1;
    }
}

std::string IniFile::ToText() const {
    std::string text;
    for (const std::string& line : m_lines)
        text += line + "\n";
    return text;
}

FileResult IniFile::Save() const {
    if (m_path.empty())
        return FileResult{false, "The settings file has no path."};
    // Saving what is known of a file that could not be read would lose the rest.
    if (m_loadFailed)
        return FileResult{false, "\"" + m_path + "\" could not be read, so it is not overwritten."};
    const std::filesystem::path parent = std::filesystem::path(m_path).parent_path();
    std::error_code ec;
    // The result in ec is not looked at; when the folder is still missing, the write below is what
    // fails and gives the reason.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    return WriteFileAtomically(m_path, ToText());
}

// The in-memory change has already been made when this runs, so false means that it was not saved,
// not that it was undone.
bool IniFile::Commit() {
    if (!m_autoSave)
        return true;
    const FileResult r = Save();
    m_lastError = r.error;
    return r.ok;
}

// With the lines "[A]", "x=1", "" and "[B]", looking for "x" in "A" gives header 0, key 1 and end
// 3. A missing section leaves all three at -1. An empty key finds just the section, which is how
// HasSection, GetKeys and DeleteSection use it.
IniFile::Found IniFile::Find(std::string_view section, std::string_view key) const {
    Found f;
    section = Trim(section);
    key = Trim(key);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::string_view name;
        if (!ParseHeader(m_lines[i], name) || !EqualsIgnoringCase(name, section))
            continue;
        f.header = static_cast<std::ptrdiff_t>(i);
        std::size_t j = i + 1;
        for (; j < m_lines.size(); ++j) {
            std::string_view other;
            if (ParseHeader(m_lines[j], other))
                break;
            std::string_view k, v;
            // The test of f.key makes the first of several equal keys count; the loop still runs
            // on to find the section's end.
            if (f.key < 0 && !key.empty() && ParseEntry(m_lines[j], k, v) && EqualsIgnoringCase(k, key))
                f.key = static_cast<std::ptrdiff_t>(j);
        }
        f.end = static_cast<std::ptrdiff_t>(j);
        return f; // the first section of that name is the one that counts
    }
    return f;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
    return GetString(section, key, defaultValue, 0);
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue, std::size_t bufferSize) const {
    const Found f = Find(section, key);
    std::string value(defaultValue);
    if (f.key >= 0) {
        std::string_view k, v;
        ParseEntry(m_lines[static_cast<std::size_t>(f.key)], k, v);
        value = std::string(v);
    }
    // The default is cut as well as a stored value. With bufferSize 4 "abcdef" becomes "abc", with
    // 1 the result is empty, and 0 means no limit.
    if (bufferSize > 0 && value.size() > bufferSize - 1)
        value.resize(bufferSize - 1);
    return value;
}

int IniFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    const Found f = Find(section, key);
    if (f.key < 0)
        return defaultValue;
    std::string_view k, v;
    ParseEntry(m_lines[static_cast<std::size_t>(f.key)], k, v);
    // A key that exists never gives the default: "12 mm" gives 12 and "abc" gives 0.
    return IntAtStart(v);
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
    return Find(section, key).key >= 0;
}

bool IniFile::HasSection(std::string_view section) const {
    return Find(section, "").header >= 0;
}

std::vector<std::string> IniFile::GetKeys(std::string_view section) const {
    std::vector<std::string> keys;
    const Found f = Find(section, "");
    if (f.header < 0)
        return keys;
    for (std::ptrdiff_t i = f.header + 1; i < f.end; ++i) {
        std::string_view k, v;
        if (ParseEntry(m_lines[static_cast<std::size_t>(i)], k, v))
            keys.emplace_back(k);
    }
    return keys;
}

// A section name that occurs twice in the file is listed twice, although Find uses only the first.
std::vector<std::string> IniFile::GetSections() const {
    std::vector<std::string> sections;
    for (const std::string& line : m_lines) {
        std::string_view name;
        if (ParseHeader(line, name))
            sections.emplace_back(name);
    }
    return sections;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!ValidSection(section) || !ValidKey(key) || HasLineEnd(value))
        return false;
    const Found f = Find(section, key);
    if (f.key >= 0) {
        // Keep the key's spelling as the file has it.
        std::string_view k, v;
        ParseEntry(m_lines[static_cast<std::size_t>(f.key)], k, v);
        // k is a view into the very line being replaced, so it is copied into a new string before
        // the assignment.
        m_lines[static_cast<std::size_t>(f.key)] = std::string(k) + "=" + std::string(value);
    } else if (f.header >= 0) {
        // After the section's last non-blank line, so blank separators stay.
        std::ptrdiff_t at = f.end;
        // For "[A]", "x=1", "", "[B]" the new line goes to index 2, before the blank line. The
        // test against the header keeps the entry below it when the section holds nothing but
        // blanks.
        while (at - 1 > f.header && Trim(m_lines[static_cast<std::size_t>(at - 1)]).empty())
            --at;
        m_lines.insert(m_lines.begin() + at, std::string(Trim(key)) + "=" + std::string(value));
    } else {
        // One blank line sets the new section apart, unless the file is empty or ends with a blank
        // line already.
        if (!m_lines.empty() && !Trim(m_lines.back()).empty())
            m_lines.emplace_back();
        m_lines.push_back("[" + std::string(Trim(section)) + "]");
        m_lines.push_back(std::string(Trim(key)) + "=" + std::string(value));
    }
    return Commit();
}

bool IniFile::WriteInt(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    const Found f = Find(section, key);
    // A key that is not there counts as deleted, and nothing is saved.
    if (f.key < 0)
        return true;
    m_lines.erase(m_lines.begin() + f.key);
    return Commit();
}

bool IniFile::DeleteSection(std::string_view section) {
    const Found f = Find(section, "");
    if (f.header < 0)
        return true;
    // Everything up to the next header goes, including the comments and blank lines in between.
    m_lines.erase(m_lines.begin() + f.header, m_lines.begin() + f.end);
    return Commit();
}

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize) {
    return IniFile(path).GetString(section, key, defaultValue, bufferSize);
}

int ReadIniInt(const std::string& path, std::string_view section, std::string_view key,
               int defaultValue) {
    return IniFile(path).GetInt(section, key, defaultValue);
}

bool WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
    IniFile ini(path);
    // A freshly built object can only have an error from its load, so an empty text means the file
    // was read or does not exist.
    if (!ini.GetLastError().empty())
        return false; // an unreadable file is not overwritten with a new one
    return ini.WriteString(section, key, value);
}

bool WriteIniInt(const std::string& path, std::string_view section, std::string_view key,
                 int value) {
    return WriteIniString(path, section, key, std::to_string(value));
}

void LoadIgnoredMessages(const std::string& iniPath) {
    KDMsgBox::LoadIgnoredMessages(IniFile(iniPath));
}

bool SaveIgnoredMessages(const std::string& iniPath) {
    IniFile ini(iniPath);
    if (!ini.GetLastError().empty())
        return false;
    return KDMsgBox::SaveIgnoredMessages(ini);
}
