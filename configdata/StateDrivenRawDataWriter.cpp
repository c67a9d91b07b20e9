/*
 * Turns the blocks of each dynamic chip address into text in memory, then writes the texts to
 * disk. Run calls Generate, which fills m_output keyed by full path; the check for existing files
 * and the write loop then walk that same map. Paths and texts are therefore settled before the
 * first file is touched. Generate first empties what an earlier call left, so one object can be
 * run again.
 */
#include "configdata/StateDrivenRawDataWriter.h"

#include <set>

#include "configdata/StateDrivenOptions.h"
#include "foundation/CommentFormatter.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

namespace {

std::string Banner(const std::string& text, const char* style, int blankLines) {
    return McuFileFormatter::WriteBanner(text, BannerStyle(style), 0, 80, blankLines) + "\n";
}

// Expects bare "\n" line ends: a "\r\n" in the input would come out as "\r\r\n". The texts in
// m_output keep "\n", and Run converts them only as it writes.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The path for a file name in the folder, made unique among the paths taken.
std::string UniquePath(const std::string& folder, const std::string& name,
                       std::set<std::string>& taken) {
    std::string path = folder + name + ".khf";
    // The second block named "A" finds "A.khf" taken and gets "A (2).khf", the third "A (3).khf".
    // With equal paths the later text would replace the earlier one in m_output.
    for (int n = 2; taken.count(path); ++n)
        path = folder + name + " (" + std::to_string(n) + ").khf";
    taken.insert(path);
    return path;
}

} // namespace

// Reads the OutputKHF option at each call; the leading and trailing dummy byte counts are the same
// for both formats.
std::string StateDrivenRawDataWriter::BlockText(const ChipConfigData& data, bool primary) {
    const int leading = primary ? 5 : 0;
    if (Singleton<StateDrivenOptions>::Instance().GetOutputKHF())
        return ChipConfigData::ToKhfText(data.GetStream(), false, leading, 1);
    return ChipConfigData::ToCArrayText(data.GetStream(), leading, 1);
}

std::string StateDrivenRawDataWriter::SummaryText(
    const std::vector<OutputBlock>& primaries, const std::vector<OutputBlock>& transitions) const {
    std::string text = Banner("Primary Configurations", "***", 1);
    for (const OutputBlock& b : primaries)
        text += Banner(b.GetLabel() + " (" + std::to_string(b.GetStreamLength()) + " bytes)",
                       "|-|", 0) +
                BlockText(b.data, true) + "\n\n";
    text += Banner("Transition Configurations", "***", 1);
    for (const OutputBlock& b : transitions)
        text += Banner(b.GetLabel() + " (" + std::to_string(b.GetStreamLength()) + " bytes)",
                       "|-|", 0) +
                BlockText(b.data, false) + "\n\n";
    return text;
}

bool StateDrivenRawDataWriter::Generate() {
    m_output.clear();
    m_notes.clear();
    m_errors.clear();
    const StateDrivenOptions& options = Singleton<StateDrivenOptions>::Instance();
    // Used as a bare prefix for file and folder names, so it has to end with a separator.
    m_folder = options.GetOutputDirectory();
    std::vector<int> addresses;
    StateManager::GetDynamicAddress1List(addresses);
    for (int a : addresses) {
        std::vector<OutputBlock> primaries, transitions;
        std::string notes;
        GatherOutputBlocks(a, primaries, transitions, notes, m_errors);
        AppendAddressNotes(m_notes, a, notes);
        const std::string stem = "StateDrivenOutput_Address1_" + std::to_string(a);
        if (options.GetAllRawInOneFile()) {
            m_output[m_folder + stem + ".txt"] = SummaryText(primaries, transitions);
            continue;
        }
        const std::string folder = m_folder + stem + "/";
        std::string why;
        if (!Folders::EnsureFolder(folder, &why)) {
            // Addresses handled earlier in the loop may already have filled the map; emptying it
            // keeps GetOutput from returning half a run.
            m_output.clear();
            ShowMessageBox("The output folder " + folder + " could not be created" +
                               (why.empty() ? std::string(".") : ": " + why),
                           kStateDrivenCaption, kMbOk | kMbIconStop);
            return false;
        }
        // Starts empty for each address, since each has its own folder and equal names in two
        // folders do not clash.
        std::set<std::string> taken;
        for (const OutputBlock& b : primaries)
            m_output[UniquePath(folder, "(Primary) " + b.GetFileName(), taken)] =
                BlockText(b.data, true);
        for (const OutputBlock& b : transitions)
            m_output[UniquePath(folder, b.GetFileName(), taken)] = BlockText(b.data, false);
    }
    // Collected over all addresses and shown once. Image errors do not make Generate return false,
    // so Run still goes on to the files.
    ShowGenerationErrors(m_errors);
    ShowGenerationNotes(m_notes);
    return true;
}

bool StateDrivenRawDataWriter::AnyOutputFileExists() const {
    for (const auto& [path, text] : m_output)
        if (OutputFileExists(path))
            return true;
    return false;
}

StateDrivenRunResult StateDrivenRawDataWriter::Run() {
    StateDrivenRunResult result;
    if (!Generate()) {
        result.error = "The output folder could not be created.";
        return result;
    }
    // Asked at most once for the whole set and before any write, so a refusal leaves the existing
    // files as they were.
    if (AnyOutputFileExists() && !ConfirmReplaceOutputFiles(m_folder)) {
        result.status = StateDrivenRunResult::kCancelled;
        return result;
    }
    for (const auto& [path, text] : m_output) {
        FileResult written = WriteFileAtomically(path, WithCrLf(text));
        if (!written) {
            result.error = written.error;
            ShowMessageBox(written.error, kStateDrivenCaption, kMbOk | kMbIconStop);
            return result;
        }
        // Added only after a successful write, so after a failure the list holds just the files
        // completed before it.
        result.files.push_back(path);
    }
    result.status = StateDrivenRunResult::kWritten;
    ShowMessageBox(kCodeGenerated, kStateDrivenCaption, kMbOk);
    return result;
}
