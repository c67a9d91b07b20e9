// ip_parse: the keyword-table tokenizer of every text format.
//
// Tokens are separated by the delimiter characters (blank and tab unless set
// otherwise; at most 79 are kept). A token ends at a delimiter or the line
// end ("\n", "\r" or the end of the text; tokens never cross a line end). A
// token that begins with a double quote runs to the next double quote (or the
// line end when there is none) and loses both quotes; there is no escape
// character. "//" outside quotes ends the line (a comment).
//
// Keywords are looked up in the keyword table given at construction (the
// shared table of foundation/Keywords.h by default): exact, case-sensitive.
//
// Positions are character indexes into the text, advanced past each token.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Keywords.h"

class cStdioFileArray;

class ip_parse {
public:
    static constexpr int kMaxDelimiters = 79;

    // table: nullptr means the shared keyword table.
    explicit ip_parse(const KeywordRecord* table = nullptr, const std::string& delimiters = " \t");
    ip_parse(const std::string& delimiters, const KeywordRecord* table = nullptr);

    // Replaces the delimiter set (at most 79 characters kept).
    void SetDelimiters(const std::string& delimiters);
    const std::string& GetDelimiters() const { return m_delimiters; }
    const KeywordRecord* GetTable() const { return m_table; }

    // Copies the next token from the position (cut to size-1 characters,
    // always terminated when size > 0) and advances the position past it. At a
    // line end, a comment or the end of the text: empty token, position left
    // there. Returns the token's (possibly cut) length.
    int GetToken(const char* text, int& position, char* buffer, int size) const;
    int GetToken(const std::string& text, int& position, char* buffer, int size) const;
    // As GetToken, into a string (never cut). An exhausted text gives "".
    int GetTokenString(const std::string& text, int& position, std::string& token) const;
    std::string GetTokenString(const std::string& text, int& position) const;
    // As GetTokenString, but tells an empty quoted token ("") from the end:
    // true when a token (possibly empty) was found.
    bool NextToken(const std::string& text, int& position, std::string& token) const;
    // The first token of a line ("" when it has none).
    std::string GetFirstToken(const std::string& line) const;
    // All tokens of a line, in order.
    std::vector<std::string> Tokenize(const std::string& line) const;

    // Number of tokens of a line (a quoted string counts once; 0 for an empty,
    // blank or comment-only line).
    int CountTokens(const std::string& line) const;
    // True when the word is one of the text's tokens.
    bool ContainsToken(const std::string& text, const std::string& word) const;

    // Keyword look-up in the table.
    int GetKeywordId(const std::string& text) const;         // -1 when none
    int GetKeywordIdOfString(const std::string& line) const; // id of the first token, -1
    std::string GetKeywordText(int id) const;                // "" for an unknown id
    int GetKeywordParamCount(int id) const;                  // -1 for an unknown id
    std::string GetKeywordUsage(int id) const;               // "" for an unknown id

    // The token stream across the lines of a reader. With restart set, the rest
    // of the pending line is dropped first. Returns the next token of the
    // pending line, reading further lines (reader.NextLine) while a line holds
    // no token; the rest of the line is kept for the next call; the token is
    // remembered as the last token; returns its length (the bounded form cuts
    // to size-1). At the end of the lines: appends "Premature end of file
    // reached, line %d. \n" (reader.GetLineNumber()) to errorText, records the
    // same text with reader.AddError at the current line, leaves the last token
    // unchanged, and returns 0 with an empty token.
    int GetNextNonBlankLine(char* buffer, int size, cStdioFileArray& reader, std::string& errorText,
                            bool restart = false);
    int GetNextNonBlankLine(std::string& token, cStdioFileArray& reader, std::string& errorText,
                            bool restart = false);
    // As the string form, but true/false (token found / end of lines); an
    // empty quoted token is a token here.
    bool NextStreamToken(std::string& token, cStdioFileArray& reader, std::string& errorText,
                         bool restart = false);
    // The pending line of the stream and the position in it (after the token
    // returned last).
    const std::string& GetPendingLine() const { return m_pendingLine; }
    int GetPendingPosition() const { return m_pendingPos; }
    // Forgets the pending line (the next stream call reads a new line).
    void ResetStream();

    // Copies the token that the stream returned last; returns its length.
    int GetLastToken(char* buffer, int size) const;
    const std::string& GetLastToken() const { return m_lastToken; }

    // Makes the line buffers hold at least count characters (plus 250).
    void Reserve(int count);

private:
    bool IsDelimiter(char c) const { return m_delimiterMap[static_cast<unsigned char>(c)]; }
    // Scans the next token; returns false at a line end / comment / end.
    bool Scan(const char* text, std::size_t length, int& position, std::string& token) const;
    // The same, the token a view into the text.
    bool ScanView(const char* text, std::size_t length, int& position,
                  std::string_view& token) const;

    const KeywordRecord* m_table;
    std::shared_ptr<const KeywordIndex> m_ownIndex; // for a caller's table
    const KeywordIndex* m_index;
    std::string m_delimiters;
    bool m_delimiterMap[256];
    std::string m_pendingLine;
    int m_pendingPos = 0;
    std::string m_lastToken;
};
