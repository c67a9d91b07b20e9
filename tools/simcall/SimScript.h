// The step script of `simcall run`: inputs of every step, node values with their histories,
// and the model's outputs fed back as the clocked history inputs, as the simulator keeps them.
#pragma once

#include "simmodels/KD20Sim.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace simcall {

// A name=value argument, or text:name=value for a text input.
struct Assignment {
    bool text = false;
    std::string name;
    std::string value; // the text, or the number as written
    double number = 0;
};

// Parses "name=value" or "text:name=value"; the error text on failure.
std::optional<Assignment> ParseAssignment(const std::string& word, std::string& error);

// One model call's inputs, kept alive for the call.
class CallInputs {
public:
    void Add(const Assignment& a);
    void AddNumber(const std::string& name, double value);
    SimNumericInputs Numeric();
    SimTextInputs Texts();

private:
    std::vector<std::pair<std::string, double>> numbers_;
    std::vector<std::pair<std::string, std::string>> texts_;
    std::vector<SimNumericInput> numeric_;
    std::vector<SimTextInput> text_;
};

// The label/value pairs of a result text ("Out 0.5 A1out -1" -> {Out, 0.5}, {A1out, -1}).
std::vector<std::pair<std::string, double>> ParseResult(const std::string& text);

// Runs a step script through `execute`; writes one bracketed result per step to `out`.
// Returns false with the error text (and its line) for a bad script.
bool RunScript(SimExecuteFunctionProc execute, SimModelId id, const std::string& script,
               std::string& out, std::string& error);

} // namespace simcall
