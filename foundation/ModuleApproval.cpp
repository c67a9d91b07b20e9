#include "foundation/ModuleApproval.h"

#include <vector>

#include "foundation/KvError.h"
#include "foundation/crypto.h"
#include "foundation/ip_parse.h"

namespace {

const char* const kVariantPrefix[] = {
    "Korvane module approval 1\n",
    "Korvane module approval grade 1\n",
    "Korvane module approval grade 2\n",
};
constexpr int kVariantCount = 3;

// The tokenizer of the CAM reader over the shared keyword table.
const ip_parse& Tokens() {
    static const ip_parse parser;
    return parser;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The first blank/tab-separated word of a line (no quote handling: the
// header keywords stand unquoted).
std::string FirstWord(const std::string& line) {
    std::size_t b = 0;
    while (b < line.size() && IsBlank(line[b]))
        ++b;
    std::size_t e = b;
    while (e < line.size() && !IsBlank(line[e]) && line[e] != '\n' && line[e] != '\r')
        ++e;
    return line.substr(b, e - b);
}

std::string StripLine(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line)
        if (c != '\r' && c != '\n')
            out += c;
    while (!out.empty() && IsBlank(out.back()))
        out.pop_back();
    return out;
}

std::vector<std::string> SplitText(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// The header of the module whose MODULE: line is `begin`: the lines after it up to the first
// one whose first token is a keyword that is not a header keyword, as the CAM reader reads it
// (blank lines and unknown words stay in the header). Returns one past the header's last line.
template <typename Lines>
std::size_t HeaderEnd(const Lines& lines, std::size_t begin, std::size_t end) {
    const ip_parse& parser = Tokens();
    std::size_t i = begin + 1;
    for (; i < end; ++i) {
        const int id = parser.GetKeywordIdOfString(lines[i]);
        if (id >= 0 && !IsModuleHeaderKeyword(id))
            break;
    }
    return i;
}

// A mark line of the header: its first token is MODULE_APPROVAL: or IPCHECKSUM:.
bool IsMarkLine(const std::string& line) {
    const int id = Tokens().GetKeywordIdOfString(line);
    return id == kw::MODULE_APPROVAL || id == kw::IPCHECKSUM;
}

// The normalised body of lines [begin, end) where line begin is the MODULE:
// line and line end-1 the ENDMODULE: line. Only the header's mark lines are left out: a line
// of a script that looks like one is part of the body.
template <typename Lines>
std::string BodyOf(const Lines& lines, std::size_t begin, std::size_t end) {
    const std::size_t headerEnd = HeaderEnd(lines, begin, end);
    std::string body;
    for (std::size_t i = begin; i < end; ++i) {
        std::string line = StripLine(lines[i]);
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (i > begin && i < headerEnd && IsMarkLine(line))
            continue;
        body += line;
        body += '\n';
    }
    return body;
}

// Finds the module in lines from index start: returns false when there is
// none; sets begin (MODULE: line) and end (one past ENDMODULE:). Sets
// endBeforeStart when an ENDMODULE: line comes first. The lines hold one module: its own
// MODULE: line is the first such line and its own ENDMODULE: line the last one, whatever a
// script between them holds.
template <typename Lines>
bool FindModule(const Lines& lines, std::size_t start, std::size_t& begin, std::size_t& end,
                bool& endBeforeStart) {
    endBeforeStart = false;
    std::size_t i = start;
    for (; i < lines.size(); ++i) {
        std::string w = FirstWord(lines[i]);
        if (w == "ENDMODULE:") {
            endBeforeStart = true;
            return false;
        }
        if (w == "MODULE:")
            break;
    }
    if (i >= lines.size())
        return false;
    begin = i;
    for (std::size_t j = lines.size(); j-- > i + 1;) {
        if (FirstWord(lines[j]) == "ENDMODULE:") {
            end = j + 1;
            return true;
        }
    }
    return false;
}

std::string MarkOfBody(const std::string& body, int variant) {
    if (variant < 0 || variant >= kVariantCount)
        return std::string();
    return crypto::HashText(std::string(kVariantPrefix[variant]) + body);
}

// The rest of the first header line of the module whose first token is the keyword, trimmed.
std::string HeaderValue(const std::vector<std::string>& lines, std::size_t begin, std::size_t end,
                        int keyword) {
    const std::size_t headerEnd = HeaderEnd(lines, begin, end);
    for (std::size_t i = begin + 1; i < headerEnd; ++i) {
        if (Tokens().GetKeywordIdOfString(lines[i]) != keyword)
            continue;
        const std::string& line = lines[i];
        std::string first;
        int position = 0;
        Tokens().GetTokenString(line, position, first);
        std::string v = line.substr(static_cast<std::size_t>(position));
        std::size_t b = v.find_first_not_of(" \t\r\n");
        if (b == std::string::npos)
            return std::string();
        std::size_t l = v.find_last_not_of(" \t\r\n");
        return v.substr(b, l - b + 1);
    }
    return std::string();
}

} // namespace

std::string ModuleApprovalBody(const std::string& moduleText) {
    std::vector<std::string> lines = SplitText(moduleText);
    std::size_t begin = 0, end = 0;
    bool endFirst = false;
    if (!FindModule(lines, 0, begin, end, endFirst))
        return std::string();
    return BodyOf(lines, begin, end);
}

std::string ComputeModuleApprovalMark(const std::string& moduleText, int variant) {
    std::string body = ModuleApprovalBody(moduleText);
    if (body.empty())
        return std::string();
    return MarkOfBody(body, variant);
}

std::string FindModuleApprovalMark(const std::string& moduleText) {
    // A mark line begins with one of the two keywords: a text without either has none.
    if (moduleText.find("IPCHECKSUM:") == std::string::npos &&
        moduleText.find("MODULE_APPROVAL:") == std::string::npos)
        return std::string();
    std::vector<std::string> lines = SplitText(moduleText);
    std::size_t begin = 0, end = 0;
    bool endFirst = false;
    if (!FindModule(lines, 0, begin, end, endFirst))
        return std::string();
    std::string mark = HeaderValue(lines, begin, end, kw::IPCHECKSUM);
    if (!mark.empty())
        return mark;
    return HeaderValue(lines, begin, end, kw::MODULE_APPROVAL);
}

int MatchModuleApprovalMark(const std::string& moduleText, const std::string& mark) {
    if (mark.empty())
        return -1;
    std::string body = ModuleApprovalBody(moduleText);
    if (body.empty())
        return -1;
    for (int v = 0; v < kVariantCount; ++v)
        if (MarkOfBody(body, v) == mark)
            return v;
    return -1;
}

void GenerateModuleApproval(LineArray& lines, int firstLine, bool approve) {
    std::size_t start = firstLine < 0 ? 0 : static_cast<std::size_t>(firstLine);
    std::size_t begin = 0, end = 0;
    bool endFirst = false;
    if (!FindModule(lines, start, begin, end, endFirst)) {
        if (endFirst)
            throw KvError("End of CAM found before Start of CAM.");
        throw KvError("This is not a properly formatted CAM.");
    }
    if (!approve)
        return;

    // Remove the IPCHECKSUM: lines of the header (a reader would prefer them).
    for (std::size_t i = HeaderEnd(lines, begin, end); i-- > begin + 1;) {
        if (Tokens().GetKeywordIdOfString(lines[i]) == kw::IPCHECKSUM) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            --end;
        }
    }
    std::string mark = MarkOfBody(BodyOf(lines, begin, end), 0);
    std::string newLine = "MODULE_APPROVAL: " + mark + "\n";
    const std::size_t headerEnd = HeaderEnd(lines, begin, end);
    for (std::size_t i = begin + 1; i < headerEnd; ++i) {
        if (Tokens().GetKeywordIdOfString(lines[i]) == kw::MODULE_APPROVAL) {
            lines[i] = newLine;
            // Drop further approval lines of the header: only one mark.
            for (std::size_t j = headerEnd; j-- > i + 1;)
                if (Tokens().GetKeywordIdOfString(lines[j]) == kw::MODULE_APPROVAL)
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
            return;
        }
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(begin + 1), newLine);
}
