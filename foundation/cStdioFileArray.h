// cStdioFileArray: a text held as lines (a file, or a range of another line
// array), with a source name, a current line number, a line offset and a list
// of reader errors.
//
// Line arrays. A LineArray is std::vector<std::string>. Every element read
// from a file by this class is exactly one line and KEEPS its line end ("\n",
// or "\r\n" as it stood in the file; a last line without one gets "\n").
// Writers in the system append elements that end in "\n" (an element may hold
// several lines; callers that need one line per element split them first,
// see SplitIntoLines). Readers accept elements with or without a line end.
//
// Line numbers. Lines are numbered from 1. A reader made from a range of
// another array (LoadFromLines) keeps that array's numbering: its offset is the
// number of source lines before the range, and GetLineNumber/SetLineNumber
// use the source's numbers (line n of the source is element n - 1 of it).
// GetRelativeLineNumber/GetCurrentLineNumber and GetLine count from the first
// line of the range (1). The current line is the one read last; before the
// first read the relative current line number is 0.
//
// Files (Open / ReadFileIntoBuffer): a file whose first 100 bytes hold one
// byte >= 0x80 is taken as compressed: unscrambled (counter from 0) and
// inflated in 1024-byte input blocks (foundation/Compression.h); the output
// grows without a fixed cap up to kMaxInflatedFileSize. Otherwise it is plain
// text. As a mend, a file with a high byte whose unscrambled start is not a
// zlib header is read as plain text (8-bit text such as UTF-8 comments).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

using LineArray = std::vector<std::string>;

class cStdioFileArray {
public:
    struct ReaderError {
        int line; // line number (source numbering, as GetLineNumber)
        std::string text;
    };

    // Bounds of what Open reads: the file itself and its inflated text.
    static constexpr std::size_t kMaxFileSize = 256u * 1024u * 1024u;
    static constexpr std::size_t kMaxInflatedFileSize = 256u * 1024u * 1024u;

    cStdioFileArray();
    // A reader over a whole line array under a fixed name (e.g. "memoryfile.mem").
    cStdioFileArray(const std::string& sourceName, const LineArray& lines);

    // Reads a file into lines (see above). Returns the number of lines, or -1
    // with the error text "Can't open file %s. Is path name correct?\n" (also
    // for a folder, a device or a pipe), "File %s is too large to be read.\n"
    // (beyond kMaxFileSize), a text naming the damaged compressed data, or
    // "File %s holds a NUL byte in line %d.\n" (no text line holds one: the
    // tokenizer would end the line there; also in the error list).
    int Open(const std::string& path);
    int ReadFileIntoBuffer(const std::string& path); // same as Open

    // Takes lines first .. end-1 (1-based source line numbers; end beyond the
    // source means all remaining lines, e.g. 1 and 10000000 for all) of another
    // array as the content under the source name. Resets the error list; the
    // current line is the one before the range. Returns the number of lines.
    int LoadFromLines(const std::string& sourceName, const LineArray& lines, int first, int end);
    int LoadFromLines(const std::string& sourceName, const cStdioFileArray& other, int first,
                      int end);
    // The same with the lines first (lines, first, last-exclusive end, name).
    int LoadFromLines(const LineArray& lines, int first, int end, const std::string& sourceName);
    // As LoadFromLines, but the reader reads the range where it stands in lines, which
    // must outlive the reader's reading or its KeepOwnCopy (GetLines and TakeLines take
    // a copy first).
    int BorrowLines(const std::string& sourceName, const LineArray& lines, int first, int end);
    // The same, but numbered as the lines of a block of their own: source line `first` is
    // numbered firstNumber (BorrowLines numbers it first), the others after it.
    int BorrowLinesNumbered(const std::string& sourceName, const LineArray& lines, int first,
                            int end, int firstNumber);
    // A reader over borrowed lines takes a copy of them and no longer needs their array.
    void KeepOwnCopy() const;
    // Takes a whole text, split at its line ends (each line keeps its end).
    int LoadFromText(const std::string& sourceName, const std::string& text);

    // Advances to the next line and copies it (bounded form: cut to size-1
    // characters and terminated). false at the end (then the buffer is empty
    // and the current line does not move).
    bool NextLine(char* buffer, int size);
    bool NextLine(std::string& line);
    // The same, but an empty buffer/string at the end.
    bool ReadNextLine(char* buffer, int size);
    std::string ReadNextLine();
    // Steps the current line back by one (not before the range).
    void UngetLine();
    bool AtEnd() const; // true when NextLine would fail

    void SetLineNumber(int n);         // source numbering; clamped to the range
    int GetLineNumber() const;         // source numbering
    int GetRelativeLineNumber() const; // current line number less the offset
    int GetCurrentLineNumber() const;  // same as GetRelativeLineNumber
    int GetOffset() const { return m_offset; }
    int GetLineCount() const { return static_cast<int>(Count()); }

    // The current line (with its line end), empty before the first read.
    std::string GetCurrentLine() const;
    // Line n (relative, 1-based), cut to size-1 characters; empty text and 0
    // beyond the lines. Returns the number of characters copied.
    int GetLine(char* buffer, int size, int n) const;
    std::string GetLine(int n) const; // whole line, empty beyond the lines
    // The current line, at most maxChars characters.
    std::string GetCurrentLineString(int maxChars) const;
    // Concatenation of the lines from relative line n (1-based) to the last.
    std::string JoinLinesFrom(int n) const;
    const LineArray& GetLines() const {
        KeepOwnCopy();
        return m_lines;
    }
    // The array that holds the lines and the index in it of the first line (a reader
    // over borrowed lines answers the borrowed array, without a copy).
    const LineArray& GetLineStore(int& firstIndex) const {
        firstIndex = m_source ? static_cast<int>(m_base) : 0;
        return m_source ? *m_source : m_lines;
    }
    // Hands the lines over (the reader is empty afterwards).
    LineArray TakeLines() {
        KeepOwnCopy();
        LineArray out = std::move(m_lines);
        m_lines.clear();
        m_current = m_offset;
        return out;
    }

    const std::string& GetSourceText() const { return m_sourceName; }
    const std::string& GetPathName() const { return m_sourceName; }
    void SetSourceText(const std::string& name) { m_sourceName = name; }

    // Appends (line, text) to the error list; line -1 means the current line
    // (GetLineNumber). The text is also appended to the error text.
    void AddError(const std::string& text, int line = -1);
    const std::vector<ReaderError>& GetErrors() const { return m_errors; }
    bool HasErrors() const { return !m_errors.empty() || !m_errorText.empty(); }
    void ClearErrors();
    // All error texts in order (also the open failure text).
    const std::string& GetErrorText() const { return m_errorText; }
    // "Errors in <source>:\n" then one "Error %d, line %d: %s" line per error.
    std::string GetErrorReport() const;
    // Writes GetErrorReport() to the file (created or truncated); false and
    // nothing written when it cannot be opened.
    bool WriteErrorReport(const std::string& path) const;

    // Splits a text at line ends; every line keeps its end ("\n" or "\r\n").
    static LineArray SplitIntoLines(const std::string& text);

private:
    int RefuseNulLine(); // the line count, or -1 for a text holding a NUL byte
    // Line i (0-based) of the range and the number of lines, owned or borrowed.
    const std::string& Line(std::size_t i) const {
        return m_source ? (*m_source)[m_base + i] : m_lines[i];
    }
    std::size_t Count() const { return m_source ? m_count : m_lines.size(); }
    // The range first .. end-1 (1-based, clamped) of lines, its first index and size.
    void ClampRange(const LineArray& lines, int& first, int end, std::size_t& count) const;

    std::string m_sourceName;
    mutable LineArray m_lines;
    // Borrowed lines: m_count lines of *m_source from index m_base (none when null).
    mutable const LineArray* m_source = nullptr;
    std::size_t m_base = 0;
    std::size_t m_count = 0;
    int m_offset = 0;  // source lines before the range
    int m_current = 0; // current line, source numbering (m_offset = none read)
    std::vector<ReaderError> m_errors;
    std::string m_errorText;
};
