// Saving a circuit file, and the view block that it carries.
#include "document/CircuitFile.h"

#include <cstdio>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "document/CircuitBlocks.h"
#include "document/SchematicSheet.h"
#include "document/SharedUtilities.h"
#include "foundation/Compression.h"
#include "foundation/GenericVariable.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/ip_parse.h"
#include "platform/StoredPaths.h"
#include "wiring/WireMeshManager.h"

namespace {

constexpr const char* kWarningHeader = "//WARNING: Do not hand edit this kd2 circuit file.\n"
                                       "//Doing so will render the circuit  unrecoverable\n";
constexpr const char* kDashLine = "-----------------------------------------\n";
// WriteViewBlock writes the settings under this name and ReadViewVariables picks them out by it,
// so a change here leaves the settings of existing files unread.
constexpr const char* kViewVariablesName = "stateVariables";

} // namespace

// ---- saving ----------------------------------------------------------------------

bool WriteCircuitVersionLine(LineArray& lines, const std::string& version) {
    ip_parse parser;
    std::string keyword = parser.GetKeywordText(kw::KD20_VERSION);
    // Inserted at the front rather than appended, so the version line comes first whatever the
    // array already holds.
    lines.insert(lines.begin(), keyword + " \"" + version + "\" \n");
    return true;
}

// The order of the calls is the order of the file: version line, warning, CAMs and IO cells, nets,
// chips with the view block, and last the blocks kept by CircuitBlocks.
LineArray BuildCircuitLines(SchematicSheet& sheet) {
    LineArray lines;
    WriteCircuitVersionLine(lines, sheet.GetFileFormatVersion());
    lines.push_back(kWarningHeader);
    // The view block is written anew from the sheet further down, so the mark that a damaged read
    // left on the sheet is dropped.
    sheet.SetViewCorrupted(false);
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        int type = (*it)->GetObjectType();
        if (type == kObjectCam || type == kObjectIOCell)
            (*it)->saveCircuitVariables(lines);
    }
    LineArray nets;
    Singleton<WireMeshManager>::Instance().SaveToLines(nets);
    lines.insert(lines.end(), nets.begin(), nets.end());
    WriteViewBlock(sheet, lines);
    Singleton<CircuitBlocks>::Instance().SaveAll(lines);
    return lines;
}

// Packs all elements into one stream in memory and touches the path only when that has succeeded,
// so a compression failure leaves an existing file as it was. The status is carried from step to
// step, and the first value other than 0 ends the loop.
FileResult WriteCompressedLines(const std::string& path, const LineArray& lines) {
    ByteBuffer packed;
    int status = CompressBegin();
    for (const std::string& element : lines) {
        if (status != 0)
            break;
        status = CompressChunk(reinterpret_cast<const unsigned char*>(element.data()),
                               element.size(), packed);
    }
    if (status == 0)
        status = CompressFinish(packed);
    else
        CompressFinish(packed); // end the shared stream; the output is dropped
    // Finishing reports success as 1 (zlib's stream end), not 0. The one test below therefore
    // catches a failed begin, a failed chunk and a failed finish alike.
    constexpr int kStreamEnd = 1;
    if (status != kStreamEnd) {
        FileResult failed;
        failed.ok = false;
        failed.error =
            "The circuit could not be compressed for " + path + ": " + ZlibStatusText(status) + ".";
        return failed;
    }
    // Scrambling works on the finished compressed bytes, and the counter starts at 0 for each
    // file, so the result does not depend on earlier saves.
    std::uint32_t counter = 0;
    ScrambleBuffer(packed, counter);
    return WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()));
}

FileResult SaveCircuitFile(const std::string& path, SchematicSheet& sheet) {
    // The paths of files in the circuit's folder are kept relative to it.
    const StoredPaths::FolderScope folder(path);
    // The lines are built while the folder scope is alive; built before it, the paths would not be
    // made relative to this folder.
    return WriteCompressedLines(path, BuildCircuitLines(sheet));
}

// The modified flag is cleared only after the file is written, so a failed save still leaves the
// sheet marked as changed. The error pointer may be null when the caller does not want the text.
bool SaveCircuit(SchematicSheet& sheet, const std::string& path, std::string* error) {
    FileResult result = SaveCircuitFile(path, sheet);
    if (!result) {
        if (error)
            *error = result.error;
        return false;
    }
    sheet.SetModifiedFlag(false);
    return true;
}

// ---- the view block --------------------------------------------------------------

void WriteViewBlock(SchematicSheet& sheet, LineArray& lines) {
    // The chips' variables go out ahead of the opening keyword, so they lie outside the range that
    // ReadViewBlock searches for probes and settings.
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        c->saveCircuitVariables(lines);
    ip_parse parser;
    lines.push_back(parser.GetKeywordText(kw::BEGIN_KD20_VIEWSAVE) + std::string("\n"));
    lines.push_back(kDashLine);
    // The live probes write their own blocks; the records no live probe views,
    // their blocks as read.
    if (SheetProbes* live = sheet.GetLiveProbes())
        live->Write(lines);
    // Records marked live are skipped here because the live probes have just written them; without
    // the test they would appear twice in the file.
    for (const ProbeRecord& probe : sheet.ScopeProbes())
        if (!probe.live)
            probe.variables.Write(lines, ProbeRecord::BlockName(ProbeRecord::Scope));
    for (const ProbeRecord& probe : sheet.GeneratorProbes()) {
        if (probe.live)
            continue;
        lines.push_back("\n");
        probe.variables.Write(lines, ProbeRecord::BlockName(ProbeRecord::Generator));
    }
    const SimulationSettings& s = sheet.Simulation();
    // The variable names are the link to ReadViewSettings: a name changed or added here needs the
    // same change there.
    GenericVariableList v;
    v.SetDouble("simulationStartTime", s.simulationStartTime);
    v.SetDouble("simulationEndTime", s.simulationEndTime);
    v.SetInt("ShowSimulationEquations", s.showSimulationEquations);
    v.SetInt("ShowSimulationPerfStats", s.showSimulationPerfStats);
    v.SetInt("DoNotRunCompiledSimEq", s.doNotRunCompiledSimEq);
    v.SetInt("RealTimeOscopeDisplay", s.realTimeOscopeDisplay);
    v.SetInt("SimDataSaveMode", s.simDataSaveMode);
    v.SetText("INFO1", ComputeVersionDigest(sheet.GetFileFormatVersion()));
    v.Write(lines, kViewVariablesName);
    lines.push_back(parser.GetKeywordText(kw::END_KD20_VIEWSAVE) + std::string("\n"));
    // ReadViewBlock counts on exactly one line after the closing keyword when it moves the
    // position past the block.
    lines.push_back(kDashLine);
}

namespace {

void ReadViewSettings(SchematicSheet& sheet, const GenericVariableList& v) {
    SimulationSettings& s = sheet.Simulation();
    v.GetDouble("simulationStartTime", s.simulationStartTime);
    v.GetDouble("simulationEndTime", s.simulationEndTime);
    v.GetInt("ShowSimulationEquations", s.showSimulationEquations);
    v.GetInt("ShowSimulationPerfStats", s.showSimulationPerfStats);
    v.GetInt("DoNotRunCompiledSimEq", s.doNotRunCompiledSimEq);
    v.GetInt("RealTimeOscopeDisplay", s.realTimeOscopeDisplay);
    v.GetInt("SimDataSaveMode", s.simDataSaveMode);
    // The digest is only stored on the sheet here; it is not compared with anything at this point.
    std::string digest;
    if (v.GetText("INFO1", digest))
        sheet.SetVersionDigest(digest);
    else
        ShowMessageBox("INFO1 GenericVariableCollection item missing", nullptr, kMbOk);
}

void ReadScopeProbe(SchematicSheet& sheet, const GenericVariableList& v) {
    // The starting value 0 lies outside 1 to 4, so a channel that stays unset is rejected with the
    // notice instead of claiming a real one.
    int channel = 0;
    v.GetInt("myProbeChannelNumber", channel);
    if (channel < 1 || channel > 4) {
        sheet.NoticeText() += "A scope probe of the circuit names channel " +
                              std::to_string(channel) +
                              "; the channels are 1 to 4. The probe was left out.\n";
        return;
    }
    if (!sheet.IsScopeChannelFree(channel))
        return; // a second probe for a taken channel is dropped
    // Taking the channel is what makes the test above drop a later probe of the same number, so
    // the first one in the file wins.
    sheet.TakeScopeChannelAt(channel);
    auto record = std::make_unique<ProbeRecord>(ProbeRecord::Scope);
    record->variables = v;
    record->channel = channel;
    // Insert takes over the record and the local pointer is empty afterwards, so the live view is
    // given the stored record through the returned reference.
    ProbeRecord& read = sheet.ScopeProbes().Insert(sheet.ScopeProbes().size(), std::move(record));
    if (SheetProbes* live = sheet.GetLiveProbes())
        live->ViewScope(read);
}

// Each generator read goes to the end of its list, so that the list (and the
// next save) keeps the file's order.
void ReadGeneratorProbe(SchematicSheet& sheet, const GenericVariableList& v) {
    auto record = std::make_unique<ProbeRecord>(ProbeRecord::Generator);
    record->variables = v;
    SheetProbes* live = sheet.GetLiveProbes();
    ProbeRecord& read =
        sheet.GeneratorProbes().Insert(sheet.GeneratorProbes().size(), std::move(record));
    if (live)
        live->ViewGenerator(read);
}

// The view block's lines first..end-1: its variable blocks, up to the line of
// END_KD20_VIEWSAVE:.
void ReadViewVariables(SchematicSheet& sheet, const LineArray& lines, int first, int end) {
    ip_parse parser;
    for (int i = first; i < end; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        int id = parser.GetKeywordIdOfString(line);
        if (id == kw::END_KD20_VIEWSAVE)
            break;
        if (id != kw::SAVED_VARIABLES)
            continue;
        // The first token is the keyword itself and is thrown away; the second is the block's
        // name, which selects the reader below.
        int position = 0;
        parser.GetTokenString(line, position);
        std::string name = parser.GetTokenString(line, position);
        int close = i + 1;
        // The search also stops at the end of the view block, so a variable block that lacks its
        // own end cannot swallow the lines behind it.
        while (close < end &&
               parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(close)]) !=
                   kw::ENDSAVED_VARIABLES &&
               parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(close)]) !=
                   kw::END_KD20_VIEWSAVE)
            ++close;
        GenericVariableList v;
        bool closed =
            close < end && parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(close)]) ==
                               kw::ENDSAVED_VARIABLES;
        // Read comes first in the condition so that it runs for an unclosed block too. Damage only
        // marks the view as corrupted; the variables that could be read are still passed on below.
        if (!v.Read(lines, i, closed ? close + 1 : close) || !closed)
            sheet.SetViewCorrupted(true);
        // A block with any other name is passed over without a notice.
        if (name == ProbeRecord::BlockName(ProbeRecord::Generator)) {
            ReadGeneratorProbe(sheet, v);
        } else if (name == ProbeRecord::BlockName(ProbeRecord::Scope)) {
            ReadScopeProbe(sheet, v);
        } else if (name == kViewVariablesName) {
            ReadViewSettings(sheet, v);
        }
        i = closed ? close : close - 1;
    }
}

} // namespace

bool ReadViewBlock(SchematicSheet& sheet, const LineArray& lines, int& position) {
    ip_parse parser;
    const int count = static_cast<int>(lines.size());
    // A negative position searches from the first line. Without both the opening and the closing
    // keyword the function returns false, with the sheet and the position unchanged.
    int open = std::max(position, 0);
    while (open < count && parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(open)]) !=
                               kw::BEGIN_KD20_VIEWSAVE)
        ++open;
    if (open >= count)
        return false;
    int close = open + 1;
    while (close < count && parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(close)]) !=
                                kw::END_KD20_VIEWSAVE)
        ++close;
    if (close >= count)
        return false;
    // Two lines are added to pass the closing keyword and the dash line behind it, and the minimum
    // covers a file that ends early. With the closing keyword at 40, the position becomes 42 when
    // there are at least 42 lines, but 41 when the keyword is the last one.
    ReadViewVariables(sheet, lines, open + 1, std::min(close + 2, count));
    position = std::min(close + 2, count);
    return true;
}
