// The vocabulary of the generated C API: seven basic data types
// (McuApiDataTypes) and fifteen enumerations (McuApiEnumerations), with their
// tables built in; a generation keeps one of each (McuGeneration). Template and CAM texts name them
// with tokens ("DataType::Chip", "EnumType::CAMClock", "ClockDivisor::PreScale"); rewriting a token
// marks its type or enumeration required, and only the required ones are written into the API
// header.
//
// Output names are those of the generation's McuNameChecker, kind 1: a type by its name, an
// enumeration by its name, a member by enumeration + "_" + member.
//
// Typedef block (WriteTypedefs), nothing when no type is required:
//   /* All basic data types required by the C code. */
//   typedef <base padded to 20> <name>;    per required type, table order
//   (empty line)
// The typedef of Byte stands inside "#ifndef <name>_DEFINED" .. "#endif", so
// that a host file may include the API header and the state-driven header,
// which defines the same byte type.
//
// Enumeration (WriteEnumeration), N its output name:
//   /* Enumerated type representing <name> */
//   typedef enum N
//   {
//   "%-35s%s%s /* %-15s */" per member: "   " + member output name, " " +
//   ("= " + value) padded to 6, "," (" " for the last), the raw member name;
//   a member without value puts its separator after its name instead
//   } N;
//   (empty line)
#pragma once

#include <set>
#include <string>
#include <vector>

class McuNameChecker;

class McuApiDataTypes {
public:
    struct Type {
        const char* name;
        const char* base;
        bool baseInTable; // the base is a type of this table
    };
    static const std::vector<Type>& Table();

    // Names through the registry (not owned).
    explicit McuApiDataTypes(McuNameChecker& names) : m_names(names) {}
    virtual ~McuApiDataTypes() = default;
    void RegisterNames();
    // Marks every table entry of the name and the bases it builds on.
    void MarkRequired(const std::string& name);
    bool IsRequired(const std::string& name) const { return m_required.count(name) != 0; }
    const std::set<std::string>& GetRequired() const { return m_required; }
    void ExpandTokens(std::string& text);
    void WriteTypedefs(std::string& out) const;
    // The guard name of the Byte typedef for a byte type's output name.
    static std::string TypedefGuard(const std::string& outputName) {
        return outputName + "_DEFINED";
    }

private:
    McuNameChecker& m_names;
    std::set<std::string> m_required;
};

class McuApiEnumerations {
public:
    struct Member {
        const char* name;
        const char* value; // "" when the member takes the C default
    };
    struct Enumeration {
        const char* name;
        std::vector<Member> members;
    };
    static const std::vector<Enumeration>& Table();
    static const Enumeration* Find(const std::string& name);

    explicit McuApiEnumerations(McuNameChecker& names) : m_names(names) {}
    virtual ~McuApiEnumerations() = default;
    void RegisterNames();
    void MarkRequired(const std::string& name);
    bool IsRequired(const std::string& name) const { return m_required.count(name) != 0; }
    void ExpandTokens(std::string& text);
    void WriteEnumerations(std::string& out) const;
    void WriteEnumeration(const Enumeration& e, std::string& out) const;

private:
    McuNameChecker& m_names;
    std::set<std::string> m_required;
};
