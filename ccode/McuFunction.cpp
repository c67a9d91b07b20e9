/*
 * Parses the signatures of CAM functions and turns their marked bodies into plain C text.
 * Collecting passes scan the raw body for marked tokens and record the calls and components it
 * needs; a later pass replaces the tokens by output names and stores description, declaration and
 * body lines. Both work on the same raw body, which is never changed, so output can be prepared
 * again with other names. Calls within a CAM type are resolved through the shared function bank,
 * using the function's group.
 */
#include "ccode/McuFunction.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

#include "ccode/McuApi.h"
#include "ccode/McuApiTypes.h"
#include "ccode/McuFileCode.h"
#include "ccode/McuFunctionBank.h"
#include "ccode/McuGeneration.h"
#include "ccode/McuNameChecker.h"
#include "ccode/McuTokens.h"
#include "foundation/Singleton.h"

namespace {

const char* const kWhite = " \t\r\n\f\v";

std::string TrimStart(const std::string& s) {
    const std::size_t b = s.find_first_not_of(kWhite);
    return b == std::string::npos ? std::string() : s.substr(b);
}

// Text of nothing but white space gives an empty string.
std::string Trim(const std::string& s) {
    const std::string t = TrimStart(s);
    const std::size_t e = t.find_last_not_of(kWhite);
    return e == std::string::npos ? std::string() : t.substr(0, e + 1);
}

// Expects a piece that is already trimmed, or a trailing blank would be taken as the split point.
// "unsigned int *p" gives type "unsigned int" and name "*p"; "int * p" gives "int *" and "p".
McuMethod::Parameter SplitParameter(const std::string& piece) {
    const std::size_t blank = piece.find_last_of(" \t");
    if (blank == std::string::npos)
        return {piece, ""};
    return {Trim(piece.substr(0, blank)), TrimStart(piece.substr(blank + 1))};
}

// Whether the text uses the identifier cam.
bool UsesCam(const std::string& text) {
    for (std::size_t at = FindToken(text, "cam"); at != std::string::npos;
         at = FindToken(text, "cam", at + 1))
        if (at + 3 >= text.size() || !IsNameChar(text[at + 3]))
            return true;
    return false;
}

} // namespace

// ---- McuMethod --------------------------------------------------------------------

McuMethod::McuMethod(const std::string& written) {
    // Each step cuts off the part already read. "Foo(int a, char *p) : void;" gives the name
    // "Foo", the parameters "int a" and "char *p", and the return type "void". A failed parse
    // returns at once and keeps what was read so far, so the status has to be checked before the
    // other fields are used.
    std::string text = TrimStart(written);
    const std::size_t open = text.find('(');
    if (text.empty() || open == std::string::npos) {
        m_status = 1;
        return;
    }
    m_name = Trim(text.substr(0, open));
    if (m_name.empty()) {
        m_status = 2;
        return;
    }
    text = TrimStart(text.substr(open + 1));
    // The list ends at the first ")", so a parameter type cannot contain parentheses itself.
    const std::size_t close = text.find(')');
    if (text.empty() || close == std::string::npos) {
        m_status = 3;
        return;
    }
    std::string list = TrimStart(text.substr(0, close));
    for (;;) {
        const std::size_t comma = list.find(',');
        if (comma == std::string::npos) {
            // An empty list is valid: "Foo() : int" has no parameters.
            const std::string last = Trim(list);
            if (!last.empty())
                m_parameters.push_back(SplitParameter(last));
            break;
        }
        m_parameters.push_back(SplitParameter(Trim(list.substr(0, comma))));
        list = Trim(list.substr(comma + 1));
        // Catches a trailing comma, as in "Foo(int a,) : int"; the parameter before it is already
        // stored.
        if (list.empty()) {
            m_status = 5;
            return;
        }
    }
    text = TrimStart(text.substr(close + 1));
    const std::size_t colon = text.find(':');
    if (text.empty() || colon == std::string::npos) {
        m_status = 6;
        return;
    }
    std::string result = text.substr(colon + 1);
    // Removes every semicolon, not just a final one, so a return part of ";" alone ends as status
    // 7.
    std::erase(result, ';');
    m_returnType = Trim(result);
    m_status = m_returnType.empty() ? 7 : 0;
}

void McuMethod::GetParameter(int i, std::string& type, std::string& name) const {
    if (i < 0 || i >= GetParameterCount())
        throw std::out_of_range("McuMethod::GetParameter");
    type = m_parameters[static_cast<std::size_t>(i)].type;
    name = m_parameters[static_cast<std::size_t>(i)].name;
}

// ---- McuFunction ------------------------------------------------------------------

McuFunction::McuFunction(const McuMethod& method, const std::string& description,
                         const std::string& body, const std::string& group)
    : m_method(method), m_description(description), m_body(body), m_outputName(method.GetName()),
      m_group(group) {}

void McuFunction::CollectApiCalls(McuApi& api) {
    // Reset on each call, with no "already collected" flag, because the requirements go into the
    // library passed in, and each generation brings a new one.
    m_usesClockApi = false;
    for (std::size_t at = FindToken(m_body, "ApiCall::"); at != std::string::npos;
         at = FindToken(m_body, "ApiCall::", at + 1)) {
        const std::string name = NameAt(m_body, at + 9);
        // Looks for a "(" anywhere after the token, not directly behind the name. When there is
        // none, later tokens cannot have one either, so the scan can stop.
        if (m_body.find('(', at) == std::string::npos)
            break;
        api.RequireCall(name);
        const McuApiCall* call = api.FindCall(name).call;
        if (call && call->HasDependency(kCoreClockAPI))
            m_usesClockApi = true;
    }
}

void McuFunction::CollectInternalCalls() {
    if (m_internalCallsCollected)
        return;
    // One scan is enough because the body and group do not change after construction.
    m_internalCallsCollected = true;
    McuFunctionBank& bank = Singleton<McuFunctionBank>::Instance();
    for (std::size_t at = FindToken(m_body, "InternalCall::"); at != std::string::npos;
         at = FindToken(m_body, "InternalCall::", at + 1)) {
        if (m_body.find('(', at) == std::string::npos)
            break;
        McuFunction* f = bank.Find(m_group, NameAt(m_body, at + 14));
        // Unknown names are skipped, and a function called several times is listed once, in order
        // of first use.
        if (f &&
            std::find(m_internalCalls.begin(), m_internalCalls.end(), f) == m_internalCalls.end())
            m_internalCalls.push_back(f);
    }
}

void McuFunction::CollectComponents() {
    if (m_componentsCollected)
        return;
    m_componentsCollected = true;
    for (std::size_t at = FindToken(m_body, "Component::"); at != std::string::npos;
         at = FindToken(m_body, "Component::", at + 1))
        m_components.insert(NameAt(m_body, at + 11));
}

namespace {

struct CallExpansion {
    std::string outputName;
    std::string inserted; // goes one character after the output name (after its "(")
};

// Replaces token + name by the output name and inserts the argument text,
// left to right; names that resolve gives nothing for stay as written.
void ExpandCallTokens(
    std::string& text, const std::string& token,
    const std::function<std::optional<CallExpansion>(const std::string&)>& resolve) {
    // Everything before this position is finished. Each pass moves it forward, which guarantees
    // that the loop ends.
    std::size_t from = 0;
    for (std::size_t at = FindToken(text, token, from); at != std::string::npos;
         at = FindToken(text, token, from)) {
        const std::string name = NameAt(text, at + token.size());
        std::optional<CallExpansion> e = resolve(name);
        if (!e) {
            // Steps over the token only; otherwise the same unresolved token would be found again
            // without end.
            from = at + token.size();
            continue;
        }
        text.replace(at, token.size() + name.size(), e->outputName);
        from = at + e->outputName.size();
        if (!e->inserted.empty()) {
            // With "ApiCall::Foo(1)", output name "Bar" and insertion "cam, ", the text becomes
            // "Bar(1)" and the position 3. The insertion goes in at 4, giving "Bar(cam, 1)", and
            // the scan resumes at 9, so calls nested in the arguments are still expanded. The min
            // keeps insert in range when the name ends the text.
            const std::size_t insertAt = std::min(from + 1, text.size());
            text.insert(insertAt, e->inserted);
            from = insertAt + e->inserted.size();
        }
    }
}

} // namespace

void McuFunction::ExpandApiCalls(McuGeneration& generation, std::string& text) {
    McuApi& api = generation.api;
    ExpandCallTokens(text,
                     "ApiCall::", [&](const std::string& name) -> std::optional<CallExpansion> {
                         const McuApiCall* call = api.FindCall(name).call;
                         if (!call)
                             return std::nullopt;
                         // Sets the flag but never clears it, so a clock call in the description
                         // counts too, although CollectApiCalls reads only the body.
                         if (call->HasDependency(kCoreClockAPI))
                             m_usesClockApi = true;
                         CallExpansion e{generation.names.GetName(name, 1), ""};
                         if (call->GetProperties().Has(McuApiProperties::kCAMInstanceFunction))
                             e.inserted = "cam, ";
                         return e;
                     });
}

void McuFunction::ExpandInternalCalls(const McuNameChecker& names, std::string& text) const {
    McuFunctionBank& bank = Singleton<McuFunctionBank>::Instance();
    ExpandCallTokens(
        text, "InternalCall::", [&](const std::string& name) -> std::optional<CallExpansion> {
            const McuFunction* f = bank.Find(m_group, name);
            if (!f)
                return std::nullopt;
            // The comma is added only when the called function has parameters of its own: "F(cam,
            // x)" but "G(cam)".
            return CallExpansion{names.GetName(f->GetOutputName(), 0),
                                 f->GetParameterCount() > 0 ? "cam, " : "cam"};
        });
}

// Takes the text by value and edits that copy, so the stored description and body keep their
// tokens.
std::string McuFunction::Translate(McuGeneration& generation, std::string text,
                                   const McuFileType& type) {
    ExpandApiCalls(generation, text);
    ExpandInternalCalls(generation.names, text);
    ReplaceTokens(text, "Component::", [&](const std::string& name) -> std::optional<std::string> {
        return type.GetComponentName(name);
    });
    generation.dataTypes.ExpandTokens(text);
    generation.enumerations.ExpandTokens(text);
    return text;
}

void McuFunction::PrepareOutput(McuGeneration& generation, const McuFileType& type) {
    m_outputDescription = Translate(generation, m_description, type);
    // Built with the "DataType::" token still in it and translated afterwards, so parameter types
    // may hold tokens as well. "Foo(int a) : void" starts as "void Foo(DataType::CAM cam, int a)".
    std::string declaration =
        GetReturnType() + " " + generation.names.GetName(m_outputName, 0) + "(DataType::CAM cam";
    for (const McuMethod::Parameter& p : m_method.GetParameters())
        declaration += ", " + p.type + " " + p.name;
    declaration += ")";
    m_declaration = Translate(generation, declaration, type);
    const std::string body = Translate(generation, m_body, type);
    m_bodyLines = SplitCodeLines(body);
    // Every CAM function takes the instance; a body that does not use it says
    // so, or a compiler warns of an unused parameter.
    if (!UsesCam(body))
        m_bodyLines.insert(m_bodyLines.begin(), "(void) cam;");
}
