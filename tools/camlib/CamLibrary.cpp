#include "tools/camlib/CamLibrary.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>

#include "cam/CAMg.h"
#include "cam/kvbitmap.h"
#include "foundation/FileRead.h"
#include "foundation/KvError.h"
#include "foundation/ModuleApproval.h"
#include "foundation/ip_parse.h"
#include "platform/AtomicFile.h"
#include "simmodels/SimModelHashes.h"
#include "simmodels/own/TrackHoldSim.h"

namespace camlib {

namespace {

constexpr std::uintmax_t kMaxSourceBytes = 4 * 1024 * 1024;

// The letters of a tuning line: 'a' + 0 .. 25.
constexpr int kFirstLetter = 'a';
constexpr int kLetterSpan = 25;

std::string TrimAtBothEnds(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The sum that SimEquationHashOf wraps to 32 bits, without the wrap.
int64_t UnwrappedHash(const std::string& text) {
    int64_t sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        sum += static_cast<int64_t>(static_cast<signed char>(text[i])) * static_cast<int64_t>(i);
    return sum;
}

// The smallest and largest sum of d_j * j (j = 0 .. k-1, 0 <= d_j <= span)
// with sum d_j = units: the units packed at the bottom or at the top.
int64_t LowestWeight(int64_t units, int64_t span) {
    const int64_t full = units / span, rest = units % span;
    return span * full * (full - 1) / 2 + rest * full;
}
int64_t HighestWeight(int64_t units, int64_t span, int64_t k) {
    const int64_t full = units / span, rest = units % span;
    // Full slots k-1 down to k-full, then the rest in slot k-full-1.
    const int64_t fullSum = span * (full * (2 * k - full - 1) / 2);
    return fullSum + rest * (k - full - 1);
}

// k letters (offsets 0 .. span from the first letter) at the positions
// start, start + 1, ... whose weighted sum sum(d_j * (start + j)) is exactly
// `needed`; empty when k letters cannot give it.
std::vector<int> SolveLetters(int64_t needed, int64_t start, int64_t span, int64_t k) {
    // needed = start * D + J with D letter units and J their weight by index.
    for (int64_t units = std::min(span * k, needed / start); units >= 0; --units) {
        const int64_t weight = needed - start * units;
        if (weight > HighestWeight(units, span, k))
            break; // fewer units only lower the highest weight further
        if (weight < LowestWeight(units, span))
            continue;
        // Pack the units at the bottom, then move units up: the highest unit below
        // the highest free slot goes into that slot, or as far up as the weight
        // still missing takes it (the slots between are empty).
        std::vector<int> d(static_cast<std::size_t>(k), 0);
        int64_t left = units;
        for (auto& slot : d) {
            slot = static_cast<int>(std::min(left, span));
            left -= slot;
        }
        int64_t missing = weight - LowestWeight(units, span);
        while (missing > 0) {
            std::size_t high = d.size() - 1;
            while (d[high] == span)
                --high;
            std::size_t from = high - 1;
            while (d[from] == 0)
                --from;
            const auto shift = static_cast<std::size_t>(
                std::min<int64_t>(missing, static_cast<int64_t>(high - from)));
            --d[from];
            ++d[from + shift];
            missing -= static_cast<int64_t>(shift);
        }
        return d;
    }
    return {};
}

std::vector<std::string> SplitKeepingLineEnds(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            lines.push_back(text.substr(from) + "\n");
            break;
        }
        lines.push_back(text.substr(from, end - from + 1));
        from = end + 1;
    }
    return lines;
}

std::string FirstToken(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t end = line.find_first_of(" \t\r\n", first);
    return line.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l;
    return text;
}

// The text form of a symbol body: a white picture of w x h pixels with a one-pixel
// black frame, in the 216-colour cube palette of the default picture, made through
// a .bmp file that the suite's bitmap reader takes.
LineArray BodyBitmapLines(const std::string& name, int w, int h) {
    if (w < 8 || h < 8 || w > 200 || h > 200)
        throw KvError("A symbol body of " + std::to_string(w) + " x " + std::to_string(h) +
                      " pixels is outside 8 to 200.");
    const int row = (w + 3) / 4 * 4;
    const int pixelBytes = row * h;
    std::string bmp;
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bmp += "BM";
    le(14 + 40 + 1024 + pixelBytes, 4);
    le(0, 4);
    le(14 + 40 + 1024, 4);
    le(40, 4);
    le(static_cast<uint32_t>(w), 4);
    le(static_cast<uint32_t>(h), 4);
    le(1, 2);
    le(8, 2);
    le(0, 4);
    le(static_cast<uint32_t>(pixelBytes), 4);
    le(2835, 4);
    le(2835, 4);
    le(256, 4);
    le(256, 4);
    for (int i = 0; i < 256; ++i) {
        const bool cube = i < 216;
        bmp += static_cast<char>(cube ? 0x33 * (i % 6) : 0);       // blue
        bmp += static_cast<char>(cube ? 0x33 * (i / 36) : 0);      // green
        bmp += static_cast<char>(cube ? 0x33 * ((i / 6) % 6) : 0); // red
        bmp += '\0';
    }
    constexpr char kWhite = static_cast<char>(215), kBlack = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < row; ++x)
            bmp += x >= w                                           ? kBlack
                   : (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? kBlack
                                                                    : kWhite;
    // A name of this process: two tools at work at once do not share the file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("camlib_body_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(w) + "x" + std::to_string(h) + ".bmp");
    FileResult written = WriteFileAtomically(file.string(), bmp);
    if (!written)
        throw KvError(written.error);
    kvbitmap picture(name);
    const int status = picture.ReadBmpFile(file.string());
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (status != 0)
        throw KvError(picture.GetErrorText());
    LineArray lines;
    lines.push_back("BITMAP: \"" + name + "\"\n");
    picture.CopyTextForm(lines);
    lines.push_back("ENDBITMAP:\n");
    return cStdioFileArray::SplitIntoLines(Join(lines));
}

// Replaces the bitmap after every line "// camlib bitmap "NAME" W H" of a SYMBOL:
// section with a new body of that name and size.
void RenewBodyBitmaps(std::vector<std::string>& lines) {
    const std::string directive = "// camlib bitmap ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t at = lines[i].find(directive);
        if (at == std::string::npos || lines[i].find_first_not_of(" \t") != at)
            continue;
        std::istringstream words(lines[i].substr(at + directive.size()));
        std::string quoted;
        int w = 0, h = 0;
        if (!(words >> quoted >> w >> h) || quoted.size() < 3 || quoted.front() != '"' ||
            quoted.back() != '"')
            throw KvError("A bitmap line reads: // camlib bitmap \"NAME\" WIDTH HEIGHT");
        std::size_t end = i + 1;
        if (end < lines.size() && FirstToken(lines[end]) == "BITMAP:") {
            while (end < lines.size() && FirstToken(lines[end]) != "ENDBITMAP:")
                ++end;
            if (end == lines.size())
                throw KvError("A BITMAP: block after a bitmap line has no ENDBITMAP:.");
            ++end;
        }
        const LineArray body = BodyBitmapLines(quoted.substr(1, quoted.size() - 2), w, h);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i + 1),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i + 1), body.begin(), body.end());
        i += body.size();
    }
}

} // namespace

namespace {

// A model library's hashes, in id order; none for a library that is not known.
std::vector<int32_t> HashesOf(const std::string& library) {
    if (library == kModelLibrary)
        return {kd20sim::kModelHashes.begin(), kd20sim::kModelHashes.end()};
    if (library == trackholdsim::kLibraryFileName)
        return {trackholdsim::kModelHashes.begin(), trackholdsim::kModelHashes.end()};
    return {};
}

// The tuning line's library and id ("", -1 when the last line is none).
std::pair<std::string, int> TuningLineOf(const std::string& simEquations);

} // namespace

const std::vector<std::string>& ModelLibraries() {
    static const std::vector<std::string> libraries = {kModelLibrary,
                                                       trackholdsim::kLibraryFileName};
    return libraries;
}

int ModelIdOfText(const std::string& text) {
    std::string library = TuningLineOf(text).first;
    if (library.empty())
        library = kModelLibrary;
    const int32_t hash = kd20sim::SimEquationHashOf(text);
    const std::vector<int32_t> hashes = HashesOf(library);
    for (std::size_t id = 0; id < hashes.size(); ++id)
        if (hashes[id] == hash)
            return static_cast<int>(id);
    return -1;
}

const std::vector<std::string>& FamilyFolders() {
    static const std::vector<std::string> folders = {"KorvaneZephan", "KorvaneNimb",
                                                     "KorvaneNimbSE"};
    return folders;
}

namespace {

std::pair<std::string, int> TuningLineOf(const std::string& simEquations) {
    const std::string text = TrimAtBothEnds(simEquations);
    const std::size_t lineStart = text.rfind('\n');
    const std::string last = lineStart == std::string::npos ? text : text.substr(lineStart + 1);
    for (const std::string& library : ModelLibraries()) {
        const std::string prefix = "// " + library + " model ";
        if (last.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::size_t count = HashesOf(library).size();
        std::size_t digits = prefix.size();
        std::size_t id = 0;
        bool any = false;
        while (digits < last.size() && last[digits] >= '0' && last[digits] <= '9') {
            id = id * 10 + static_cast<std::size_t>(last[digits] - '0');
            any = true;
            ++digits;
            if (id >= count)
                return {"", -1};
        }
        if (!any || digits >= last.size() || last[digits] != ':')
            return {"", -1};
        return {library, static_cast<int>(id)};
    }
    return {"", -1};
}

} // namespace

int DeclaredModelId(const std::string& simEquations) {
    return TuningLineOf(simEquations).second;
}

std::string DeclaredModelLibrary(const std::string& simEquations) {
    return TuningLineOf(simEquations).first;
}

std::string TuneSimEquations(const std::string& simEquations, int modelId,
                             const std::string& library) {
    const std::vector<int32_t> hashes = HashesOf(library);
    if (modelId < 0 || static_cast<std::size_t>(modelId) >= hashes.size())
        throw KvError("There is no model " + std::to_string(modelId) + " in " + library + ".");
    const std::string text = TrimAtBothEnds(simEquations);
    const std::size_t lineStart = text.rfind('\n');
    const std::string body = lineStart == std::string::npos ? "" : text.substr(0, lineStart + 1);
    const std::string base = body + "// " + library + " model " + std::to_string(modelId) + ": ";
    const int64_t target = hashes[static_cast<std::size_t>(modelId)];
    const int64_t baseHash = UnwrappedHash(base);
    if (baseHash >= target)
        throw KvError("The simulation equations are too long for model " + std::to_string(modelId) +
                      ": their hash " + std::to_string(baseHash) + " already reaches the model's " +
                      std::to_string(target) + ".");
    const int64_t start = static_cast<int64_t>(base.size());
    // Every letter adds at least kFirstLetter times its position.
    const int64_t needed = target - baseHash;
    for (int64_t letters = 1; letters < 20000; ++letters) {
        const int64_t positions = letters * start + letters * (letters - 1) / 2;
        const int64_t least = kFirstLetter * positions;
        if (least > needed)
            break;
        if (least + kLetterSpan * positions < needed)
            continue;
        const std::vector<int> offsets = SolveLetters(needed - least, start, kLetterSpan, letters);
        if (offsets.size() != static_cast<std::size_t>(letters))
            continue;
        std::string tuned = base;
        for (int offset : offsets)
            tuned += static_cast<char>(kFirstLetter + offset);
        if (kd20sim::SimEquationHashOf(tuned) != target)
            throw KvError("Internal error: the tuned text misses model " + std::to_string(modelId) +
                          ".");
        return tuned;
    }
    throw KvError("The simulation equations lie too close below the hash of model " +
                  std::to_string(modelId) + " to be tuned; shorten them.");
}

TuneReport TuneSourceFile(const std::string& path) {
    TuneReport report;
    report.path = path;
    FileReadResult read = ReadRegularFile(path, kMaxSourceBytes);
    if (read.status != FileReadResult::Status::Ok) {
        report.message = "Cannot read " + path + ".";
        return report;
    }
    for (std::size_t i = 0; i < read.data.size() && i < 100; ++i)
        if (static_cast<unsigned char>(read.data[i]) >= 128) {
            report.message = path + " is not a plain .cam source (it is compressed).";
            return report;
        }
    std::vector<std::string> lines = SplitKeepingLineEnds(read.data);
    try {
        RenewBodyBitmaps(lines);
        // The SIMEQUATIONS: section: its last line holding text is the tuning line.
        std::size_t open = lines.size(), close = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string first = FirstToken(lines[i]);
            if (open == lines.size() && first == "SIMEQUATIONS:")
                open = i;
            else if (open != lines.size() && first == "ENDSIMEQUATIONS:") {
                close = i;
                break;
            }
        }
        if (open != lines.size() && close != lines.size()) {
            std::vector<std::string> section(lines.begin() + static_cast<std::ptrdiff_t>(open + 1),
                                             lines.begin() + static_cast<std::ptrdiff_t>(close));
            report.modelId = DeclaredModelId(Join(section));
            report.library = DeclaredModelLibrary(Join(section));
            if (report.modelId >= 0) {
                const std::string tuned =
                    TuneSimEquations(Join(section), report.modelId, report.library);
                std::size_t last = close;
                while (last > open + 1 && TrimAtBothEnds(lines[last - 1]).empty())
                    --last;
                lines[last - 1] = tuned.substr(tuned.rfind('\n') + 1) + "\n";
            }
        }
        // The IO-cell modules are the chips' own and carry no maker's mark.
        bool ioCell = false;
        for (const std::string& line : lines)
            ioCell = ioCell || (FirstToken(line) == "MODULE_TYPE:" &&
                                TrimAtBothEnds(line).find("IOCELL") != std::string::npos);
        if (!ioCell)
            GenerateModuleApproval(lines, 0, true);
    } catch (const KvError& e) {
        report.message = path + ": " + e.what();
        return report;
    }
    const std::string text = Join(lines);
    if (text != read.data) {
        FileResult written = WriteFileAtomically(path, text);
        if (!written) {
            report.message = written.error;
            return report;
        }
        report.changed = true;
    }

    // What the reader makes of the file is what counts.
    CAMg cam("tune", nullptr);
    if (cam.LoadCAMFromFile(path) != 0) {
        report.message = path + " does not read: " + cam.GetMessageText();
        return report;
    }
    if (report.modelId >= 0 && ModelIdOfText(cam.GetSimEquationsText()) != report.modelId)
        report.message = path + ": the simulation equations as read do not select model " +
                         std::to_string(report.modelId) + ".";
    else if (!cam.IsApproved() && cam.GetModuleTypeText().rfind("IOCELL", 0) != 0)
        report.message = path + ": the module does not carry a valid approval mark.";
    return report;
}

std::vector<std::string> CamFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".cam")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

int PackLibrary(const std::string& sourceLibraries, const std::string& targetLibraries) {
    int written = 0;
    for (const std::string& family : FamilyFolders()) {
        for (const std::string& path : CamFilesIn(sourceLibraries + "/" + family)) {
            CAMg cam("pack", nullptr);
            if (cam.LoadCAMFromFile(path) != 0)
                throw KvError(path + " does not read: " + cam.GetMessageText());
            const std::string name = std::filesystem::path(path).filename().string();
            cam.WriteCamFile(targetLibraries + "/" + family + "/" + name);
            ++written;
        }
    }
    return written;
}

namespace {

std::string Escaped(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "\\|";
        else
            out += c;
    }
    return out;
}

// "Gain (V/V) 0.1 to 20; Polarity: Inverting, Non-inverting". An item of several of the
// CAM's dialog lists is named once, a choice by its list of the most choices.
std::string ParametersText(const CAMg& cam) {
    std::vector<std::string> parts;
    std::map<std::string, std::pair<std::size_t, std::size_t>> listed; // part, choices
    for (const auto& list : cam.GetDialogItemLists()) {
        for (auto it = list->radios.begin(); it != list->radios.end(); ++it) {
            std::string choices;
            for (const Dialog_Radio_choice& choice : it->choices)
                choices += (choices.empty() ? "" : ", ") + choice.text;
            const std::string part = "`" + it->name + "` " + it->description + ": " + choices;
            const auto known = listed.find(it->name);
            if (known == listed.end()) {
                listed[it->name] = {parts.size(), it->choices.size()};
                parts.push_back(part);
            } else if (it->choices.size() > known->second.second) {
                parts[known->second.first] = part;
                known->second.second = it->choices.size();
            }
        }
        for (auto it = list->values.begin(); it != list->values.end(); ++it)
            if (listed.emplace(it->name, std::make_pair(parts.size(), std::size_t{0})).second)
                parts.push_back("`" + it->name + "` " + it->description + " (" +
                                it->limitsText + ")");
        for (const Dialog_LookupTable& table : list->lookupTables)
            parts.push_back("`" + table.name + "` " + table.description + " (table of " +
                            std::to_string(table.TotalSize()) + ")");
    }
    std::string text;
    for (const std::string& p : parts)
        text += (text.empty() ? "" : "; ") + p;
    return text;
}

} // namespace

std::string LibraryTables(const std::string& libraries) {
    std::ostringstream out;
    for (const std::string& family : FamilyFolders()) {
        const std::vector<std::string> files = CamFilesIn(libraries + "/" + family);
        if (files.empty())
            continue;
        out << "### " << family << "\n\n"
            << "| CAM | name | parameters | netlists | model |\n"
            << "|---|---|---|---|---|\n";
        for (const std::string& path : files) {
            CAMg cam("doc", nullptr);
            if (cam.LoadCAMFromFile(path) != 0)
                throw KvError(path + " does not read: " + cam.GetMessageText());
            std::string netlists;
            for (const auto& net : cam.GetNetlists())
                netlists += (netlists.empty() ? "" : ", ") + net->GetName();
            const int model = ModelIdOfText(cam.GetSimEquationsText());
            const std::string library = DeclaredModelLibrary(cam.GetSimEquationsText());
            std::string modelText = model >= 0 ? std::to_string(model) : "none";
            if (model >= 0 && !library.empty() && library != kModelLibrary)
                modelText += " of " + library;
            const bool ioCell = cam.GetModuleTypeText().rfind("IOCELL", 0) == 0;
            out << "| `" << cam.GetModuleId() << "` | " << Escaped(cam.GetModuleName())
                << (ioCell ? " (IO cell)" : "") << " | " << Escaped(ParametersText(cam)) << " | "
                << netlists << " | " << modelText << " |\n";
        }
        out << "\n";
    }
    return out.str();
}

bool ReplaceLibraryTables(std::string& document, const std::string& tables) {
    const std::string begin = "<!-- library begin -->\n", end = "<!-- library end -->";
    const std::size_t from = document.find(begin);
    const std::size_t to = document.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from)
        return false;
    document.replace(from + begin.size(), to - from - begin.size(), tables);
    return true;
}

} // namespace camlib
