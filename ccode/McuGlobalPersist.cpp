/*
 * Turns the C code settings into lines of the circuit file and back. Save writes a keyword-framed
 * section with one block of options and one of display flags; Load finds that section, and
 * ReadSection hands its blocks by name to the matching reader. The settings live in singletons, so
 * nothing is kept here between calls. Variable names are plain strings repeated in writer and
 * reader and have to change together. Reset goes before loading another circuit, because Load
 * overlays whatever the singletons hold.
 */
#include "ccode/McuGlobalPersist.h"

#include "ccode/McuDisplayManager.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFunctionBank.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "document/CircuitBlocks.h"
#include "foundation/GenericVariable.h"
#include "foundation/Keywords.h"
#include "foundation/Singleton.h"
#include "foundation/ip_parse.h"
#include "platform/StoredPaths.h"

namespace {

constexpr int kMaxExaminedLength = 255;
constexpr const char* kBlockTitle = "C code";

McuFileCodeOptions& Options() {
    return Singleton<McuFileCodeOptions>::Instance();
}

McuDisplayManager& Display() {
    return Singleton<McuDisplayManager>::Instance();
}

// Gives the first blank-delimited word within the first 255 characters, or an empty string for a
// blank line. Leading blanks and the line's own newline therefore do not disturb the keyword
// comparisons in Load and ReadSection.
std::string FirstToken(const std::string& line) {
    const std::string examined = line.substr(0, kMaxExaminedLength);
    const std::size_t start = examined.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return {};
    const std::size_t end = examined.find_first_of(" \t\r\n", start);
    return examined.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string Keyword(int id) {
    return ip_parse().GetKeywordText(id);
}

// An id without a chip gives an empty name; the entry is still written, so that the numbering
// agrees with the count saved before it.
std::string ChipName(int id) {
    chip* c = Singleton<ChipManager>::Instance().FindChipById(id);
    return c ? c->GetName() : std::string();
}

chip* ChipNamed(const std::string& name) {
    return Singleton<ChipManager>::Instance().FindChip(ChipFromName(name));
}

// value starts as the fallback, which is what comes back if GetInt stores nothing.
int IntOr(const GenericVariableList& list, const std::string& name, int otherwise) {
    int value = otherwise;
    list.GetInt(name, value);
    return value;
}

bool ExactlyOne(const GenericVariableList& list, const std::string& name) {
    return IntOr(list, name, 0) == 1;
}

// Indexed("ChipMap_", 0, "ChipName") gives "ChipMap_0_ChipName".
std::string Indexed(const char* prefix, int i, const char* field) {
    return std::string(prefix) + std::to_string(i) + "_" + field;
}

} // namespace

void McuGlobalPersist::Reset() {
    Singleton<McuFunctionBank>::Instance().Reset();
    Options().Reset();
    Options().ForgetChips();
    Display().ResetFlags();
}

void McuGlobalPersist::Save(LineArray& lines) {
    lines.push_back(Keyword(kw::BEGIN_MCUSAVE) + "\n");
    WriteCodeInformation(lines);
    WriteDisplayInformation(lines);
    lines.push_back(Keyword(kw::END_MCUSAVE) + "\n");
    // The separator is a single array element although it contains two newlines; Load counts on
    // that when it steps two past the end keyword.
    lines.push_back("\n" + std::string(56, '-') + "\n");
}

void McuGlobalPersist::WriteCodeInformation(LineArray& lines) {
    McuFileCodeOptions& o = Options();
    GenericVariableList list;
    const McuOutputFiles files = o.GetOutputFiles();
    list.SetInt("UseCircuitDir", files.useCircuitDir ? 1 : 0);
    // Folders in the circuit's folder are kept relative to it.
    list.SetText("Specified", StoredPaths::ForFile(files.specified));
    list.SetText("Directory", StoredPaths::ForFile(files.directory));
    list.SetText("ApiH", files.apiH);
    list.SetText("ApiC", files.apiC);
    list.SetText("ModH", files.modH);
    list.SetText("ModC", files.modC);
    list.SetInt("Truncate", o.GetTruncate() ? 1 : 0);
    list.SetInt("TruncateCount", o.GetTruncateCount());
    list.SetText("Prefix", o.GetPrefix());
    list.SetInt("CRC16", o.GetCrc16Mode());
    list.SetInt("ForceChipClocksOn", o.GetForceChipClocksOn() ? 1 : 0);

    const McuFileCodeOptions::ReconfigMap reconfig = o.GetReconfigMap();
    // The count goes with entries numbered from 0 without gaps, which is how ReadCodeInformation
    // looks them up. Chips are saved by name, not by the id that keys the map.
    list.SetInt("ChipMapCount", static_cast<int>(reconfig.size()));
    int i = 0;
    for (const auto& [id, s] : reconfig) {
        list.SetText(Indexed("ChipMap_", i, "ChipName"), ChipName(id));
        list.SetInt(Indexed("ChipMap_", i, "bDynamicGrow"), s.dynamicGrow ? 1 : 0);
        list.SetInt(Indexed("ChipMap_", i, "nGrowSize"), s.growSize);
        list.SetInt(Indexed("ChipMap_", i, "nInitSize"), s.initSize);
        ++i;
    }
    const McuFileCodeOptions::FlagMap primary = o.GetPrimaryMap();
    list.SetInt("ChipPrimaryCount", static_cast<int>(primary.size()));
    i = 0;
    for (const auto& [id, on] : primary) {
        list.SetText(Indexed("ChipPrimaryMap_", i, "ChipName"), ChipName(id));
        list.SetInt(Indexed("ChipPrimaryMap_", i, "PrimaryOn"), on ? 1 : 0);
        ++i;
    }
    const McuFileCodeOptions::FlagMap clocks = o.GetClocksMap();
    list.SetInt("ChipClockCount", static_cast<int>(clocks.size()));
    i = 0;
    for (const auto& [id, on] : clocks) {
        list.SetText(Indexed("ChipClockMap_", i, "ChipName"), ChipName(id));
        list.SetInt(Indexed("ChipClockMap_", i, "ClocksOn"), on ? 1 : 0);
        ++i;
    }
    list.Write(lines, kCodeBlockName);
}

void McuGlobalPersist::WriteDisplayInformation(LineArray& lines) {
    const McuDisplayManager& d = Display();
    GenericVariableList list;
    list.SetInt("HighlightParams", d.highlightParams ? 1 : 0);
    list.SetInt("ShowArguments", d.showArguments ? 1 : 0);
    list.SetInt("ShowBoldFace", d.showBoldFace ? 1 : 0);
    list.SetInt("ShowDescription", d.showDescription ? 1 : 0);
    list.SetInt("OnlyShowProgrammable", d.onlyShowProgrammable ? 1 : 0);
    list.Write(lines, kDisplayBlockName);
}

// Searches for both keywords before touching anything: position and settings change once the end
// keyword is found, so a section cut short has no effect. A negative position is taken as 0.
void McuGlobalPersist::Load(const LineArray& lines, int& position) {
    const std::string begin = Keyword(kw::BEGIN_MCUSAVE);
    const std::string end = Keyword(kw::END_MCUSAVE);
    const int count = static_cast<int>(lines.size());
    int open = std::max(position, 0);
    while (open < count && FirstToken(lines[static_cast<std::size_t>(open)]) != begin)
        ++open;
    if (open >= count)
        return;
    int close = open;
    while (close < count && FirstToken(lines[static_cast<std::size_t>(close)]) != end)
        ++close;
    if (close >= count)
        return;
    // With the end keyword at index 40, position becomes 42, past the separator at 41. If 40 is
    // the last line, position exceeds the count of 41, hence the clamped end passed to
    // ReadSection.
    position = close + 2;
    ReadSection(lines, open, std::min(position, count));
}

// Works through the saved-variable blocks between first and end. Lines outside a block are passed
// over, and so is a block whose name is neither of the two known ones, so an unfamiliar block
// leaves the settings alone.
void McuGlobalPersist::ReadSection(const LineArray& lines, int first, int end) {
    const std::string endKeyword = Keyword(kw::END_MCUSAVE);
    for (int i = first; i < end; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        const std::string token = FirstToken(line);
        if (token == endKeyword)
            return;
        if (token != "SAVED_VARIABLES:")
            continue;
        // The block, up to its ENDSAVED_VARIABLES: line or the section's end.
        int last = i + 1;
        // The end keyword stops the search too, so a block without its closing line cannot run
        // past the section.
        while (last < end &&
               FirstToken(lines[static_cast<std::size_t>(last)]) != "ENDSAVED_VARIABLES:" &&
               FirstToken(lines[static_cast<std::size_t>(last)]) != endKeyword)
            ++last;
        const bool closed = last < end && FirstToken(lines[static_cast<std::size_t>(last)]) ==
                                              "ENDSAVED_VARIABLES:";
        GenericVariableList list;
        list.Read(lines, i, closed ? last + 1 : last);
        const std::string name = list.GetBlockName();
        if (name == kCodeBlockName)
            ReadCodeInformation(list);
        else if (name == kDisplayBlockName)
            ReadDisplayInformation(list);
        // The loop's ++i follows. A block closed at 20 resumes at 21; an unclosed one stopped by
        // the end keyword at 20 sets 19, so that 20 is examined next and ends the reading.
        i = closed ? last : last - 1;
    }
}

// The plain options are all set, even if the block lacks their variable: numbers then become 0 and
// switches off. Only the per-chip tables keep what they had when their count is missing.
void McuGlobalPersist::ReadCodeInformation(const GenericVariableList& list) {
    McuFileCodeOptions& o = Options();
    McuOutputFiles files;
    files.useCircuitDir = ExactlyOne(list, "UseCircuitDir");
    files.directory = StoredPaths::FromFile(list.GetText("Directory"));
    files.specified = StoredPaths::FromFile(list.GetText("Specified"));
    files.apiH = list.GetText("ApiH");
    files.apiC = list.GetText("ApiC");
    files.modH = list.GetText("ModH");
    files.modC = list.GetText("ModC");
    if (files.specified.empty()) {
        // Written before the chosen folder was kept apart.
        files.specified = files.directory;
        files.useCircuitDir = false;
    }
    o.SetOutputFiles(files);
    o.SetTruncate(ExactlyOne(list, "Truncate"));
    o.SetTruncateCount(IntOr(list, "TruncateCount", 0));
    o.SetPrefix(list.GetText("Prefix"));
    o.SetCrc16Mode(IntOr(list, "CRC16", 0));
    o.SetForceChipClocksOn(IntOr(list, "ForceChipClocksOn", 0) != 0);

    // The per-chip lists are read only where their counts can be the list's own.
    CircuitBlocks& blocks = Singleton<CircuitBlocks>::Instance();
    constexpr const char* kLeftOut = "The per-chip settings it counts were left out.";
    const int reconfigCount = IntOr(list, "ChipMapCount", 0);
    // CountFits is asked once, before the loop. A count it rejects skips that table alone; the
    // options set above and the other tables still load.
    const bool reconfigCountFits =
        blocks.CountFits(list, kBlockTitle, "ChipMapCount", reconfigCount, kLeftOut);
    for (int i = 0; reconfigCountFits && i < reconfigCount; ++i) {
        // A name without a chip drops that entry; the index moves on, so later entries are still
        // read under their own numbers.
        chip* c = ChipNamed(list.GetText(Indexed("ChipMap_", i, "ChipName")));
        McuReconfigSettings s;
        s.dynamicGrow = ExactlyOne(list, Indexed("ChipMap_", i, "bDynamicGrow"));
        s.growSize = IntOr(list, Indexed("ChipMap_", i, "nGrowSize"), 0);
        s.initSize = IntOr(list, Indexed("ChipMap_", i, "nInitSize"), 0);
        if (c)
            o.SetReconfigSettings(*c, s);
    }
    const int primaryCount = IntOr(list, "ChipPrimaryCount", 0);
    const bool primaryCountFits =
        blocks.CountFits(list, kBlockTitle, "ChipPrimaryCount", primaryCount, kLeftOut);
    for (int i = 0; primaryCountFits && i < primaryCount; ++i)
        if (chip* c = ChipNamed(list.GetText(Indexed("ChipPrimaryMap_", i, "ChipName"))))
            o.SetPrimaryOn(*c, ExactlyOne(list, Indexed("ChipPrimaryMap_", i, "PrimaryOn")));
    const int clockCount = IntOr(list, "ChipClockCount", 0);
    const bool clockCountFits =
        blocks.CountFits(list, kBlockTitle, "ChipClockCount", clockCount, kLeftOut);
    for (int i = 0; clockCountFits && i < clockCount; ++i)
        if (chip* c = ChipNamed(list.GetText(Indexed("ChipClockMap_", i, "ChipName"))))
            o.SetClocksOn(*c, ExactlyOne(list, Indexed("ChipClockMap_", i, "ClocksOn")));
}

// Sets all five flags; one that is missing from the block is switched off rather than left as it
// was.
void McuGlobalPersist::ReadDisplayInformation(const GenericVariableList& list) {
    McuDisplayManager& d = Display();
    d.highlightParams = ExactlyOne(list, "HighlightParams");
    d.showArguments = ExactlyOne(list, "ShowArguments");
    d.showBoldFace = ExactlyOne(list, "ShowBoldFace");
    d.showDescription = ExactlyOne(list, "ShowDescription");
    d.onlyShowProgrammable = ExactlyOne(list, "OnlyShowProgrammable");
}
