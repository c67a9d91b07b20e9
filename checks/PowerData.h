// PowerData: the power table of one chip and the two power formulas of its
// estimate.
//
// The table maps a key to a value: supply currents in mA, increments per
// megahertz in mA/MHz (keys ending "_MHz"), "voltage" in V and the op-amps'
// gain-bandwidth "gbw_<setting>" in MHz. It comes from the POWER: lines of the
// device resource file of the chip's part (Libraries/<part>.cfg, one table per
// family; docs/file-formats.md). Keys are exact, case-sensitive texts; an
// absent key reads 0. Power results are in mW:
//
//   P(key)    = value(key) x value("voltage")
//   T(key, f) = (value(key) + f x value(key + "_MHz")) x value("voltage"), f in MHz
//
// Owned by the chip's resource meter (one per chip, filled when the chip
// becomes the meter's owner); the design rules and the CAMs' dialog equations
// read the gain-bandwidth through it.
#pragma once

#include <map>
#include <string>

class ChipData;

class PowerData {
public:
    // Adds (or overwrites) the entries of the part's device resource file
    // (chip type 0..12); an index above 12, or a file that does not read,
    // adds nothing. Nothing is ever removed.
    void LoadTable(int chipType);
    // The same from the resources a chip copied from its file.
    void LoadTable(const ChipData& resources);

    double Lookup(const std::string& key) const;
    double GetPower(const std::string& key) const;
    double GetClockedPower(const std::string& key, double frequencyMHz) const;
    // P summed over the nine always-on blocks.
    double GetGlobalPower() const;
    // value("gbw_" + setting); the callers pass "00" when the chip's LowPower
    // option is on, else "11".
    double GetGbw(const std::string& setting) const;

    const std::map<std::string, double>& GetTable() const { return m_table; }

private:
    std::map<std::string, double> m_table;
};

// The always-on blocks, in the order they are summed.
inline constexpr const char* kAlwaysOnPowerKeys[] = {
    "bandgap+generator", "buffer_vmr", "buffer_vref+", "buffer_vref-", "config",
    "gross_divider",     "xtal_oscillator", "watch_dog", "por"};
