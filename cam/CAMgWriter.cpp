// The module text writer of CAMg and the .cam file writer.
#include <filesystem>

#include "cam/CAMg.h"
#include "cam/CamText.h"
#include "foundation/Compression.h"
#include "foundation/KvError.h"
#include "foundation/ModuleApproval.h"
#include "foundation/ip_parse.h"
#include "platform/AtomicFile.h"

namespace {

const char* const kSeparator = "//----------------------------------------------------\n";

// The closing keyword of a raw block follows the block's text on a line of
// its own; a blank line in front of it is only written when the text does
// not end in a line end, so that the text reads back unchanged.
std::string ClosingLine(const std::string& textEnd, const char* format, const char* keyword) {
    const bool endsInLine = !textEnd.empty() && textEnd.back() == '\n';
    return CFormat(endsInLine ? format + 1 : format, keyword);
}

// GenerateModuleApproval writes the maker's mark. A module approved by a
// grade variant gets its own variant back, so that a save does not change
// its grade (a grade-2 module of an ordinary id would drop to 1).
void RenewGradeVariant(LineArray& lines, const CamType& type) {
    const int variant = type.GetApprovalVariant();
    if (!type.IsApproved() || variant <= 0)
        return;
    std::string text;
    for (const std::string& line : lines)
        text += line;
    const std::string mark = ComputeModuleApprovalMark(text, variant);
    if (mark.empty())
        return;
    ip_parse parser;
    bool inModule = false;
    for (std::string& line : lines) {
        const std::string first = parser.GetFirstToken(line);
        if (first == "MODULE:")
            inModule = true;
        else if (inModule && first == "ENDMODULE:")
            return;
        else if (inModule && first == "MODULE_APPROVAL:") {
            line = "MODULE_APPROVAL: " + mark + "\n";
            return;
        }
    }
}

} // namespace

// Empty when the CAM has no version: the header then leaves its version line out.
std::string CAMg::VersionToken() const {
    return requiredProgramVersion.empty() ? std::string()
                                          : OneToken("KDVERSION:", requiredProgramVersion);
}

void CAMg::WriteNotesAndHistory(LineArray& out, bool notes) const {
    auto write = [&](const std::string& name, const std::vector<std::string>& lines,
                     const char* open, const char* item, const char* itemEnd, const char* close) {
        out.push_back(kSeparator);
        out.push_back(CFormat("\n%s \n", open));
        out.push_back(kSeparator);
        out.push_back(CFormat("\n%s \"%s\"\n", item, name.c_str()));
        out.insert(out.end(), lines.begin(), lines.end());
        out.push_back(
            ClosingLine(lines.empty() ? std::string("\n") : lines.back(), "\n%s \n", itemEnd));
        out.push_back(CFormat("\n%s \n", close));
        out.push_back(kSeparator);
    };
    if (notes)
        for (const ipNote& note : *noteList)
            write(note.name, note.lines, "NOTES:", "NOTETEXT:", "ENDNOTETEXT:", "ENDNOTES:");
    else
        for (const ipRevisionHistoryEntry& entry : *revisionHistory)
            write(entry.version, entry.lines, "IP_REVISION_HISTORY:", "IP_REVISION_ENTRY:",
                  "END_IP_REVISION_ENTRY:", "END_IP_REVISION_HISTORY:");
}

void CAMg::WriteMcuState(LineArray& lines) const {
    lines.push_back("MCUSTATE:\n" + GetMcuStateText() + "ENDMCUSTATE:\n");
}

void CAMg::WriteCamText(LineArray& out, const LineArray& afterHeader, const LineArray& beforeEnd) {
    out.push_back(kSeparator);
    out.push_back(CFormat("%s\n", "MODULE:"));
    // Header lines whose keyword needs a value are left out when the CAM has
    // none, so that the text reads back.
    std::string header;
    auto add = [&](const char* keyword, const std::string& value, bool needsValue) {
        if (!needsValue || !value.empty())
            header += CFormat("%s %s\n", keyword, value.c_str());
    };
    add("MODULE_TYPE:", OneToken("MODULE_TYPE:", moduleTypeText), true);
    add("MODULE_NAME:", camType.GetModuleName(), true);
    add("MODULE_ID:", camType.GetModuleId(), true);
    add("MODULE_VERSION:", camType.GetModuleVersion(), true);
    add("CHIPVERSION:", camType.GetChipVersionsText(), true);
    // The source as the author wrote it (empty when the text had none): the
    // approval test replaces the record's source ("Unknown" without a valid
    // mark) on every read anyway, so writing the record's value would only
    // lose the author's text.
    add("MODULE_SOURCE:", camType.GetModuleSourceAsWritten(), false);
    add("MODULE_FUNCTION:", camType.GetModuleFunctionsText(), false);
    add("KDVERSION:", VersionToken(), true);
    out.push_back(header);
    out.insert(out.end(), afterHeader.begin(), afterHeader.end());

    WriteNotesAndHistory(out, false);
    for (const auto& drawing : *lineDrawingList)
        drawing->WriteSymbolText(out);
    for (const auto& net : netlistList)
        net->WriteCircuitText(out);

    out.push_back(
        CFormat("\n%s  %s\n ", "SIMSTEP:", minimumStepRequested ? "MINSTEP:" : "FROMCLOCK:"));
    mcuProgrammable.WriteCCode(out);
    for (const auto& list : *dialogItemLists)
        list->WriteText(out);

    if (!dialogEquationsText.empty()) {
        TrimTrailingWhitespace(dialogEquationsText);
        // The closing keyword goes on a line of its own, so the text reads
        // back with a line end after its last line: the stored text gets
        // the same (the bytes written are those of "\n%s\n" either way).
        if (!dialogEquationsText.empty() && dialogEquationsText.back() != '\n')
            dialogEquationsText += '\n';
        out.push_back(CFormat("\n%s\n", "DIALOGEQUATIONS:"));
        out.push_back(dialogEquationsText);
        out.push_back(ClosingLine(dialogEquationsText, "\n%s\n", "ENDDIALOGEQUATIONS:"));
    }
    if (mySimVariables.HasVariables()) {
        out.push_back(CFormat("\n%s\n", "SIMVARIABLES:"));
        for (const GenericVariable& v : mySimVariables) {
            if (v.GetType() == GenericVariable::kDouble)
                out.push_back("DOUBLENAME: " + OneToken("DOUBLENAME:", v.GetName()) + "\n");
            else if (v.GetType() == GenericVariable::kInt)
                out.push_back("INTNAME: " + OneToken("INTNAME:", v.GetName()) + "\n");
        }
        out.push_back(CFormat("%s\n", "ENDSIMVARIABLES:"));
    }
    if (!simEquationsText.empty()) {
        TrimTrailingWhitespace(simEquationsText);
        out.push_back(CFormat("\n%s\n", "SIMEQUATIONS:"));
        out.push_back(simEquationsText);
        out.push_back(CFormat("\n%s\n", "ENDSIMEQUATIONS:"));
    }
    for (const auto& bitmap : *bitmapList)
        bitmap->WriteSymbolText(out);
    WriteNotesAndHistory(out, true);

    out.insert(out.end(), beforeEnd.begin(), beforeEnd.end());
    out.push_back("\n");
    out.push_back(CFormat("%s \n", "ENDMODULE:"));
    out.push_back(kSeparator);
}

// A saved .cam file: the KDVERSION: line, then the module text with the CAM's
// current variables (and C code state) before its end, one line per element.
LineArray CAMg::BuildCamFileLines() {
    LineArray lines;
    lines.push_back("KDVERSION: " + VersionToken() + "\n");
    LineArray beforeEnd;
    CAMg_generic_variables.Write(beforeEnd, "CAMg_generic_variables");
    if (hasMcuState)
        WriteMcuState(beforeEnd);
    if (mySimVariables.HasVariables())
        mySimVariables.Write(beforeEnd, "mySimVariables");
    WriteCamText(lines, LineArray(), beforeEnd);
    FinishModuleLines(lines, 0);
    return lines;
}

void CAMg::FinishModuleLines(LineArray& lines, int first) {
    SplitLinesAtBreaks(lines, first);
    // A fragment without a line end continues on the next element's line: join
    // them, so that every element is exactly one line of the file (the
    // approval mark is computed over these lines).
    LineArray joined;
    std::string pending;
    for (std::size_t k = static_cast<std::size_t>(first); k < lines.size(); ++k) {
        pending += lines[k];
        if (!pending.empty() && pending.back() == '\n') {
            joined.push_back(std::move(pending));
            pending.clear();
        }
    }
    if (!pending.empty())
        joined.push_back(pending + "\n");
    lines.resize(static_cast<std::size_t>(first));
    lines.insert(lines.end(), joined.begin(), joined.end());
    GenerateModuleApproval(lines, first, IsApproved());
    // Only the module's own lines: the mark of a grade variant is computed
    // over them.
    LineArray module(lines.begin() + first, lines.end());
    RenewGradeVariant(module, camType);
    std::copy(module.begin(), module.end(), lines.begin() + first);
}

void CAMg::WriteCamFile(const std::string& path) {
    const LineArray lines = BuildCamFileLines();
    std::string text;
    for (const std::string& line : lines)
        text += line;
    ByteBuffer packed;
    CompressAll(reinterpret_cast<const unsigned char*>(text.data()), text.size(), packed);
    std::uint32_t counter = 0;
    ScrambleBuffer(packed.data(), packed.size(), counter);

    std::error_code error;
    const std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    if (error)
        throw KvError(error.message().substr(0, 512));
    FileResult written = WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()));
    if (!written)
        throw KvError(written.error.substr(0, 512));
}
