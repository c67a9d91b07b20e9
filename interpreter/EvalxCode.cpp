// EvalX code objects, string heap, status texts and the disassembler.
#include "interpreter/EvalxCode.h"

#include "foundation/CFormat.h"
#include "interpreter/EvalxBuiltins.h"
#include "interpreter/FormulexCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace evalx {

Code::~Code() {
    for (void* b : blocks_)
        std::free(b);
}

StrObj* Code::NewConstantString(std::string_view text) {
    // Whole StrObj units keep every string aligned as its header needs.
    std::size_t need = (sizeof(StrObj) + text.size() + 1 + alignof(StrObj) - 1) /
                       alignof(StrObj) * alignof(StrObj);
    char* at;
    if (blocks_.size() == blocks_.capacity()) // room first, so that a new block is never lost
        blocks_.reserve(blocks_.size() * 2 + 4);
    if (need > kBlockBytes / 4) {
        at = static_cast<char*>(std::malloc(need));
        if (!at)
            throw std::bad_alloc();
        blocks_.push_back(at);
    } else {
        if (need > left_) {
            next_ = static_cast<char*>(std::malloc(kBlockBytes));
            if (!next_) {
                left_ = 0;
                throw std::bad_alloc();
            }
            blocks_.push_back(next_);
            left_ = kBlockBytes;
        }
        at = next_;
        next_ += need;
        left_ -= need;
    }
    auto* s = reinterpret_cast<StrObj*>(at);
    s->refs = -1; // constant: never freed by a run
    s->len = static_cast<std::uint32_t>(text.size());
    s->prev = s->next = nullptr;
    if (!text.empty())
        std::memcpy(s->Data(), text.data(), text.size());
    s->Data()[text.size()] = '\0';
    return s;
}

SourcePos Code::PositionOf(std::size_t function, std::size_t offset) const {
    SourcePos none{0, 0, 0};
    if (function >= functions.size())
        return none;
    const auto& pos = functions[function].positions;
    auto it = std::upper_bound(pos.begin(), pos.end(), offset,
                               [](std::size_t off, const SourcePos& p) { return off < p.offset; });
    if (it == pos.begin())
        return none;
    return *(it - 1);
}

StrObj* StrHeap::New(std::size_t len) {
    if (len > 0xFFFFFFF0u || live_ + len > limit_)
        return nullptr;
    auto* s = static_cast<StrObj*>(std::malloc(sizeof(StrObj) + len + 1));
    if (!s)
        return nullptr;
    s->refs = 1;
    s->len = static_cast<std::uint32_t>(len);
    s->Data()[len] = '\0';
    s->next = head_.next;
    s->prev = &head_;
    head_.next->prev = s;
    head_.next = s;
    live_ += len;
    return s;
}

StrObj* StrHeap::Make(std::string_view text) {
    StrObj* s = New(text.size());
    if (s && !text.empty())
        std::memcpy(s->Data(), text.data(), text.size());
    return s;
}

void StrHeap::Free(StrObj* s) {
    s->prev->next = s->next;
    s->next->prev = s->prev;
    live_ -= s->len;
    std::free(s);
}

void StrHeap::FreeAll() {
    StrObj* s = head_.next;
    while (s != &head_) {
        StrObj* next = s->next;
        std::free(s);
        s = next;
    }
    head_.next = head_.prev = &head_;
    live_ = 0;
}

std::string Status::Description() const {
    const char* message = formulex::CodeMessage(code);
    std::string text = message ? message : "Unknown error";
    if (line > 0)
        text += " at line " + std::to_string(line) + ", column " + std::to_string(column);
    if (!detail.empty())
        text += ": " + detail;
    return text;
}

namespace {

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s.substr(0, 32)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 32)
            out += '?';
        else
            out += c;
    }
    if (s.size() > 32)
        out += "...";
    return out + "\"";
}

std::string Signature(const Function& f) {
    if (f.name.empty())
        return "global code";
    std::string s = std::string(TypeName(f.returnType)) + " " + f.name + "(";
    for (std::size_t i = 0; i < f.params.size(); ++i)
        s += std::string(i ? ", " : "") + TypeName(f.params[i].type) +
             (f.params[i].byRef ? "& " : " ") + f.params[i].name;
    return s + ")";
}

} // namespace

std::string DisassembleFunction(const Code& code, std::size_t index) {
    const Function& f = code.functions[index];
    std::size_t nb = 0;
    const Builtin* builtins = Builtins(&nb);
    std::string out = Signature(f) + "  [locals " + std::to_string(f.localCount) + ", stack " +
                      std::to_string(f.maxStack) + "]\n";
    for (std::size_t pc = 0; pc < f.code.size();) {
        Op op = static_cast<Op>(f.code[pc]);
        const OpInfo& info = Info(op);
        char line[160];
        std::string note;
        if (info.layout == Layout::NONE) {
            std::snprintf(line, sizeof line, "  %04zu  %s", pc, info.name);
            ++pc;
        } else {
            std::uint16_t v = pc + 1 < f.code.size() ? f.code[pc + 1] : 0;
            long shown = info.layout == Layout::IMM ? static_cast<std::int16_t>(v) : v;
            std::snprintf(line, sizeof line, "  %04zu  %-10s %ld", pc, info.name, shown);
            switch (info.layout) {
            case Layout::CONST:
                if (v < code.constants.size()) {
                    Type t = code.constantTypes[v];
                    if (t == Type::String)
                        note = Quote(code.constants[v].s->View());
                    else if (t == Type::Double)
                        note = CFormat("%.17g", code.constants[v].d);
                    else
                        note = std::to_string(code.constants[v].i);
                }
                break;
            case Layout::LOCAL:
                if (v < f.localNames.size())
                    note = f.localNames[v];
                break;
            case Layout::GLOBAL:
                if (v < code.globals.size())
                    note = code.globals[v].name;
                break;
            case Layout::FUNC:
                if (v < code.functions.size())
                    note = code.functions[v].name;
                break;
            case Layout::BUILTIN:
                if (v < nb) {
                    note = std::string(builtins[v].name) + "(";
                    for (int k = 0; k < builtins[v].paramCount; ++k)
                        note += std::string(k ? ", " : "") + TypeName(builtins[v].params[k]);
                    note += ")";
                }
                break;
            case Layout::TYPE:
                note = TypeName(static_cast<Type>(v));
                break;
            default:
                break;
            }
            pc += 2;
        }
        out += line;
        if (!note.empty()) {
            std::size_t used = std::strlen(line);
            out += std::string(used < 30 ? 30 - used : 1, ' ') + "; " + note;
        }
        out += "\n";
    }
    return out;
}

std::string Disassemble(const Code& code) {
    std::string out;
    for (std::size_t i = 0; i < code.functions.size(); ++i) {
        if (i)
            out += "\n";
        out += DisassembleFunction(code, i);
    }
    return out;
}

} // namespace evalx
