/*
 * Fills the header record of a module, either from a text handed in or from a library file found
 * by name and folder. ReadHeaderLines turns the text into a map from keyword id to trimmed value,
 * ReadHeaderFields copies that map into the members, and CheckApproval then derives the grade, the
 * variant and the shown source. The order matters: CheckApproval works from moduleId and
 * moduleSourceAsWritten, which must already hold the values of the same text. SetLibraryLocation
 * builds the path first and then runs the same chain on the file's content.
 */
#include "cam/CamType.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

#include "cam/CamText.h"
#include "foundation/FileRead.h"
#include "foundation/ModuleApproval.h"
#include "foundation/cStdioFileArray.h"
#include "foundation/ip_parse.h"

namespace {

std::string JoinItems(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k)
        text += (k ? ", " : "") + items[k];
    return text;
}

} // namespace

// The copy constructor and the assignment operator both end here, so a new member has to be added
// to this list or copies lose it.
void CamType::CopyFrom(const CamType& other) {
    if (this == &other)
        return;
    moduleId = other.moduleId;
    moduleName = other.moduleName;
    moduleSource = other.moduleSource;
    moduleSourceAsWritten = other.moduleSourceAsWritten;
    moduleVersion = other.moduleVersion;
    approvalGrade = other.approvalGrade;
    approvalVariant = other.approvalVariant;
    chipVersions = other.chipVersions;
    moduleFunctions = other.moduleFunctions;
    libraryFolder = other.libraryFolder;
    filePath = other.filePath;
}

// The location (libraryFolder and filePath) is left out, so the same module read from two folders
// compares equal.
bool CamType::operator==(const CamType& o) const {
    return moduleId == o.moduleId && moduleName == o.moduleName && moduleSource == o.moduleSource &&
           moduleSourceAsWritten == o.moduleSourceAsWritten && moduleVersion == o.moduleVersion &&
           approvalGrade == o.approvalGrade && approvalVariant == o.approvalVariant &&
           chipVersions == o.chipVersions && moduleFunctions == o.moduleFunctions;
}

std::string CamType::GetChipVersionsText() const {
    return JoinItems(chipVersions);
}
std::string CamType::GetModuleFunctionsText() const {
    return JoinItems(moduleFunctions);
}

std::map<int, std::string> CamType::ReadHeaderLines(const std::string& text) {
    std::map<int, std::string> fields;
    ip_parse parser;
    bool inHeader = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // For a last line without a line break this lands one past the size, which ends the loop.
        start = end + 1;
        int position = 0;
        std::string first;
        if (!parser.NextToken(line, position, first))
            continue; // a line without tokens
        const int id = parser.GetKeywordId(first);
        // Everything before the MODULE: line is skipped, and that line itself just switches the
        // header on: its rest is not stored.
        if (!inHeader) {
            inHeader = id == kw::MODULE;
            continue;
        }
        if (id >= 0 && !IsModuleHeaderKeyword(id))
            break; // the first section
        // The first line of a keyword wins; later ones are ignored. A line whose first token is no
        // keyword has a negative id and is passed over without ending the header.
        if (id >= 0 && fields.find(id) == fields.end())
            fields[id] = TrimBlanks(line.substr(static_cast<std::size_t>(position)));
    }
    return fields;
}

// "A, B,,C" gives A and B. An empty line gives no items, and a comma at the end adds none, because
// the piece after it is empty.
std::vector<std::string> CamType::SplitList(const std::string& line) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t comma = line.find(',', start);
        std::string item = TrimBlanks(
            line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (item.empty())
            break; // two commas in a row end the list
        items.push_back(item);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

bool CamType::ReadHeader(const std::string& text) {
    if (!ReadHeaderFields(text))
        return false;
    CheckApproval(text);
    return true;
}

bool CamType::ReadHeaderFields(const std::string& text) {
    if (text.empty())
        return false;
    std::map<int, std::string> fields = ReadHeaderLines(text);
    // A keyword that the text lacks gives an empty value, so nothing from an earlier read stays in
    // the members filled below.
    auto field = [&](int id) {
        auto it = fields.find(id);
        return it == fields.end() ? std::string() : it->second;
    };
    moduleId = field(kw::MODULE_ID);
    moduleSourceAsWritten = field(kw::MODULE_SOURCE);
    moduleName = field(kw::MODULE_NAME);
    moduleVersion = field(kw::MODULE_VERSION);
    chipVersions = SplitList(field(kw::CHIPVERSION));
    moduleFunctions = SplitList(field(kw::MODULE_FUNCTION));
    return true;
}

bool CamType::IsSpecialApprovedFunction(const std::string& id) {
    return id == "FilterLowFreqBilinear" || id == "GainLimiter" || id == "Transimpedance";
}

// The variant says which mark matched, the grade what it is worth, and the two can differ: grade 1
// comes from variant 1 or from variant 0 with an ordinary module id, grade 2 from variant 2 or
// from variant 0 with one of the special ids.
void CamType::CheckApproval(const std::string& text) {
    const std::string mark = FindModuleApprovalMark(text);
    const int variant = mark.empty() ? -1 : MatchModuleApprovalMark(text, mark);
    approvalVariant = variant >= 0 && variant <= 2 ? variant : -1;
    moduleSource = moduleSourceAsWritten.empty() ? "Unknown" : moduleSourceAsWritten;
    switch (variant) {
    case 0:
        approvalGrade = IsSpecialApprovedFunction(moduleId) ? 2 : 1;
        moduleSource = "Korvane";
        break;
    case 1:
    case 2:
        approvalGrade = variant;
        break;
    // Without a matching mark the source written in the text is not shown; it stays readable in
    // moduleSourceAsWritten.
    default:
        approvalGrade = 0;
        moduleSource = "Unknown";
        break;
    }
}

std::string CamType::ReadWholeFile(const std::string& path) {
    cStdioFileArray reader;
    if (reader.Open(path) < 0)
        return {};
    std::string text = reader.JoinLinesFrom(1);
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out += c;
    return out;
}

bool HasCamExtension(const std::string& name) {
    if (name.size() <= 4)
        return false;
    std::string extension = name.substr(name.size() - 4);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII letters.
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == ".CAM";
}

bool CamType::SetLibraryLocation(const std::string& name, const std::string& folder,
                                 const std::string& librariesFolder) {
    if (folder.empty())
        throw std::invalid_argument("CamType::SetLibraryLocation: empty folder");
    std::string base = name;
    std::string extension = ".cam";
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".cam") == 0) {
        for (std::size_t at; (at = base.find(".cam")) != std::string::npos;)
            base.erase(at, 4);
    } else if (HasCamExtension(base)) {
        // A file of another case keeps its own extension ("Gain.CAM").
        extension = base.substr(base.size() - 4);
        base.erase(base.size() - 4);
    }
    std::string dir = folder;
    if (dir.back() != '/')
        dir += '/';
    // A relative folder is put under the root: folder "amps", root "/lib" and name "Gain" give
    // "/lib/amps/Gain.cam".
    if (dir.front() != '/') {
        std::string root = librariesFolder;
        if (!root.empty() && root.back() != '/')
            root += '/';
        dir = root + dir;
    }
    libraryFolder = dir;
    filePath = dir + base + extension;
    std::ifstream probe;
    // The file type is tested first because opening a directory for reading can succeed on some
    // platforms.
    if (IsRegularFileAt(filePath))
        probe.open(filePath);
    if (!probe.is_open()) {
        moduleVersion = "Not in library";
        return false;
    }
    probe.close();
    // filePath is complete by now, so the slash can go; a folder that is just "/" keeps it.
    if (libraryFolder.size() > 1)
        libraryFolder.pop_back();
    return ReadHeader(ReadWholeFile(filePath));
}
