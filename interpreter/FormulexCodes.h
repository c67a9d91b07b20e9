// Formulex failure codes and their messages: the one table that the interpreter's
// error descriptions and the client's Interpret::DescribeError both read.
//
// Besides its own codes (facility 8, 0x80080001 to 0x80080015) the interpreter returns
// a few standard codes: E_ABORT when a run exceeds its step limit, E_OUTOFMEMORY when a
// program or its strings exceed the interpreter's size limits, E_UNEXPECTED for an
// internal fault.
#pragma once

#include <cstdint>

// X(name, code, message)
#define FORMULEX_CODES(X)                                                                          \
    X(FMX_FATAL, 0x80000008u, "Formulex interpreter failure - Fatal")                              \
    X(FMX_NOTIMPL, 0x80004001u, "Not Implemented")                                                 \
    X(FMX_NOINTERFACE, 0x80004002u, "No such interface supported")                                 \
    X(FMX_POINTER, 0x80004003u, "Invalid Pointer")                                                 \
    X(FMX_ABORT, 0x80004004u, "Operation Aborted")                                                 \
    X(FMX_FAIL, 0x80004005u, "Unspecified failure")                                                \
    X(FMX_UNEXPECTED, 0x8000FFFFu, "Unexpected Failure")                                           \
    X(FMX_ACCESSDENIED, 0x80070005u, "General access denied error")                                \
    X(FMX_HANDLE, 0x80070006u, "Invalid handle")                                                   \
    X(FMX_OUTOFMEMORY, 0x8007000Eu, "Failed to allocate necessary memory")                         \
    X(FMX_INVALIDARG, 0x80070057u, "One or more arguments are invalid")                            \
    X(FMX_E_STACK, 0x80080001u, "Formulex Stack error - Fatal")                                    \
    X(FMX_E_ARGTYPE, 0x80080002u, "Function argument has incorrect type")                          \
    X(FMX_E_NOFUNCTION, 0x80080003u, "Function not defined")                                       \
    X(FMX_E_FUNCDEFINED, 0x80080004u, "Function already defined previously")                       \
    X(FMX_E_FILE, 0x80080005u, "Invalid file name or cannot access file")                          \
    X(FMX_E_EXPRESSION, 0x80080006u, "Invalid expression")                                         \
    X(FMX_E_SQRTNEG, 0x80080007u, "Square root of negative number")                                \
    X(FMX_E_SYNTAX, 0x80080008u, "General syntax error")                                           \
    X(FMX_E_NOFILENAME, 0x8008000Au, "File name is missing")                                       \
    X(FMX_E_NOGLOBALCODE, 0x8008000Bu, "No code is available to execute at global scope")          \
    X(FMX_E_REDECLARED, 0x8008000Cu, "Symbol was already declared previously")                     \
    X(FMX_E_UNDECLARED, 0x8008000Du, "Symbol was not declared")                                    \
    X(FMX_E_PARAMDECLARED, 0x8008000Eu, "Parameter was declared in the function argument list")    \
    X(FMX_E_TYPE, 0x8008000Fu, "Data type mismatch")                                               \
    X(FMX_E_RETURNTYPE, 0x80080010u, "Return data type mismatch")                                  \
    X(FMX_E_NORETURN, 0x80080011u, "Some function path does not return a value")                   \
    X(FMX_E_INTERNALTYPE, 0x80080012u, "Formulex data type mismatch - unexpected - fatal")         \
    X(FMX_E_BYREF, 0x80080013u, "Cannot modify a variable that is passed by reference")            \
    X(FMX_E_ESCAPE, 0x80080014u, "Unsupported or incomplete escape sequence exists in the string") \
    X(FMX_E_MATH, 0x80080015u, "Math library function call error")

namespace formulex {

enum Code : std::uint32_t {
#define FMX_CODE_ENUM(name, code, message) name = code,
    FORMULEX_CODES(FMX_CODE_ENUM)
#undef FMX_CODE_ENUM
};

// The message of a code; null for a code that is not in the table.
inline const char* CodeMessage(std::uint32_t code) {
    switch (code) {
#define FMX_CODE_CASE(name, value, message)                                                        \
    case value:                                                                                    \
        return message;
        FORMULEX_CODES(FMX_CODE_CASE)
#undef FMX_CODE_CASE
    }
    return nullptr;
}

} // namespace formulex
