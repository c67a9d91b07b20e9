#include "foundation/GenericVariable.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/CFormat.h"
#include "foundation/Keywords.h"
#include "foundation/TextHelpers.h"
#include "foundation/ip_parse.h"

// ---------------------------------------------------------------- GenericVariable

GenericVariable::GenericVariable() = default;
GenericVariable::GenericVariable(const std::string& name, int value)
    : m_name(name), m_type(kInt), m_integer(value) {}
GenericVariable::GenericVariable(const std::string& name, long value)
    : m_name(name), m_type(kLong), m_integer(value) {}
GenericVariable::GenericVariable(const std::string& name, double value)
    : m_name(name), m_type(kDouble), m_double(value) {}
GenericVariable::GenericVariable(const std::string& name, const std::string& text)
    : m_name(name), m_type(kString), m_text(text) {}

int GenericVariable::GetInt() const {
    return m_type == kInt ? static_cast<int>(m_integer) : 0;
}
long GenericVariable::GetLong() const {
    return m_type == kLong ? m_integer : 0;
}
double GenericVariable::GetDouble() const {
    return m_type == kDouble ? m_double : 0.0;
}
const std::string& GenericVariable::GetText() const {
    static const std::string empty;
    return m_type == kString ? m_text : empty;
}

void GenericVariable::SetInt(int value) {
    m_type = kInt;
    m_integer = value;
    m_double = 0.0;
    m_text.clear();
}
void GenericVariable::SetLong(long value) {
    m_type = kLong;
    m_integer = value;
    m_double = 0.0;
    m_text.clear();
}
void GenericVariable::SetDouble(double value) {
    m_type = kDouble;
    m_integer = 0;
    m_double = value;
    m_text.clear();
}
void GenericVariable::SetText(const std::string& text) {
    m_type = kString;
    m_integer = 0;
    m_double = 0.0;
    m_text = text;
}

bool GenericVariable::operator==(const GenericVariable& o) const {
    if (m_name != o.m_name || m_type != o.m_type)
        return false;
    switch (m_type) {
    case kInt:
    case kLong:
        return m_integer == o.m_integer;
    case kDouble:
        if (std::isnan(m_double) && std::isnan(o.m_double))
            return true;
        return m_double == o.m_double && std::signbit(m_double) == std::signbit(o.m_double);
    default:
        return m_text == o.m_text;
    }
}

// ---------------------------------------------------------------- helpers

namespace {

const char* const kChecksumName = "checksum";

const ip_parse& Parser() {
    static const ip_parse parser(SharedKeywordTable(), " \t");
    return parser;
}

std::string_view TrimmedView(const std::string& line) {
    std::size_t b = 0, e = line.size();
    while (b < e && (line[b] == ' ' || line[b] == '\t'))
        ++b;
    while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t' || line[e - 1] == '\n' ||
                     line[e - 1] == '\r'))
        --e;
    return std::string_view(line).substr(b, e - b);
}

// The text of an encoded one ("%XX" escapes replaced), into out.
void DecodeInto(const std::string& enc, std::string& out) {
    if (enc.find('%') == std::string::npos) {
        out.assign(enc);
        return;
    }
    out.clear();
    out.reserve(enc.size());
    for (std::size_t i = 0; i < enc.size(); ++i) {
        if (enc[i] == '%' && i + 2 < enc.size()) {
            int h = HexDigitValue(enc[i + 1]), l = HexDigitValue(enc[i + 2]);
            if (h >= 0 && l >= 0) {
                out += static_cast<char>((h << 4) | l);
                i += 2;
                continue;
            }
        }
        out += enc[i];
    }
}

std::string ChecksumText(uLong crc) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%08lX", static_cast<unsigned long>(crc & 0xFFFFFFFFul));
    return buf;
}

std::string Trimmed(const std::string& line) {
    return std::string(TrimmedView(line));
}

void AppendEscape(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

// The name token: encoded, and never equal to a keyword (its first character
// is escaped then), so that no variable line starts with a keyword.
std::string EncodeName(const std::string& name) {
    std::string enc = GenericVariableList::EncodeText(name);
    if (!enc.empty() && FindKeywordId(enc.c_str()) != kw::None) {
        std::string safe;
        AppendEscape(safe, static_cast<unsigned char>(enc[0]));
        enc = safe + enc.substr(1);
    }
    if (enc == kChecksumName)
        enc = "%63" + enc.substr(1); // keep "checksum" for the checksum line
    return enc;
}

// Splits an encoded text into pieces of at most n characters, never inside a
// "%XX" escape.
std::vector<std::string> SplitPieces(const std::string& enc, std::size_t n) {
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    while (pos < enc.size()) {
        std::size_t len = enc.size() - pos < n ? enc.size() - pos : n;
        if (pos + len < enc.size()) {
            // Do not end a piece inside an escape.
            if (len >= 1 && enc[pos + len - 1] == '%')
                len -= 1;
            else if (len >= 2 && enc[pos + len - 2] == '%')
                len -= 2;
        }
        pieces.push_back(enc.substr(pos, len));
        pos += len;
    }
    return pieces;
}

bool ParseLong(const std::string& s, long& v) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

bool ParseDouble(const std::string& s, double& v) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    auto r = std::from_chars(b, e, v);
    if (r.ec == std::errc() && r.ptr == e)
        return true;
    // Fallback for forms from_chars does not take (e.g. "1.#INF"): strtod in the C locale.
    char* end = nullptr;
    v = CStrtod(s.c_str(), &end);
    return end && *end == '\0' && end != s.c_str();
}

} // namespace

// ---------------------------------------------------------------- encoding

std::string GenericVariableList::EncodeText(const std::string& text) {
    if (text.empty())
        return std::string();
    if (text == kEmptyMarker)
        return "EMPTY%3A";
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%' || c == ' ' || c == '"' || c < 0x20 || c == 0x7F ||
            (c == '/' && i + 1 < text.size() && text[i + 1] == '/'))
            AppendEscape(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string GenericVariableList::DecodeText(const std::string& enc) {
    std::string out;
    DecodeInto(enc, out);
    return out;
}

std::string GenericVariableList::FormatDouble(double value) {
    char buf[512];
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        auto r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, 10);
        if (r.ec == std::errc()) {
            std::string s(buf, r.ptr);
            double back = 0;
            if (ParseDouble(s, back) && back == value && std::signbit(back) == std::signbit(value))
                return s;
        }
    }
    auto r = std::to_chars(buf, buf + sizeof(buf), value); // shortest form that reads back equal
    return std::string(buf, r.ptr);
}

std::string GenericVariableList::ComputeChecksum(const std::vector<std::string>& variableLines) {
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const std::string& line : variableLines) {
        std::string t = Trimmed(line);
        if (t.empty())
            continue;
        t += '\n';
        crc = crc32(crc, reinterpret_cast<const Bytef*>(t.data()), static_cast<uInt>(t.size()));
    }
    return ChecksumText(crc);
}

// ---------------------------------------------------------------- list

GenericVariableList::GenericVariableList(const GenericVariableList& other) {
    CopyFrom(other);
}

GenericVariableList& GenericVariableList::operator=(const GenericVariableList& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void GenericVariableList::CopyFrom(const GenericVariableList& other) {
    if (this == &other)
        return;
    m_vars = other.m_vars;
    m_slots = other.m_slots;
    m_checksumValid = other.m_checksumValid;
    m_blockName = other.m_blockName;
    m_diagnostics = other.m_diagnostics;
}

namespace {

std::size_t NameHash(std::string_view name) {
    return std::hash<std::string_view>()(name);
}

} // namespace

int GenericVariableList::PositionOf(std::string_view name) const {
    if (m_slots.empty())
        return -1;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = NameHash(name) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = m_slots[i];
        if (slot == 0)
            return -1;
        if (m_vars[slot - 1].m_name == name)
            return static_cast<int>(slot - 1);
    }
}

void GenericVariableList::ReserveIndex(std::size_t names) {
    std::size_t size = m_slots.empty() ? 8 : m_slots.size();
    while (size < 2 * names)
        size *= 2;
    if (size != m_slots.size()) {
        m_slots.assign(size, 0);
        RebuildIndex();
    }
}

void GenericVariableList::IndexLast() {
    ReserveIndex(m_vars.size());
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = NameHash(m_vars.back().m_name) & mask;
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = static_cast<std::uint32_t>(m_vars.size());
}

void GenericVariableList::RebuildIndex() {
    std::fill(m_slots.begin(), m_slots.end(), 0u);
    if (m_slots.empty())
        return;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t n = 0; n < m_vars.size(); ++n) {
        std::size_t i = NameHash(m_vars[n].m_name) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = static_cast<std::uint32_t>(n + 1);
    }
}

const GenericVariable* GenericVariableList::Find(const std::string& name) const {
    const int at = PositionOf(name);
    return at < 0 ? nullptr : &m_vars[static_cast<std::size_t>(at)];
}

GenericVariable& GenericVariableList::Slot(const std::string& name) {
    const int at = PositionOf(name);
    if (at >= 0)
        return m_vars[static_cast<std::size_t>(at)];
    m_vars.emplace_back();
    m_vars.back().m_name = name;
    IndexLast();
    return m_vars.back();
}

void GenericVariableList::SetInt(const std::string& name, int value) {
    Slot(name).SetInt(value);
}
void GenericVariableList::SetLong(const std::string& name, long value) {
    Slot(name).SetLong(value);
}
void GenericVariableList::SetDouble(const std::string& name, double value) {
    Slot(name).SetDouble(value);
}
void GenericVariableList::SetText(const std::string& name, const std::string& text) {
    Slot(name).SetText(text);
}

bool GenericVariableList::GetInt(const std::string& name, int& value) const {
    const GenericVariable* v = Find(name);
    if (!v || v->m_type != GenericVariable::kInt)
        return false;
    value = static_cast<int>(v->m_integer);
    return true;
}

bool GenericVariableList::GetLong(const std::string& name, long& value) const {
    const GenericVariable* v = Find(name);
    if (!v || v->m_type != GenericVariable::kLong)
        return false;
    value = v->m_integer;
    return true;
}

bool GenericVariableList::GetDouble(const std::string& name, double& value) const {
    const GenericVariable* v = Find(name);
    if (!v || v->m_type != GenericVariable::kDouble)
        return false;
    value = v->m_double;
    return true;
}

bool GenericVariableList::GetText(const std::string& name, std::string& text) const {
    const GenericVariable* v = Find(name);
    if (!v || v->m_type != GenericVariable::kString)
        return false;
    text = v->m_text == kEmptyMarker ? std::string() : v->m_text;
    return true;
}

std::string GenericVariableList::GetText(const std::string& name) const {
    std::string text;
    GetText(name, text);
    return text;
}

int GenericVariableList::IndexOf(const std::string& name) const {
    return PositionOf(name) + 1;
}

const GenericVariable* GenericVariableList::GetAt(int index) const {
    if (index < 1 || index > GetCount())
        return nullptr;
    return &m_vars[static_cast<std::size_t>(index - 1)];
}

GenericVariable* GenericVariableList::GetAt(int index) {
    if (index < 1 || index > GetCount())
        return nullptr;
    return &m_vars[static_cast<std::size_t>(index - 1)];
}

int GenericVariableList::GetNextIndex(int index) const {
    if (index < 0)
        index = 0;
    return index + 1 <= GetCount() ? index + 1 : 0;
}

bool GenericVariableList::Remove(const std::string& name) {
    const int at = PositionOf(name);
    if (at < 0)
        return false;
    m_vars.erase(m_vars.begin() + at);
    RebuildIndex(); // those after it move up one
    return true;
}

void GenericVariableList::RemoveAll() {
    m_vars.clear();
    std::fill(m_slots.begin(), m_slots.end(), 0u);
}

// ---------------------------------------------------------------- write

LineArray GenericVariableList::ToLines(const std::string& blockName) const {
    LineArray out;
    out.push_back("SAVED_VARIABLES: \"" + EncodeText(blockName) + "\"\n");
    std::vector<std::string> body;
    for (const GenericVariable& v : m_vars) {
        std::string head = "\"" + EncodeName(v.m_name) + "\" ";
        switch (v.m_type) {
        case GenericVariable::kInt:
            body.push_back(head +
                           "INTEGER_VARIABLE: " + std::to_string(static_cast<int>(v.m_integer)));
            break;
        case GenericVariable::kLong:
            body.push_back(head + "LONG_VARIABLE: " + std::to_string(v.m_integer));
            break;
        case GenericVariable::kDouble:
            body.push_back(head + "DOUBLE_VARIABLE: " + FormatDouble(v.m_double));
            break;
        default: {
            std::string enc = EncodeText(v.m_text);
            if (enc.empty()) {
                body.push_back(head + "STRING_VARIABLE: " + kEmptyMarker);
            } else if (enc.size() <= static_cast<std::size_t>(kMaxPieceLength)) {
                body.push_back(head + "STRING_VARIABLE: " + enc);
            } else {
                std::vector<std::string> pieces =
                    SplitPieces(enc, static_cast<std::size_t>(kMaxPieceLength));
                body.push_back(head + "STRING_VARIABLE_MULTI: " + pieces[0]);
                for (std::size_t i = 1; i < pieces.size(); ++i)
                    body.push_back(head + "STRING_VARIABLE_MULTI_CONT: " + pieces[i]);
            }
        }
        }
    }
    for (const std::string& line : body)
        out.push_back(line + "\n");
    out.push_back(std::string("\"") + kChecksumName +
                  "\" VARIABLES_CHECKSUM: " + ComputeChecksum(body) + "\n");
    out.push_back("ENDSAVED_VARIABLES:\n");
    return out;
}

void GenericVariableList::Write(LineArray& lines, const std::string& blockName) const {
    LineArray block = ToLines(blockName);
    lines.insert(lines.end(), block.begin(), block.end());
}

// ---------------------------------------------------------------- read

bool GenericVariableList::Read(const LineArray& lines) {
    return Read(lines, 0, static_cast<int>(lines.size()));
}

bool GenericVariableList::Read(const cStdioFileArray& reader) {
    return Read(reader.GetLines());
}

bool GenericVariableList::Read(const LineArray& lines, int firstIndex, int endIndex) {
    RemoveAll();
    m_blockName.clear();
    m_diagnostics.clear();
    const ip_parse& p = Parser();
    if (firstIndex < 0)
        firstIndex = 0;
    if (endIndex > static_cast<int>(lines.size()))
        endIndex = static_cast<int>(lines.size());
    // Room for a block of the lines (a range that runs on past the block is not taken whole).
    constexpr int kReservedAtMost = 64;
    const int room = std::min(endIndex - firstIndex, kReservedAtMost);
    if (room > 0) {
        m_vars.reserve(static_cast<std::size_t>(room));
        ReserveIndex(static_cast<std::size_t>(room));
    }

    // The checksum of the lines it covers (ComputeChecksum), taken as they are read.
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t covered = 0;
    std::string storedChecksum;
    bool haveChecksum = false, extraAfterChecksum = false, sawHeading = false;
    std::string first, typeToken, value, name; // kept from line to line

    for (int i = firstIndex; i < endIndex; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        int pos = 0;
        if (!p.NextToken(line, pos, first))
            continue; // blank or comment line
        int firstId = p.GetKeywordId(first);
        if (firstId == kw::ENDSAVED_VARIABLES)
            break;
        if (firstId == kw::SAVED_VARIABLES) {
            if (sawHeading || covered > 0 || haveChecksum)
                break; // the next block
            sawHeading = true;
            if (p.NextToken(line, pos, name))
                m_blockName = DecodeText(name);
            continue;
        }
        bool hasType = p.NextToken(line, pos, typeToken);
        bool hasValue = p.NextToken(line, pos, value);
        int typeId = hasType ? p.GetKeywordId(typeToken) : kw::None;
        if (typeId == kw::VARIABLES_CHECKSUM) {
            if (haveChecksum)
                m_diagnostics += "Second checksum line in saved-variable block.\n";
            haveChecksum = true;
            storedChecksum = hasValue ? value : std::string();
            continue;
        }
        if (haveChecksum) {
            m_diagnostics += "Variable line after the checksum line: " + Trimmed(line) + "\n";
            extraAfterChecksum = true;
        } else {
            const std::string_view t = TrimmedView(line); // never empty: it holds a token
            crc = crc32(crc, reinterpret_cast<const Bytef*>(t.data()), static_cast<uInt>(t.size()));
            crc = crc32(crc, reinterpret_cast<const Bytef*>("\n"), 1);
            ++covered;
        }
        DecodeInto(first, name);
        switch (typeId) {
        case kw::INTEGER_VARIABLE: {
            long v = 0;
            if (!hasValue || !ParseLong(value, v) || v < INT_MIN || v > INT_MAX) {
                m_diagnostics += "Bad integer value in line: " + Trimmed(line) + "\n";
                v = 0; // never a value cut to int
            }
            SetInt(name, static_cast<int>(v));
            break;
        }
        case kw::LONG_VARIABLE: {
            long v = 0;
            if (!hasValue || !ParseLong(value, v))
                m_diagnostics += "Bad long value in line: " + Trimmed(line) + "\n";
            SetLong(name, v);
            break;
        }
        case kw::DOUBLE_VARIABLE: {
            double v = 0;
            if (!hasValue || !ParseDouble(value, v)) {
                m_diagnostics += "Bad double value in line: " + Trimmed(line) + "\n";
                v = 0;
            }
            SetDouble(name, v);
            break;
        }
        case kw::STRING_VARIABLE:
        case kw::STRING_VARIABLE_MULTI:
            SetText(name, !hasValue || value == kEmptyMarker ? std::string() : DecodeText(value));
            break;
        case kw::STRING_VARIABLE_MULTI_CONT: {
            GenericVariable& v = Slot(name);
            std::string piece = hasValue ? DecodeText(value) : std::string();
            if (v.m_type == GenericVariable::kString)
                v.m_text += piece;
            else
                v.SetText(piece);
            break;
        }
        default:
            m_diagnostics += "Unreadable line in saved-variable block: " + Trimmed(line) + "\n";
            break;
        }
    }
    bool valid = haveChecksum && !extraAfterChecksum && storedChecksum == ChecksumText(crc);
    if (!haveChecksum)
        m_diagnostics += "Saved-variable block without checksum line.\n";
    else if (!valid)
        m_diagnostics +=
            "Checksum of saved-variable block \"" + m_blockName + "\" does not match.\n";
    m_checksumValid = valid;
    return valid;
}
