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
