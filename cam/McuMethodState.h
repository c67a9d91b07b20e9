// McuMethodState: the enable state of each (variable, function) pair of a
// CAM's C code, and its text form in the MCUSTATE: block of a circuit file.
//
// Values: 1 enabled (the function is generated for the CAM), 0 disabled,
// 2 mixed (a combined view of several CAMs whose states differ), -1 no entry.
//
// Text form (Save appends, Load reads):
//   "%d\n"        the number of entries
//   "%s %s %d\n"  per entry, in the map's iteration order: variable name,
//                 function name, value; every blank of a name written "%20"
// Load reads white-space-separated words: the count (a non-numeric word counts
// as 0), then up to that many triples (a name's "%20" turned back into a
// blank, the value read as an integer, non-numeric 0). Words are read whole;
// a count larger than the triples present reads the triples there are.
//
// The map keeps the iteration order of McuAssocMap: 73 buckets for a new
// state, 17 for a copy, hash over variable + "[]" + function.
#pragma once

#include <string>

#include "cam/McuAssocMap.h"

class McuMethodState {
public:
    struct VarAssoc {
        std::string variable;
        std::string function;
        bool operator==(const VarAssoc&) const = default;
    };
    struct VarAssocHash {
        std::uint32_t operator()(const VarAssoc& key) const {
            return McuTextHash(key.variable + "[]" + key.function);
        }
    };
    using Map = McuAssocMap<VarAssoc, int, VarAssocHash>;
    static constexpr std::size_t kNewStateBuckets = 73;

    McuMethodState() : m_map(kNewStateBuckets) {}
    McuMethodState(const McuMethodState&) = default;
    McuMethodState& operator=(const McuMethodState&) = default;
    virtual ~McuMethodState() = default;

    // The stored value, -1 when the pair has no entry.
    int GetFunctionState(const std::string& variable, const std::string& function) const;
    void SetFunctionState(const std::string& variable, const std::string& function, int value);
    // -1 for an empty map, the common value when all entries agree, else 2.
    int GetState() const;
    // Every entry gets the value; 2 changes nothing.
    void SetAll(int value);
    // For every key of other that this map holds: this value becomes other's when
    // it is -1 or equal to it, else 2. Keys only in other are ignored.
    void Merge(const McuMethodState& other);
    // For every key of other that this map holds: other's value unless it is 2.
    void Apply(const McuMethodState& other);
    void Save(std::string& text) const;
    std::string Save() const {
        std::string text;
        Save(text);
        return text;
    }
    void Load(const std::string& text);

    const Map& GetMap() const { return m_map; }
    std::size_t GetCount() const { return m_map.GetCount(); }

private:
    Map m_map;
};
