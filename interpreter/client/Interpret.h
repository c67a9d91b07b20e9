// Interpret: the program's client of the script interpreter Formulex.
//
// Evaluate hands one complete EvalX program text to a fresh Formulex Program object
// (created through the COM-like layer and released before Evaluate returns) and gives back
// the program's result as text: an int as "%d", a double as "%f", a string as it is, a bool
// as "-1" or "0". When the interpreter cannot be created, or the program fails to compile
// or run, the result is "ERROR" and GetErrorText says why (ending, for a failed program,
// with the program text). Evaluate never throws for interpreter failures.
//
// Nothing survives from one evaluation to the next: every program text carries its own
// declarations. One Interpret may serve any number of evaluations, one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

struct IProgram;

class Interpret {
public:
    Interpret() = default;
    ~Interpret() = default;

    std::string Evaluate(std::string programText);
    // The same evaluation under the name the application shell uses.
    std::string ExecuteText(std::string programText) { return Evaluate(std::move(programText)); }

    // The error text of the last failed evaluation; a successful one leaves it unchanged.
    std::string GetErrorText() const { return errorText; }
    // The interpreter's own description of the last failure (message, line and column,
    // detail), empty when it gave none; for reports that want to point at the fault.
    std::string GetErrorDescription() const { return errorDescription; }

    // The message of an interpreter return code; "Default error case.  Unknown error" for
    // a code that is not in the table.
    static std::string DescribeError(std::uint32_t code);

private:
    std::string errorText;
    std::string errorDescription;
};

// InterpretProgram: one program text compiled once and then run any number of times, each
// run with new start values of its global variables (a CAM's interpreted simulation step:
// its values are declared without initialisers and set before every run, so that they reach
// the equations exactly and the text is not compiled again).
//
// The Formulex Program object lives as long as this object. Run gives the result as Evaluate
// does ("ERROR" on failure, with GetErrorText). One object serves one run at a time.
class InterpretProgram {
public:
    InterpretProgram() = default;
    ~InterpretProgram();
    InterpretProgram(const InterpretProgram&) = delete;
    InterpretProgram& operator=(const InterpretProgram&) = delete;

    // Compiles the text (a fresh Program object); false with the error text when the
    // interpreter cannot be made or the text does not compile.
    bool Compile(const std::string& programText);
    bool IsCompiled() const { return program != nullptr; }
    const std::string& GetText() const { return text; }
    // The index of a global of the compiled text, -1 when it has none of that name.
    int IndexOf(const std::string& name) const;
    // The start value of a global for the next runs; false for an index or type that does
    // not fit (nothing changes then).
    bool SetInt(int index, int value);
    bool SetDouble(int index, double value);
    bool SetText(int index, const std::string& value);
    std::string Run();

    std::string GetErrorText() const { return errorText; }
    std::string GetErrorDescription() const { return errorDescription; }

private:
    void Release();
    void SetFailure(std::uint32_t code);

    IProgram* program = nullptr;
    std::string text;
    std::unordered_map<std::string, int> globals;
    std::string errorText;
    std::string errorDescription;
};
