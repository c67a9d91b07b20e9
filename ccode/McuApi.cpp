/*
 * Parses a library of C function templates and turns the calls a generation needs into output
 * text. The library text is cut into groups and the groups into calls, and each call separates its
 * markers, comment, declaration and body. Output conditions decide whether a call is included, and
 * expansion resolves its conditional blocks and replaces type, enumeration, data and call tokens.
 * Rewriting one call can require others, so expansion runs in passes until a pass adds nothing.
 * Names, options, requirements and dependencies live in the shared McuGeneration, so parsing and
 * name registration belong before expansion, and collecting dependencies after it.
 */
#include "ccode/McuApi.h"

#include "ccode/McuApiTypes.h"
#include "ccode/McuFileCode.h"
#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuGeneration.h"
#include "ccode/McuNameChecker.h"
#include "ccode/McuTokens.h"
#include "circuit/ChipManager.h"
#include "foundation/Singleton.h"

namespace {

// The position of a name is its condition type, so order and count must match the enumeration up
// to kUnknownCondition; the lookup loop runs to that bound.
const char* const kConditionNames[] = {"AutoGrowEnabled",  "PrimaryConfigEnabled",
                                       "ReconfigEnabled",  "CRC16Enabled",
                                       "FastCRC16Enabled", "ClockFunctionsEnabled"};
// Indexed by dependency kind in the same way, with kUnknownDependency as the bound.
const char* const kDependencyNames[] = {"CoreClockAPI", "IOMuxPadAPI", "CabFromCAM",
                                        "CabClockSelect"};

std::string Trim(const std::string& text) {
    const char* ws = " \t\r\n\f\v";
    const std::size_t b = text.find_first_not_of(ws);
    // Blank text has no first character to start from, and substr would throw on npos.
    if (b == std::string::npos)
        return {};
    return text.substr(b, text.find_last_not_of(ws) - b + 1);
}

// Leading blanks stay, so the first line of a body keeps its indentation.
std::string TrimEnd(const std::string& text) {
    const std::size_t e = text.find_last_not_of(" \t\r\n\f\v");
    return e == std::string::npos ? std::string() : text.substr(0, e + 1);
}

// Takes every "marker name]" out of the text, first to last; returns the names.
std::vector<std::string> TakeMarkers(std::string& text, const std::string& marker) {
    std::vector<std::string> names;
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        const std::size_t close = text.find(']', at + marker.size());
        if (close == std::string::npos)
            break; // a defect of the template: the rest stays as it is
        names.push_back(text.substr(at + marker.size(), close - at - marker.size()));
        // The search resumes at the same position because the text has closed up:
        // "a//ApiProperty[X]b" yields "X" and leaves "ab". A line feed after the marker stays.
        text.erase(at, close + 1 - at);
    }
    return names;
}

} // namespace

// ---- Conditions -----------------------------------------------------------------

bool EvaluateMcuCondition(const McuGeneration& generation, int type) {
    McuFileCodeOptions& options = generation.options; // its maps drop removed chips
    switch (type) {
    case kAutoGrowEnabled:
        for (const auto& [id, settings] : options.GetReconfigMap())
            if (settings.dynamicGrow)
                return true;
        return false;
    case kPrimaryConfigEnabled:
        for (const auto& [id, on] : options.GetPrimaryMap())
            if (on)
                return true;
        return false;
    case kReconfigEnabled:
        for (McuFileChip* c : generation.model.GetChips())
            if (c->HasModules())
                return true;
        return false;
    case kCRC16Enabled:
        // The speed-optimized mode satisfies this condition as well as the fast one.
        return options.GetCrc16Mode() != kCrc16None;
    case kFastCRC16Enabled:
        return options.GetCrc16Mode() == kCrc16SpeedOptimized;
    case kClockFunctionsEnabled: {
        const ChipManager& chips = Singleton<ChipManager>::Instance();
        for (const auto& [id, on] : options.GetClocksMap()) {
            const chip* c = chips.FindChipById(id);
            // A clock setting counts only while its id still finds a chip and that chip is
            // dynamic.
            if (on && c && c->IsDynamic())
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Keeps a pointer to the owner instead of its name, because McuApiCall::Parse creates the
// conditions before it has read the name. A name that matches nothing leaves the type at
// kUnknownCondition.
McuApiOutputCondition::McuApiOutputCondition(const std::string& written, const McuApiCall* owner)
    : McuApiCondition(kUnknownCondition), m_owner(owner) {
    std::string name = written;
    // The sign must be read before the next line removes it. Every '!' goes, so "!!X" negates
    // once, like "!X".
    m_negate = !name.empty() && name[0] == '!';
    std::erase(name, '!');
    if (name == "RequiredByCAM") {
        m_mode = 1;
        return;
    }
    for (int t = 0; t < kUnknownCondition; ++t)
        if (name == kConditionNames[t])
            m_type = t;
}

bool McuApiOutputCondition::Evaluate(const McuGeneration& generation) const {
    const bool value = m_mode == 1 ? generation.api.IsRequiredByCam(m_owner->GetName())
                                   : McuApiCondition::Evaluate(generation);
    return m_negate ? !value : value;
}

McuApiDependency McuApiDependency::FromName(const std::string& name) {
    McuApiDependency d;
    for (int k = 0; k < kUnknownDependency; ++k)
        if (name == kDependencyNames[k])
            d.kind = k;
    return d;
}

// ---- A call -----------------------------------------------------------------------

void McuApiCall::Parse(std::string text) {
    // Markers come out of the whole text first; otherwise they would be lost with the text before
    // the comment or end up in the declaration or body.
    for (const std::string& name : TakeMarkers(text, "//ApiOutputCondition["))
        m_outputConditions.push_back(std::make_unique<McuApiOutputCondition>(name, this));
    for (const std::string& name : TakeMarkers(text, "//ApiProperty["))
        if (name == "CAMInstanceFunction")
            m_properties.kinds.insert(McuApiProperties::kCAMInstanceFunction);
    for (const std::string& name : TakeMarkers(text, "//ApiDependency["))
        m_dependencies.push_back(McuApiDependency::FromName(name));

    // The first comment pair is taken as the call's description and everything up to its end is
    // dropped, so it has to stand before the declaration.
    const std::size_t open = text.find("/*");
    const std::size_t close = text.find("*/");
    if (open != std::string::npos && close != std::string::npos && close > open) {
        m_comment = Trim(text.substr(open + 2, close - open - 2));
        text.erase(0, close + 2);
    }
    // In "void Foo(int a)" the parenthesis is at 8 and the last blank before it at 4, so the name
    // is "Foo" and the text becomes "void ApiCall::Foo(int a)". With the token, the declaration
    // gets its output name by the same lookup as the places that call it. No blank may stand
    // between name and parenthesis.
    const std::size_t paren = text.find('(');
    if (paren != std::string::npos) {
        const std::size_t blank = text.find_last_of(" \t\n", paren);
        const std::size_t start = blank == std::string::npos ? 0 : blank + 1;
        m_name = text.substr(start, paren - start);
        text.insert(start, "ApiCall::");
    }
    // The first closing parenthesis ends the declaration, so the parameter list can't contain
    // parentheses of its own.
    const std::size_t end = text.find(')');
    m_declaration = Trim(text.substr(0, end == std::string::npos ? text.size() : end + 1));
    text.erase(0, end == std::string::npos ? text.size() : end + 1);
    // Removes the opening brace together with the line feed expected right after it.
    const std::size_t brace = text.find('{');
    if (brace != std::string::npos)
        text.erase(0, brace + 2);
    const std::size_t last = text.rfind('}');
    if (last != std::string::npos)
        text.erase(last, 1);
    // The body ends with exactly one line feed, whatever blanks stood before the closing brace.
    m_body = TrimEnd(text) + "\n";
}

std::string McuApiCall::Rewrite(std::string text) const {
    // 1. Conditional blocks, outermost first; blocks nest.
    const std::string begin = "//ApiBeginCondition[", end = "//ApiEndCondition\n";
    // Each round searches from the start again, so blocks nested in a kept block get their turn. A
    // begin marker without its end stops the loop and stays in the text.
    for (std::size_t b = text.find(begin); b != std::string::npos; b = text.find(begin)) {
        const std::size_t nameEnd = text.find("]\n", b + begin.size());
        if (nameEnd == std::string::npos)
            break;
        const std::string name = text.substr(b + begin.size(), nameEnd - b - begin.size());
        const std::size_t afterBegin = nameEnd + 2;
        std::size_t e = text.find(end, afterBegin);
        // Each begin marker found before the current end moves that end one further. For begin A,
        // begin B, end B, end A, the search starts with the end of B, meets begin B before it and
        // moves on to the end of A.
        for (std::size_t inner = text.find(begin, afterBegin);
             e != std::string::npos && inner != std::string::npos && inner < e;
             inner = text.find(begin, inner + begin.size()))
            e = text.find(end, e + end.size());
        if (e == std::string::npos)
            break;
        if (McuApiOutputCondition(name, this).Evaluate(m_generation)) {
            // The later marker goes first so that the positions of the earlier one stay valid.
            text.erase(e, end.size());
            text.erase(b, afterBegin - b);
        } else {
            // Nested blocks go unevaluated. As this happens before step 4, calls named only in a
            // dropped block are not required.
            text.erase(b, e + end.size() - b);
        }
    }
    // 2. Types and enumerations.
    m_generation.dataTypes.ExpandTokens(text);
    m_generation.enumerations.ExpandTokens(text);
    McuNameChecker& names = m_generation.names;
    // 3. Data names.
    ReplaceTokens(text, "ApiData::", [&](const std::string& name) -> std::optional<std::string> {
        return names.GetName(name, 1);
    });
    // 4. Calls: each one named is required (not by its own name).
    ReplaceTokens(text, "ApiCall::", [&](const std::string& name) -> std::optional<std::string> {
        // The declaration carries the call's own token, so without this test expanding a call
        // would require itself.
        if (name != m_name)
            m_generation.api.RequireCall(name);
        return names.GetName(name, 1);
    });
    return text;
}

// The three parts are rewritten separately, so a conditional block must begin and end within one
// part. The parsed originals stay unchanged.
void McuApiCall::Expand() {
    m_expandedDeclaration = Rewrite(m_declaration);
    m_expandedComment = Rewrite(m_comment);
    m_bodyLines = SplitCodeLines(Rewrite(m_body));
}

// All conditions must hold; a call without conditions is always included. The answer is worked out
// anew each time, as it can change while calls are expanded.
bool McuApiCall::IsIncluded() const {
    for (const auto& c : m_outputConditions)
        if (!c->Evaluate(m_generation))
            return false;
    return true;
}

bool McuApiCall::HasDependency(int kind) const {
    for (const McuApiDependency& d : m_dependencies)
        if (d.kind == kind)
            return true;
    return false;
}

void McuApiCall::AddDependencies() const {
    for (const McuApiDependency& d : m_dependencies)
        m_generation.dependencies.Add(d.kind);
}

// ---- A group ----------------------------------------------------------------------

void McuApiCallGroup::Parse(std::string text) {
    // The group name stands in the first angle brackets. Text up to the first '>' is dropped, so
    // the name has to come before any function.
    const std::size_t lt = text.find('<'), gt = text.find('>');
    if (lt != std::string::npos && gt != std::string::npos && gt > lt)
        m_name = text.substr(lt + 1, gt - lt - 1);
    if (gt != std::string::npos)
        text.erase(0, gt + 1);
    const std::string begin = "//BEGINFUNCTION", end = "//ENDFUNCTION";
    for (std::size_t b = text.find(begin); b != std::string::npos; b = text.find(begin)) {
        const std::size_t e = text.find(end, b + begin.size());
        if (e == std::string::npos)
            break;
        // The call is created on the heap before parsing because its conditions keep its address;
        // moving the pointer into the list doesn't change that address.
        auto call = std::make_unique<McuApiCall>(m_generation);
        call->Parse(text.substr(b + begin.size(), e - b - begin.size()));
        m_calls.push_back(std::move(call));
        text.erase(0, e + end.size());
    }
}

bool McuApiCallGroup::AnyIncluded() const {
    for (const auto& call : m_calls)
        if (call->IsIncluded())
            return true;
    return false;
}

// Compares the name written in the template, not the output name.
McuApiCall* McuApiCallGroup::Contains(const std::string& name) const {
    for (const auto& call : m_calls)
        if (call->GetName() == name)
            return call.get();
    return nullptr;
}

// ---- The library ------------------------------------------------------------------

McuApi::McuApi(McuGeneration& generation) : m_generation(generation) {
    ParseLibrary(McuLibraryTemplate());
}

void McuApi::ParseLibrary(std::string text) {
    // The expanded set holds plain pointers to calls the groups own, so it must be emptied along
    // with them.
    m_groups.clear();
    m_required.clear();
    m_expanded.clear();
    // Later parsing counts on single line feeds: the condition markers are matched with "\n"
    // directly after them, and one character is skipped after the opening brace.
    std::erase(text, '\r');
    const std::string begin = "//BEGINGROUP", end = "//ENDGROUP";
    for (std::size_t b = text.find(begin); b != std::string::npos; b = text.find(begin)) {
        const std::size_t e = text.find(end, b + begin.size());
        if (e == std::string::npos)
            break;
        auto group = std::make_unique<McuApiCallGroup>(m_generation);
        group->Parse(text.substr(b + begin.size(), e - b - begin.size()));
        m_groups.push_back(std::move(group));
        text.erase(b, e + end.size() - b);
    }
}

// The first group that has the name wins; an unknown name gives an empty result. The groups own
// the call, so the pointer lasts until the library is parsed again.
McuApi::Found McuApi::FindCall(const std::string& name) const {
    for (const auto& group : m_groups)
        if (McuApiCall* call = group->Contains(name))
            return {call, group->GetName()};
    return {};
}

const std::vector<std::string>& McuApi::DataNames() {
    static const std::vector<std::string> names = {
        "apiSynchByte",
        "apiInvalid",
        "apiAddress1",
        "apiChipCount",
        "apiCAMCount",
        "apiChipFromCAM",
        "apiPrimaryConfigData",
        "apiPrimaryConfigInfo",
        "apiReconfigData",
        "apiReconfigInfo",
        "apiReconfigBuffer",
        "apiActiveIOMuxPad",
        "apiCRCTable",
        "apiCabFromCAM",
        "apiCabClockSelect",
        "apiCAMComponentData",
        "apiCapacitor",
        "apiComparator",
        "apiSwitch",
        "apiIOCell",
        "apiMasterClockData",
        "apiClockDivisorData",
        "apiCAMClockToChipClock",
        "apiCAMClockToNimbChipClock",
        "apiClockPowerByte",
    };
    return names;
}

void McuApi::RegisterDataNames() {
    for (const std::string& name : DataNames())
        m_generation.names.MakeOutputName(name, 1, true);
}

// Registers every call, included or not, as inclusion is settled only during expansion.
void McuApi::RegisterCallNames() {
    for (const auto& group : m_groups)
        for (const auto& call : group->GetCalls())
            m_generation.names.MakeOutputName(call->GetName(), 1, true);
}

void McuApi::ExpandCalls() {
    // A call in an early group may be passed over and then required by a later one; the next pass
    // picks it up. Each pass but the last expands at least one new call, and none is expanded
    // twice, so the loop ends.
    for (bool pulledIn = true; pulledIn;) {
        pulledIn = false;
        for (const auto& group : m_groups)
            for (const auto& call : group->GetCalls())
                if (!m_expanded.count(call.get()) && call->IsIncluded()) {
                    call->Expand();
                    m_expanded.insert(call.get());
                    pulledIn = true;
                }
    }
}

// Tests inclusion afresh instead of using the expanded set. It has to follow ExpandCalls to see
// the calls that expansion pulled in.
void McuApi::CollectDependencies() {
    for (const auto& group : m_groups)
        for (const auto& call : group->GetCalls())
            if (call->IsIncluded())
                call->AddDependencies();
}
