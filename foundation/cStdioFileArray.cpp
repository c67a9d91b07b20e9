/*
 * Holds a text as lines and hands them out one at a time, from a file, a whole text or a range of
 * another array. The lines are either owned in m_lines or borrowed through m_source, m_base and
 * m_count; Line and Count hide the difference from the reading methods. m_current less m_offset is
 * the number of lines passed, which ties the source numbering to the relative one. Opening,
 * loading or borrowing resets the position and the errors, so errors must be fetched before the
 * next load.
 */
#include "foundation/cStdioFileArray.h"

#include <cstdio>
#include <cstring>

#include "foundation/CFormat.h"
#include "foundation/Compression.h"
#include "foundation/FileRead.h"


namespace {

// Copies what fits and always terminates it: with size 4, "abcdef" leaves "abc" and returns 3. A
// null buffer or a size below 1 writes nothing.
int CopyCut(const std::string& line, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    std::size_t n = line.size() < static_cast<std::size_t>(size - 1) ? line.size() : size - 1;
    std::memcpy(buffer, line.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// True when the bytes start like a zlib stream (after unscrambling).
bool IsZlibHeader(const unsigned char* data, std::size_t length) {
    if (length < 2)
        return false;
    unsigned cmf = data[0], flg = data[1];
    // The zlib rules: method 8 (deflate), a window code of at most 7, and both bytes as one
    // big-endian number divisible by 31. For 0x78 0x9C that number is 30876, which is 31 * 996.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

// Cuts a text handed on in pieces into lines, each with its end; a line may run across
// pieces. A last line without an end gets one.
class LineSplitter {
public:
    explicit LineSplitter(LineArray& lines) : m_lines(lines) {}
    // The pieces "ab" and "c\nd" give the line "abc\n" and leave "d" in m_part for the next piece
    // or for Finish.
    void Take(const char* p, std::size_t n) {
        const char* const e = p + n;
        if (!m_sawNul && std::memchr(p, '\0', n))
            m_sawNul = true;
        while (const char* nl = static_cast<const char*>(std::memchr(p, '\n', e - p))) {
            if (m_part.empty()) {
                m_lines.emplace_back(p, nl + 1);
            } else {
                m_part.append(p, nl + 1);
                m_lines.push_back(std::move(m_part));
                // A moved-from string has no promised content, so it is cleared before the next
                // line start is gathered in it.
                m_part.clear();
            }
            p = nl + 1;
        }
        m_part.append(p, e);
    }
    // Must follow the last Take, or an unended last line is lost. A text that ends in a line end
    // leaves m_part empty, so no extra blank line appears.
    void Finish() {
        if (!m_part.empty()) {
            m_part += '\n';
            m_lines.push_back(std::move(m_part));
            m_part.clear();
        }
    }
    // Whether a NUL byte was among the text.
    bool SawNul() const { return m_sawNul; }

private:
    LineArray& m_lines;
    std::string m_part; // the start of a line whose end is still to come
    bool m_sawNul = false;
};

} // namespace

cStdioFileArray::cStdioFileArray() = default;

cStdioFileArray::cStdioFileArray(const std::string& sourceName, const LineArray& lines)
    : m_sourceName(sourceName), m_lines(lines) {}

LineArray cStdioFileArray::SplitIntoLines(const std::string& text) {
    LineArray lines;
    // The line ends are counted first so that the array is allocated once; the one extra place is
    // for a last line without an end.
    std::size_t ends = 0;
    for (const char* p = text.data(), *e = p + text.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p))));
         ++p)
        ++ends;
    lines.reserve(ends + 1);
    LineSplitter split(lines);
    split.Take(text.data(), text.size());
    split.Finish();
    return lines;
}

int cStdioFileArray::ReadFileIntoBuffer(const std::string& path) {
    return Open(path);
}

int cStdioFileArray::Open(const std::string& path) {
    m_sourceName = path;
    m_lines.clear();
    // Dropping the borrowed array here makes Line and Count answer from m_lines again, also when
    // the opening fails and the reader stays empty.
    m_source = nullptr;
    m_offset = 0;
    m_current = 0;
    m_errors.clear();
    m_errorText.clear();

    FileReadResult file = ReadRegularFile(path, kMaxFileSize);
    switch (file.status) {
    case FileReadResult::Status::Ok:
        break;
    case FileReadResult::Status::TooLarge:
        // The failures to read or expand a file go into the error text only, not the error list.
        // HasErrors still reports them, and GetErrorReport falls back to that text.
        m_errorText += CFormat("File %s is too large to be read.\n", path.c_str());
        return -1;
    default:
        m_errorText += CFormat("Can't open file %s. Is path name correct?\n", path.c_str());
        return -1;
    }
    const std::string& data = file.data;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (LooksCompressed(bytes, data.size())) {
        // Only a copy of the first two bytes is unscrambled for the test, so the data is still
        // intact if it turns out to be plain text.
        unsigned char head[2] = {0, 0};
        std::size_t headLen = data.size() < 2 ? data.size() : 2;
        std::memcpy(head, bytes, headLen);
        std::uint32_t counter = 0;
        UnscrambleBuffer(head, headLen, counter);
        if (IsZlibHeader(head, headLen)) {
            // The lines are cut from the inflated pieces as they come: the whole text is
            // never held.
            std::string error;
            LineSplitter split(m_lines);
            if (!UnpackTextPieces(
                    bytes, data.size(), [&split](const char* p, std::size_t n) { split.Take(p, n); },
                    &error, kMaxInflatedFileSize)) {
                // Pieces that came before the damage have already made lines; they are dropped so
                // that a failure never leaves half a text.
                m_lines.clear();
                m_errorText +=
                    "File " + path + " is compressed but cannot be expanded: " + error + ".\n";
                return -1;
            }
            split.Finish();
            // The splitter has watched for NUL bytes on the way, so the lines are searched again
            // only to find the number of the offending one.
            return split.SawNul() ? RefuseNulLine() : static_cast<int>(m_lines.size());
        }
        // Not our stored form: 8-bit plain text (mend; see the header).
    }
    m_lines = SplitIntoLines(data);
    return RefuseNulLine();
}

// Meant for freshly opened lines, where the offset is 0 and index n is line n + 1. A refused text
// leaves no lines, and its message goes into both the error list and the error text.
int cStdioFileArray::RefuseNulLine() {
    for (std::size_t n = 0; n < m_lines.size(); ++n) {
        if (m_lines[n].find('\0') == std::string::npos)
            continue;
        const std::string text =
            "File " + m_sourceName + " holds a NUL byte in line " + std::to_string(n + 1) + ".\n";
        m_lines.clear();
        AddError(text, static_cast<int>(n + 1));
        return -1;
    }
    return static_cast<int>(m_lines.size());
}

// Raises first to 1 and cuts the exclusive end to one past the last line. With 10 lines, first 8
// and end 10000000 give the end 11 and the count 3; first 20 gives the count 0, but first itself
// stays 20.
void cStdioFileArray::ClampRange(const LineArray& lines, int& first, int end,
                                 std::size_t& count) const {
    if (first < 1)
        first = 1;
    long long last = end; // exclusive
    long long avail = static_cast<long long>(lines.size()) + 1;
    if (last > avail)
        last = avail;
    count = last > first ? static_cast<std::size_t>(last - first) : 0;
}

int cStdioFileArray::LoadFromLines(const std::string& sourceName, const LineArray& lines, int first,
                                   int end) {
    std::size_t count = 0;
    ClampRange(lines, first, end, count);
    // The range is copied before any member changes, because lines may be this reader's own
    // m_lines.
    LineArray taken;
    if (count > 0)
        taken.assign(lines.begin() + (first - 1),
                     lines.begin() + (first - 1) + static_cast<std::ptrdiff_t>(count));
    m_sourceName = sourceName;
    m_lines = std::move(taken);
    m_source = nullptr;
    m_errors.clear();
    m_errorText.clear();
    m_offset = first - 1;
    m_current = m_offset;
    return static_cast<int>(m_lines.size());
}

int cStdioFileArray::BorrowLines(const std::string& sourceName, const LineArray& lines, int first,
                                 int end) {
    return BorrowLinesNumbered(sourceName, lines, first, end, first);
}

int cStdioFileArray::BorrowLinesNumbered(const std::string& sourceName, const LineArray& lines,
                                         int first, int end, int firstNumber) {
    const int shift = firstNumber - first; // from the source's numbers to the block's
    std::size_t count = 0;
    ClampRange(lines, first, end, count);
    m_sourceName = sourceName;
    // lines must not be this reader's own m_lines, which is emptied here. Only the address of the
    // array is kept, so the array must also stay unchanged while it is borrowed.
    m_lines.clear();
    m_source = &lines;
    m_base = static_cast<std::size_t>(first - 1);
    m_count = count;
    m_errors.clear();
    m_errorText.clear();
    m_offset = first - 1 + shift;
    m_current = m_offset;
    return static_cast<int>(count);
}

// Const, yet it writes the mutable m_lines and m_source, so even GetLines on a borrowing reader is
// not a pure read. Position and numbering stay as they were.
void cStdioFileArray::KeepOwnCopy() const {
    if (!m_source)
        return;
    const auto from = m_source->begin() + static_cast<std::ptrdiff_t>(m_base);
    m_lines.assign(from, from + static_cast<std::ptrdiff_t>(m_count));
    m_source = nullptr;
}

int cStdioFileArray::LoadFromLines(const std::string& sourceName, const cStdioFileArray& other,
                                   int first, int end) {
    // Lines of the other reader in its own (relative) numbering.
    return LoadFromLines(sourceName, other.GetLines(), first, end);
}

int cStdioFileArray::LoadFromLines(const LineArray& lines, int first, int end,
                                   const std::string& sourceName) {
    return LoadFromLines(sourceName, lines, first, end);
}

int cStdioFileArray::LoadFromText(const std::string& sourceName, const std::string& text) {
    return LoadFromLines(sourceName, SplitIntoLines(text), 1, 0x7FFFFFFF);
}

bool cStdioFileArray::AtEnd() const {
    // The difference is the number of lines already passed, so an empty reader is at its end from
    // the start.
    return m_current - m_offset >= static_cast<int>(Count());
}

bool cStdioFileArray::NextLine(std::string& line) {
    if (AtEnd()) {
        line.clear();
        return false;
    }
    ++m_current;
    // With the offset 7, the first call moves m_current from 7 to 8 and reads index 0.
    line = Line(static_cast<std::size_t>(m_current - m_offset - 1));
    return true;
}

bool cStdioFileArray::NextLine(char* buffer, int size) {
    if (AtEnd()) {
        CopyCut(std::string(), buffer, size);
        return false;
    }
    ++m_current;
    // What does not fit the buffer is skipped, not kept for later: the next call goes on with the
    // next line.
    CopyCut(Line(static_cast<std::size_t>(m_current - m_offset - 1)), buffer, size);
    return true;
}

bool cStdioFileArray::ReadNextLine(char* buffer, int size) {
    return NextLine(buffer, size);
}

// An empty result can mean the end or an empty element of a loaded array; AtEnd tells them apart.
// A blank line read from a file is "\n", not empty.
std::string cStdioFileArray::ReadNextLine() {
    std::string line;
    NextLine(line);
    return line;
}

void cStdioFileArray::UngetLine() {
    if (m_current > m_offset)
        --m_current;
}

void cStdioFileArray::SetLineNumber(int n) {
    int lo = m_offset, hi = m_offset + static_cast<int>(Count());
    // Line n then counts as already read, and NextLine gives n + 1. With the offset 7 and 3 lines
    // the range is 7 to 10, where 7 means before the first line and 10 means at the end.
    m_current = n < lo ? lo : (n > hi ? hi : n);
}

int cStdioFileArray::GetLineNumber() const {
    return m_current;
}
int cStdioFileArray::GetRelativeLineNumber() const {
    return m_current - m_offset;
}
int cStdioFileArray::GetCurrentLineNumber() const {
    return m_current - m_offset;
}

std::string cStdioFileArray::GetCurrentLine() const {
    return GetLine(GetRelativeLineNumber());
}

std::string cStdioFileArray::GetLine(int n) const {
    if (n < 1 || n > static_cast<int>(Count()))
        return std::string();
    return Line(static_cast<std::size_t>(n - 1));
}

int cStdioFileArray::GetLine(char* buffer, int size, int n) const {
    return CopyCut(GetLine(n), buffer, size);
}

std::string cStdioFileArray::GetCurrentLineString(int maxChars) const {
    std::string line = GetCurrentLine();
    // A negative maxChars means no limit.
    if (maxChars >= 0 && line.size() > static_cast<std::size_t>(maxChars))
        line.resize(static_cast<std::size_t>(maxChars));
    return line;
}

std::string cStdioFileArray::JoinLinesFrom(int n) const {
    if (n < 1)
        n = 1;
    std::string out;
    for (int i = n; i <= static_cast<int>(Count()); ++i) {
        const std::string& line = Line(static_cast<std::size_t>(i - 1));
        out += line;
        // Elements without a line end get one, so that neighbouring lines do not run together.
        if (line.empty() || line.back() != '\n')
            out += '\n';
    }
    return out;
}

void cStdioFileArray::AddError(const std::string& text, int line) {
    if (line == -1)
        line = GetLineNumber();
    m_errors.push_back({line, text});
    m_errorText += text;
}

void cStdioFileArray::ClearErrors() {
    m_errors.clear();
    m_errorText.clear();
}

std::string cStdioFileArray::GetErrorReport() const {
    std::string out = "Errors in " + m_sourceName + ":\n";
    int k = 0;
    for (const ReaderError& e : m_errors) {
        char head[64];
        std::snprintf(head, sizeof(head), "Error %d, line %d: ", ++k, e.line);
        out += head;
        out += e.text;
        if (e.text.empty() || e.text.back() != '\n')
            out += '\n';
    }
    // Reached when the text was never entered as a numbered error, as after a failed Open.
    if (m_errors.empty() && !m_errorText.empty()) {
        out += m_errorText;
        if (m_errorText.back() != '\n')
            out += '\n';
    }
    return out;
}

bool cStdioFileArray::WriteErrorReport(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::string report = GetErrorReport();
    bool ok = std::fwrite(report.data(), 1, report.size(), f) == report.size();
    // Buffered output may fail only when it is flushed, so the result of fclose counts too. It
    // stands first in the condition so that the file is closed even after a short write.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
