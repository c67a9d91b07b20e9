// The program's version information, in place of a version resource: one
// table per program (KD20, KorvaneFilter, KorvanePID), chosen once at start-up
// with SelectProgramVersion; KD20's table is the default.
//
// Also the version-text parser and comparison used by every version check
// (circuit files, clipboard data, CAM files) and the operating-system
// description.
#pragma once

#include <string>
#include <string_view>

enum class ProgramId { KD20, KorvaneFilter, KorvanePID };

// The entries of a program's version block.
struct VersionTable {
    const char* ProductName;
    const char* ProductVersion;
    const char* FileVersion;
    const char* PrivateBuild;
    const char* Comments;
    const char* LegalCopyright;
    const char* CompanyName;
};

// Chooses the table that the getters below answer from.
void SelectProgramVersion(ProgramId program);
ProgramId GetSelectedProgram();
const VersionTable& GetVersionTable(ProgramId program);

// "ProductName".
std::string GetAppProductName();
// "ProductVersion", a blank and "PrivateBuild" (just the product version when
// the build text is empty). Never fails.
std::string GetAppVersionText();
// "Comments" (the release date shown in the About box).
std::string GetAppComments();
// "LegalCopyright", a blank and "CompanyName".
std::string GetAppLegalText();

// The version block of the running program (the module name is accepted for
// the callers that name it; only the running program has a block).
class ModuleVersion {
public:
    ModuleVersion() = default;
    explicit ModuleVersion(std::string_view moduleName) {}
    // The named entry ("ProductName", "ProductVersion", "FileVersion",
    // "PrivateBuild", "Comments", "LegalCopyright", "CompanyName"); empty when
    // there is no such entry.
    std::string GetValue(std::string_view name) const;
};

// Trims the text, splits it at blanks, tabs and dots and takes the first three
// tokens (at most 100 characters each). Each must be non-empty and begin with a
// digit; its value is the token's leading decimal number. True when all three
// exist; tokens after the third are ignored ("2.5.1.7" gives 2, 5, 1). The
// outputs are set only on success.
bool ParseVersionString(std::string_view text, int& major, int& minor, int& build);
bool ParseVersionString(std::string_view text);

// 0 equal, 1 when first is newer, -1 when older (major, then minor, then
// build, as numbers); -2 when either text does not parse.
int CompareVersionStrings(std::string_view first, std::string_view second);

// The operating system as the crash report and the board code see it. On
// Linux the name is "<sysname> <release>" from uname, the version text
// "%d.%d.%d" of the release's leading numbers, no service pack, and the
// integer code 0 (no Windows version). Made once by Singleton<OsVersionInfo>.
class OsVersionInfo {
public:
    OsVersionInfo();
    const std::string& GetName() const { return m_name; }
    const std::string& GetVersionText() const { return m_versionText; }
    const std::string& GetServicePack() const { return m_servicePack; }
    bool HasServicePack() const { return !m_servicePack.empty(); }
    int GetVersionCode() const { return 0; }

private:
    std::string m_name;
    std::string m_versionText;
    std::string m_servicePack;
};
