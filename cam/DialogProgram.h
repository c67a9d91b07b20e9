// A CAM type's dialog program, compiled once and run with each CAM's values.
//
// The program text of a dialog-equation run is the CAM's declarations (every value its
// equations read, written into the text) followed by its DIALOGEQUATIONS: text. CAMs of one
// type write the same declarations with other values, so the text differs from CAM to CAM
// while the program does not. DialogProgramInputs keeps, beside the text, what each
// declaration declares: its type, its name and the value the language reads from what the
// declaration writes. RunCompiledDialogProgram compiles the program once for its shape (the
// same declarations without their values, one line each as in the text, then the
// equations) and runs it with the values as the start values of those globals, so that it
// gives the reply the text would give.
//
// What is kept: the compiled programs of the most recently used shapes (kMaxDialogPrograms),
// for the life of the process; a shape whose program does not compile is remembered as such.
// Every CAM of a type, at every open and at every re-evaluation of its parameter dialog,
// runs its type's one compiled program.
//
// Where the compiled form cannot give what the text gives, it gives nothing and the caller
// runs the text (Interpret::Evaluate): a value the text does not write exactly (not a
// finite double, the int -2147483648, a string holding a NUL byte), a name that is not a
// plain identifier, a program that does not compile, a run that fails or answers "ERROR".
// The text's run then gives the error text, its line and column, as it always did.
//
// Model code of the user-interface thread; a second thread that finds the programs busy is
// sent to the text form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The value of one declaration of a dialog program.
struct DialogInput {
    enum class Type : std::uint8_t { Int, Double, String };
    Type type = Type::Int;
    int i = 0;
    double d = 0.0;
    std::string s;
};

class DialogProgramInputs {
public:
    void Clear();
    // "int name = value;": the value itself.
    void AddInt(const std::string& name, int value);
    // "double name = literal;": the value the language reads from the literal (the
    // declaration writes a rounded value, which is what the equations compute with).
    void AddDouble(const std::string& name, const std::string& literal);
    // "string name = \"escaped\";": the text before escaping.
    void AddString(const std::string& name, const std::string& value);
    // Puts the first declaration in front of the others (the count that heads the text).
    void PrependInt(const std::string& name, int value);

    // The values, in the order of the declarations.
    const std::vector<DialogInput>& Items() const { return items; }
    // False when a declaration cannot be passed as a value (see the header comment).
    bool Passable() const { return passable; }
    // The declarations without values, "double clocka;\n" and the like, one line each.
    const std::string& Shape() const { return shape; }

private:
    void Add(const char* type, const std::string& name, DialogInput value);

    std::string shape;
    std::vector<DialogInput> items;
    bool passable = true;
};

inline constexpr std::size_t kMaxDialogPrograms = 64;

// The reply of the program of the inputs and the equations text, run compiled; empty when
// the caller must run the program text instead (see the header comment).
std::optional<std::string> RunCompiledDialogProgram(const DialogProgramInputs& inputs,
                                                    const std::string& equationsText);

// What the compiled programs did in this process, for tests and benchmarks.
struct DialogProgramCounts {
    std::uint64_t compiles = 0; // programs compiled (also those that failed to compile)
    std::uint64_t runs = 0;     // runs of a compiled program that gave the reply
    std::uint64_t textRuns = 0; // runs sent to the program text
};
DialogProgramCounts GetDialogProgramCounts();

// Off: every run is sent to the program text (the tests and benchmarks compare the two
// forms); the programs compiled so far are kept for when it is on again. On by default.
void SetCompiledDialogPrograms(bool on);
