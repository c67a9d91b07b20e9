// Custom properties: named values that automation clients attach to the
// application (the design as a whole), to chips and to CAMs. KD20 keeps them
// with their objects and saves them in the circuit file's automation block:
//
//   BEGIN_AUTOMATION_SAVE:
//   <IApplication>
//   count, then one line per property: name value-text type-number
//   </IApplication>
//   <IChip name='chip'> ... </IChip>                      chips with properties
//   <ICam name='cam' parentChip='chip'> ... </ICam>       CAMs with properties
//   END_AUTOMATION_SAVE:
//   (an empty line and the separator comment line follow)
//
// The value text is written and read in the C locale (a double as the
// shortest text that reads back to it, a boolean as -1 or 0); the type
// number is the automation type code (0 empty, 2 16-bit, 3 32-bit integer,
// 5 double, 8 text, 11 boolean, 17 byte, 18, 19 unsigned 16, 32 bits, 20, 21
// 64-bit integers). In names and value texts every blank, "%", control
// character and DEL is written as "%" and two hexadecimal digits ("a b" as
// "a%20b"), so any text survives saving and loading.
#pragma once

#include "automation/AutoObject.h"
#include "document/CircuitBlocks.h"

#include <string>
#include <vector>

namespace automation {

class AutomationServer;
class CustomPropertyObject;

class CustomPropertiesObject : public CollectionObject {
public:
    CustomPropertiesObject(AutomationServer& server, AutoObject& owner);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    std::vector<AutoObject*> Items() override;

    // The property of that name (exact), or null.
    CustomPropertyObject* Find(const std::string& name) const;
    // Appends a property (no name test; the value already checked).
    CustomPropertyObject* Append(const std::string& name, const Value& value);
    void Remove(const std::string& name);
    void Clear();
    bool Empty() const { return m_items.empty(); }

    // The text form of the collection (count line, one line per property).
    std::string Serialize() const;
    // Appends the properties of a text form; malformed lines are skipped.
    void Deserialize(const std::string& text);

private:
    AutoObject& m_owner;
    std::vector<CustomPropertyObject*> m_items;
};

class CustomPropertyObject : public AutoObject {
public:
    CustomPropertyObject(AutomationServer& server, CustomPropertiesObject& owner,
                         const std::string& name, const Value& value);
    static const InterfaceSpec& Spec();
    ObjectPath ParentRef() const override { return m_owner.Ref(); }
    const std::string& Name() const { return m_name; }
    const Value& GetValue() const { return m_value; }
    void SetValue(const Value& value);

private:
    CustomPropertiesObject& m_owner;
    std::string m_name;
    Value m_value;
};

// Refuses a value that cannot be a property (an object reference, an array).
void CheckPropertyValue(const Value& value);
// The automation type code of a value, and its value text.
int PropertyTypeCode(const Value& value);
std::string PropertyValueText(const Value& value);
// The value of a text read back with its type code (the text itself when it
// does not convert).
Value PropertyValueFromText(const std::string& text, int typeCode);
// The escaping of names and value texts, and its reverse.
std::string EscapePropertyText(const std::string& text);
std::string UnescapePropertyText(const std::string& text);

// The circuit file's automation block, over the server's objects.
class AutomationBlock : public CircuitBlockPersist {
public:
    explicit AutomationBlock(AutomationServer& server) : m_server(server) {}
    void SaveToLines(LineArray& lines) override;
    void LoadFromLines(const LineArray& lines, int& position) override;
    void Reset() override;

private:
    AutomationServer& m_server;
};

} // namespace automation
