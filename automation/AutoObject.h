// The automation object framework, model side: the interfaces with their
// members, the objects that answer them under their object paths, and the
// collections.
//
// An InterfaceSpec lists one interface's members as D-Bus sees them: a
// property without arguments is a property (read-only or read-write), a
// property with arguments or a method is a method; optional arguments arrive
// in one a{sv} named "options" keyed by the arguments' names. The same table
// answers the calls, gives the introspection data and the reference page.
// Every interface starts with Application and Parent.
//
// An AutoObject lives under one object path for its lifetime; a path is never
// used again within the process. Disconnecting an object removes its path
// (later calls fail as calls on an unknown object) together with the paths of
// the objects it owns; the object itself is destroyed after the call being
// served has returned, so a member may disconnect its own object.
//
// Collections answer Count, Item(v) (a zero-based position, or a name where
// the collection knows names) and Items() (the items in Item order).
#pragma once

#include "automation/AutoValue.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace automation {

class AutoObject;
class AutomationServer;

// The prefix of every interface and error name.
inline constexpr const char* kBusPrefix = "com.korvane.KorvaneDesigner2";
inline constexpr const char* kRootPath = "/Application";

struct CallArgs {
    std::vector<Value> args;
    Options options;
    const Value& operator[](std::size_t i) const { return args.at(i); }
    // The optional argument, or null when it was omitted (absent or empty).
    const Value* Option(const std::string& name) const;
};

struct Member {
    enum Kind { Property, Method };
    Kind kind = Property;
    std::string name;
    std::string type; // the property's type, or the method's result type ("" none)
    std::vector<std::pair<std::string, std::string>> in; // argument names and D-Bus types
    std::vector<std::string> optional;                  // the keys of "options"
    std::function<Value(AutoObject&)> get;
    std::function<void(AutoObject&, const Value&)> put; // empty: read-only
    std::function<Value(AutoObject&, const CallArgs&)> call;
};

struct InterfaceSpec {
    explicit InterfaceSpec(std::string interfaceName) : name(std::move(interfaceName)) {}
    std::string name; // "IChip"
    std::vector<Member> members;

    std::string BusName() const { return std::string(kBusPrefix) + "." + name; }
    const Member* Find(Member::Kind kind, const std::string& memberName) const;
    // The <interface> element of the introspection data.
    std::string IntrospectionXml() const;
    // The members as the reference page lists them (one line each).
    std::string ReferenceText() const;
};

// Adds members with handlers typed for the object class T.
template <class T> class SpecBuilder {
public:
    explicit SpecBuilder(InterfaceSpec& spec);

    SpecBuilder& Get(const std::string& name, const std::string& type,
                     std::function<Value(T&)> get) {
        Member m;
        m.name = name;
        m.type = type;
        m.get = [get](AutoObject& o) { return get(static_cast<T&>(o)); };
        m_spec.members.push_back(std::move(m));
        return *this;
    }
    SpecBuilder& GetPut(const std::string& name, const std::string& type,
                        std::function<Value(T&)> get, std::function<void(T&, const Value&)> put) {
        Get(name, type, std::move(get));
        m_spec.members.back().put = [put](AutoObject& o, const Value& v) {
            put(static_cast<T&>(o), v);
        };
        return *this;
    }
    SpecBuilder& Method(const std::string& name,
                        std::vector<std::pair<std::string, std::string>> in,
                        const std::string& result, std::function<Value(T&, const CallArgs&)> call,
                        std::vector<std::string> optional = {}) {
        Member m;
        m.kind = Member::Method;
        m.name = name;
        m.type = result;
        m.in = std::move(in);
        m.optional = std::move(optional);
        m.call = [call](AutoObject& o, const CallArgs& a) { return call(static_cast<T&>(o), a); };
        m_spec.members.push_back(std::move(m));
        return *this;
    }

private:
    InterfaceSpec& m_spec;
};

class AutoObject {
public:
    AutoObject(AutomationServer& server, const InterfaceSpec& spec);
    virtual ~AutoObject();
    AutoObject(const AutoObject&) = delete;
    AutoObject& operator=(const AutoObject&) = delete;

    const InterfaceSpec& Spec() const { return m_spec; }
    const std::string& Path() const { return m_path; }
    ObjectPath Ref() const { return ObjectPath{m_path}; }
    AutomationServer& Server() const { return m_server; }
    bool IsConnected() const { return m_connected; }

    // The owning object for Parent (default: the application).
    virtual ObjectPath ParentRef() const;
    // Objects disconnected together with this one.
    void Own(AutoObject* child) {
        m_owned.push_back(child);
        child->m_owner = this;
    }
    const std::vector<AutoObject*>& Owned() const { return m_owned; }

private:
    friend class AutomationServer;
    AutomationServer& m_server;
    const InterfaceSpec& m_spec;
    std::string m_path;
    bool m_connected = true;
    std::vector<AutoObject*> m_owned;
    AutoObject* m_owner = nullptr;
};

// A collection: Items() is the refreshed item list; ByName the item of that
// exact name (null: none; collections without names are never asked).
class CollectionObject : public AutoObject {
public:
    using AutoObject::AutoObject;
    virtual std::vector<AutoObject*> Items() = 0;
    virtual bool KnowsNames() const { return false; }
    virtual AutoObject* ByName(const std::string& name) { return nullptr; }
    // The refusal of a name that no item has ("No such chip: " + name).
    virtual std::string UnknownName(const std::string& name) const { return name; }
    // Item(v) as every collection answers it.
    AutoObject& Item(const Value& index);
};

template <class T> SpecBuilder<T>::SpecBuilder(InterfaceSpec& spec) : m_spec(spec) {
    if (!m_spec.members.empty())
        return;
    Get("Application", "o", [](T&) { return Value(ObjectPath{kRootPath}); });
    Get("Parent", "o", [](T& o) { return Value(o.ParentRef()); });
}

// Adds Items, the paths of the collection's items, to its interface.
template <class T> void AddItemsMember(SpecBuilder<T>& b) {
    b.Method("Items", {}, "ao", [](T& o, const CallArgs&) {
        std::vector<ObjectPath> paths;
        for (AutoObject* item : o.Items())
            paths.push_back(item->Ref());
        return Value(std::move(paths));
    });
}

// Adds Count, Item and Items to a collection's interface.
template <class T> void AddCollectionMembers(SpecBuilder<T>& b) {
    b.Get("Count", "i", [](T& o) { return Value(static_cast<std::int32_t>(o.Items().size())); });
    b.Method("Item", {{"index", "v"}}, "o", [](T& o, const CallArgs& a) {
        return Value(o.Item(a[0]).Ref());
    });
    AddItemsMember(b);
}

} // namespace automation
