/*
 * Runs a small line-based script against a simulation function passed in as a pointer, and
 * collects the result text of each step. RunScript turns script lines into a ScriptState; each
 * `step` line hands that state to RunStep, which builds the named inputs, calls the function and
 * feeds its outputs back as earlier values for the next step. The order of script lines therefore
 * matters: a line affects only the steps after it.
 */
#include "tools/simcall/SimScript.h"

#include "foundation/CFormat.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace simcall {

// Splits at the first '=', so "text:m=a=b" gives the name "m" and the value "a=b". An empty name
// is refused in both forms, an empty value only for numbers. The error quotes the whole word,
// prefix included.
std::optional<Assignment> ParseAssignment(const std::string& word, std::string& error) {
    Assignment a;
    std::string rest = word;
    if (rest.rfind("text:", 0) == 0) {
        a.text = true;
        rest = rest.substr(5);
    }
    const auto eq = rest.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "expected name=value: " + word;
        return std::nullopt;
    }
    a.name = rest.substr(0, eq);
    a.value = rest.substr(eq + 1);
    if (!a.text) {
        char* end = nullptr;
        errno = 0;
        a.number = CStrtod(a.value.c_str(), &end);
        // The empty value needs its own test: the parse would stop at once on the terminator and
        // look complete. The second test refuses trailing characters, as in "1.5x".
        if (a.value.empty() || *end != '\0') {
            error = "not a number: " + word;
            return std::nullopt;
        }
    }
    return a;
}

void CallInputs::Add(const Assignment& a) {
    if (a.text)
        texts_.emplace_back(a.name, a.value);
    else
        numbers_.emplace_back(a.name, a.number);
}

void CallInputs::AddNumber(const std::string& name, double value) {
    numbers_.emplace_back(name, value);
}

// The result is a view: it points into numeric_, and its names into the strings of numbers_. This
// object must outlive the use of the view, and another call rebuilds the array behind it.
SimNumericInputs CallInputs::Numeric() {
    numeric_.clear();
    for (const auto& [name, value] : numbers_)
        numeric_.push_back({name.c_str(), value});
    return {numeric_.data(), numeric_.size()};
}

SimTextInputs CallInputs::Texts() {
    text_.clear();
    for (const auto& [name, value] : texts_)
        text_.push_back({name.c_str(), value.c_str()});
    return {text_.data(), text_.size()};
}

// Reads words in pairs, whatever white space parts them; a last name without a value is dropped.
std::vector<std::pair<std::string, double>> ParseResult(const std::string& text) {
    std::vector<std::pair<std::string, double>> pairs;
    std::istringstream words(text);
    std::string name, value;
    while (words >> name >> value)
        pairs.emplace_back(name, CStrtod(value.c_str(), nullptr));
    return pairs;
}

namespace {

// Present and earlier values of one clocked name; [0] is the present one.
using History = std::array<double, 3>;

// Lives for one script run. The maps keep one history per name, shared by all clocks, while
// `fixed` only grows, so a name set twice is passed twice.
struct ScriptState {
    std::vector<std::string> clocks{"A"};
    std::vector<Assignment> fixed;          // `set`
    std::map<std::string, History> nodes;   // `node`: NAME -> values
    std::map<std::string, History> outputs; // fed-back outputs: NAME -> values
    int steps = 0;
};

// Builds the input name for a value k steps back: "V", "A", 1 gives "V_CLOCKA_1".
std::string Clocked(const std::string& name, const std::string& clock, int k) {
    return name + "_CLOCK" + clock + "_" + std::to_string(k);
}

std::string RunStep(SimExecuteFunctionProc execute, SimModelId id, ScriptState& s,
                    const std::vector<Assignment>& extra) {
    CallInputs inputs;
    inputs.AddNumber("TZERO", s.steps == 0 ? 1.0 : 0.0);
    for (const Assignment& a : s.fixed)
        inputs.Add(a);
    for (const std::string& clock : s.clocks) {
        for (const auto& [name, h] : s.nodes)
            for (int k = 0; k < 3; ++k)
                inputs.AddNumber(Clocked(name, clock, k), h[k]);
        // Outputs start at index 1, because their present value is what this call is to compute.
        for (const auto& [name, h] : s.outputs)
            for (int k = 1; k < 3; ++k)
                inputs.AddNumber(Clocked(name, clock, k), h[k]);
    }
    for (const Assignment& a : extra)
        inputs.Add(a);
    const SimNumericInputs numeric = inputs.Numeric();
    const SimTextInputs texts = inputs.Texts();
    SimResultText result = execute(id, &numeric, &texts);
    // The text is copied by its length before the result is freed; a null text counts as empty.
    std::string text = result.text ? std::string(result.text, result.length) : std::string();
    SimFreeResultText(&result);

    // Advance the histories: nodes keep their present value, outputs arrive as index 1.
    for (auto& [name, h] : s.nodes) {
        // The older slot is filled first, or both would end up with the present value. After `node
        // V=5` the first step sees 5, 0, 0 and the second 5, 5, 0.
        h[2] = h[1];
        h[1] = h[0];
    }
    // An output that this step did not write keeps its last value, as a CAM variable does.
    for (auto& [name, h] : s.outputs)
        h[2] = h[1];
    for (const auto& [name, value] : ParseResult(text)) {
        // A name seen for the first time starts with zeros and joins the inputs from the next step
        // on. It is added after the shift above, so its index 2 is still 0 then.
        History& h = s.outputs[name];
        h[1] = value;
    }
    ++s.steps;
    return text;
}

} // namespace

// Lines are carried out as they are read. On a bad line it returns false with the line number in
// `error`, and `out` keeps the results of the steps already run.
bool RunScript(SimExecuteFunctionProc execute, SimModelId id, const std::string& script,
               std::string& out, std::string& error) {
    ScriptState state;
    std::istringstream lines(script);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const auto hash = line.find('#');
        // The cut comes before the split into words, so a '#' inside a text value also starts a
        // comment. Blank lines still count in the line number.
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string command;
        if (!(words >> command))
            continue;
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (command == "clock") {
            if (args.empty()) {
                error = where + "clock needs one or more clock letters";
                return false;
            }
            state.clocks = args;
            continue;
        }
        if (command != "set" && command != "node" && command != "init" && command != "step") {
            error = where + "unknown command: " + command;
            return false;
        }
        std::vector<Assignment> assignments;
        for (const std::string& w : args) {
            std::string why;
            auto a = ParseAssignment(w, why);
            // `node` and `init` store plain doubles in the histories, so text is accepted only for
            // `set` and `step`.
            if (!a || (command != "set" && command != "step" && a->text)) {
                error = where + (a ? command + " takes numbers only: " + w : why);
                return false;
            }
            assignments.push_back(*a);
        }
        if (command == "set") {
            state.fixed.insert(state.fixed.end(), assignments.begin(), assignments.end());
        } else if (command == "node") {
            for (const Assignment& a : assignments)
                state.nodes[a.name][0] = a.number;
        } else if (command == "init") {
            // Both earlier values are set, so the next step sees an output that has been steady at
            // this value.
            for (const Assignment& a : assignments)
                state.outputs[a.name] = {0, a.number, a.number};
        } else {
            // The brackets make a step with an empty result visible as "[]". The assignments of a
            // `step` line are passed to that step alone.
            out += "[" + RunStep(execute, id, state, assignments) + "]\n";
        }
    }
    return true;
}

} // namespace simcall
