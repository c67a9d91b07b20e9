// The frame of the API files and their functions section.
#include "ccode/McuApiFileMaker.h"

#include "ccode/McuApi.h"
#include "ccode/McuApiTypes.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuGeneration.h"
#include "ccode/McuModFileMaker.h"
#include "ccode/McuNameChecker.h"
#include "circuit/chip.h"

namespace {

const char* const kTitle = "KorvaneDesigner2 C Code";

} // namespace

// The generation and its model are held by reference, so both must outlive this object. The chip
// set takes a chip's name as its key.
McuApiFileMaker::McuApiFileMaker(McuGeneration& generation)
    : m_generation(generation), m_model(generation.model),
      m_chips([](const McuFileChip* c) { return c->GetChip().GetName(); }) {}

std::string McuApiFileMaker::N(const std::string& name) const {
    return m_generation.names.GetName(name, 1);
}

// The text is formatted once, so a comment wanted in both outputs reads the same in each. With
// both false only the header receives it.
void McuApiFileMaker::Comment(const std::string& text, bool both) {
    const std::string block = McuFileFormatter::WriteComment(text, m_commentStyle, 70,
                                                             m_commentIndent, m_commentWidth, 0);
    m_header += block;
    if (both)
        m_source += block;
}

// Looks at the collected chips, not at all chips of the model, so it can answer true only after
// CollectChips has run. The emptiness test comes first because Size() - 1 has no valid index in an
// empty set.
bool McuApiFileMaker::IsLastChip(const McuFileChip* c) const {
    return !m_chips.IsEmpty() && m_chips[m_chips.Size() - 1] == c;
}

// Unlike the chip test this one reads the model's full module list, so it does not depend on
// CollectChips.
bool McuApiFileMaker::IsLastModule(const McuFileModule* m) const {
    const auto& modules = m_model.GetModules();
    return !modules.IsEmpty() && modules[modules.Size() - 1] == m;
}

// Chips without code are left out here. Whether this set ends up empty decides in Write between
// the real sections and the short notice.
void McuApiFileMaker::CollectChips() {
    for (McuFileChip* c : m_model.GetChips())
        if (c->HasCode())
            m_chips.Insert(c);
}

// Starts both texts afresh, so GetText returns the result of the latest call only. The inner block
// limits the life of the include guard object: it ends after the closing extern "C" brace has been
// added and before the final comment pass, which therefore works on the complete header.
void McuApiFileMaker::Write(const std::string& headerBase, const std::string& sourceBase) {
    m_header.clear();
    m_source.clear();
    {
        McuFileGuards guard(m_header, headerBase);
        m_source += "#include \"" + headerBase + ".h\"\n\n";
        McuFileHeader(m_header, headerBase + ".h", kTitle, true);
        McuFileHeader(m_source, sourceBase + ".c", kTitle, true);
        m_header += "#include <stdlib.h>\n#include <math.h>\n\n#ifdef __cplusplus\nextern \"C\" "
                    "{\n#endif\n\n";
        CollectChips();
        if (m_chips.IsEmpty()) {
            m_header += "/* No C Code Programmability. */\n\n";
            m_source += "/* No C Code Programmability. */\n\n";
        } else {
            // Data comes before functions because C needs a type declared before a prototype can
            // use it.
            WriteDataAndDefinitions();
            WriteFunctions();
        }
        m_header += "#ifdef __cplusplus\n}\n#endif\n\n";
    }
    // C block comments do not nest: an inner end mark would close the outer comment early. The
    // pass runs last so that it covers the text of every writer.
    m_header = UnnestComments(m_header);
    m_source = UnnestComments(m_source);
}

void McuApiFileMaker::WriteDataAndDefinitions() {
    const std::string banner =
        McuFileFormatter::WriteBanner("Data and Definitions", BannerStyle("###"), 0, 70, 1) + "\n";
    m_header += banner;
    m_source += banner;

    auto& types = m_generation.dataTypes;
    // Byte is marked whatever the templates asked for, so the typedef block is never empty here.
    // All marks must be set before the two write calls below; a later one would not reach this
    // header text.
    types.MarkRequired("Byte");
    // The enumerations that the tables below are typed with.
    auto& enumerations = m_generation.enumerations;
    const auto& dependencies = m_generation.dependencies;
    if (EvaluateMcuCondition(m_generation, kReconfigEnabled))
        enumerations.MarkRequired("ApiReconfigState");
    if (dependencies.Contains(kIOMuxPadAPI))
        enumerations.MarkRequired("IOMuxPad");
    // The choice is made per module, so a design with both kinds of chip gets both enumerations.
    // Marking the same name again changes nothing, as the required names are kept in a set.
    if (dependencies.Contains(kCoreClockAPI))
        for (McuFileModule* m : m_model.GetModules())
            if (m->UsesClockApi())
                enumerations.MarkRequired(m->GetChip().IsNimb() ? "NimbClockDivisor"
                                                                : "ClockDivisor");
    types.WriteTypedefs(m_header);
    m_generation.enumerations.WriteEnumerations(m_header);
    WriteInvalid();
    WriteChipIds();
    WriteAddress1();
    WritePrimaryConfigData();
    if (EvaluateMcuCondition(m_generation, kReconfigEnabled)) {
        WriteSynchByte();
        if (m_generation.options.GetCrc16Mode() == kCrc16SpeedOptimized)
            WriteCrcTable();
        WriteReconfigInfoType();
        WriteReconfigData();
        if (!EvaluateMcuCondition(m_generation, kAutoGrowEnabled))
            WriteReconfigBuffers();
    }
    // These tables describe modules and are skipped as a group when there are none. The clock
    // tables after the block are requested in either case.
    if (!m_model.GetModules().IsEmpty()) {
        WriteCamIds();
        WriteChipFromCam();
        WriteComponentIds();
        WriteComponentTables();
        WriteComponentMaps();
        WriteCamComponentData();
        if (dependencies.Contains(kIOMuxPadAPI))
            WriteActiveIOMuxPad();
        if (dependencies.Contains(kCabFromCAM))
            WriteCabFromCam();
        if (dependencies.Contains(kCabClockSelect))
            WriteCabClockSelect();
    }
    WriteClockTables();
}

void McuApiFileMaker::WriteFunctions() {
    const std::string banner =
        McuFileFormatter::WriteBanner("Functions", BannerStyle("###"), 0, 70, 1) + "\n";
    m_header += banner;
    m_source += banner;
    for (const auto& group : m_generation.api.GetGroups())
        WriteFunctionGroup(*group);
}

// A group with no included call leaves no banner behind. Otherwise the calls keep the group's
// order, and those not included are passed over one by one.
void McuApiFileMaker::WriteFunctionGroup(const McuApiCallGroup& group) {
    if (!group.AnyIncluded())
        return;
    using F = McuFileFormatter;
    const std::string banner =
        F::WriteBanner(group.GetName(), BannerStyle(" *", "*", "* "), 0, 70, 0) + "\n";
    m_header += banner;
    m_source += banner;
    // Fixes the indent and width shared by all lines of a call's box, so the borders line up.
    // Callers vary only the text, the border style, the alignment and the corner.
    auto line = [](const std::string& text, const char* style, int alignment, int delimiter) {
        return F::FormatCommentLine(text, BannerStyle(style), 2, 66, alignment, delimiter, 2);
    };
    const std::string dashes(30, '-');
    for (const auto& call : group.GetCalls()) {
        if (!call->IsIncluded())
            continue;
        const std::string top = line("", "---", F::kFill, F::kTopCorner) +
                                line(call->GetName(), "| |", F::kCentre, F::kStyleBorders) +
                                line("", "+-+", F::kFill, F::kStyleBorders);
        m_header += top;
        m_source += top;
        // Goes to the header only. The dashed line with the bottom corner ends the comment, so the
        // prototype below it stands as real code between blank borders, and the top corner line
        // opens a comment again for the description. In the source the box runs on from the name
        // to the description without this break.
        m_header += line("", "| |", F::kBlank, F::kStyleBorders) +
                    line("Function Declaration", "| |", F::kLeft, F::kStyleBorders) +
                    line(dashes, "| |", F::kLeft, F::kBottomCorner) +
                    line(call->GetExpandedDeclaration() + ";", "   ", F::kLeft, F::kStyleBorders) +
                    line("", "   ", F::kBlank, F::kTopCorner);
        const std::string description =
            line("", "| |", F::kBlank, F::kStyleBorders) +
            line("Description", "| |", F::kLeft, F::kStyleBorders) +
            line(dashes, "| |", F::kLeft, F::kStyleBorders) +
            F::WriteComment(call->GetExpandedComment(), BannerStyle("| |"), 61, 2, 66, 2) +
            line("", "| |", F::kBlank, F::kStyleBorders) +
            line("", "|-|", F::kFill, F::kBottomCorner) + "\n";
        m_header += description;
        m_source += description;
        // Prototype and definition come from the same expanded declaration and differ only in the
        // semicolon, so they cannot drift apart. The outer braces are written here, around the
        // body lines.
        m_source += "     " + call->GetExpandedDeclaration() + "\n{\n";
        for (const std::string& body : call->GetBodyLines())
            m_source += "   " + body + "\n";
        m_source += "}\n\n";
    }
}
