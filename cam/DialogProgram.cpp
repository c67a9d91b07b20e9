// The compiled dialog programs: the inputs of a dialog-equation run and the programs kept
// by their shape.
#include "cam/DialogProgram.h"

#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "foundation/CFormat.h"
#include "interpreter/client/Interpret.h"
#include "platform/com/KvCom.h"

// ---------------------------------------------------------------- inputs

void DialogProgramInputs::Clear() {
    items.clear();
    passable = true;
}

// A name the text declares as it stands only when it is a plain identifier: anything else
// makes the text a program of another shape.
void DialogProgramInputs::Check(const std::string& name) {
    const auto start = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    bool plain = !name.empty() && start(name[0]);
    for (char c : name)
        plain = plain && (start(c) || (c >= '0' && c <= '9'));
    passable = passable && plain;
}

void DialogProgramInputs::AddInt(const std::string& name, int value) {
    Check(name);
    // "-2147483648" is the negation of a constant too large for an int: a double.
    passable = passable && value != INT_MIN;
    DialogInput& in = items.emplace_back();
    in.type = DialogInput::Type::Int;
    in.name = name;
    in.i = value;
}

void DialogProgramInputs::AddDouble(const std::string& name, const std::string& literal) {
    Check(name);
    // The language reads a written number as the correctly rounded double, its sign
    // applied after ("inf" and "nan" are its constants, kept to the text form).
    const double value = CStrtod(literal.c_str(), nullptr);
    passable = passable && std::isfinite(value);
    DialogInput& in = items.emplace_back();
    in.type = DialogInput::Type::Double;
    in.name = name;
    in.d = value;
}

void DialogProgramInputs::AddString(const std::string& name, const std::string& value) {
    Check(name);
    // A NUL byte is written "\x00", which the language refuses.
    passable = passable && value.find('\0') == std::string::npos;
    DialogInput& in = items.emplace_back();
    in.type = DialogInput::Type::String;
    in.name = name;
    in.s = value;
}

void DialogProgramInputs::PrependInt(const std::string& name, int value) {
    AddInt(name, value);
    DialogInput first = std::move(items.back());
    items.pop_back();
    items.insert(items.begin(), std::move(first));
}

std::string DialogProgramInputs::Shape() const {
    std::string text;
    text.reserve(items.size() * 24);
    for (const DialogInput& in : items) {
        text += in.type == DialogInput::Type::Int      ? "int "
                : in.type == DialogInput::Type::Double ? "double "
                                                       : "string ";
        text += in.name;
        text += ";\n";
    }
    return text;
}

// ---------------------------------------------------------------- compiled programs

namespace {

struct CompiledProgram {
    InterpretProgram program;
    std::vector<int> globals; // per input, the index of its global
    bool ok = false;          // false: the shape does not compile
    std::uint64_t lastUse = 0;
};

struct Programs {
    std::mutex mutex;
    std::unordered_map<std::string, std::unique_ptr<CompiledProgram>> byShape;
    std::uint64_t clock = 0;
    bool enabled = true;
    std::string folder; // of the interpreter component the programs were made by
    DialogProgramCounts counts;
};

// Never destroyed: the programs are the interpreter component's objects, which must not be
// released after the component's own state has gone at exit.
Programs& ThePrograms() {
    static Programs* programs = new Programs;
    return *programs;
}

void DropOldest(Programs& p) {
    auto oldest = p.byShape.begin();
    for (auto it = p.byShape.begin(); it != p.byShape.end(); ++it)
        if (it->second->lastUse < oldest->second->lastUse)
            oldest = it;
    if (oldest != p.byShape.end())
        p.byShape.erase(oldest);
}

std::unique_ptr<CompiledProgram> Compile(const std::string& text,
                                         const DialogProgramInputs& inputs) {
    auto made = std::make_unique<CompiledProgram>();
    made->ok = made->program.Compile(text);
    for (const DialogInput& in : inputs.Items()) {
        const int index = made->ok ? made->program.IndexOf(in.name) : -1;
        made->ok = made->ok && index >= 0;
        made->globals.push_back(index);
    }
    return made;
}

bool SetValues(CompiledProgram& compiled, const DialogProgramInputs& inputs) {
    const std::vector<DialogInput>& items = inputs.Items();
    for (std::size_t k = 0; k < items.size(); ++k) {
        const DialogInput& in = items[k];
        const int g = compiled.globals[k];
        const bool set = in.type == DialogInput::Type::Int ? compiled.program.SetInt(g, in.i)
                         : in.type == DialogInput::Type::Double
                             ? compiled.program.SetDouble(g, in.d)
                             : compiled.program.SetText(g, in.s);
        if (!set)
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> RunCompiledDialogProgram(const DialogProgramInputs& inputs,
                                                    const std::string& equationsText) {
    Programs& p = ThePrograms();
    std::unique_lock<std::mutex> lock(p.mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    if (!p.enabled || !inputs.Passable()) {
        ++p.counts.textRuns;
        return std::nullopt;
    }
    // Programs made by another interpreter component answer for it no longer.
    const std::string folder = KvComServerFolder();
    if (folder != p.folder) {
        p.byShape.clear();
        p.folder = folder;
    }
    std::string shape = inputs.Shape();
    shape += equationsText;
    auto it = p.byShape.find(shape);
    if (it == p.byShape.end()) {
        if (p.byShape.size() >= kMaxDialogPrograms)
            DropOldest(p);
        ++p.counts.compiles;
        auto made = Compile(shape, inputs);
        it = p.byShape.emplace(std::move(shape), std::move(made)).first;
    }
    CompiledProgram& compiled = *it->second;
    compiled.lastUse = ++p.clock;
    if (!compiled.ok || !SetValues(compiled, inputs)) {
        ++p.counts.textRuns;
        return std::nullopt;
    }
    std::string reply = compiled.program.Run();
    // A failure, or a value that is not a reply: the text's own run says what it was.
    if (reply == "ERROR") {
        ++p.counts.textRuns;
        return std::nullopt;
    }
    ++p.counts.runs;
    return reply;
}

DialogProgramCounts GetDialogProgramCounts() {
    Programs& p = ThePrograms();
    std::lock_guard<std::mutex> lock(p.mutex);
    return p.counts;
}

void SetCompiledDialogPrograms(bool on) {
    Programs& p = ThePrograms();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.enabled = on;
}
