// The values and failures that cross KD20's automation boundary, model side.
//
// A Value is what a member takes or returns: the D-Bus side maps each
// alternative onto its D-Bus type (b, i, d, s, o, ao, and the further integer
// types inside a variant) and back. An object reference is an object path; the
// null reference is "/".
//
// A refused or failed member throws AutomationError with its HRESULT and the
// system's text; the D-Bus side answers with the error named
// "com.korvane.KorvaneDesigner2.Error.E" + the HRESULT in eight hexadecimal
// digits, the text as its message. A KvError of the model code becomes
// DISP_E_EXCEPTION with its text.
//
// The conversions follow the automation rules of VARIANT arguments: a value
// that does not convert fails with DISP_E_TYPEMISMATCH ("Type Mismatch" unless
// the caller gives its own text), a number out of range with DISP_E_OVERFLOW.
// Texts are read and written in the C locale.
#pragma once

#include "foundation/TextHelpers.h"
#include "platform/com/KvCom.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace automation {

struct ObjectPath {
    std::string path = "/";
    bool IsNull() const { return path == "/"; }
    bool operator==(const ObjectPath&) const = default;
};

// An array that a client passed where one value was expected (its elements
// are not kept: no member takes an array).
struct ArrayValue {
    std::size_t size = 0;
    bool operator==(const ArrayValue&) const = default;
};

using Value = std::variant<std::monostate, bool, std::int32_t, double, std::string, ObjectPath,
                           std::vector<ObjectPath>, std::int64_t, std::uint8_t, std::int16_t,
                           std::uint16_t, std::uint32_t, std::uint64_t, ArrayValue>;

// The optional arguments of a member, keyed by their names.
using Options = std::map<std::string, Value>;

class AutomationError : public std::runtime_error {
public:
    AutomationError(HRESULT hr, const std::string& text) : std::runtime_error(text), m_hr(hr) {}
    HRESULT Result() const { return m_hr; }
    std::string Text() const { return what(); }

private:
    HRESULT m_hr;
};

// A refusal or failure with DISP_E_EXCEPTION.
[[noreturn]] void Fail(const std::string& text);

// A chip's or CAM's name goes into file names, C identifiers and every view:
// a client's name longer than this is refused before any other check (a
// circuit file's is cut to it when the file is read).
inline constexpr std::size_t kMaxObjectNameLength = ::kMaxObjectNameLength;
void CheckNameLength(const std::string& name);

// "com.korvane.KorvaneDesigner2.Error.E80020009" for DISP_E_EXCEPTION.
std::string ErrorName(HRESULT hr);

inline bool IsEmpty(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}
// The text of a string value, else null.
const std::string* AsText(const Value& v);

std::int32_t ToInt32(const Value& v, const std::string& mismatchText = "Type Mismatch");
double ToDouble(const Value& v, const std::string& mismatchText = "Type Mismatch");
bool ToBool(const Value& v, const std::string& mismatchText = "Type Mismatch");
std::string ToText(const Value& v, const std::string& mismatchText = "Type Mismatch");

// The shortest text that reads back to the same double, C locale ("1.5", "0.001").
std::string FormatDouble(double value);
// Reads a whole text as a number in the C locale (blanks around it allowed).
bool ParseDouble(const std::string& text, double& value);

} // namespace automation
