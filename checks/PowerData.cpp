/*
 * Fills one map of named values and derives milliwatts from it; each power result multiplies by
 * the "voltage" entry, so a table without one yields 0 rather than an error.
 */
#include "checks/PowerData.h"

#include "circuit/ChipData.h"
#include "circuit/ChipTypes.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"

void PowerData::LoadTable(int chipType) {
    if (!IsValidChipType(chipType))
        return;
    try {
        LoadTable(Singleton<DeviceLibrary>::Instance().Load(chipType));
    } catch (const KvError&) {
        // A device file that does not read gives no entries; the chip itself
        // could not have been made from it.
    }
}

void PowerData::LoadTable(const ChipData& resources) {
    for (const auto& [key, value] : resources.GetPowerTable())
        m_table[key] = value;
}

double PowerData::Lookup(const std::string& key) const {
    // Uses find, not operator[], so that asking for an absent key does not insert it.
    auto it = m_table.find(key);
    return it == m_table.end() ? 0.0 : it->second;
}

double PowerData::GetPower(const std::string& key) const {
    return Lookup(key) * Lookup("voltage");
}

double PowerData::GetClockedPower(const std::string& key, double frequencyMHz) const {
    // With 2 mA, 0.5 mA/MHz, 4 MHz and 5 V: (2 + 4 x 0.5) x 5 = 20 mW.
    return (Lookup(key) + frequencyMHz * Lookup(key + "_MHz")) * Lookup("voltage");
}

double PowerData::GetGlobalPower() const {
    double sum = 0.0;
    for (const char* key : kAlwaysOnPowerKeys)
        sum += GetPower(key);
    return sum;
}

double PowerData::GetGbw(const std::string& setting) const {
    return Lookup("gbw_" + setting);
}
