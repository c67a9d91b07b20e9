#include "cam/McuProgrammable.h"

#include <cstdio>

#include "cam/CamText.h"
#include "foundation/CFormat.h"
#include "foundation/Keywords.h"
#include "foundation/ip_parse.h"

namespace {

const char* const kSeparator = "//---------------------------------------------\n";

bool IsTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string Trim(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsTrimmed(text[b]))
        ++b;
    while (e > b && IsTrimmed(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

// The part of a line that the tokenizer reads: a carriage return (or a NUL) ends the line for
// it, and nothing after one is read as a word. A name or signature taken from the line's text
// stops there too, so that what the save writes on its own line reads back the same.
std::string TokenizedPart(const std::string& line) {
    return line.substr(0, line.find_first_of(std::string("\r\0", 2)));
}

} // namespace

// The state of one ReadCCode: the reader, the tokenizer and the description's
// error text.
struct McuProgrammable::Reading {
    cStdioFileArray& lines;
    ip_parse& parser;
    std::string& errorText;

    std::string kw(int id) const { return parser.GetKeywordText(id); }
    const char* file() const { return lines.GetSourceText().c_str(); }

    // The next token; false at the end of the lines (the tokenizer reported it).
    bool Next(std::string& token) { return parser.NextStreamToken(token, lines, errorText); }

    void Error(const std::string& text) {
        lines.AddError(text, -1);
        errorText += text;
    }
    void ErrorExpecting(int a, int b, int c) {
        Error(CFormat("%s is not correctly formatted, expecting tokens %s, %s, or %s at this "
                      "point.\n",
                      kw(kw::CCODE).c_str(), kw(a).c_str(), kw(b).c_str(), kw(c).c_str()));
    }
    void ErrorExpecting(int a, int b) {
        Error(CFormat("File %s:  Expected token %s or %s.", file(), kw(a).c_str(), kw(b).c_str()));
    }

    // Block = the lines after the opening keyword's line through the line
    // before the one holding the end keyword (whole lines, line ends kept).
    bool CollectBlock(int endId, std::string& target) {
        const std::string end = kw(endId);
        const int first = lines.GetRelativeLineNumber() + 1;
        std::string token;
        do {
            if (!Next(token)) {
                Error(CFormat("File %s:  Expected token %s.", file(), end.c_str()));
                return false;
            }
        } while (token != end);
        const int last = lines.GetRelativeLineNumber() - 1;
        for (int n = first; n <= last; ++n)
            target += lines.GetLine(n);
        return true;
    }

    // "FUNCTIONSET:" rest-of-line block "ENDFUNCTIONSET:"
    bool ReadFunctionSet(FunctionSet& set) {
        const std::string line = TokenizedPart(lines.GetCurrentLine());
        const std::string key = kw(kw::FUNCTIONSET);
        const std::size_t at = line.find(key);
        set.name = at == std::string::npos ? std::string() : Trim(line.substr(at + key.size()));
        return CollectBlock(kw::ENDFUNCTIONSET, set.text);
    }

    // "CODEGROUP:" name { functionset } "ENDCODEGROUP:"
    bool ReadCodeGroup(std::vector<CodeGroup>& groups) {
        CodeGroup group;
        Next(group.name);
        std::string token;
        Next(token);
        for (;;) {
            const int id = parser.GetKeywordId(token);
            if (id == kw::ENDCODEGROUP) {
                groups.push_back(std::move(group));
                return true;
            }
            if (id == kw::FUNCTIONSET) {
                FunctionSet set;
                if (!ReadFunctionSet(set))
                    return false;
                group.sets.push_back(std::move(set));
            } else {
                ErrorExpecting(kw::FUNCTIONSET, kw::ENDCODEGROUP);
                return false;
            }
            if (!Next(token))
                return false;
        }
    }

    // The rest of the line after the keyword's colon, up to a token that the reading of the
    // function takes as a block or as its end (after the first word, which it passes over):
    // the save writes those on lines of their own, and the signature must read back the same.
    std::string Signature(const std::string& line, std::size_t colon) const {
        const std::string rest = line.substr(colon + 1);
        int position = 0;
        std::string token;
        for (bool first = true;; first = false) {
            const int before = position;
            if (!parser.NextToken(rest, position, token))
                return Trim(rest);
            const int id = parser.GetKeywordId(token);
            if (!first && (id == kw::DESCRIPTION || id == kw::BODY || id == kw::ENDFUNCTION))
                return Trim(rest.substr(0, static_cast<std::size_t>(before)));
        }
    }

    // "FUNCTION:" signature-line { DESCRIPTION: block | BODY: block } "ENDFUNCTION:"
    bool ReadFunction(Function& function) {
        const std::string line = TokenizedPart(lines.GetCurrentLine());
        const std::size_t colon = line.find(':');
        function.signature = colon == std::string::npos ? std::string() : Signature(line, colon);
        std::string token;
        Next(token); // the first word of the signature
        int allowance = 5;
        for (;;) {
            if (!Next(token)) {
                // The lines ended: no closing keyword can follow.
                ErrorExpecting(kw::DESCRIPTION, kw::BODY, kw::ENDFUNCTION);
                return false;
            }
            const int id = parser.GetKeywordId(token);
            if (id == kw::ENDFUNCTION)
                return true;
            if (id == kw::DESCRIPTION) {
                if (!CollectBlock(kw::ENDDESCRIPTION, function.description))
                    return false;
            } else if (id == kw::BODY) {
                if (!CollectBlock(kw::ENDBODY, function.body))
                    return false;
            } else if (allowance == 0) {
                ErrorExpecting(kw::DESCRIPTION, kw::BODY, kw::ENDFUNCTION);
                return false;
            } else {
                --allowance;
            }
        }
    }

    // "FUNCTIONS:" { function } "ENDFUNCTIONS:"
    bool ReadFunctions(std::vector<Function>& functions) {
        bool result = true;
        std::string token;
        Next(token);
        while (parser.GetKeywordId(token) != kw::ENDFUNCTIONS && result) {
            if (parser.GetKeywordId(token) == kw::FUNCTION) {
                Function function;
                if (ReadFunction(function))
                    functions.push_back(std::move(function));
                else
                    result = false;
            } else {
                ErrorExpecting(kw::FUNCTION, kw::ENDFUNCTIONS);
                result = false;
            }
            // After a failure nothing more is read (the end of the lines would
            // only be reported a second time).
            if (result && !Next(token))
                result = false;
        }
        return result;
    }
};

bool McuProgrammable::ReadCCode(cStdioFileArray& lines, ip_parse& parser) {
    m_errorText.clear();
    Reading r{lines, parser, m_errorText};
    std::string token;
    for (;;) {
        r.Next(token);
        const int id = parser.GetKeywordId(token);
        if (id == kw::ENDCCODE)
            return true;
        if (id == kw::CODEGROUP) {
            if (!r.ReadCodeGroup(m_groups))
                return false;
        } else if (id == kw::FUNCTIONS) {
            if (!r.ReadFunctions(m_functions))
                return false;
        } else {
            r.ErrorExpecting(kw::ENDCCODE, kw::CODEGROUP, kw::FUNCTIONS);
            return false;
        }
    }
}

void McuProgrammable::WriteCCode(LineArray& out) const {
    out.push_back(kSeparator);
    out.push_back("CCODE:\n");
    for (const CodeGroup& group : m_groups) {
        out.push_back("CODEGROUP: " + OneToken("CODEGROUP:", group.name) + "\n");
        for (const FunctionSet& set : group.sets)
            out.push_back("FUNCTIONSET: " + set.name + "\n" + set.text + "ENDFUNCTIONSET:\n");
        out.push_back("ENDCODEGROUP:\n");
    }
    out.push_back("FUNCTIONS:\n");
    for (const Function& f : m_functions) {
        out.push_back("FUNCTION: " + f.signature + "\n");
        out.push_back("DESCRIPTION:\n" + f.description + "ENDDESCRIPTION:\n");
        out.push_back("BODY:\n" + f.body + "ENDBODY:\n");
        out.push_back("ENDFUNCTION:\n");
    }
    out.push_back("ENDFUNCTIONS:\n");
    out.push_back("ENDCCODE:\n");
    out.push_back(kSeparator);
}

std::string McuProgrammable::GetCCodeText() const {
    LineArray lines;
    WriteCCode(lines);
    std::string text;
    for (const std::string& l : lines)
        text += l;
    return text;
}

void McuProgrammable::SelectCodeGroup(const std::string& name) {
    m_selected = -1;
    m_nextSet = 0;
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].name == name) {
            m_selected = static_cast<int>(i);
            return;
        }
}

bool McuProgrammable::GetNextFunctionSet(FunctionSet& set) {
    if (m_selected < 0)
        return false;
    const CodeGroup& group = m_groups[static_cast<std::size_t>(m_selected)];
    if (m_nextSet >= static_cast<int>(group.sets.size()))
        return false;
    set = group.sets[static_cast<std::size_t>(m_nextSet++)];
    return true;
}
