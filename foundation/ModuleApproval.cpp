#include "foundation/ModuleApproval.h"

#include <vector>

#include "foundation/KvError.h"
#include "foundation/crypto.h"

namespace {

const char* const kVariantPrefix[] = {
    "Korvane module approval 1\n",
    "Korvane module approval grade 1\n",
    "Korvane module approval grade 2\n",
};
constexpr int kVariantCount = 3;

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

// The normalised body of lines [begin, end) where line begin is the MODULE:
// line and line end-1 the ENDMODULE: line.
template <typename Lines>
std::string BodyOf(const Lines& lines, std::size_t begin, std::size_t end) {
    std::string body;
    for (std::size_t i = begin; i < end; ++i) {
        std::string line = StripLine(lines[i]);
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::string w = FirstWord(line);
        if (w == "MODULE_APPROVAL:" || w == "IPCHECKSUM:")
            continue;
        body += line;
        body += '\n';
    }
    return body;
}

// Finds the module in lines from index start: returns false when there is
// none; sets begin (MODULE: line) and end (one past ENDMODULE:). Sets
// endBeforeStart when an ENDMODULE: line comes first.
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
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
        std::string w = FirstWord(lines[j]);
        if (w == "ENDMODULE:") {
            end = j + 1;
            return true;
        }
        if (w == "MODULE:")
            return false;
    }
    return false;
}

std::string MarkOfBody(const std::string& body, int variant) {
    if (variant < 0 || variant >= kVariantCount)
        return std::string();
    return crypto::HashText(std::string(kVariantPrefix[variant]) + body);
}

std::string ValueAfter(const std::string& text, const std::string& keyword) {
    std::size_t p = text.find(keyword);
    if (p == std::string::npos)
        return std::string();
    p += keyword.size();
    std::size_t e = text.find('\n', p);
    std::string v = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
    std::size_t b = v.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    std::size_t l = v.find_last_not_of(" \t\r\n");
    return v.substr(b, l - b + 1);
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
    std::string mark = ValueAfter(moduleText, "IPCHECKSUM:");
    if (!mark.empty())
        return mark;
    return ValueAfter(moduleText, "MODULE_APPROVAL:");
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

    // Remove IPCHECKSUM: lines of the module (a reader would prefer them).
    for (std::size_t i = end; i-- > begin + 1;) {
        if (FirstWord(lines[i]) == "IPCHECKSUM:") {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            --end;
        }
    }
    std::string mark = MarkOfBody(BodyOf(lines, begin, end), 0);
    std::string newLine = "MODULE_APPROVAL: " + mark + "\n";
    for (std::size_t i = begin + 1; i + 1 < end; ++i) {
        if (FirstWord(lines[i]) == "MODULE_APPROVAL:") {
            lines[i] = newLine;
            // Drop further approval lines of the module: only one mark.
            for (std::size_t j = end - 1; j-- > i + 1;)
                if (FirstWord(lines[j]) == "MODULE_APPROVAL:")
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
            return;
        }
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(begin + 1), newLine);
}
