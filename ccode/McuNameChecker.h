// McuNameChecker: the registry of identifiers in one generated C text (a
// generation's, McuGeneration::names; the state-driven writer keeps its own).
// Every writer registers the names it emits and asks for the output name of a
// library name.
//
// A registered name is the prefix followed by the library name, under a kind
// that keeps name spaces apart: 0 the CAM functions, 1 the library's types,
// enumerations, members, data names and calls and the file model's data
// objects, 2 modules, 3 chips, 4 component identifiers, 5 the state-driven
// writer's names. Output names are unique across all kinds.
//
// MakeOutputName (library name, kind, make valid):
//   1. candidate = prefix + name; the key is (candidate, kind)
//   2. make valid (MakeValid): blanks become "_", "!" "@" "$" "*" "+"
//      "\" become "l" "a" "S" "x" "t" "_", every other character that is not a
//      letter, digit or "_" is dropped, then "_" goes before a leading digit
//      ("-1x" gives "_1x"); nothing left gives "Name_%d" (a counter of this
//      registry, so once per generation)
//   3. truncation on: cut to the truncation length
//   4. while taken: base + "_%d" (i = 1, 2, ...), with truncation the suffix
//      replacing the base's last characters so that the length stays
//   5. the key maps to the result (a second registration of one key hands out
//      a new name and replaces the mapping)
// GetName (library name, kind): the output name of (prefix + name, kind), else
// "<Not Found: " + name + ">"; it never registers.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

class McuNameChecker {
public:
    McuNameChecker() = default;
    // An empty registry with the prefix and truncation (truncationLength < 0:
    // no truncation; the C code options give -1 when truncation is off).
    McuNameChecker(const std::string& prefix, int truncationLength) {
        Reset(prefix, truncationLength);
    }
    virtual ~McuNameChecker() = default;

    // Empties the registry and takes the settings as the constructor does.
    void Reset(const std::string& prefix, int truncationLength);

    std::string MakeOutputName(const std::string& name, int kind, bool makeValid);
    std::string GetName(const std::string& name, int kind) const;

    const std::string& GetPrefix() const { return m_prefix; }
    int GetTruncationLength() const { return m_truncation; }

    // The C identifier that step 2 makes of a text ("" when nothing is left).
    static std::string MakeValid(const std::string& text);
    // MakeValid, and "Name_%d" with the next count when nothing is left.
    std::string MakeIdentifier(const std::string& name);

private:
    std::string m_prefix;
    int m_truncation = -1;
    std::map<std::pair<std::string, int>, std::string> m_names;
    std::set<std::string> m_used;
    int m_emptyNameCounter = 0;
};
