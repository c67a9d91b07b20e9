// The compiled dialog programs: the inputs of a dialog-equation run and the programs kept
// by their shape.
#include "cam/DialogProgram.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "foundation/CFormat.h"
#include "interpreter/client/Interpret.h"
#include "platform/com/KvCom.h"

// ---------------------------------------------------------------- inputs

void DialogProgramInputs::Clear() {
    shape.clear();
    items.clear();
    passable = true;
}

// A name the text declares as it stands only when it is a plain identifier: anything else
// makes the text a program of another shape.
void DialogProgramInputs::Add(const char* type, const std::string& name, DialogInput value) {
    const auto start = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    bool plain = !name.empty() && start(name[0]);
    for (char c : name)
        plain = plain && (start(c) || (c >= '0' && c <= '9'));
    passable = passable && plain;
    shape += type;
    shape += name;
    shape += ";\n";
    items.push_back(std::move(value));
}

void DialogProgramInputs::AddInt(const std::string& name, int value) {
    // "-2147483648" is the negation of a constant too large for an int: a double.
    passable = passable && value != INT_MIN;
    DialogInput in;
    in.type = DialogInput::Type::Int;
    in.i = value;
    Add("int ", name, std::move(in));
}

void DialogProgramInputs::AddDouble(const std::string& name, const std::string& literal) {
    // The language reads a written number as the correctly rounded double, its sign
    // applied after ("inf" and "nan" are its constants, kept to the text form).
    DialogInput in;
    in.type = DialogInput::Type::Double;
    in.d = CStrtod(literal.c_str(), nullptr);
    passable = passable && std::isfinite(in.d);
    Add("double ", name, std::move(in));
}

void DialogProgramInputs::AddString(const std::string& name, const std::string& value) {
    // A NUL byte is written "\x00", which the language refuses.
    passable = passable && value.find('\0') == std::string::npos;
    DialogInput in;
    in.type = DialogInput::Type::String;
    in.s = value;
    Add("string ", name, std::move(in));
}

void DialogProgramInputs::PrependInt(const std::string& name, int value) {
    const std::size_t rest = shape.size();
    AddInt(name, value);
    std::rotate(shape.begin(), shape.begin() + static_cast<std::ptrdiff_t>(rest), shape.end());
    std::rotate(items.begin(), items.end() - 1, items.end());
}

// ---------------------------------------------------------------- compiled programs

namespace {

struct CompiledProgram {
    InterpretProgram program;
    std::vector<int> globals; // per input, the index of its global
    bool ok = false;          // false: the shape does not compile
    std::uint64_t lastUse = 0;
};

// A program is found by its declarations' shape and its equations, without joining them.
struct ShapeKey {
    std::string shape;
    std::string equations;
};
struct ShapeView {
    std::string_view shape;
    std::string_view equations;
};
ShapeView ViewOf(const ShapeKey& k) {
    return {k.shape, k.equations};
}
ShapeView ViewOf(const ShapeView& v) {
    return v;
}
struct ShapeHash {
    using is_transparent = void;
    template <class K> std::size_t operator()(const K& key) const {
        const ShapeView v = ViewOf(key);
        const std::hash<std::string_view> h;
        return h(v.shape) * 1000003u ^ h(v.equations);
    }
};
struct ShapeEqual {
    using is_transparent = void;
    template <class A, class B> bool operator()(const A& a, const B& b) const {
        const ShapeView x = ViewOf(a), y = ViewOf(b);
        return x.shape == y.shape && x.equations == y.equations;
    }
};

struct Programs {
    std::mutex mutex;
    std::unordered_map<ShapeKey, std::unique_ptr<CompiledProgram>, ShapeHash, ShapeEqual> byShape;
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

// The program of the shape, each input's global found by the name its line declares.
std::unique_ptr<CompiledProgram> Compile(const std::string& shape, const std::string& equations) {
    auto made = std::make_unique<CompiledProgram>();
    made->ok = made->program.Compile(shape + equations);
    for (std::size_t start = 0; start < shape.size();) {
        const std::size_t end = shape.find('\n', start);
        const std::size_t blank = shape.find(' ', start);
        const std::string name = shape.substr(blank + 1, end - 1 - (blank + 1));
        const int index = made->ok ? made->program.IndexOf(name) : -1;
        made->ok = made->ok && index >= 0;
        made->globals.push_back(index);
        start = end + 1;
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
    auto it = p.byShape.find(ShapeView{inputs.Shape(), equationsText});
    if (it == p.byShape.end()) {
        if (p.byShape.size() >= kMaxDialogPrograms)
            DropOldest(p);
        ++p.counts.compiles;
        auto made = Compile(inputs.Shape(), equationsText);
        it = p.byShape.emplace(ShapeKey{inputs.Shape(), equationsText}, std::move(made)).first;
    }
    CompiledProgram& compiled = *it->second;
    compiled.lastUse = ++p.clock;
    if (!compiled.ok || compiled.globals.size() != inputs.Items().size() ||
        !SetValues(compiled, inputs)) {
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
