// Named typed saved variables and their SAVED_VARIABLES: blocks.
//
// The exact line forms are written down in docs/file-formats.md, section
// "Saved-variable blocks". In short (one element per line, each ending "\n"):
//
//   SAVED_VARIABLES: "<block name>"
//   "<name>" INTEGER_VARIABLE: <int>
//   "<name>" LONG_VARIABLE: <long>
//   "<name>" DOUBLE_VARIABLE: <"%.10f" when it reads back equal, else "%.17g">
//   "<name>" STRING_VARIABLE: <encoded text, or EMPTY: for an empty text>
//   "<name>" STRING_VARIABLE_MULTI: <first at most 90 characters of the encoded text>
//   "<name>" STRING_VARIABLE_MULTI_CONT: <next at most 90 characters>
//   "checksum" VARIABLES_CHECKSUM: <8 hex digits>
//   ENDSAVED_VARIABLES:
//
// Texts are percent-encoded ("%20" for a blank, "%25" for "%", "%22" for a
// quote, "%09" tab, "%0A"/"%0D" line ends, other control bytes "%XX", "/"
// before "/" as "%2F") so every text round-trips exactly. The first token of a
// variable or checksum line is never a keyword, so readers that collect block
// lines "up to the next line whose first token is a keyword" stop at
// ENDSAVED_VARIABLES:.
//
// Line arrays (LineArray, foundation/cStdioFileArray.h): Write appends one
// element per line, each ending in "\n"; Read accepts elements with or
// without their line ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cStdioFileArray.h"

class GenericVariable {
public:
    enum Type : int { kInt = 0, kDouble = 1, kLong = 3, kString = 4 };

    GenericVariable();
    GenericVariable(const std::string& name, int value);
    GenericVariable(const std::string& name, long value);
    GenericVariable(const std::string& name, double value);
    GenericVariable(const std::string& name, const std::string& text);

    const std::string& GetName() const { return m_name; }
    int GetType() const { return m_type; }

    // Values (each reads the value of its own type; a variable of another
    // type gives 0 / 0.0 / "").
    int GetInt() const;
    long GetLong() const;
    double GetDouble() const;
    const std::string& GetText() const; // the stored text, unchanged

    // Setters change the type as well.
    void SetInt(int value);
    void SetLong(long value);
    void SetDouble(double value);
    void SetText(const std::string& text); // replaces the string value

    bool operator==(const GenericVariable& other) const;
    bool operator!=(const GenericVariable& other) const { return !(*this == other); }

private:
    friend class GenericVariableList;
    std::string m_name;
    int m_type = kInt;
    long m_integer = 0; // int and long values
    double m_double = 0.0;
    std::string m_text;
};

class GenericVariableList {
public:
    // Texts of this length or less are written on one STRING_VARIABLE: line.
    static constexpr int kMaxPieceLength = 90;
    static constexpr const char* kEmptyMarker = "EMPTY:";

    GenericVariableList() = default;
    GenericVariableList(const GenericVariableList& other);
    GenericVariableList& operator=(const GenericVariableList& other);

    // Overwrite the value (and type) of the variable of that name where it
    // stands, or append a new variable at the end.
    void SetInt(const std::string& name, int value);
    void SetLong(const std::string& name, long value);
    void SetDouble(const std::string& name, double value);
    void SetText(const std::string& name, const std::string& text);

    // True and the value when a variable of that name and type exists, else
    // false with the output untouched. GetText gives "" for a stored "EMPTY:".
    bool GetInt(const std::string& name, int& value) const;
    bool GetLong(const std::string& name, long& value) const;
    bool GetDouble(const std::string& name, double& value) const;
    bool GetText(const std::string& name, std::string& text) const;
    // The text, or "" when there is no string variable of that name.
    std::string GetText(const std::string& name) const;

    // Index of the variable (1-based), 0 when there is none.
    int IndexOf(const std::string& name) const;
    bool HasVariables() const { return !m_vars.empty(); }
    // The variable at a 1-based index, nullptr outside 1..count.
    const GenericVariable* GetAt(int index) const;
    GenericVariable* GetAt(int index);
    // Next index after index in list order (GetNextIndex(0) is the first);
    // 0 at the end.
    int GetNextIndex(int index) const;
    int GetCount() const { return static_cast<int>(m_vars.size()); }
    // Removes the variable; true when it existed.
    bool Remove(const std::string& name);
    void RemoveAll();
    // The content becomes copies of the other list's variables (and its
    // block name and checksum flag).
    void CopyFrom(const GenericVariableList& other);

    // Range-for over the variables in list order.
    std::vector<GenericVariable>::const_iterator begin() const { return m_vars.begin(); }
    std::vector<GenericVariable>::const_iterator end() const { return m_vars.end(); }

    // Appends the list as one SAVED_VARIABLES: block of that name.
    void Write(LineArray& lines, const std::string& blockName) const;
    void Write(const std::string& blockName, LineArray& lines) const { Write(lines, blockName); }
    // The block as lines (what Write appends).
    LineArray ToLines(const std::string& blockName) const;

    // Reads one block. The lines may start at its SAVED_VARIABLES: line or at
    // its first variable line, and may end at its checksum line or its
    // ENDSAVED_VARIABLES: line (reading stops there); blank and comment lines
    // are skipped. The list is emptied first, then filled in line order. The
    // checksum flag is set when the block's checksum line matches the
    // variable lines read, else cleared (also when it is missing); the values
    // are kept either way. Returns the checksum flag.
    bool Read(const LineArray& lines);
    bool Read(const LineArray& lines, int firstIndex, int endIndex); // elements [first, end)
    bool Read(const cStdioFileArray& reader);                        // all lines of the reader

    // 1 after a Read whose checksum matched (and for a list not read), 0 after
    // a Read whose checksum did not match.
    int GetChecksumFlag() const { return m_checksumValid ? 1 : 0; }
    bool IsChecksumValid() const { return m_checksumValid; }
    void SetChecksumValid(bool valid) { m_checksumValid = valid; }
    // The block name of the last Read ("" when it had no heading line).
    const std::string& GetBlockName() const { return m_blockName; }
    // Diagnostics of the last Read (checksum mismatch, unreadable lines).
    const std::string& GetReadDiagnostics() const { return m_diagnostics; }

    // The percent-encoding of texts used on the lines (exposed for tests and
    // for callers that need the same form).
    static std::string EncodeText(const std::string& text);
    static std::string DecodeText(const std::string& encoded);
    // The double form of the lines: "%.10f" when it reads back equal, else "%.17g".
    static std::string FormatDouble(double value);
    // The checksum over the variable lines (each without its line end and
    // surrounding blanks), as 8 upper-case hexadecimal digits.
    static std::string ComputeChecksum(const std::vector<std::string>& variableLines);

private:
    GenericVariable& Slot(const std::string& name);
    const GenericVariable* Find(const std::string& name) const;
    // The 0-based position of the variable of that name, -1 when there is none.
    int PositionOf(std::string_view name) const;
    // Makes the index hold at least that many names without growing.
    void ReserveIndex(std::size_t names);
    void RebuildIndex();

    std::vector<GenericVariable> m_vars;
    // The name index: an open-addressed table of positions + 1 (0 for a free
    // slot), its size a power of two and at least twice the number of names.
    std::vector<std::uint32_t> m_slots;
    bool m_checksumValid = true;
    std::string m_blockName;
    std::string m_diagnostics;
};
