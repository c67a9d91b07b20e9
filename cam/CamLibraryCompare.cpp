#include "cam/CamLibraryCompare.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamType.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"

namespace {

struct CodePart {
    const char* opening;
    const char* closing;
    const char* name;
};

constexpr CodePart kCodeParts[] = {
    {"CCODE:", "ENDCCODE:", "C code"},
    {"DIALOGEQUATIONS:", "ENDDIALOGEQUATIONS:", "dialog equations"},
    {"SIMEQUATIONS:", "ENDSIMEQUATIONS:", "simulation equations"},
};

std::string TrimmedRight(const std::string& line) {
    const std::size_t end = line.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// A text's lines, trailing blanks cut and blank lines left out.
std::vector<std::string> NormalLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (std::string line = TrimmedRight(text.substr(at, end - at)); !line.empty())
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The normal lines between the part's keyword lines (the first such part); a
// text without the part gives none.
std::vector<std::string> PartLines(const std::string& text, const CodePart& part) {
    const std::vector<std::string> lines = NormalLines(text);
    auto first = std::find(lines.begin(), lines.end(), part.opening);
    if (first == lines.end())
        return {};
    ++first;
    return {first, std::find(first, lines.end(), part.closing)};
}

// A C code description without groups and functions is none (a module
// written by hand may leave the section out).
std::vector<std::string> WithoutEmptyCCode(std::vector<std::string> lines) {
    if (lines == std::vector<std::string>{"FUNCTIONS:", "ENDFUNCTIONS:"})
        lines.clear();
    return lines;
}

using PartsOfModule = std::vector<std::vector<std::string>>;

PartsOfModule PartsOfLibraryText(const std::string& text) {
    return {WithoutEmptyCCode(PartLines(text, kCodeParts[0])), PartLines(text, kCodeParts[1]),
            PartLines(text, kCodeParts[2])};
}

// What one comparison has read of the library: the folder of each module version (its
// file's header read once), the parts of each file, and the answer for each file and
// CAM texts met (the CAMs of one type and code compare alike).
struct LibraryReading {
    std::map<std::tuple<std::string, std::string, std::string>, std::string> folders;
    std::map<std::string, PartsOfModule> parts;
    std::map<std::tuple<std::string, std::string, std::string, std::string>,
             std::vector<std::string>>
        answers;
};

// The library's module file of the CAM, or "" when there is none.
std::string LibraryPathOf(const CAMg& cam, LibraryReading& read) {
    auto key = std::make_tuple(cam.GetLibraryName(), cam.GetModuleId(),
                               cam.GetCamType().GetModuleVersion());
    auto known = read.folders.find(key);
    if (known == read.folders.end())
        known = read.folders.emplace(std::move(key), cam.GetSameVersionFolder()).first;
    const std::string& folder = known->second;
    return folder.empty() ? std::string() : folder + cam.GetModuleId() + ".cam";
}

// The library's module of the CAM, its parts read once per file and call.
const PartsOfModule* LibraryPartsOf(const std::string& path, LibraryReading& read) {
    auto it = read.parts.find(path);
    if (it == read.parts.end()) {
        const std::string text = CamType::ReadWholeFile(path);
        it = read.parts.emplace(path, text.empty() ? PartsOfModule() : PartsOfLibraryText(text))
                 .first;
    }
    return it->second.empty() ? nullptr : &it->second;
}

std::string CCodeText(const CAMg& cam) {
    LineArray code;
    cam.GetMcuProgrammable().WriteCCode(code);
    std::string codeText;
    for (const std::string& line : code)
        codeText += line;
    return codeText;
}

std::vector<std::string> Differing(const CAMg& cam, LibraryReading& read) {
    std::string path = LibraryPathOf(cam, read);
    if (path.empty())
        return {};
    auto key = std::make_tuple(std::move(path), CCodeText(cam), cam.GetDialogEquationsText(),
                               cam.GetSimEquationsText());
    if (auto known = read.answers.find(key); known != read.answers.end())
        return known->second;
    std::vector<std::string> differing;
    if (const PartsOfModule* library = LibraryPartsOf(std::get<0>(key), read)) {
        const PartsOfModule own = {WithoutEmptyCCode(PartLines(std::get<1>(key), kCodeParts[0])),
                                   NormalLines(std::get<2>(key)), NormalLines(std::get<3>(key))};
        for (std::size_t i = 0; i < own.size(); ++i)
            if (own[i] != (*library)[i])
                differing.push_back(kCodeParts[i].name);
    }
    read.answers.emplace(std::move(key), differing);
    return differing;
}

} // namespace

std::vector<std::string> CodeDifferingFromLibrary(const CAMg& cam) {
    LibraryReading read;
    return Differing(cam, read);
}

std::vector<std::string> CamsDifferingFromLibrary() {
    std::vector<std::string> lines;
    LibraryReading read;
    const CAMManager& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        CAMg* cam = *it;
        const std::vector<std::string> parts = Differing(*cam, read);
        if (parts.empty())
            continue;
        std::string line = "   ";
        if (const auto* owner = dynamic_cast<const chip*>(cam->GetOwner()))
            line += owner->GetName() + "/";
        line += cam->GetUserVisibleInstanceName() + ": ";
        for (std::size_t i = 0; i < parts.size(); ++i)
            line += (i ? ", " : "") + parts[i];
        lines.push_back(line);
    }
    return lines;
}

std::string CamsDifferingFromLibraryText() {
    const std::vector<std::string> lines = CamsDifferingFromLibrary();
    if (lines.empty())
        return {};
    std::string text = "These CAMs carry code that their library's module of the same version "
                       "does not (the circuit's code is what runs and what C code generation "
                       "writes):\n";
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
