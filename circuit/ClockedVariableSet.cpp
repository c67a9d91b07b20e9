/*
 * Keeps a three-step value history for each of six clocks and writes it out as declaration text or
 * as named variables. SetClockValue puts the present value in index 0 and Tick shifts the history,
 * so the order of these two calls decides what index 1 holds. Both output methods walk the flagged
 * clocks and a clamped index range in the same order and build the same name pattern.
 */
#include "circuit/ClockedVariableSet.h"

#include <algorithm>
#include <cmath>

#include "foundation/CFormat.h"
#include "foundation/GenericVariable.h"

namespace {
// The position is the clock index, and SetClockValue reaches it as id minus 116, so the order must
// follow the ids.
const char* const kClockNames[ClockedVariableSet::kClockCount] = {"CLOCKA", "CLOCKB", "CLOCKC",
                                                                  "CLOCKD", "CLOCKE", "CLOCKF"};
}

ClockedVariableSet::ClockedVariableSet(const std::string& name, int initial)
    : m_name(name), m_isInt(true) {
    Init(initial);
}

ClockedVariableSet::ClockedVariableSet(const std::string& name, double initial)
    : m_name(name), m_isInt(false) {
    Init(initial);
}

// An int initial value passes through double unchanged, since a double holds each 32-bit int
// exactly.
void ClockedVariableSet::Init(double initial) {
    m_initial = initial;
    for (int k = 0; k < kClockCount; ++k)
        m_clocks[k].name = kClockNames[k];
    Reset();
}

void ClockedVariableSet::Reset() {
    for (ClockedVariables& c : m_clocks)
        c.values.fill(m_initial);
}

// Trims a range to the stored indices: -1 and 5 become 0 and 3. A range whose first is not below
// its end stays empty, and the callers' loops then do nothing.
void ClockedVariableSet::ClampRange(int& first, int& end) {
    if (first < 0)
        first = 0;
    if (end > kValuesPerClock)
        end = kValuesPerClock;
}

int ClockedVariableSet::WriteDeclarations(std::string& text, const int clockFlags[6], int first,
                                          int end) const {
    ClampRange(first, end);
    int lines = 0;
    for (int k = 0; k < kClockCount; ++k) {
        if (!clockFlags[k])
            continue;
        for (int i = first; i < end; ++i) {
            double v = m_clocks[k].values[i];
            // Only the number format differs: the declared type is double for int sets too, so 2
            // is written as 2 or as 2.000000.
            if (m_isInt)
                AppendCFormat(text, "double %s_%s_%d = %d;\n", m_name.c_str(), kClockNames[k], i,
                              static_cast<int>(v));
            else
                AppendCFormat(text, "double %s_%s_%d = %f;\n", m_name.c_str(), kClockNames[k], i,
                              v);
            ++lines;
        }
    }
    return lines;
}

int ClockedVariableSet::StoreValues(const std::string& name, GenericVariableList& list,
                                    const int clockFlags[6], int first, int end) const {
    ClampRange(first, end);
    // The caller's name replaces only the prefix: with Out, clock index 1 and value index 2 the
    // variable is Out_CLOCKB_2.
    const std::string& base = name.empty() ? m_name : name;
    int count = 0;
    for (int k = 0; k < kClockCount; ++k) {
        if (!clockFlags[k])
            continue;
        for (int i = first; i < end; ++i) {
            std::string var = base + "_" + kClockNames[k] + "_" + std::to_string(i);
            if (m_isInt)
                list.SetInt(var, static_cast<int>(m_clocks[k].values[i]));
            else
                list.SetDouble(var, m_clocks[k].values[i]);
            ++count;
        }
    }
    return count;
}

bool ClockedVariableSet::SetClockValue(int clockId, double value) {
    int k = clockId - kFirstClockId;
    if (k < 0 || k >= kClockCount)
        return false;
    // NaN is tested first because clamp would let it through. Clamping then keeps the later casts
    // to int in range: 3e9 is stored as 2147483647, and -2.7 as -2.
    if (m_isInt) // an int set holds whole numbers an int can take
        value =
            std::isnan(value) ? 0.0 : std::trunc(std::clamp(value, -2147483648.0, 2147483647.0));
    m_clocks[k].values[0] = value;
    return true;
}

double ClockedVariableSet::GetValue(int clock, int index) const {
    if (clock < 0 || clock >= kClockCount || index < 0 || index >= kValuesPerClock)
        return 0.0;
    return m_clocks[clock].values[index];
}

void ClockedVariableSet::SetValue(int clock, int index, double value) {
    if (clock >= 0 && clock < kClockCount && index >= 0 && index < kValuesPerClock)
        m_clocks[clock].values[index] = value;
}

void ClockedVariableSet::Tick(int clock) {
    if (clock < 0 || clock >= kClockCount)
        return;
    auto& v = m_clocks[clock].values;
    // The oldest slot is overwritten first; the other order would copy index 0 into both. Values
    // 5, 3, 1 become 5, 5, 3, and index 0 keeps its value until it is set again.
    v[2] = v[1];
    v[1] = v[0];
}
