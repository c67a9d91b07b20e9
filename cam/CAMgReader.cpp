// The .cam definition reader of CAMg: module frame, header, section dispatcher
// and section readers. Every error is appended to messageText and recorded in
// camReader's error list at its current line (RecordError).
#include <algorithm>
#include <cstdlib>

#include "cam/CAMg.h"

#include "cam/CamDefinitionCache.h"
#include "cam/CamText.h"
#include "cam/CamView.h"
#include "cam/LutText.h"
#include "foundation/DebugTimer.h"
#include "foundation/Singleton.h"
#include "foundation/Version.h"
#include "platform/Folders.h"

namespace {

// Largest DOUBLEARRAY: the look-up-table text form can state.
constexpr int kMaxArrayCount = 999;
constexpr int kMaxArrayWidth = 99;

std::string RunningVersion(const CamView* view) {
    return view ? view->GetProgramVersion() : CamView().GetProgramVersion();
}

// Reads one block of a section with the block's own reader (`read`: < 0
// failed) and keeps it in `list`; a failed block's error text goes to the
// load report. A kept block is the type's, shared by its CAMs: it knows no CAM.
template <class Block, class Read>
int KeepBlock(std::unique_ptr<Block> block, Read read,
              std::vector<std::shared_ptr<const Block>>& list, std::string& report) {
    if (read(*block) < 0) {
        report += block->GetErrorText();
        return -1;
    }
    block->SetOwner(nullptr);
    list.push_back(std::move(block));
    return 0;
}

} // namespace

void CAMg::RecordError(const std::string& message) {
    messageText += message;
    camReader->AddError(message, -1);
}

bool CAMg::ReadNextLine(std::string& line) {
    return camReader->NextLine(line);
}

bool CAMg::HoldsApprovalKeyword(int first, int endExclusive) const {
    int base = 0;
    const LineArray& lines = camReader->GetLineStore(base);
    const int count = camReader->GetLineCount();
    for (int n = std::max(first, 1); n < endExclusive && n <= count; ++n) {
        const std::string& line = lines[static_cast<std::size_t>(base + n - 1)];
        if (line.find("IPCHECKSUM:") != std::string::npos ||
            line.find("MODULE_APPROVAL:") != std::string::npos)
            return true;
    }
    return false;
}

std::string CAMg::JoinLines(int first, int endExclusive) const {
    std::string text;
    for (int n = first; n < endExclusive; ++n)
        text += camReader->GetLine(n);
    return text;
}

// ---------------------------------------------------------------- file level

int CAMg::LoadCAMFromFile(const std::string& path) {
    sourcePathForMessages = path;
    OriginalCAMbPath = path;
    messageText.clear();
    camReader = std::make_unique<cStdioFileArray>();
    if (camReader->Open(path) < 0) {
        messageText += CFormat("Can't open file %s error code = %s\n", path.c_str(),
                               camReader->GetErrorText().c_str());
        return -1;
    }
    camFilePath = path;
    if (requiredProgramVersion.empty()) {
        std::string version;
        if (!CheckRequiredProgramVersion(path, version) || version.empty()) {
            messageText += CFormat("The CAM %s does not specify a correct KorvaneDesigner2 "
                                   "version number.\n\nLoad aborted\n",
                                   path.c_str());
            return -1;
        }
        const std::string running = RunningVersion(ownerView);
        if (CompareVersionStrings(version, running) == 1) {
            messageText += CFormat("The CAM \"%s\" requires KorvaneDesigner2 version %s or "
                                   "greater. You are running with KorvaneDesigner2 version "
                                   "%s.\n\nLoad aborted\n",
                                   path.c_str(), version.c_str(), running.c_str());
            return -1;
        }
    }
    return LoadCAMFromCStringSubArray();
}

// The first keyword of the file's first 100 lines must be KDVERSION: with a
// version; a second KDVERSION: within the first 499 characters (the module
// header included) must agree. The sections are not looked at: a script or a
// netlist text may hold such a word, and a save writes them near the start.
int CAMg::CheckRequiredProgramVersion(const std::string& path, std::string& version) {
    cStdioFileArray file;
    if (file.Open(path) < 0)
        return 0;
    ip_parse parser;
    bool found = false;
    int offset = 0; // position of the line in the joined text
    for (int n = 1; n <= file.GetLineCount() && n <= 100; ++n) {
        const std::string line = file.GetLine(n);
        int position = 0;
        std::string token;
        for (bool first = true; parser.NextToken(line, position, token); first = false) {
            if (found && offset + position - static_cast<int>(token.size()) >= 499)
                return 1;
            int id = parser.GetKeywordId(token);
            if (found && first && id >= 0 && id != kw::MODULE && !IsModuleHeaderKeyword(id))
                return 1; // the first section: the header has ended
            if (id < 0 || (found && id != kw::KDVERSION))
                continue; // after the version, only a second KDVERSION: matters
            if (id != kw::KDVERSION)
                return 0;
            std::string value;
            parser.NextToken(line, position, value);
            value = TrimBlanks(value);
            if (!found) {
                version = value;
                if (!ParseVersionString(value))
                    return 0;
                requiredProgramVersion = value;
                found = true;
            } else if (value != requiredProgramVersion) {
                version = value;
                return 0;
            }
        }
        offset += static_cast<int>(line.size());
        if (found && offset >= 499)
            return 1;
    }
    return found ? 1 : 0;
}

int CAMg::loadCAMfromCStringArray(const LineArray& lines, int& line, int end) {
    const int status = loadCAMfromCStringArray(lines, line, end, nullptr, 0);
    camReader->KeepOwnCopy();
    return status;
}

int CAMg::loadCAMfromCStringArray(const LineArray& lines, int& line, int end,
                                  CamDefinitionCache* definitions, int instanceLine) {
    // The reader reads the block where it stands in the circuit's lines; a CAM that
    // failed to read keeps a copy of them for its error report.
    camReader = std::make_unique<cStdioFileArray>();
    camReader->BorrowLines("reload_circuit.kd2", lines, line, end);
    camReader->SetLineNumber(line - 1);
    // The instance blocks' first line counted from the module's first line (1).
    const int relative = definitions && instanceLine > line ? instanceLine - line + 1 : 0;
    sharedDefinition =
        relative ? definitions->Find(GetRuntimeClass(), lines, line, instanceLine) : nullptr;
    definitionCache = relative && !sharedDefinition ? definitions : nullptr;
    instanceBlocksLine = relative;
    definitionShareable = true;
    cCodeSectionsRead = 0;
    const int status = LoadCAMFromCStringSubArray();
    definitionCache = nullptr;
    sharedDefinition = nullptr;
    instanceBlocksLine = 0;
    if (status != 0) {
        camReader->KeepOwnCopy();
        return -1;
    }
    line = camReader->GetLineNumber() + 1;
    return 0;
}

std::string CAMg::GetReadErrorText() const {
    return camReader->GetErrorReport();
}

std::string CAMg::SaveReadLogFile(const std::string& fileName) const {
    const std::string folder = Folders::LogFolder();
    if (!Folders::EnsureFolder(folder))
        return {};
    const std::string path = folder + fileName;
    return camReader->WriteErrorReport(path) ? path : std::string();
}

// ---------------------------------------------------------------- module frame

// module := { blank | KDVERSION: v } MODULE: header sections ENDMODULE:
int CAMg::LoadCAMFromCStringSubArray() {
    std::string line, token;
    for (;;) {
        if (!ReadNextLine(line)) {
            RecordError(
                CFormat("Premature end of file reached, line %d. \n", camReader->GetLineNumber()));
            return -1;
        }
        token = camParser->GetFirstToken(line);
        if (camParser->CountTokens(line) == 0 || token == "KDVERSION:")
            continue;
        break;
    }
    if (token != "MODULE:") {
        RecordError(CFormat("File %s Token %s is illegal expected %s\n",
                            camReader->GetSourceText().c_str(), token.c_str(), "MODULE:"));
        return -1;
    }
    if (camParser->CountTokens(line) > 1) {
        RecordError(CFormat("CAMg error while loading file %s.  Error is on line %d: %s\n",
                            PathForMessages().c_str(), camReader->GetLineNumber(),
                            camParser->GetKeywordUsage(kw::MODULE).c_str()));
        return -1;
    }
    const int moduleLine = camReader->GetRelativeLineNumber();
    int result = 0;
    if (sharedDefinition) {
        // The lines before the instance blocks are those of a definition read before (with
        // no NUL byte in them): the CAM takes what they made and reads the rest.
        camReader->SetLineNumber(camReader->GetOffset() + instanceBlocksLine - 1);
        if (FindNulLine() < 0)
            return -1;
        TakeDefinition(*sharedDefinition);
        result = LoadCAMSections();
    } else {
        if (FindNulLine() < 0)
            return -1;
        camType.ReadHeaderFields(camReader->JoinLinesFrom(moduleLine));
        result = LoadCAMHeader();
    }
    // The approval mark covers the module's own lines, MODULE: to the ENDMODULE: that ended
    // it, whatever a script inside holds (of a module that did not load, the text from its
    // MODULE: line). One test a load: it hashes the whole module.
    const int moduleEnd =
        result == 0 ? camReader->GetRelativeLineNumber() + 1 : camReader->GetLineCount() + 1;
    // Of a CAM that took a definition (its lines from the first on are the definition's),
    // only the lines after the definition's are looked at.
    const bool definitionLines = sharedDefinition && moduleLine == 1;
    const bool holdsMark = definitionLines
                               ? sharedDefinition->holdsApprovalKeyword ||
                                     HoldsApprovalKeyword(instanceBlocksLine, moduleEnd)
                               : HoldsApprovalKeyword(moduleLine, moduleEnd);
    if (!holdsMark)
        camType.CheckApproval(std::string()); // no mark line: the text has no mark
    else
        camType.CheckApproval(result == 0 ? JoinLines(moduleLine, moduleEnd)
                                          : camReader->JoinLinesFrom(moduleLine));
    if (currentDialogItemList.GetName().empty())
        SelectDialogItemList("default");
    if (result == 0)
        SetUpSymbol(1, -1.0);
    if (result == 0 && positionFromCentre) {
        DPoint half((symbolRect.right - symbolRect.left) / 2.0,
                    (symbolRect.bottom - symbolRect.top) / 2.0);
        MoveTo(GetPosition() - (ownerView ? ownerView->DeviceToWorld(half, false) : half));
        positionFromCentre = false;
    }
    return result;
}

// A NUL byte ends a line for the tokenizer, which would then read the rest of a quoted text
// from the next line: a line holding one is refused with its number. Looks at the lines from
// the current one to the end of the text; 0, or -1 with the error recorded.
int CAMg::FindNulLine() {
    const int current = camReader->GetLineNumber();
    int first = 0; // the lines are looked at where they stand, without a copy of each
    const LineArray& lines = camReader->GetLineStore(first);
    for (int n = camReader->GetRelativeLineNumber(); n <= camReader->GetLineCount(); ++n) {
        if (n < 1 || lines[static_cast<std::size_t>(first + n - 1)].find('\0') == std::string::npos)
            continue;
        camReader->SetLineNumber(camReader->GetOffset() + n);
        RecordError(CFormat("File %s holds a NUL byte in line %d\n",
                            camReader->GetSourceText().c_str(), camReader->GetLineNumber()));
        camReader->SetLineNumber(current);
        return -1;
    }
    return 0;
}

int CAMg::LoadCAMHeader() {
    std::string line;
    while (ReadNextLine(line)) {
        std::vector<std::string> tokens = camParser->Tokenize(line);
        if (tokens.empty())
            continue;
        const int id = camParser->GetKeywordId(tokens[0]);
        const int params = static_cast<int>(tokens.size()) - 1;
        auto countError = [&](const char* what) {
            RecordError(CFormat("%s error while loading file %s.  Error is on line %d: %s\n", what,
                                PathForMessages().c_str(), camReader->GetLineNumber(),
                                camParser->GetKeywordUsage(id).c_str()));
            return -1;
        };
        switch (id) {
        case kw::MODULE_NAME:
        case kw::CHIPVERSION:
            if (params < 1)
                return countError("CAMg");
            break;
        case kw::MODULE_ID:
        case kw::MODULE_VERSION:
        case kw::IPCHECKSUM:
            if (params != 1)
                return countError("CAMg");
            break;
        case kw::MODULE_TYPE: {
            if (params != 1)
                return countError("CAM");
            int typeId = camParser->GetKeywordId(tokens[1]);
            moduleTypeText = typeId >= 0 ? camParser->GetKeywordText(typeId) : tokens[1];
            break;
        }
        case kw::KDVERSION: {
            if (params != 1)
                return countError("CAMg");
            // The version a save writes at the head of the file, where one that does not
            // parse refuses the load.
            if (!ParseVersionString(tokens[1])) {
                RecordError(CFormat("The CAM %s does not specify a correct KorvaneDesigner2 "
                                    "version number.\n\nLoad aborted\n",
                                    PathForMessages().c_str()));
                return -1;
            }
            requiredProgramVersion = tokens[1];
            const std::string running = RunningVersion(ownerView);
            if (CompareVersionStrings(requiredProgramVersion, running) > 0) {
                RecordError(CFormat("CAM \"%s\" requires KorvaneDesigner2 version %s or greater. "
                                    "You are running with KorvaneDesigner2 version %s.\n\nLoad "
                                    "aborted\n",
                                    GetModuleName().c_str(), requiredProgramVersion.c_str(),
                                    running.c_str()));
                return -1;
            }
            break;
        }
        case kw::MODULE_SOURCE:
        case kw::MODULE_APPROVAL:
        case kw::MODULE_FUNCTION:
        case kw::None:
            break;
        default:
            camReader->UngetLine();
            return LoadCAMSections();
        }
    }
    RecordError(CFormat("Premature end of file reached, line %d. Expected valid CAM "
                        "identifiers\n",
                        camReader->GetLineNumber()));
    return -1;
}

// ---------------------------------------------------------------- sections

int CAMg::LoadCAMSections() {
    std::string line;
    int sectionsRead = 0;
    for (;;) {
        if (definitionCache)
            OfferDefinition(sectionsRead);
        if (!ReadNextLine(line))
            break;
        std::vector<std::string> tokens = camParser->Tokenize(line);
        if (tokens.empty())
            continue;
        const int id = camParser->GetKeywordId(tokens[0]);
        if (id < 0)
            continue; // words between sections are passed over
        if (static_cast<int>(tokens.size()) - 1 != camParser->GetKeywordParamCount(id)) {
            RecordError(CFormat("CAMg error while loading file %s.  Error is on line %d, "
                                "incorrect number of arguments: %s\n",
                                PathForMessages().c_str(), camReader->GetLineNumber(),
                                camParser->GetKeywordUsage(id).c_str()));
            return -1;
        }
        int result = 0;
        switch (id) {
        case kw::SYMBOL:
            result = CAMParseSymbol();
            break;
        case kw::CIRCUIT:
            result = CAMParseCircuit();
            break;
        case kw::DIALOGITEMS:
            result = CAMParseDialogItems();
            break;
        case kw::DIALOGEQUATIONS:
            result = CAMParseDialogEquations(*camParser);
            break;
        case kw::SIMEQUATIONS:
            result = CAMParseSimEquations(*camParser);
            break;
        case kw::CCODE:
            result = CAMParseMcuProgrammable(*camParser);
            break;
        case kw::MCUSTATE:
            result = CAMParseMcuState(*camParser);
            break;
        case kw::NOTES:
            result = CAMParseNotes();
            break;
        case kw::SAVED_VARIABLES:
            result = ReadSavedVariablesSection();
            break;
        case kw::SIMSTEP:
            result = CAMParseSimStep(line);
            break;
        case kw::IP_REVISION_HISTORY:
            result = CAMParseRevisionHistory();
            break;
        case kw::SIMVARIABLES:
            result = CAMParseSimVariables();
            break;
        case kw::ENDMODULE:
            ApplyVariablesToDialogItems();
            return 0;
        default:
            RecordError(CFormat("File %s Token %s is illegal expected %s, %s, %s or %s\n",
                                camReader->GetSourceText().c_str(), tokens[0].c_str(),
                                "SYMBOL:", "CIRCUIT:", "DIALOGITEMS:", "ENDMODULE:"));
            return -1;
        }
        if (result < 0)
            return -1;
        ++sectionsRead;
    }
    RecordError(CFormat("Premature end of file reached, line %d. \n", camReader->GetLineNumber()));
    return -1;
}

// The common loop of the block sections (SYMBOL:, CIRCUIT:, DIALOGITEMS:,
// NOTES:, IP_REVISION_HISTORY:):
//   block := { keyword name ... } closing
// A line with a wrong argument count is reported and skipped (the load goes
// on); the closing keyword ends the section; `block` reads one block keyword
// of the section (1 = not a keyword of this section, 0 read, -1 failed).
// A token that is not of the section is reported with `takes`, the words
// after "is illegal" that name what the section takes.
int CAMg::ReadBlockSection(int closingId, const BlockHandler& block, const char* takes) {
    std::string line;
    while (ReadNextLine(line)) {
        std::vector<std::string> tokens = camParser->Tokenize(line);
        if (tokens.empty())
            continue;
        const int id = camParser->GetKeywordId(tokens[0]);
        const int expected = id >= 0 ? camParser->GetKeywordParamCount(id) : -1;
        if (static_cast<int>(tokens.size()) - 1 != expected) {
            RecordError(CFormat("CAMg error while loading file %s.  Error is on line %d, "
                                "incorrect number of arguments: %s\n",
                                PathForMessages().c_str(), camReader->GetLineNumber(),
                                camParser->GetKeywordUsage(id).c_str()));
            continue;
        }
        if (id == closingId)
            return 0;
        if (tokens.size() > 1 && HoldsQuote(tokens[1])) { // a block name, written quoted
            RecordError(QuotedTextMessage(camReader->GetSourceText(), tokens[1]));
            return -1;
        }
        int result = block(id, tokens.size() > 1 ? tokens[1] : std::string());
        if (result < 0)
            return -1;
        if (result > 0) {
            RecordError(CFormat("File %s Token %s is illegal%s\n",
                                camReader->GetSourceText().c_str(), tokens[0].c_str(), takes));
            return -1;
        }
    }
    RecordError(CFormat("Premature end of file reached, line %d. \n", camReader->GetLineNumber()));
    return -1;
}

int CAMg::CAMParseSymbol() {
    return ReadBlockSection(
        kw::ENDSYMBOL,
        [this](int id, const std::string& name) {
            if (id == kw::BITMAP)
                return CAMParseBitmap(name);
            if (id != kw::LINEDRAWING)
                return 1;
            const int read = KeepBlock(
                std::make_unique<LineDrawing>(this, name),
                [this](LineDrawing& d) { return d.readPolyLineTextFromASCIIFile(*camReader); },
                lineDrawingList.Edit(), messageText);
            if (read == 0)
                compositeDrawing.reset();
            return read;
        },
        " expected BITMAP:, LINEDRAWING: or ENDSYMBOL:");
}

int CAMg::ReadNextKeywordLine(std::string& line, std::string& token) {
    while (ReadNextLine(line)) {
        if (camParser->CountTokens(line) == 0)
            continue;
        token = camParser->GetFirstToken(line);
        return 0;
    }
    RecordError(CFormat("Premature end of file reached, line %d. \n", camReader->GetLineNumber()));
    return -1;
}

int CAMg::CAMParseBitmap(const std::string& name) {
    auto bitmap = std::make_unique<kvbitmap>(name);
    if (bitmap->readBitMapTextFromFile(*camReader) != 0) {
        messageText += bitmap->GetErrorText();
        return -1;
    }
    std::string line, token;
    if (ReadNextKeywordLine(line, token) < 0)
        return -1;
    if (token != "ENDBITMAP:") {
        RecordError(CFormat("File %s Token %s is illegal expected %s\n",
                            camReader->GetSourceText().c_str(), token.c_str(), "ENDBITMAP:"));
        return -1;
    }
    bitmapList.Edit().push_back(std::move(bitmap));
    return 0;
}

int CAMg::CAMParseCircuit() {
    return ReadBlockSection(
        kw::ENDCIRCUIT,
        [this](int id, const std::string& name) {
            if (id != kw::NETLIST)
                return 1;
            auto net = std::make_unique<Netlist>(name, this);
            const std::size_t recordedBefore = camReader->GetErrors().size();
            if (net->Read(*camReader) < 0) {
                // The netlist parse keeps its own line list; the load report
                // gets its messages as well, except those that reading the
                // netlist's lines has recorded already.
                messageText += net->GetErrorText();
                std::string recorded;
                for (std::size_t k = recordedBefore; k < camReader->GetErrors().size(); ++k)
                    recorded += camReader->GetErrors()[k].text;
                std::string rest = net->GetErrorText();
                if (rest.compare(0, recorded.size(), recorded) == 0)
                    rest.erase(0, recorded.size());
                if (!rest.empty())
                    camReader->AddError(rest, -1);
                return -1;
            }
            netlistList.push_back(std::move(net));
            return 0;
        },
        " expected ENDCIRCUIT: or NETLIST:");
}

int CAMg::CAMParseDialogItems() {
    return ReadBlockSection(
        kw::ENDDIALOGITEMS,
        [this](int id, const std::string& name) {
            if (id != kw::DIALOGITEMLIST)
                return 1;
            return KeepBlock(
                std::make_unique<DialogItemList>(this, name),
                [this](DialogItemList& list) { return list.ReadItems(*camReader); },
                dialogItemLists.Edit(), messageText);
        },
        ".  Expected ENDDIALOGITEMS: or DIALOGITEMLIST:");
}

int CAMg::CAMParseNotes() {
    return ReadBlockSection(
        kw::ENDNOTES,
        [this](int id, const std::string& name) {
            return id == kw::NOTETEXT ? CAMParseNoteText(name) : 1;
        },
        " expected ENDNOTES: or NOTETEXT:");
}

int CAMg::CAMParseRevisionHistory() {
    return ReadBlockSection(
        kw::END_IP_REVISION_HISTORY,
        [this](int id, const std::string& version) {
            return id == kw::IP_REVISION_ENTRY ? CAMParseRevisionEntry(version) : 1;
        },
        " expected END_IP_REVISION_HISTORY: or IP_REVISION_ENTRY:");
}

// ---------------------------------------------------------------- raw sections

// Reads tokens after the opening line (the current line) until one equals
// the closing keyword, wherever it stands on its line. Returns the line of
// the first token read; found tells whether the keyword was met and endLine
// is the line that holds it (relative numbers).
int CAMg::ReadRawSection(const std::string& closing, bool& found, int& endLine) {
    ip_parse stream;
    std::string token;
    found = false;
    int firstTokenLine = -1;
    while (stream.NextStreamToken(token, *camReader, messageText)) {
        if (firstTokenLine < 0)
            firstTokenLine = camReader->GetRelativeLineNumber();
        if (token == closing) {
            found = true;
            break;
        }
    }
    lastRawToken = stream.GetLastToken();
    endLine = camReader->GetRelativeLineNumber();
    return firstTokenLine;
}

// Reads a raw section to its closing keyword (ReadRawSection). When the
// keyword is missing, the load report names it: with RawReport::LastToken
// (the text sections) after the last token read, with KeywordOnly (the C code
// sections) alone. Returns whether
// the keyword was found; first and endLine as ReadRawSection gives them.
bool CAMg::ReadRawSectionReporting(const char* closing, RawReport report, int& first,
                                   int& endLine) {
    bool found;
    first = ReadRawSection(closing, found, endLine);
    if (found)
        return true;
    if (report == RawReport::LastToken)
        RecordError(CFormat("File %s Token %s is illegal expected %s\n",
                            camReader->GetSourceText().c_str(), lastRawToken.c_str(), closing));
    else
        RecordError(
            CFormat("File %s:  Expected token %s.", camReader->GetSourceText().c_str(), closing));
    return false;
}

int CAMg::CAMParseDialogEquations(ip_parse& parser) {
    dialogEquationsText.clear();
    int first, endLine;
    if (!ReadRawSectionReporting("ENDDIALOGEQUATIONS:", RawReport::LastToken, first, endLine))
        return -1;
    dialogEquationsText = JoinLines(first, endLine);
    return 0;
}

int CAMg::CAMParseSimEquations(ip_parse& parser) {
    simEquationsText.clear();
    const int opening = camReader->GetRelativeLineNumber();
    int first, endLine;
    if (!ReadRawSectionReporting("ENDSIMEQUATIONS:", RawReport::LastToken, first, endLine))
        return -1;
    simEquationsText = TrimBlanks(JoinLines(opening + 1, endLine));
    return 0;
}

// The C code description: read through the CAM's tokenizer (positioned after
// the CCODE: line); on success the function bank learns the CAM type's
// functions and the C code state builds its variable lists from it.
int CAMg::CAMParseMcuProgrammable(ip_parse& parser) {
    Kv_timer_Object timer("int\tCAMg::CAMParseMcuProgrammable(ip_parse & MyParser) {");
    parser.ResetStream();
    ++cCodeSectionsRead;
    const bool ok = mcuProgrammable.ReadCCode(*camReader, parser);
    parser.ResetStream();
    if (!ok) {
        messageText += mcuProgrammable.GetErrorText();
        return -1;
    }
    auto& env = Singleton<McuCodeEnvironment>::Instance();
    if (env.registerFunctions)
        env.registerFunctions(GetModuleFolderPath('_'), mcuProgrammable);
    mcuCode->Build(mcuProgrammable);
    return 0;
}

// The enable states: the lines between MCUSTATE: and ENDMCUSTATE: replace the
// whole state map; without the closing keyword the map becomes empty.
int CAMg::CAMParseMcuState(ip_parse& parser) {
    const int opening = camReader->GetRelativeLineNumber();
    int first, endLine;
    const bool found =
        ReadRawSectionReporting("ENDMCUSTATE:", RawReport::KeywordOnly, first, endLine);
    hasMcuState = true;
    definitionShareable = false; // the instance's own state
    McuMethodState state;
    if (found)
        state.Load(JoinLines(opening + 1, endLine));
    mcuCode->SetMethodState(state);
    return found ? 1 : -1;
}

namespace {
std::vector<std::string> LinesOf(const cStdioFileArray& reader, int first, int end) {
    std::vector<std::string> lines;
    for (int n = first; n < end; ++n)
        lines.push_back(reader.GetLine(n));
    return lines;
}
} // namespace

int CAMg::CAMParseNoteText(const std::string& name) {
    int first, endLine;
    if (!ReadRawSectionReporting("ENDNOTETEXT:", RawReport::LastToken, first, endLine))
        return -1;
    noteList.Edit().push_back(ipNote{name, LinesOf(*camReader, first, endLine)});
    return 0;
}

int CAMg::CAMParseRevisionEntry(const std::string& version) {
    int first, endLine;
    if (!ReadRawSectionReporting("END_IP_REVISION_ENTRY:", RawReport::LastToken, first, endLine))
        return -1;
    InsertRevisionEntry(ipRevisionHistoryEntry{version, LinesOf(*camReader, first, endLine)});
    return 0;
}

// ---------------------------------------------------------------- small sections

int CAMg::CAMParseSimStep(const std::string& line) {
    std::vector<std::string> tokens = camParser->Tokenize(line);
    const std::string mode = tokens.size() > 1 ? tokens[1] : std::string();
    if (mode == "MINSTEP:" || mode == "MINSTEP") {
        minimumStepRequested = 1;
    } else if (mode == "FROMCLOCK:") {
        minimumStepRequested = 0;
    } else {
        RecordError(CFormat("CAMg error while loading file %s.  Error is on line %d, was "
                            "expecting %s or  %s\n",
                            PathForMessages().c_str(), camReader->GetLineNumber(),
                            "MINSTEP:", "FROMCLOCK:"));
        return -1;
    }
    return 0;
}

// simvariables := { INTNAME: name | DOUBLENAME: name | DOUBLEARRAY: name count fill width }
//                 ENDSIMVARIABLES:
int CAMg::CAMParseSimVariables() {
    ip_parse stream;
    std::string token;
    auto illegal = [&](const std::string& what) {
        RecordError(CFormat("File %s Token %s is illegal expected %s, %s %s or %s \n",
                            camReader->GetSourceText().c_str(), what.c_str(),
                            "ENDSIMVARIABLES:", "INTNAME:", "DOUBLEARRAY:", "DOUBLENAME:"));
        return -1;
    };
    auto next = [&]() {
        std::string t;
        stream.NextStreamToken(t, *camReader, messageText);
        return t;
    };
    while (stream.NextStreamToken(token, *camReader, messageText)) {
        if (token == "ENDSIMVARIABLES:")
            return 0;
        if (token == "INTNAME:") {
            mySimVariables.SetInt(next(), 0);
        } else if (token == "DOUBLENAME:") {
            mySimVariables.SetDouble(next(), 0.0);
        } else if (token == "DOUBLEARRAY:") {
            std::string name = next();
            std::string count = next();
            next(); // fill token, not used
            std::string width = next();
            int n = std::atoi(count.c_str());
            int w = std::atoi(width.c_str());
            // The count and width fields of the table text are three and two
            // digits wide: larger arrays cannot be stated (nor allocated blindly).
            if (n < 0 || n > kMaxArrayCount || w < 2 || w > kMaxArrayWidth)
                return illegal(count + " " + width);
            mySimVariables.SetText(name, FormatIndexList(n, w, -11));
        } else {
            return illegal(token);
        }
    }
    return 0; // the dispatcher reports the premature end
}

// A SAVED_VARIABLES: "name" block of the CAM's own variables.
int CAMg::ReadSavedVariablesSection() {
    // The block is read where the reader holds it: from the heading (the current line) to
    // the closing line, after which the reader stands (at the end without one).
    int base = 0;
    const LineArray& lines = camReader->GetLineStore(base);
    const int heading = base + camReader->GetRelativeLineNumber() - 1;
    if (heading < base)
        return 0;
    // The block's name is the heading's second token ("" without one).
    const std::string& headingLine = lines[static_cast<std::size_t>(heading)];
    std::string blockName;
    int position = 0;
    if (camParser->NextToken(headingLine, position, blockName))
        camParser->NextToken(headingLine, position, blockName);
    if (blockName != "library")
        definitionShareable = false; // the instance's own variables
    const int count = base + camReader->GetLineCount();
    int end = heading + 1;
    bool closed = false;
    for (; end < count && !closed; ++end) {
        const std::string& line = lines[static_cast<std::size_t>(end)];
        closed = FirstTokenMayBe(line, "ENDSAVED_VARIABLES:") &&
                 camParser->GetFirstToken(line) == "ENDSAVED_VARIABLES:";
    }
    camReader->SetLineNumber(camReader->GetOffset() + end - base);
    if (!closed) {
        RecordError(CFormat("Premature end of file reached, line %d.  Was expecting %s\n",
                            camReader->GetLineNumber(),
                            camParser->GetKeywordText(kw::ENDSAVED_VARIABLES).c_str()));
        return -1;
    }
    GenericVariableList* target = nullptr;
    GenericVariableList other;
    if (blockName == "CAMg_generic_variables")
        target = &CAMg_generic_variables;
    else if (blockName == "mySimVariables")
        target = &mySimVariables;
    else if (blockName == "library" || blockName == "stateVariables")
        target = &other;
    if (!target)
        return 0; // blocks of other kinds are passed over
    // A checksum that does not match, or lines that do not read, mark the CAM;
    // the values read are used.
    if (!target->Read(lines, heading, end) || !target->GetReadDiagnostics().empty())
        CamVariablesCorrupted = 1;
    if (target == &CAMg_generic_variables) {
        CAMg_generic_variables.Remove("RestoredOwnerChipObjectid");
    } else if (blockName == "library") {
        other.GetText("myLibrary", myLibrary);
    } else if (blockName == "stateVariables") {
        RestoreInstanceState(other);
        const int owner = GetOwnerId();
        SetIntVariable("RestoredOwnerChipObjectid", owner);
        // The chip of a circuit being read is found once every object exists.
        SetStoredOwnerId(0);
        if (!WasCreatedDuringRead())
            SetOwnerById(owner);
        RestoreDerivedState(other, CAMg_generic_variables);
    }
    return 0;
}
