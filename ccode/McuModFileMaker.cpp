/*
 * Builds the text of the CAM-functions header and source side by side from the generation's file
 * model. Write clears both texts and puts the framing around them, and WriteFunctions goes down
 * through types, variables and functions, appending to m_header and m_source as it goes. Because a
 * repeated function is left inside an open comment, the order of these appends decides what
 * compiles. UnnestComments runs over both finished texts, after which GetText hands out copies.
 */
#include "ccode/McuModFileMaker.h"

#include "ccode/McuApiTextHelpers.h"
#include "ccode/McuFileFormatter.h"
#include "ccode/McuFunction.h"
#include "foundation/CFormat.h"

namespace {

const char* const kTitle = "KorvaneDesigner2 C Code";

using F = McuFileFormatter;

std::string Line(const std::string& text, const BannerStyle& style, int indent, int width,
                 int alignment, int delimiter, int margin) {
    return F::FormatCommentLine(text, style, indent, width, alignment, delimiter, margin);
}

const BannerStyle kClosing("\\*", "-", "*/");
const BannerStyle kOpen("\\*", "-", "*|");

} // namespace

std::string UnnestComments(const std::string& text) {
    std::string out = text;
    enum { kCode, kBlock, kLine, kString, kChar } state = kCode;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i], next = i + 1 < out.size() ? out[i + 1] : '\0';
        switch (state) {
        case kCode:
            if (c == '/' && next == '*') {
                state = kBlock;
                ++i;
            } else if (c == '/' && next == '/') {
                state = kLine;
                ++i;
            } else if (c == '"') {
                state = kString;
            } else if (c == '\'') {
                state = kChar;
            }
            break;
        case kBlock:
            if (c == '*' && next == '/') {
                state = kCode;
                ++i;
            } else if (c == '/' && next == '*') {
                // "/*" inside a comment: both blank, so that no "*/" can
                // form with a following "/".
                out[i] = ' ';
                out[++i] = ' ';
            }
            break;
        case kLine:
            if (c == '\n')
                state = kCode;
            break;
        case kString:
        case kChar:
            // The character after a backslash is skipped, so an escaped quote does not end the
            // literal. An unescaped newline does end it, which confines a stray quote to its own
            // line.
            if (c == '\\')
                ++i;
            else if ((state == kString && c == '"') || (state == kChar && c == '\'') || c == '\n')
                state = kCode;
            break;
        }
    }
    return out;
}

void McuModFileMaker::Write(const std::string& camHeader, const std::string& camSource,
                            const std::string& apiHeader) {
    m_lastBodyCommented = false;
    m_header.clear();
    m_source.clear();
    {
        // guard is destroyed at the end of this block, before m_header is rewritten below, so
        // anything it appends then is scanned as well.
        McuFileGuards guard(m_header, camHeader);
        m_source += "#include \"" + camHeader + ".h\"\n\n";
        m_header += "#include \"" + apiHeader + ".h\"\n\n";
        McuFileHeader(m_header, camHeader + ".h", kTitle, true);
        McuFileHeader(m_source, camSource + ".c", kTitle, true);
        m_header += "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
        if (!m_model->GetFunctions().IsEmpty()) {
            WriteFunctions();
        } else {
            m_header += "/* No C Code Programmability. */\n\n";
            m_source += "/* No C Code Programmability. */\n\n";
        }
        m_header += "#ifdef __cplusplus\n}\n#endif\n\n";
    }
    m_header = UnnestComments(m_header);
    m_source = UnnestComments(m_source);
}

void McuModFileMaker::WriteFunctions() {
    for (McuFileType* type : m_model->GetTypes()) {
        const std::string banner =
            F::WriteBanner(type->GetName(true) + ".cam", BannerStyle("###"), 0, 70, 1) + "\n";
        m_source += banner;
        m_header += banner;
        WriteType(*type);
    }
    // The flag tells of the last body written. If that was a repeat, its comment is still open and
    // no later box follows to end it, so this line does.
    if (m_lastBodyCommented)
        m_source += Line("", BannerStyle(" ", "~ ", " "), 2, 66, F::kFill, F::kBottomCorner, 2);
}

void McuModFileMaker::WriteType(const McuFileType& type) {
    // Shared by the variables of this type and new for the next type; it decides whether a
    // function is written in full or as a commented repeat.
    std::set<std::string> written;
    for (McuFileVariable* variable : type.GetVariables()) {
        const std::string banner =
            F::WriteBanner(variable->GetName(), BannerStyle(")=("), 1, 68, 0) + "\n";
        m_source += banner;
        m_header += banner;
        WriteVariableFunctions(*variable, written);
    }
    if (!type.GetFunctionsWithoutVariables().IsEmpty()) {
        const std::string banner =
            F::WriteBanner("Required Functions For " + type.GetName(true) + ".cam",
                           BannerStyle("|/|"), 1, 68, 0) +
            "\n";
        m_source += banner;
        m_header += banner;
        for (McuFileFunction* entry : type.GetFunctionsWithoutVariables()) {
            const McuFunction& f = entry->GetFunction();
            const std::string block =
                Line("", BannerStyle(" - "), 3, 64, F::kFill, F::kTopCorner, 2) +
                F::WriteComment(f.GetOutputDescription(), BannerStyle("   "), 61, 2, 66, 2) +
                Line("", BannerStyle(" - "), 3, 64, F::kFill, F::kBottomCorner, 2);
            m_source += block;
            m_header += block;
            m_header += "     " + f.GetDeclaration() + ";\n\n";
            // These functions are not looked up in written and get their full body.
            WriteFunctionBody(f, 5, false);
        }
    }
    m_header += "\n";
    m_source += "\n";
}

std::string McuModFileMaker::InstanceTable(const McuFileFunction& entry) {
    const BannerStyle box("| |");
    std::string text = Line("", box, 2, 66, F::kBlank, F::kStyleBorders, 2) +
                       Line("", box, 2, 66, F::kBlank, F::kStyleBorders, 2) +
                       Line(CFormat("%-20s%-20s%-20s", "Instance Name", "cam", "chip"), box, 2, 66,
                            F::kLeft, F::kStyleBorders, 2) +
                       Line(std::string(60, '-'), box, 2, 66, F::kLeft, F::kStyleBorders, 2);
    // "%-19s" plus a blank fills the heading's 20 columns, and the blank still parts the names
    // when one is longer than 19 characters.
    for (McuFileModule* m : entry.GetModules())
        text += Line(CFormat("%-19s %-19s %-19s", m->GetInstanceName().c_str(),
                             m->GetName().c_str(), m->GetChip().GetName().c_str()),
                     box, 2, 66, F::kLeft, F::kStyleBorders, 2);
    return text + Line("", box, 2, 66, F::kBlank, F::kStyleBorders, 2);
}

void McuModFileMaker::WriteVariableFunctions(const McuFileVariable& variable,
                                             std::set<std::string>& written) {
    const BannerStyle box("| |"), code("   ");
    const std::string dashes(30, '-');
    for (McuFileFunction* entry : variable.GetFunctions()) {
        const McuFunction& f = entry->GetFunction();
        const std::string title =
            Line("", BannerStyle("---"), 2, 66, F::kFill, F::kTopCorner, 2) +
            Line(f.GetName(), box, 2, 66, F::kCentre, F::kStyleBorders, 2) +
            Line("", BannerStyle("+-+"), 2, 66, F::kFill, F::kStyleBorders, 2);
        m_header += title;
        m_source += title;
        // Asked before the insert at the end of the loop. If two variables select Init, the first
        // finds nothing, ends its box with kClosing and gets the body; the second finds it, uses
        // kOpen and gets the NOTE.
        const bool already = written.count(f.GetOutputName()) != 0;
        const BannerStyle& end = already ? kOpen : kClosing;
        // The header's declaration follows the same border, so a repeat's declaration is commented
        // out too.
        m_header += Line("", box, 2, 66, F::kBlank, F::kStyleBorders, 2) +
                    Line("Function Declaration", box, 2, 66, F::kLeft, F::kStyleBorders, 2) +
                    Line(dashes, end, 2, 66, F::kLeft, F::kStyleBorders, 2) +
                    Line(f.GetDeclaration() + ";", code, 2, 66, F::kLeft, F::kStyleBorders, 2) +
                    Line("", code, 2, 66, F::kBlank, F::kTopCorner, 2);
        const std::string description =
            Line("", box, 2, 66, F::kBlank, F::kStyleBorders, 2) +
            Line("Description", box, 2, 66, F::kLeft, F::kStyleBorders, 2) +
            Line(dashes, box, 2, 66, F::kLeft, F::kStyleBorders, 2) +
            F::WriteComment(f.GetOutputDescription(), box, 61, 2, 66, 2) + InstanceTable(*entry);
        m_header += description;
        m_source += description;
        m_header += Line("", BannerStyle(" - "), 2, 66, F::kFill, F::kBottomCorner, 2) + "\n";
        m_source += Line("", end, 2, 66, F::kFill, F::kStyleBorders, 2) + "\n";
        WriteFunctionBody(f, 5, already);
        written.insert(f.GetOutputName());
    }
}

void McuModFileMaker::WriteFunctionBody(const McuFunction& f, int indent, bool inComment) {
    const std::string p(static_cast<std::size_t>(indent), ' ');
    m_source += p + f.GetDeclaration() + "\n" + p + "{\n";
    if (inComment) {
        m_source += p + "   NOTE:  This is inside a comment.  The actual implementation\n";
        m_source += p + "          of this function is located above.\n";
    } else {
        for (const std::string& line : f.GetBodyLines())
            m_source += p + "   " + line + "\n";
    }
    m_source += p + "}\n\n";
    m_lastBodyCommented = inComment;
}
