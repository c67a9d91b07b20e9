/*
 * Keeps one process-wide choice of program and answers questions about product name, version and
 * legal text from that program's constant table. The choice lives in a Singleton and starts as
 * KD20, so SelectProgramVersion must run before anything reads product data meant for another
 * program. The getters look the table up on each call, so a later selection takes effect at once.
 * Parsing and comparing version texts and reading the system's release do not depend on the
 * choice.
 */
#include "foundation/Version.h"

#include "foundation/Singleton.h"

#include <sys/utsname.h>

#include <cstdio>

namespace {

// The values are positional, so a change to the field order of VersionTable must be carried into
// all three tables.
constexpr VersionTable kKD20Table{"KorvaneDesigner2", "2.5.1",         "2.5.1.0",
                                  "Linux build",      "December 2026", "Copyright (C) 2026",
                                  "Korvane"};
constexpr VersionTable kFilterTable{"KorvaneFilter", "2.6.0",         "2.6.0.7",
                                    "Linux build",   "December 2026", "Copyright (C) 2026",
                                    "Korvane"};
constexpr VersionTable kPidTable{"KorvanePID",  "2.0.1",         "2.0.1.0",
                                 "Linux build", "December 2026", "Copyright (C) 2026",
                                 "Korvane"};

// Resetting this Singleton brings the selection back to KD20.
struct SelectedProgram {
    ProgramId program = ProgramId::KD20;
};

// The reference is to a constant table, so it stays valid, though no longer current, after another
// program is selected.
const VersionTable& Current() {
    return GetVersionTable(GetSelectedProgram());
}

bool IsVersionDelimiter(char c) {
    return c == ' ' || c == '\t' || c == '.';
}

} // namespace

void SelectProgramVersion(ProgramId program) {
    Singleton<SelectedProgram>::Instance().program = program;
}

ProgramId GetSelectedProgram() {
    return Singleton<SelectedProgram>::Instance().program;
}

const VersionTable& GetVersionTable(ProgramId program) {
    switch (program) {
    case ProgramId::KorvaneFilter:
        return kFilterTable;
    case ProgramId::KorvanePID:
        return kPidTable;
    // KD20 and any value without a case of its own end here, so a table is always returned.
    default:
        return kKD20Table;
    }
}

std::string GetAppProductName() {
    return Current().ProductName;
}

std::string GetAppVersionText() {
    std::string text = Current().ProductVersion;
    const std::string build = Current().PrivateBuild;
    if (!build.empty())
        text += " " + build;
    return text;
}

std::string GetAppComments() {
    return Current().Comments;
}

std::string GetAppLegalText() {
    return std::string(Current().LegalCopyright) + " " + Current().CompanyName;
}

std::string ModuleVersion::GetValue(std::string_view name) const {
    const VersionTable& t = Current();
    const std::pair<std::string_view, const char*> entries[] = {
        {"ProductName", t.ProductName}, {"ProductVersion", t.ProductVersion},
        {"FileVersion", t.FileVersion}, {"PrivateBuild", t.PrivateBuild},
        {"Comments", t.Comments},       {"LegalCopyright", t.LegalCopyright},
        {"CompanyName", t.CompanyName},
    };
    // Keys are compared exactly, case included; an unknown name gives an empty text and no error.
    for (const auto& [key, value] : entries)
        if (key == name)
            return value;
    return std::string();
}

bool ParseVersionString(std::string_view text, int& major, int& minor, int& build) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    int fields[3] = {0, 0, 0};
    int found = 0;
    std::size_t i = 0;
    while (found < 3) {
        // A run of delimiters counts as one: "1..2 3" gives 1, 2, 3.
        while (i < text.size() && IsVersionDelimiter(text[i]))
            ++i;
        if (i >= text.size())
            break;
        std::size_t end = i;
        while (end < text.size() && !IsVersionDelimiter(text[end]))
            ++end;
        std::string_view token = text.substr(i, end - i);
        if (token.size() > 100)
            token = token.substr(0, 100);
        // A field must start with a digit, which rules out signs; letters after the digits are
        // ignored, so "1b" counts as 1.
        if (token.empty() || token.front() < '0' || token.front() > '9')
            return false;
        long long v = 0;
        for (char c : token) {
            if (c < '0' || c > '9')
                break;
            v = v * 10 + (c - '0');
            if (v > 0x7FFFFFFF)
                return false; // a field beyond int is not a version
        }
        fields[found++] = static_cast<int>(v);
        i = end;
    }
    if (found < 3)
        return false;
    // Written only once all three fields are known, so a failed call leaves the caller's numbers
    // untouched.
    major = fields[0];
    minor = fields[1];
    build = fields[2];
    return true;
}

bool ParseVersionString(std::string_view text) {
    int a, b, c;
    return ParseVersionString(text, a, b, c);
}

int CompareVersionStrings(std::string_view first, std::string_view second) {
    int a[3], b[3];
    // -2 stands apart from the three ordering results, so callers must test for it before treating
    // a negative result as "older".
    if (!ParseVersionString(first, a[0], a[1], a[2]) ||
        !ParseVersionString(second, b[0], b[1], b[2]))
        return -2;
    // Fields are compared as numbers from the left, so "2.10.0" is above "2.9.0", which a plain
    // text comparison would reverse.
    for (int i = 0; i < 3; ++i) {
        if (a[i] > b[i])
            return 1;
        if (a[i] < b[i])
            return -1;
    }
    return 0;
}

OsVersionInfo::OsVersionInfo() {
    struct utsname u {};
    if (uname(&u) != 0) {
        m_name = "Linux";
        m_versionText = "0.0.0";
        return;
    }
    m_name = std::string(u.sysname) + " " + u.release;
    int major = 0, minor = 0, patch = 0;
    // Reading stops at the first mismatch and the remaining numbers keep their 0:
    // "6.8.0-45-generic" gives 6, 8, 0 and "6.8-rc1" gives 6, 8, 0 as well.
    std::sscanf(u.release, "%d.%d.%d", &major, &minor, &patch);
    char buf[64];
    // Only the low 16 bits of the patch number are kept: 70000 would appear as 4464.
    std::snprintf(buf, sizeof buf, "%d.%d.%d", major, minor, patch & 0xFFFF);
    m_versionText = buf;
}
