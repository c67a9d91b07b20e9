/*
 * Cuts lines into tokens at a set of delimiters, with quoted texts and // comments, and looks
 * tokens up in a keyword table. The methods that take a text go through ScanView, which moves the
 * caller's position past each token, so repeated calls walk along the line. NextStreamToken does
 * the same across the lines of a reader, but keeps the line and the position in the object. That
 * state lasts between calls, so a change of reader needs restart or ResetStream first.
 */
#include "foundation/ip_parse.h"

#include <cstdio>
#include <cstring>

#include "foundation/cStdioFileArray.h"

namespace {
inline bool IsLineEnd(char c) {
    // Counting the terminator as a line end is what lets GetToken scan a plain C string without
    // knowing its length.
    return c == '\n' || c == '\r' || c == '\0';
}
} // namespace

ip_parse::ip_parse(const KeywordRecord* table, const std::string& delimiters)
    : m_table(table ? table : SharedKeywordTable()) {
    // The shared table, given or by default, uses the one shared index; any other table gets an
    // index of its own. m_index is a plain pointer, so m_ownIndex must hold that index for as long
    // as it is used.
    if (m_table == SharedKeywordTable()) {
        m_index = &SharedKeywordIndex();
    } else {
        m_ownIndex = std::make_shared<const KeywordIndex>(m_table);
        m_index = m_ownIndex.get();
    }
    SetDelimiters(delimiters);
}

ip_parse::ip_parse(const std::string& delimiters, const KeywordRecord* table)
    : ip_parse(table, delimiters) {}

void ip_parse::SetDelimiters(const std::string& delimiters) {
    m_delimiters = delimiters.substr(0, kMaxDelimiters);
    std::memset(m_delimiterMap, 0, sizeof(m_delimiterMap));
    // The unsigned type matters: a byte from 0x80 up could otherwise become a negative index.
    for (unsigned char c : m_delimiters)
        m_delimiterMap[c] = true;
}

bool ip_parse::Scan(const char* text, std::size_t length, int& position, std::string& token) const {
    std::string_view view;
    const bool found = ScanView(text, length, position, view);
    // The result can be true with an empty token, for a quoted "". Callers that must notice the
    // end have to test the result, not the token.
    if (view.empty())
        token.clear();
    else
        token.assign(view.data(), view.size());
    return found;
}

// The token is a view into text and is valid only as long as text is. With a blank as delimiter,
// R1 "a b"//x gives R1 (position 2), then a b (position 8), then false at the comment.
bool ip_parse::ScanView(const char* text, std::size_t length, int& position,
                        std::string_view& token) const {
    token = {};
    if (!text)
        return false;
    std::size_t pos = position < 0 ? 0 : static_cast<std::size_t>(position);
    while (pos < length && !IsLineEnd(text[pos]) && IsDelimiter(text[pos]))
        ++pos;
    if (pos >= length || IsLineEnd(text[pos])) {
        // The position stays on the line end, so another call there fails again and never runs
        // into a following line.
        position = static_cast<int>(pos);
        return false;
    }
    if (text[pos] == '/' && pos + 1 < length && text[pos + 1] == '/') {
        position = static_cast<int>(pos); // a comment: the line ends here
        return false;
    }
    if (text[pos] == '"') {
        // Delimiters and // lose their meaning inside quotes, and there is no escape for a quote.
        // A text that is never closed ends at the line end.
        std::size_t start = ++pos;
        while (pos < length && text[pos] != '"' && !IsLineEnd(text[pos]))
            ++pos;
        token = std::string_view(text + start, pos - start);
        if (pos < length && text[pos] == '"')
            ++pos; // drop the closing quote
        position = static_cast<int>(pos);
        return true;
    }
    // A quote inside a token is an ordinary character: a"b c" gives the two tokens a"b and c" when
    // the blank is a delimiter.
    std::size_t start = pos;
    while (pos < length && !IsLineEnd(text[pos]) && !IsDelimiter(text[pos])) {
        if (text[pos] == '/' && pos + 1 < length && text[pos + 1] == '/')
            break; // comment ends the token
        ++pos;
    }
    token = std::string_view(text + start, pos - start);
    position = static_cast<int>(pos);
    return true;
}

int ip_parse::GetToken(const char* text, int& position, char* buffer, int size) const {
    std::string token;
    Scan(text, std::string::npos, position, token); // the terminator ends the scan
    if (buffer && size > 0) {
        // Only the copy is cut to the buffer; the position has already moved past the whole token.
        std::size_t n = token.size() < static_cast<std::size_t>(size - 1) ? token.size() : size - 1;
        std::memcpy(buffer, token.data(), n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }
    return 0;
}

int ip_parse::GetToken(const std::string& text, int& position, char* buffer, int size) const {
    std::string token;
    Scan(text.c_str(), text.size(), position, token);
    if (buffer && size > 0) {
        std::size_t n = token.size() < static_cast<std::size_t>(size - 1) ? token.size() : size - 1;
        std::memcpy(buffer, token.data(), n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }
    return 0;
}

int ip_parse::GetTokenString(const std::string& text, int& position, std::string& token) const {
    Scan(text.c_str(), text.size(), position, token);
    // 0 stands for the end as well as for an empty quoted token; NextToken tells them apart.
    return static_cast<int>(token.size());
}

std::string ip_parse::GetTokenString(const std::string& text, int& position) const {
    std::string token;
    Scan(text.c_str(), text.size(), position, token);
    return token;
}

bool ip_parse::NextToken(const std::string& text, int& position, std::string& token) const {
    return Scan(text.c_str(), text.size(), position, token);
}

std::string ip_parse::GetFirstToken(const std::string& line) const {
    int pos = 0;
    return GetTokenString(line, pos);
}

std::vector<std::string> ip_parse::Tokenize(const std::string& line) const {
    std::vector<std::string> tokens;
    int pos = 0;
    std::string token;
    // An empty quoted token counts as a token, so A "" B gives three.
    while (Scan(line.c_str(), line.size(), pos, token))
        tokens.push_back(token);
    return tokens;
}

int ip_parse::CountTokens(const std::string& line) const {
    int pos = 0, n = 0;
    std::string token;
    while (Scan(line.c_str(), line.size(), pos, token))
        ++n;
    return n;
}

bool ip_parse::ContainsToken(const std::string& text, const std::string& word) const {
    int pos = 0;
    std::string token;
    while (Scan(text.c_str(), text.size(), pos, token))
        if (token == word)
            return true;
    return false;
}

// Looks up the text as it stands, without trimming or splitting; GetKeywordIdOfString takes the
// first token of a line instead.
int ip_parse::GetKeywordId(const std::string& text) const {
    if (text.empty())
        return kw::None;
    return m_index->FindId(text);
}

int ip_parse::GetKeywordIdOfString(const std::string& line) const {
    int pos = 0;
    std::string_view first;
    ScanView(line.c_str(), line.size(), pos, first);
    return first.empty() ? kw::None : m_index->FindId(first);
}

std::string ip_parse::GetKeywordText(int id) const {
    const KeywordRecord* r = m_index->FindRecord(id);
    return r && r->keyword ? std::string(r->keyword) : std::string();
}

int ip_parse::GetKeywordParamCount(int id) const {
    const KeywordRecord* r = m_index->FindRecord(id);
    // -1 marks an unknown id, since 0 is a possible number of parameters.
    return r ? r->paramCount : -1;
}

std::string ip_parse::GetKeywordUsage(int id) const {
    const KeywordRecord* r = m_index->FindRecord(id);
    return r && r->usage ? std::string(r->usage) : std::string();
}

bool ip_parse::NextStreamToken(std::string& token, cStdioFileArray& reader, std::string& errorText,
                               bool restart) {
    if (restart)
        ResetStream();
    for (;;) {
        // The rest of the pending line is used up first. A line that yields no token, such as a
        // blank or a comment line, makes the loop fetch the next one.
        if (Scan(m_pendingLine.c_str(), m_pendingLine.size(), m_pendingPos, token)) {
            m_lastToken = token;
            return true;
        }
        // The end is reported twice, to the caller's text and to the reader's error list, and
        // again on each further call. m_lastToken keeps the last token that was found.
        if (!reader.NextLine(m_pendingLine)) {
            m_pendingLine.clear();
            m_pendingPos = 0;
            char text[96];
            std::snprintf(text, sizeof(text), "Premature end of file reached, line %d. \n",
                          reader.GetLineNumber());
            errorText += text;
            reader.AddError(text, -1);
            token.clear();
            return false;
        }
        m_pendingPos = 0;
    }
}

int ip_parse::GetNextNonBlankLine(std::string& token, cStdioFileArray& reader,
                                  std::string& errorText, bool restart) {
    NextStreamToken(token, reader, errorText, restart);
    return static_cast<int>(token.size());
}

int ip_parse::GetNextNonBlankLine(char* buffer, int size, cStdioFileArray& reader,
                                  std::string& errorText, bool restart) {
    std::string token;
    NextStreamToken(token, reader, errorText, restart);
    if (!buffer || size <= 0)
        return 0;
    std::size_t n = token.size() < static_cast<std::size_t>(size - 1) ? token.size() : size - 1;
    std::memcpy(buffer, token.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Forgets the rest of the pending line only; the reader does not move back, so the next token
// comes from its next line.
void ip_parse::ResetStream() {
    m_pendingLine.clear();
    m_pendingPos = 0;
}

int ip_parse::GetLastToken(char* buffer, int size) const {
    if (!buffer || size <= 0)
        return 0;
    std::size_t n =
        m_lastToken.size() < static_cast<std::size_t>(size - 1) ? m_lastToken.size() : size - 1;
    std::memcpy(buffer, m_lastToken.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Only saves later allocations: both strings still grow when a line or token is longer.
void ip_parse::Reserve(int count) {
    if (count < 0)
        count = 0;
    m_pendingLine.reserve(static_cast<std::size_t>(count) + 250);
    m_lastToken.reserve(static_cast<std::size_t>(count) + 250);
}
