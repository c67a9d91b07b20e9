/*
 * Looks up interface members, renders them as introspection XML and as reference text, and
 * resolves items of collections. Both renderings walk the same member list in order, so a member
 * added through SpecBuilder appears in each at the same position. Item relies on the concrete
 * collection's Items, KnowsNames and ByName for its answer.
 */
#include "automation/AutoObject.h"

#include "automation/AutomationServer.h"

namespace automation {

// The pointer refers into options, so it is valid only as long as these arguments live.
const Value* CallArgs::Option(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end() || IsEmpty(it->second))
        return nullptr;
    return &it->second;
}

// The match is exact and includes the kind, so a property and a method may share a name.
const Member* InterfaceSpec::Find(Member::Kind kind, const std::string& memberName) const {
    for (const Member& m : members)
        if (m.kind == kind && m.name == memberName)
            return &m;
    return nullptr;
}

namespace {

std::string Arg(const std::string& name, const std::string& type, const char* direction) {
    return "      <arg name=\"" + name + "\" type=\"" + type + "\" direction=\"" + direction +
           "\"/>\n";
}

} // namespace

std::string InterfaceSpec::IntrospectionXml() const {
    std::string xml = "  <interface name=\"" + BusName() + "\">\n";
    for (const Member& m : members) {
        if (m.kind == Member::Property) {
            xml += "    <property name=\"" + m.name + "\" type=\"" + m.type + "\" access=\"" +
                   (m.put ? "readwrite" : "read") + "\"/>\n";
            continue;
        }
        xml += "    <method name=\"" + m.name + "\">\n";
        if (!m.optional.empty()) {
            std::string keys;
            for (const std::string& key : m.optional)
                keys += (keys.empty() ? "" : ",") + key;
            xml += "      <annotation name=\"" + std::string(kBusPrefix) +
                   ".OptionalArguments\" value=\"" + keys + "\"/>\n";
        }
        for (const auto& [name, type] : m.in)
            xml += Arg(name, type, "in");
        // The options argument follows the required ones and appears only when the member has
        // optional keys.
        if (!m.optional.empty())
            xml += Arg("options", "a{sv}", "in");
        if (!m.type.empty())
            xml += Arg("result", m.type, "out");
        xml += "    </method>\n";
    }
    return xml + "  </interface>\n";
}

// Document's Save, for example, reads Save(a{sv} options: addToRecentFiles).
std::string InterfaceSpec::ReferenceText() const {
    std::string text;
    for (const Member& m : members) {
        if (m.kind == Member::Property) {
            text += "- property `" + m.name + "` (" + m.type + (m.put ? ", read-write" : "") +
                    ")\n";
            continue;
        }
        text += "- method `" + m.name + "(";
        bool first = true;
        for (const auto& [name, type] : m.in) {
            text += (first ? "" : ", ") + type + " " + name;
            first = false;
        }
        if (!m.optional.empty()) {
            text += std::string(first ? "" : ", ") + "a{sv} options: ";
            for (std::size_t i = 0; i < m.optional.size(); ++i)
                text += (i ? ", " : "") + m.optional[i];
        }
        text += ")" + (m.type.empty() ? std::string() : " -> " + m.type) + "`\n";
    }
    return text;
}

AutoObject::AutoObject(AutomationServer& server, const InterfaceSpec& spec)
    : m_server(server), m_spec(spec) {}

AutoObject::~AutoObject() = default;

ObjectPath AutoObject::ParentRef() const {
    return ObjectPath{kRootPath};
}

AutoObject& CollectionObject::Item(const Value& index) {
    // Fetched before the name lookup as well, so ByName runs after the collection has refreshed
    // its items.
    const std::vector<AutoObject*> items = Items();
    // Where names are known, text is always a name: "3" is never taken as a position. Otherwise it
    // goes through ToInt32.
    if (const std::string* name = AsText(index); name && KnowsNames()) {
        if (AutoObject* found = ByName(*name))
            return *found;
        Fail(UnknownName(*name));
    }
    const std::int32_t i = ToInt32(index);
    // With three items, 0 to 2 pass. The code below relies on Fail not returning.
    if (i < 0 || i >= static_cast<std::int32_t>(items.size()))
        Fail("The requested member of the collection does not exist.");
    return *items[static_cast<std::size_t>(i)];
}

} // namespace automation
