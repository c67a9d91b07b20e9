// McuProgrammable: a CAM's C code description, the CCODE: section of its
// definition text (a .cam file, or the copy of it in a circuit file).
//
// Grammar as read (tokens of the CAM's tokenizer; "line" where a rule says so):
//   section     = "CCODE:" { codegroup | functions } "ENDCCODE:"
//   codegroup   = "CODEGROUP:" name { functionset } "ENDCODEGROUP:"
//   functionset = "FUNCTIONSET:" rest-of-line block "ENDFUNCTIONSET:"
//   functions   = "FUNCTIONS:" { function } "ENDFUNCTIONS:"
//   function    = "FUNCTION:" signature-line
//                 { "DESCRIPTION:" block "ENDDESCRIPTION:" | "BODY:" block "ENDBODY:" }
//                 "ENDFUNCTION:"
// A block is the whole lines after the line of its opening keyword up to the
// line before the one holding its end keyword, each with its line end. A
// function's signature is the rest of its "FUNCTION:" line after the first
// colon, trimmed; up to five further stray words may follow before "ENDFUNCTION:".
// "UTLFUNCTIONS:" is refused. Lines, signatures and words are read whole.
//
// Errors (each recorded in the line reader's error list at its current line
// and appended to the error text; "%s" of "File %s" is the reader's source):
//   E1 "%s is not correctly formatted, expecting tokens %s, %s, or %s at this point.\n"
//      with CCODE:, ENDCCODE:, CODEGROUP:, FUNCTIONS:
//   E2 "File %s:  Expected token %s or %s." with FUNCTIONSET:, ENDCODEGROUP:
//   E3 "File %s:  Expected token %s or %s." with FUNCTION:, ENDFUNCTIONS:
//   E4 as E1 with CCODE:, DESCRIPTION:, BODY:, ENDFUNCTION:
//   E5 "File %s:  Expected token %s." with the missing end keyword
// The tokenizer adds "Premature end of file reached, line %d. \n" at the end.
//
// Written form (WriteCCode), one element per piece:
//   "//" + 45 "-", "CCODE:", groups ("CODEGROUP: name", per set "FUNCTIONSET: name",
//   its text, "ENDFUNCTIONSET:", "ENDCODEGROUP:"), "FUNCTIONS:", per function
//   "FUNCTION: signature", "DESCRIPTION:" text "ENDDESCRIPTION:", "BODY:" text
//   "ENDBODY:", "ENDFUNCTION:"; "ENDFUNCTIONS:", "ENDCCODE:", the separator again.
// A CAM without C code writes the empty section. What is written reads back
// into an equal description.
#pragma once

#include <string>
#include <vector>

#include "foundation/cStdioFileArray.h"

class ip_parse;

class McuProgrammable {
public:
    struct FunctionSet {
        std::string name; // the rest of the FUNCTIONSET: line, trimmed
        std::string text; // its lines, each with its line end
        bool operator==(const FunctionSet&) const = default;
    };
    struct CodeGroup {
        std::string name;
        std::vector<FunctionSet> sets;
        bool operator==(const CodeGroup&) const = default;
    };
    struct Function {
        std::string signature;
        std::string description;
        std::string body;
        bool operator==(const Function&) const = default;
    };

    McuProgrammable() = default;
    McuProgrammable(const McuProgrammable&) = default;
    McuProgrammable& operator=(const McuProgrammable&) = default;
    virtual ~McuProgrammable() = default;

    // Reads the section from the token after "CCODE:" (the tokenizer's stream,
    // over the reader) through "ENDCCODE:". Appends to the groups and functions;
    // true when the whole section read without error. Clears the error text first.
    bool ReadCCode(cStdioFileArray& lines, ip_parse& parser);
    void WriteCCode(LineArray& out) const;
    std::string GetCCodeText() const; // WriteCCode joined

    const std::string& GetErrorText() const { return m_errorText; }
    int GetCodeGroupCount() const { return static_cast<int>(m_groups.size()); }
    // Throws std::out_of_range outside 0 .. count-1.
    std::string GetCodeGroupName(int index) const { return m_groups.at(Index(index)).name; }
    const std::vector<CodeGroup>& GetCodeGroups() const { return m_groups; }
    // The first group of that exact name becomes the selection (none when no
    // group has it); the set cursor goes back to 0.
    void SelectCodeGroup(const std::string& name);
    // The next set of the selected group; false when none is selected or all were given.
    bool GetNextFunctionSet(FunctionSet& set);
    int GetFunctionCount() const { return static_cast<int>(m_functions.size()); }
    Function GetFunction(int index) const { return m_functions.at(Index(index)); }
    const std::vector<Function>& GetFunctions() const { return m_functions; }

    bool operator==(const McuProgrammable& o) const {
        return m_groups == o.m_groups && m_functions == o.m_functions;
    }

private:
    struct Reading;
    static std::size_t Index(int i) {
        return i < 0 ? static_cast<std::size_t>(-1) : std::size_t(i);
    }

    std::string m_errorText;
    std::vector<CodeGroup> m_groups;
    std::vector<Function> m_functions;
    int m_selected = -1;
    int m_nextSet = 0;
};
