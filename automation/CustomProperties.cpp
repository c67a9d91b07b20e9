/*
 * Keeps named, typed values in collections, exposes those collections to automation clients, and
 * stores them as a text block inside the circuit file. A save turns each collection into counted
 * lines of escaped name, escaped value and type code, wrapped in tags for the application, a chip
 * or a CAM. A load finds the block between its two keywords, cuts out the tagged parts one by one,
 * matches each to a live object by name and feeds its body to that object's collection. The
 * escaping and the type codes form a contract between the two directions, so a change on one side
 * needs its counterpart on the other.
 */
#include "automation/CustomProperties.h"

#include "automation/Objects.h"
#include "cam/CAMg.h"
#include "circuit/chip.h"
#include "foundation/Keywords.h"
#include "foundation/ip_parse.h"
#include "foundation/Singleton.h"

#include <cstdio>
#include <cstdlib>

namespace automation {

// --- values -------------------------------------------------------------------------------

void CheckPropertyValue(const Value& value) {
    if (std::holds_alternative<ObjectPath>(value))
        Fail("Invalid property type: 'value' cannot be a COM interface.");
    if (std::holds_alternative<std::vector<ObjectPath>>(value) ||
        std::holds_alternative<ArrayValue>(value))
        Fail("Invalid property type: 'value' cannot be an array.");
}

// The codes go into the saved file and select the conversion in PropertyValueFromText, so both
// functions must change together. A type without its own branch gets 8, the string code, and
// therefore comes back as text.
int PropertyTypeCode(const Value& value) {
    return std::visit(
        [](const auto& x) -> int {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return 0;
            else if constexpr (std::is_same_v<T, std::int16_t>)
                return 2;
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return 3;
            else if constexpr (std::is_same_v<T, double>)
                return 5;
            else if constexpr (std::is_same_v<T, std::string>)
                return 8;
            else if constexpr (std::is_same_v<T, bool>)
                return 11;
            else if constexpr (std::is_same_v<T, std::uint8_t>)
                return 17;
            else if constexpr (std::is_same_v<T, std::uint16_t>)
                return 18;
            else if constexpr (std::is_same_v<T, std::uint32_t>)
                return 19;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return 20;
            else if constexpr (std::is_same_v<T, std::uint64_t>)
                return 21;
            else
                return 8;
        },
        value);
}

std::string PropertyValueText(const Value& value) {
    return ToText(value);
}

// Rebuilds a value from its saved text and code. Text that doesn't fit the code is kept as a
// string instead of being dropped: "abc" with code 3 becomes the string "abc". Code 0 ignores the
// text, and a code not listed here also yields a string.
Value PropertyValueFromText(const std::string& text, int typeCode) {
    double d = 0;
    const bool number = ParseDouble(text, d);
    switch (typeCode) {
    case 0:
        return Value();
    case 5:
        return number ? Value(d) : Value(text);
    case 11:
        // Only these exact spellings are taken as words; other text must be a number, where
        // nonzero means true, so "1" gives true and "0" gives false.
        if (text == "True" || text == "False")
            return Value(text == "True");
        return number ? Value(d != 0) : Value(text);
    case 2:
    case 3:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: {
        char* end = nullptr;
        const long long n = std::strtoll(text.c_str(), &end, 10);
        // strtoll stops at the first character it can't use, so an end pointer short of the
        // terminator means trailing text: "12a" stays a string. The empty test is needed because
        // strtoll also stops at the terminator for "".
        if (text.empty() || *end != '\0')
            return Value(text);
        switch (typeCode) {
        case 2:
            return Value(static_cast<std::int16_t>(n));
        case 3:
            return Value(static_cast<std::int32_t>(n));
        case 17:
            return Value(static_cast<std::uint8_t>(n));
        case 18:
            return Value(static_cast<std::uint16_t>(n));
        case 19:
            return Value(static_cast<std::uint32_t>(n));
        case 20:
            return Value(static_cast<std::int64_t>(n));
        default:
            // Parsed again as unsigned because strtoll stops at 9223372036854775807;
            // 18446744073709551615 would otherwise lose its value. The first parse still serves to
            // validate the text.
            return Value(static_cast<std::uint64_t>(std::strtoull(text.c_str(), nullptr, 10)));
        }
    }
    default:
        return Value(text);
    }
}

// Makes a text fit to be one field of a saved line, where a space separates fields and a newline
// ends the record. "a b%" becomes "a%20b%25"; the percent sign itself must be escaped or the
// reverse step would be ambiguous.
std::string EscapePropertyText(const std::string& text) {
    std::string out;
    // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative, pass
    // the test against ' ' and be escaped too. As it is, they are copied unchanged.
    for (unsigned char c : text) {
        if (c <= ' ' || c == '%' || c == 0x7F) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string UnescapePropertyText(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A percent sign without two hex digits after it is copied literally, so "50%" survives as
        // it stands. The length test comes first and keeps both look-ahead reads inside the text.
        if (text[i] == '%' && i + 2 < text.size() &&
            hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// --- ICustomProperties -------------------------------------------------------------------

CustomPropertiesObject::CustomPropertiesObject(AutomationServer& server, AutoObject& owner)
    : CollectionObject(server, Spec()), m_owner(owner) {}

std::vector<AutoObject*> CustomPropertiesObject::Items() {
    return {m_items.begin(), m_items.end()};
}

// Linear search with an exact, case-sensitive comparison; if a name occurs twice, the earliest
// entry wins.
CustomPropertyObject* CustomPropertiesObject::Find(const std::string& name) const {
    for (CustomPropertyObject* p : m_items)
        if (p->Name() == name)
            return p;
    return nullptr;
}

// Checks neither the value nor whether the name is taken; callers that need those rules must apply
// them first, as Add and SetItem do.
CustomPropertyObject* CustomPropertiesObject::Append(const std::string& name, const Value& value) {
    CustomPropertyObject* p = Server().Make<CustomPropertyObject>("CustomProperty", *this, name, value);
    m_items.push_back(p);
    Own(p);
    return p;
}

void CustomPropertiesObject::Remove(const std::string& name) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if ((*it)->Name() == name) {
            // Disconnected while the iterator is still valid, since erase invalidates it. That is
            // also why the loop returns at once. A name that isn't found is silently ignored.
            Server().Disconnect(*it);
            m_items.erase(it);
            return;
        }
}

void CustomPropertiesObject::Clear() {
    for (CustomPropertyObject* p : m_items)
        Server().Disconnect(p);
    m_items.clear();
}

// The first line holds the count, then comes one line per property in collection order. A single
// property "My Key" holding the 32-bit integer 5 gives "1", then "My%20Key 5 3".
std::string CustomPropertiesObject::Serialize() const {
    std::string text = std::to_string(m_items.size()) + "\n";
    for (const CustomPropertyObject* p : m_items)
        text += EscapePropertyText(p->Name()) + " " +
                EscapePropertyText(PropertyValueText(p->GetValue())) + " " +
                std::to_string(PropertyTypeCode(p->GetValue())) + "\n";
    return text;
}

// Appends to what the collection already holds; it neither clears it nor looks for existing names.
// Malformed lines are skipped one at a time, so one bad record doesn't stop the rest.
void CustomPropertiesObject::Deserialize(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With no final newline, end becomes the text size and start goes one past it, which ends the
    // loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines are dropped here, so they don't use up the count below.
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty())
        return;
    const int count = std::atoi(lines.front().c_str());
    // Stops at the stated count or at the last line, whichever comes first. A skipped line still
    // counts, and a first line that isn't a number reads as 0 and loads nothing.
    for (std::size_t i = 1; i < lines.size() && static_cast<int>(i) <= count; ++i) {
        const std::string& line = lines[i];
        const std::size_t a = line.find(' ');
        const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        // A record has exactly two spaces, since those inside a name or value were escaped. In
        // "My%20Key 5 3" they sit at 8 and 10, so the value is the one character at 9. An empty
        // value leaves two adjacent spaces and is still accepted.
        if (b == std::string::npos || line.find(' ', b + 1) != std::string::npos)
            continue;
        const std::string name = UnescapePropertyText(line.substr(0, a));
        const std::string value = UnescapePropertyText(line.substr(a + 1, b - a - 1));
        const std::string type = line.substr(b + 1);
        char* endOfNumber = nullptr;
        const long code = std::strtol(type.c_str(), &endOfNumber, 10);
        if (type.empty() || *endOfNumber != '\0')
            continue;
        Append(name, PropertyValueFromText(value, static_cast<int>(code)));
    }
}

const InterfaceSpec& CustomPropertiesObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICustomProperties");
        SpecBuilder<CustomPropertiesObject> b(s);
        // Reading has a side effect: an unknown name is added with an empty value, so it then
        // counts as a member and is saved with the rest.
        b.Method("Item", {{"Name", "s"}}, "v", [](auto& o, const CallArgs& a) {
            const std::string name = ToText(a[0]);
            CustomPropertyObject* p = o.Find(name);
            if (!p)
                p = o.Append(name, Value());
            return p->GetValue();
        });
        b.Method("SetItem", {{"Name", "s"}, {"value", "v"}}, "", [](auto& o, const CallArgs& a) {
            // Checked before the lookup because the branch for a new name goes straight to Append,
            // which accepts any value.
            CheckPropertyValue(a[1]);
            const std::string name = ToText(a[0]);
            if (CustomPropertyObject* p = o.Find(name))
                p->SetValue(a[1]);
            else
                o.Append(name, a[1]);
            return Value();
        });
        AddItemsMember(b);
        b.Get("Count", "i", [](auto& o) { return Value(static_cast<std::int32_t>(o.Items().size())); });
        b.Method("Add", {{"Name", "s"}, {"Value", "v"}}, "", [](auto& o, const CallArgs& a) {
            const std::string name = ToText(a[0]);
            // Unlike SetItem, an existing name is an error here, and it is reported before an
            // unsuitable value is. The code relies on Fail not returning.
            if (o.Find(name))
                Fail("Property \"" + name + "\" already exists in the collection.");
            CheckPropertyValue(a[1]);
            o.Append(name, a[1]);
            return Value();
        });
        b.Method("Remove", {{"Name", "s"}}, "", [](auto& o, const CallArgs& a) {
            o.Remove(ToText(a[0]));
            return Value();
        });
        b.Method("Contains", {{"Name", "s"}}, "b", [](auto& o, const CallArgs& a) {
            return Value(o.Find(ToText(a[0])) != nullptr);
        });
        b.Method("Clear", {}, "", [](auto& o, const CallArgs&) {
            o.Clear();
            return Value();
        });
        b.Method("GetAt", {{"itemIndex", "i"}}, "o", [](auto& o, const CallArgs& a) {
            const std::int32_t i = ToInt32(a[0]);
            const std::vector<AutoObject*> items = o.Items();
            // Indexes start at 0. The signed comparison rejects negatives before the cast to
            // size_t could turn them into huge positions.
            if (i < 0 || i >= static_cast<std::int32_t>(items.size()))
                Fail("Index out of range.");
            return Value(items[static_cast<std::size_t>(i)]->Ref());
        });
        return s;
    }();
    return spec;
}

// --- ICustomProperty ---------------------------------------------------------------------

CustomPropertyObject::CustomPropertyObject(AutomationServer& server,
                                           CustomPropertiesObject& owner, const std::string& name,
                                           const Value& value)
    : AutoObject(server, Spec()), m_owner(owner), m_name(name), m_value(value) {}

// Repeats the check so that writes through the Value property, which come directly here, obey the
// same rule as Add and SetItem.
void CustomPropertyObject::SetValue(const Value& value) {
    CheckPropertyValue(value);
    m_value = value;
}

const InterfaceSpec& CustomPropertyObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICustomProperty");
        SpecBuilder<CustomPropertyObject> b(s);
        b.Get("Name", "s", [](auto& o) { return Value(o.Name()); });
        b.GetPut(
            "Value", "v", [](auto& o) { return o.GetValue(); },
            [](auto& o, const Value& v) { o.SetValue(v); });
        return s;
    }();
    return spec;
}

// --- the circuit file's block ------------------------------------------------------------

void AutomationBlock::SaveToLines(LineArray& lines) {
    ip_parse parser;
    // Splits serialized text into separate entries, each keeping its newline.
    auto add = [&lines](const std::string& text) {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            // For a last piece without a newline, end is its final character: "ab" gives end 1, so
            // two characters are taken and start reaches the size, ending the loop.
            if (end == std::string::npos)
                end = text.size() - 1;
            lines.push_back(text.substr(start, end - start + 1));
            start = end + 1;
        }
    };
    lines.push_back(parser.GetKeywordText(kw::BEGIN_AUTOMATION_SAVE) + "\n");
    lines.push_back("<IApplication>\n");
    // Written even when empty, as a count of 0, whereas chips and CAMs without properties are left
    // out.
    add(m_server.Root().properties->Serialize());
    lines.push_back("</IApplication>\n");
    for (ChipObject* c : m_server.ChipObjects()) {
        if (c->properties->Empty())
            continue;
        lines.push_back("<IChip name='" + c->Chip().GetName() + "'>\n");
        add(c->properties->Serialize());
        lines.push_back("</IChip>\n");
    }
    const CAMManager& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it) {
        CamObject* o = m_server.ObjectOf(*it);
        if (!o || o->properties->Empty())
            continue;
        // An owner that is missing or isn't a chip gives a null pointer and is saved as an empty
        // parentChip, which the load uses to tell such CAMs from those in a chip.
        chip* owner = dynamic_cast<chip*>((*it)->GetOwner());
        lines.push_back("<ICam name='" + (*it)->GetUserVisibleInstanceName() + "' parentChip='" +
                        (owner ? owner->GetName() : std::string()) + "'>\n");
        add(o->properties->Serialize());
        lines.push_back("</ICam>\n");
    }
    lines.push_back(parser.GetKeywordText(kw::END_AUTOMATION_SAVE) + "\n");
    lines.push_back("\n");
    lines.push_back("//--------------------------------------------------------\n");
}

namespace {

// Cuts the part from the opening tag to the end of the closing line out of the
// text; the header line and the body between it and the closing tag.
bool TakePart(std::string& text, const std::string& open, const std::string& close,
              std::string& header, std::string& body) {
    const std::size_t start = text.find(open);
    const std::size_t end = text.find(close);
    // On false, text, header and body are untouched, which is what ends the callers' loops.
    if (start == std::string::npos || end == std::string::npos || end < start)
        return false;
    const std::size_t headerEnd = text.find('\n', start);
    header = text.substr(start, headerEnd - start);
    // With no newline after the tag, headerEnd is npos, which is never less than end, so the body
    // is empty.
    body = headerEnd < end ? text.substr(headerEnd + 1, end - headerEnd - 1) : std::string();
    // Removing the part is what lets a loop make progress: the next search finds the following
    // part instead of this one.
    text.erase(start, end + close.size() - start);
    return true;
}

// The text after the first quote at or after from, up to the end marker (a name may hold a
// quote: "<IChip name='Bob's'>" names Bob's); from is moved past the marker.
std::string Between(const std::string& header, std::size_t& from, const std::string& end) {
    const std::size_t first = header.find('\'', from);
    if (first == std::string::npos)
        return {};
    const std::size_t last = header.find(end, first + 1);
    if (last == std::string::npos)
        return {};
    // Lets successive calls walk one header. In "<ICam name='A' parentChip='U1'>" the first call
    // ends after "parentChip", so the next quote found opens U1. If nothing is found, from stays
    // where it was.
    from = last + end.size();
    return header.substr(first + 1, last - first - 1);
}

} // namespace

// Needs both keywords: if either is absent, position and all collections stay as they were.
// Otherwise position ends up just after the closing keyword, whether or not any part matched an
// object.
void AutomationBlock::LoadFromLines(const LineArray& lines, int& position) {
    ip_parse parser;
    const int count = static_cast<int>(lines.size());
    int open = std::max(position, 0);
    while (open < count &&
           parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(open)]) !=
               kw::BEGIN_AUTOMATION_SAVE)
        ++open;
    int close = open + 1;
    while (close < count && parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(close)]) !=
                                kw::END_AUTOMATION_SAVE)
        ++close;
    if (open >= count || close >= count)
        return;
    std::string text;
    for (int i = open + 1; i < close; ++i) {
        std::string line = lines[static_cast<std::size_t>(i)];
        // The tags searched for below include their newline, so lines that arrive without one must
        // get it back or no closing tag would match.
        if (line.empty() || line.back() != '\n')
            line += '\n';
        text += line;
    }
    position = close + 1;
    std::string header, body;
    if (TakePart(text, "<IApplication>\n", "</IApplication>\n", header, body))
        m_server.Root().properties->Deserialize(body);
    while (TakePart(text, "<IChip", "</IChip>\n", header, body)) {
        std::size_t at = 0;
        const std::string name = Between(header, at, "'>");
        // The first chip with the name takes the properties. If none has it, the part has already
        // been cut from the text and its properties are dropped.
        for (ChipObject* c : m_server.ChipObjects())
            if (c->Chip().GetName() == name) {
                c->properties->Deserialize(body);
                break;
            }
    }
    while (TakePart(text, "<ICam", "</ICam>\n", header, body)) {
        std::size_t at = 0;
        const std::string name = Between(header, at, "' parentChip");
        const std::string chipName = Between(header, at, "'>");
        // The CAM among those of the chip of that name, or among the CAMs in no chip when no
        // chip has the name.
        const chip* holder = nullptr;
        // An empty chipName leaves holder null without matching a chip, even one whose own name is
        // empty.
        for (ChipObject* c : m_server.ChipObjects())
            if (!chipName.empty() && c->Chip().GetName() == chipName) {
                holder = &c->Chip();
                break;
            }
        for (CamObject* o : m_server.CamObjects()) {
            // Name alone isn't enough, as CAMs in different chips may share one. For a CAM outside
            // any chip the cast gives null, which equals a null holder.
            if (o->Cam().GetUserVisibleInstanceName() == name &&
                dynamic_cast<const chip*>(o->Cam().GetOwner()) == holder) {
                o->properties->Deserialize(body);
                break;
            }
        }
    }
}

void AutomationBlock::Reset() {
    m_server.ResetCircuitData();
}

} // namespace automation
