/*
 * Generates the C header and source for a state-driven configuration and writes them to disk. Run
 * is the whole path: it calls Generate, which builds both texts in memory, shows the notes, asks
 * before replacing files, and writes the pair. Inside Generate the Write methods append to
 * m_header and m_source, so the order of the calls is the order of the output. RegisterNames has
 * to come before them because they look their names up through N, and the two block lists must be
 * filled before the ids, arrays and tables are written from them.
 */
#include "ccode/StateDrivenCCodeWriter.h"

#include "ccode/McuApiTextHelpers.h"
#include "ccode/McuApiTypes.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFileFormatter.h"
#include "ccode/McuNameChecker.h"
#include "foundation/CFormat.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "platform/AtomicFile.h"

using mcutext::Pad;

namespace {

using F = McuFileFormatter;

const char* const kTitle = "State-driven Dynamic Configuration";
// Registration and lookup must use the same kind, or GetName finds nothing.
const int kNameKind = 5;
// The names that the generated code uses besides those of the blocks. A name passed to N has to be
// listed here, or the "<Not Found: ...>" text can end up in the C code.
const char* const kFixedNames[] = {"Byte",
                                   "State",
                                   "stateConfigInfo",
                                   "statePrimaryCount",
                                   "statePrimaryData",
                                   "stateTransitionCount",
                                   "stateTransitionData",
                                   "GetStatePrimaryData",
                                   "GetStateTransitionData"};

// The writer's comment style: empty left edge, fill and right edge one blank.
const BannerStyle kStyle("", " ", " ");

std::string Comment(const std::string& text, int margin = 0) {
    return F::WriteComment(text, kStyle, 70, 0, 70, margin);
}

// Expects bare line feeds: a text that already has carriage returns before them would get a second
// one on each line.
std::string WithCrLf(const std::string& text) {
    std::string out;
    // The extra sixteenth covers lines of 16 characters or more on average; shorter ones only cost
    // another allocation.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

// The fixed names are looked up in m_fixed first because a block can register the same key again.
// A transition labelled "State" replaces the mapping of "State" in m_names with "State_1", while
// the type must keep the name it was given first.
std::string StateDrivenCCodeWriter::N(const std::string& name) const {
    auto it = m_fixed.find(name);
    return it != m_fixed.end() ? it->second : m_names.GetName(name, kNameKind);
}

// An empty folder stays empty, so the paths are relative to the current directory and do not start
// at the root.
std::string StateDrivenCCodeWriter::Folder() const {
    std::string folder = m_job.folder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string StateDrivenCCodeWriter::HeaderPath() const {
    return Folder() + m_job.headerBase + ".h";
}

std::string StateDrivenCCodeWriter::SourcePath() const {
    return Folder() + m_job.sourceBase + ".c";
}

// One existing file is enough for the question, since Run replaces both.
bool StateDrivenCCodeWriter::AnyOutputFileExists() const {
    return OutputFileExists(HeaderPath()) || OutputFileExists(SourcePath());
}

// Starts a new registry from the current options, so a second Generate hands out the same names
// again and not "_1" variants of them.
void StateDrivenCCodeWriter::RegisterNames() {
    const McuFileCodeOptions& o = Singleton<McuFileCodeOptions>::Instance();
    m_names = McuNameChecker(o.GetPrefix(), o.GetTruncate() ? o.GetTruncateCount() : -1);
    m_fixed.clear();
    // The order of the list decides which name stays whole when truncation makes two equal. With
    // no prefix and a length of 15, "stateTransitionCount" becomes "stateTransition", and
    // "stateTransitionData", cut to the same text, becomes "stateTransiti_1".
    for (const char* name : kFixedNames)
        m_fixed[name] = m_names.MakeOutputName(name, kNameKind, true);
}

bool StateDrivenCCodeWriter::Generate() {
    // The texts and lists are only ever appended to below, so without clearing them a second run
    // would repeat the first one's output.
    m_header.clear();
    m_source.clear();
    m_primaries.clear();
    m_transitions.clear();
    {
        // guard lives to the end of this inner scope, so anything its destructor adds to m_header
        // comes after the closing brace of extern "C".
        McuFileGuards guard(m_header, m_job.headerBase);
        m_source += "#include \"" + m_job.headerBase + ".h\"\n\n";
        McuFileHeader(m_header, m_job.headerBase + ".h", kTitle, true);
        McuFileHeader(m_source, m_job.sourceBase + ".c", kTitle, true);
        // Stays open until WriteFunctions is done, so that C++ code including the header links to
        // the tables and functions by their C names.
        m_header += "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
        // The fixed names are registered ahead of the blocks' names, so in a clash it is the block
        // that gets the suffix.
        RegisterNames();
        WriteTypes();
        McuNameChecker& names = m_names;
        for (const StateDrivenBlock& b : m_job.blocks) {
            Block block;
            block.label = b.label;
            const std::string base = b.label + (b.primary ? "_Primary" : "");
            // The names are kept from the return values and not looked up later, because two
            // blocks with one label share a key and a lookup would give the last one for both. A
            // primary block "Idle" asks for "Idle_Primary" and "Idle_Primary_Data", a transition
            // "Idle" for "Idle" and "Idle_Data".
            block.infoName = names.MakeOutputName(base, kNameKind, true);
            block.dataName = names.MakeOutputName(base + "_Data", kNameKind, true);
            block.text = b.data.GetCommentText();
            // The length is taken from the byte stream and the array's text from the commented
            // form, so both must describe the same bytes: users of the table rely on this length.
            block.length = b.data.GetStream().size();
            (b.primary ? m_primaries : m_transitions).push_back(std::move(block));
        }
        // Comes before WriteConfigurationData because the header's table declarations use the
        // count macros as array sizes.
        WriteStateIds();
        WriteConfigurationData();
        WriteFunctions();
        m_header += "#ifdef __cplusplus\n}\n#endif\n\n";
    }
    return true;
}

void StateDrivenCCodeWriter::WriteTypes() {
    const std::string banner =
        F::WriteBanner("Data and Definitions", BannerStyle("###"), 0, 70, 1) + "\n";
    m_header += banner;
    m_source += banner;
    const std::string byte = N("Byte"), guard = McuApiDataTypes::TypedefGuard(byte);
    // The API header defines the same byte type: whichever comes first does.
    m_header += "/* Represents an 8 bit data type. */\n#ifndef " + guard + "\n#define " + guard +
                "\ntypedef unsigned char " + byte + ";\n#endif\n\n";
    m_header +=
        "/* A type to represent a single State. */\ntypedef short         " + N("State") + ";\n\n";
    m_header += Comment(
        "/* This structure contains all the information about a configuration of a chip */");
    m_header += "typedef struct " + N("stateConfigInfo") + "\n{\n";
    m_header += Comment("   /* The configuration data. */", 3) + "   const " + byte + "* data;\n\n";
    m_header +=
        Comment("   /* Total byte count in the configuration data. */", 3) + "   short length;\n\n";
    m_header += "} " + N("stateConfigInfo") + ";\n\n";
}

void StateDrivenCCodeWriter::WriteStateIds() {
    m_header += Comment("/* Define all StateID's */");
    // Each list is numbered from 0 on its own. An id is the index into that list's table, so
    // WriteTable has to go through the blocks in the same order.
    for (const std::vector<Block>* list : {&m_primaries, &m_transitions}) {
        int id = 0;
        // The width of 30 only pads: a longer name is printed whole, and the blank after it still
        // separates it from the id.
        for (const Block& b : *list)
            m_header += CFormat("#define %-*s %-10d/* \"%s\" */\n", 30, b.infoName.c_str(), id++,
                                b.label.c_str());
    }
    m_header += "\n";
    m_header += Comment("/* Count of states with initial primary configurations. */") +
                CFormat("#define %-*s %d\n\n", 30, N("statePrimaryCount").c_str(),
                        static_cast<int>(m_primaries.size()));
    // Both counts are written even when they are 0, although the transition table itself is then
    // left out.
    m_header += Comment("/* Count of state transitions. */") +
                CFormat("#define %-*s %d\n\n", 30, N("stateTransitionCount").c_str(),
                        static_cast<int>(m_transitions.size()));
}

// Declares the table in the header and defines it in the source, one entry per block. table and
// count are output names already, so callers pass them through N first.
void StateDrivenCCodeWriter::WriteTable(const std::vector<Block>& blocks, const char* comment,
                                        const std::string& table, const std::string& count) {
    const std::string info = N("stateConfigInfo");
    const std::string c = Comment(comment);
    m_header += c;
    m_source += c;
    // A C array cannot be empty: without blocks the table holds one
    // placeholder entry, and the count macro stays 0.
    const std::string size = blocks.empty() ? std::string("1") : count;
    m_header += "extern const " + info + " " + table + "[" + size + "];\n\n";
    m_source += "const " + info + " " + table + "[" + size + "] =\n{\n";
    if (blocks.empty())
        m_source += "   /* No configuration: a placeholder, the count is 0. */\n   {\n" +
                    Pad("      0,", 35) + " /* data */\n" + Pad("      0", 35) +
                    " /* length */\n   }\n";
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const bool last = k + 1 == blocks.size();
        m_source += "   /* " + blocks[k].label + " */\n   {\n";
        m_source += CFormat("%-*s /* data */\n", 35, ("      " + blocks[k].dataName + ",").c_str());
        // Entries before the last also have a comma after the length, inside their braces; C
        // allows a trailing comma in an initialiser list.
        m_source +=
            CFormat("%-*s /* length */\n", 35,
                    ("      " + std::to_string(blocks[k].length) + (last ? "" : ",")).c_str());
        m_source += last ? "   }\n" : "   },\n\n";
    }
    m_source += "};\n\n";
}

void StateDrivenCCodeWriter::WriteConfigurationData() {
    m_source += F::WriteBanner("Configuration Data", BannerStyle(" *", "*", "* "), 0, 70, 0) + "\n";
    m_header += "/* Configuration Data*/\n";
    const std::string byte = N("Byte");
    for (const std::vector<Block>* list : {&m_primaries, &m_transitions})
        for (const Block& b : *list) {
            // The header gives no array size, so code that includes it cannot apply sizeof to the
            // data and takes the byte count from the table's length.
            m_header += "extern const " + byte + " " + b.dataName + "[];\n";
            // A block without bytes still gets one 0x00, as the array needs an element to take its
            // size from; its length in the table stays 0.
            m_source += "const " + byte + " " + b.dataName + "[] = \n{\n" +
                        (b.length ? b.text : std::string("   0x00 /* no data */\n")) + "};\n\n";
        }
    m_header += "\n";
    // Written even without primaries, because GetStatePrimaryData is generated in any case and
    // refers to this table.
    WriteTable(m_primaries,
               "/* Maps states with primary configurations to the configuration data. */",
               N("statePrimaryData"), N("statePrimaryCount"));
    // Must use the same condition as the GetStateTransitionData call in WriteFunctions, or that
    // function would refer to a table that does not exist.
    if (!m_transitions.empty())
        WriteTable(m_transitions, "/* Maps each stateID to its transition data. */",
                   N("stateTransitionData"), N("stateTransitionCount"));
}

// Puts the function's box comment into both texts and the definition into the source only. The box
// is built in pieces: the title and the description are shared, while the declaration part between
// them goes to the header alone.
void StateDrivenCCodeWriter::WriteFunction(const std::string& title, const std::string& declaration,
                                           const std::string& description,
                                           const std::string& body) {
    auto line = [](const std::string& text, const char* style, int kind, int position) {
        return F::FormatCommentLine(text, BannerStyle(style), 2, 66, kind, position, 2);
    };
    const std::string dashes(30, '-');
    const std::string a = line("", "---", F::kFill, F::kTopCorner) +
                          line(title, "| |", F::kCentre, F::kStyleBorders) +
                          line("", "+-+", F::kFill, F::kStyleBorders);
    m_header += a;
    m_source += a;
    // The prototype stands between a bottom-corner line and a top-corner line: the box closes
    // before it and opens again after it, which leaves the prototype outside the comment.
    m_header += line("", "| |", F::kBlank, F::kStyleBorders) +
                line("Function Declaration", "| |", F::kLeft, F::kStyleBorders) +
                line(dashes, "| |", F::kLeft, F::kBottomCorner) +
                line(declaration + ";", "   ", F::kLeft, F::kStyleBorders) +
                line("", "   ", F::kBlank, F::kTopCorner);
    const std::string c = line("", "| |", F::kBlank, F::kStyleBorders) +
                          line("Description", "| |", F::kLeft, F::kStyleBorders) +
                          line(dashes, "| |", F::kLeft, F::kStyleBorders) +
                          F::WriteComment(description, BannerStyle("| |"), 61, 2, 66, 2) +
                          line("", "| |", F::kBlank, F::kStyleBorders) +
                          line("", "|-|", F::kFill, F::kBottomCorner) + "\n";
    m_header += c;
    m_source += c;
    m_source += "     " + declaration + "\n" + body;
}

void StateDrivenCCodeWriter::WriteFunctions() {
    const std::string banner = F::WriteBanner("Functions", BannerStyle("###"), 0, 70, 1) + "\n";
    m_header += banner;
    m_source += banner;
    const std::string byte = N("Byte"), state = N("State");
    // title serves both as the heading and as the key for N, so it has to be the plain name from
    // kFixedNames; only the declaration shows the output name.
    auto function = [&](const char* title, const std::string& table, const char* what) {
        const std::string declaration =
            "const " + byte + "* " + N(title) + "(" + state + " stateID, int* count)";
        const std::string description =
            std::string("Retrieves the ") + what +
            " for the state. The returned data begins with the synch byte and ends with the last "
            "error byte. There are no pad bytes included. The number of bytes in the "
            "configuration data is set in count.";
        // The generated body indexes the table with stateID as it is, so the id must come from the
        // same list: 0 means the first primary in one function and the first transition in the
        // other.
        const std::string body =
            "     {\n        /* Set how long it is */\n        *count = " + table +
            "[stateID].length;\n  \n        /* Return the pointer to the "
            "configuration data */\n        return " +
            table + "[stateID].data;\n     }\n\n";
        WriteFunction(title, declaration, description, body);
    };
    function("GetStatePrimaryData", N("statePrimaryData"), "primary configuration data");
    if (!m_transitions.empty())
        function("GetStateTransitionData", N("stateTransitionData"), "transition data");
}

StateDrivenRunResult StateDrivenCCodeWriter::Run() {
    StateDrivenRunResult result;
    Generate();
    ShowGenerationNotes(m_job.notes);
    // The question comes after generation but before any writing, so a refusal leaves the files on
    // disk as they were.
    if (AnyOutputFileExists() && !ConfirmReplaceOutputFiles(Folder())) {
        result.status = StateDrivenRunResult::kCancelled;
        return result;
    }
    // The line ends are converted in copies; m_header and m_source keep their bare line feeds.
    const std::string header = WithCrLf(m_header), source = WithCrLf(m_source);
    // Both files go into one call because they belong together: the source takes its types and
    // count macros from the header.
    FileResult written = WriteFilesAtomically({{HeaderPath(), header}, {SourcePath(), source}});
    if (!written) {
        // status keeps its initial value here, and the error text tells the caller what failed.
        result.error = written.error;
        ShowMessageBox(written.error, "KorvaneDesigner2", kMbOk | kMbIconStop);
        return result;
    }
    result.status = StateDrivenRunResult::kWritten;
    result.files = {HeaderPath(), SourcePath()};
    ShowMessageBox(kCodeGenerated, nullptr, kMbOk);
    return result;
}
