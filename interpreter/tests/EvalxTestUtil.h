// Test helpers: compile and run a program text with the model library, and show the
// result with its type ("int 3", "double 2.500000", "string abc", "bool true", "void"),
// or the failure ("error 0x8008000D line 2").
#pragma once

#include "foundation/CFormat.h"
#include "interpreter/EvalxCompiler.h"
#include "interpreter/EvalxMachine.h"

#include <cstdio>
#include <string>

namespace evalx_test {

inline std::string Show(const evalx::Value& v) {
    switch (v.type) {
    case evalx::Type::Int:
        return "int " + std::to_string(v.i);
    case evalx::Type::Double:
        return CFormat("double %f", v.d);
    case evalx::Type::String:
        return "string " + v.s;
    case evalx::Type::Bool:
        return v.i ? "bool true" : "bool false";
    case evalx::Type::Void:
        break;
    }
    return "void";
}

inline std::string ShowFailure(const evalx::Status& st) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "error 0x%08X line %u", st.code, st.line);
    return buf;
}

inline std::string RunText(const std::string& text, evalx::Status* status = nullptr,
                           const evalx::RunOptions& options = {}) {
    evalx::Code code;
    evalx::Status st = evalx::Compile(text, code);
    evalx::Value v;
    if (st.Ok())
        st = evalx::Run(code, options, &v);
    if (status)
        *status = st;
    return st.Ok() ? Show(v) : ShowFailure(st);
}

} // namespace evalx_test
