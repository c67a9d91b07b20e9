// ClockedVariableSet: the simulated values of one node per CAM clock.
//
// Six ClockedVariables, one per clock CLOCKA..CLOCKF (keyword ids 116..121),
// each with three values: index 0 the value at the present evaluation, 1 the
// value at the previous evaluation of that clock, 2 the one before. A set is all
// int or all double. A value is named "<name>_<clock>_<index>", e.g. Out_CLOCKA_1.
//
// Clock flags are six ints (clock A first); a clock whose flag is 0 is skipped.
// Index ranges are [first, end): the callers pass 0 and 3 for all three values.
#pragma once

#include <array>
#include <string>

class GenericVariableList;

struct ClockedVariables {
    const char* name = "";          // "CLOCKA" .. "CLOCKF" (a constant text)
    std::array<double, 3> values{}; // int sets hold whole numbers
};

class ClockedVariableSet {
public:
    static constexpr int kClockCount = 6;
    static constexpr int kFirstClockId = 116; // CLOCKA:
    static constexpr int kValuesPerClock = 3;

    ClockedVariableSet(const std::string& name, int initial);
    ClockedVariableSet(const std::string& name, double initial);

    const std::string& GetName() const { return m_name; }
    bool IsInt() const { return m_isInt; }
    const ClockedVariables& GetClock(int clock) const { return m_clocks[clock]; }

    // Appends one declaration line per flagged clock and index, clock by clock:
    // "double %s_%s_%d = %f;\n" for a double set, "double %s_%s_%d = %d;\n" for an
    // int set (name, clock name, index, value). Returns the number of lines.
    int WriteDeclarations(std::string& text, const int clockFlags[6], int first, int end) const;
    // Sets one variable per flagged clock and index in the list, named by name
    // (the set's own name when empty), the clock name and the index joined with
    // underscores; int or double as the set. Returns the number of values.
    int StoreValues(const std::string& name, GenericVariableList& list, const int clockFlags[6],
                    int first, int end) const;
    // Index 0 of the clock with that id (116..121); false for another id.
    bool SetClockValue(int clockId, double value);
    double GetValue(int clock, int index) const;
    // One value as it stands (clock 0..5, index 0..2; another is ignored): a run that kept
    // the values elsewhere hands them back.
    void SetValue(int clock, int index, double value);
    // The clock ticked: the values move one index back (0 -> 1 -> 2).
    void Tick(int clock);
    // Every value back to the initial value.
    void Reset();

private:
    void Init(double initial);
    static void ClampRange(int& first, int& end);

    std::string m_name;
    bool m_isInt;
    double m_initial = 0.0;
    std::array<ClockedVariables, kClockCount> m_clocks;
};
