// McuFunctionBank: the registry of the C functions of the CAM types of the
// open circuit (Singleton<McuFunctionBank>). One McuFunction per CAM type
// (group: library name, "_", module id) and function name, made from the
// description of the first CAM of that type that is read; later CAMs of the
// type use those functions whatever their own text says.
//
// Output names are unique across CAM types: a name that one type defines
// stays plain; when a second type defines it, the first becomes name_1 and
// the second name_2; every further type's function gets the counter advanced
// once per other type defining the name (name_4, name_7, ...). A function
// keeps its suffix once it has one.
//
// Reset (a new or opened circuit, before any CAM is read) deletes everything.
// Pointers into the bank held by the CAMs' code, the file model and other
// functions are valid until then.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cam/McuAssocMap.h"
#include "ccode/McuFunction.h"

class McuProgrammable;

struct McuTextHasher {
    std::uint32_t operator()(const std::string& s) const { return McuTextHash(s); }
};

class McuFunctionBank {
public:
    struct FunctionAssoc {
        std::string group;
        std::string function;
        bool operator==(const FunctionAssoc&) const = default;
    };
    struct FunctionAssocHash {
        std::uint32_t operator()(const FunctionAssoc& k) const {
            return McuTextHash(k.group + "[]" + k.function);
        }
    };
    static constexpr std::size_t kBuckets = 213;

    McuFunctionBank();
    virtual ~McuFunctionBank() = default;

    void SetGroupName(const std::string& typeKey) { m_currentGroup = typeKey; }
    const std::string& GetGroupName() const { return m_currentGroup; }
    // Registers the description's functions with a valid signature under the
    // current group, once per group.
    void RegisterFunctions(const McuProgrammable& description);
    McuFunction* Find(const std::string& group, const std::string& name) const;
    McuFunction* FindInCurrentGroup(const std::string& name) const {
        return Find(m_currentGroup, name);
    }
    void Reset();

    // Every registered function in the bank's iteration order.
    std::vector<McuFunction*> GetFunctions() const;

private:
    void MakeOutputNameUnique(McuFunction& f);

    McuAssocMap<FunctionAssoc, McuFunction*, FunctionAssocHash> m_functions;
    std::vector<std::unique_ptr<McuFunction>> m_owned; // also those replaced in the map
    std::vector<std::string> m_groups;                 // newest first
    McuAssocMap<std::string, int, McuTextHasher> m_counters;
    std::string m_currentGroup;
};
