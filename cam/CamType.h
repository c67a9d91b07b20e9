// CamType: the header record of a CAM definition (module id, name, source,
// version, approval grade, chip versions, module functions and where the
// .cam file lies).
//
// It is read from the module's header lines without parsing the sections: the
// lines after the MODULE: line up to the first line whose first token is a
// keyword other than a header keyword (IsModuleHeaderKeyword), tokenized as
// the CAM reader tokenizes them, so that both read the same header. For each
// header keyword the value is the rest of its first line after the keyword,
// trimmed. The library index reads every .cam file of the library folders
// this way.
//
// The approval grade tells whether the module text carries a valid approval
// mark (an integrity mark of the module body made with the foundation's
// digest by GenerateModuleApproval): 0 not approved, 1 or 2 approved. The
// same routine writes and tests the marks, so a module written by the program
// passes its own test; editing the module body by hand drops the grade to 0.
#pragma once

#include <map>
#include <string>
#include <vector>

// True for a file name ending in ".cam" in any case ("Gain.CAM" too).
bool HasCamExtension(const std::string& name);

class CamType {
public:
    CamType() = default;
    CamType(const CamType& other) { CopyFrom(other); }
    CamType& operator=(const CamType& other) {
        CopyFrom(other);
        return *this;
    }
    virtual ~CamType() = default;
    void CopyFrom(const CamType& other);

    const std::string& GetModuleId() const { return moduleId; }
    const std::string& GetModuleName() const { return moduleName; }
    const std::string& GetModuleSource() const { return moduleSource; }
    // The MODULE_SOURCE: value as the text has it, before the approval test
    // replaced it (empty when the text has none). The module writer keeps it,
    // so that saving a CAM does not lose its author's text.
    const std::string& GetModuleSourceAsWritten() const { return moduleSourceAsWritten; }
    const std::string& GetModuleVersion() const { return moduleVersion; }
    int IsApproved() const { return approvalGrade; }
    // Which mark the text carries: 0 the maker's, 1 or 2 a grade variant, -1
    // none that matches. Renewing the mark on save keeps the variant, so a
    // module keeps its grade.
    int GetApprovalVariant() const { return approvalVariant; }
    const std::vector<std::string>& GetChipVersions() const { return chipVersions; }
    const std::vector<std::string>& GetModuleFunctions() const { return moduleFunctions; }
    std::string GetChipVersionsText() const; // items joined with ", "
    std::string GetModuleFunctionsText() const;
    const std::string& GetLibraryFolder() const { return libraryFolder; }
    const std::string& GetCamFilePath() const { return filePath; }

    // Fills every field but the location from a module text; false (nothing
    // changed) for an empty text.
    bool ReadHeader(const std::string& text);
    // The same without the approval test (CheckApproval), for a reader that tests the
    // module's own lines once it has found where they end.
    bool ReadHeaderFields(const std::string& text);
    // Sets the location (folder + name + ".cam", or the name's own extension
    // when it ends in ".CAM" in another case; a relative folder lies under
    // librariesFolder) and reads the file's header. false when the file cannot
    // be opened (the version then reads "Not in library") or its header is empty.
    // An empty folder is a caller error (std::invalid_argument).
    bool SetLibraryLocation(const std::string& name, const std::string& folder,
                            const std::string& librariesFolder);
    // The file's text (plain or compressed), lines joined, carriage returns
    // removed; empty when it cannot be read.
    static std::string ReadWholeFile(const std::string& path);

    // The approval test of a module text (the reader gives the module's own lines): sets the
    // grade and the source (as written; "Korvane" for a maker's mark, "Unknown" without a
    // mark or a source).
    void CheckApproval(const std::string& text);
    // Module ids that the maker's mark approves with grade 2.
    static bool IsSpecialApprovedFunction(const std::string& id);

    // The header lines of the first module of the text: keyword id -> the rest
    // of the first line that starts with it, trimmed.
    static std::map<int, std::string> ReadHeaderLines(const std::string& text);
    // Comma-separated items of a field, trimmed; stops at the first empty item.
    static std::vector<std::string> SplitList(const std::string& field);

    bool operator==(const CamType& other) const;

private:
    std::string moduleId;
    std::string moduleName;
    std::string moduleSource;
    std::string moduleSourceAsWritten;
    std::string moduleVersion;
    int approvalGrade = 0;
    int approvalVariant = -1;
    std::vector<std::string> chipVersions;
    std::vector<std::string> moduleFunctions;
    std::string libraryFolder;
    std::string filePath;
};
