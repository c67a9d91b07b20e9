// ChipData: the resources of one chip, read from its device resource file.
//
// Each part number has one file in the Libraries folder named after the part
// with the extension ".cfg" (docs/file-formats.md, "Device resource files").
// A chip copies the ChipData of its part when it is made and then keeps the free
// counts of its own copy up to date as CAMs are placed and released
// (ComponentManager). Besides the resources the file gives the family's power
// table and the code range of the chopper divisor table.
//
// CAB records: a chip always has four virtual CABs, record n - 1 for CAB n.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "circuit/ChipTypes.h"
#include "circuit/ComponentType.h"

using ComponentMap = std::map<std::string, ComponentType>;

constexpr int kCabsPerChip = 4;
constexpr int kMaxChipClocks = 6; // chip clocks 0..5 (the first family has 0..3)

// Hardware CAB location codes (CAB_HW_Loc).
enum CabLocation : int {
    kCabLocNone = 0,
    kCabLocNW = 1,
    kCabLocNE = 2,
    kCabLocSE = 3,
    kCabLocSW = 4
};

struct CAB {
    int number = 0;          // virtual CAB number 1..4
    ComponentMap components; // the CAB's own resources
    // Six entries, one per chip clock 0..5: 0 not used, -1 unavailable to the CAB
    // (always for the clocks the family lacks), n > 0 the number of placed
    // shopping lists of the CAB that use the clock.
    std::vector<int> clockUse;
    int clockSlots = 0;                     // distinct chip clocks the CAB can select at once
    int NumOfCamsLockedInPositionInCab = 0; // CAMs the user locked in this CAB
    int CAB_HW_Loc = kCabLocNone;           // hardware location 1..4 (NW, NE, SE, SW), 0 none
    std::vector<int> camIds;                // object ids of the CAMs placed in the CAB

    int UsedClockSlots() const;
};

class ChipData {
public:
    ChipData() = default;

    const std::string& GetName() const { return m_partName; } // the part name
    ChipFamily GetFamily() const { return m_family; }
    int GetChipClockCount() const { return m_chipClocks; }
    const std::string& GetSourcePath() const { return m_sourcePath; }

    ComponentMap& GetChipComponents() { return m_chipComponents; }
    const ComponentMap& GetChipComponents() const { return m_chipComponents; }
    std::vector<CAB>& GetCabs() { return m_cabs; }
    const std::vector<CAB>& GetCabs() const { return m_cabs; }
    int GetCabCount() const { return static_cast<int>(m_cabs.size()); }
    // CAB n (1-based); nullptr outside 1..count.
    CAB* GetCab(int n);
    const CAB* GetCab(int n) const;

    // Power table of the family (key -> value; an absent key reads 0).
    const std::map<std::string, double>& GetPowerTable() const { return m_power; }
    double LookupPower(const std::string& key) const;

    // Chopper divisor codes run from first to last (both -1 when the file gives none).
    int GetChopperFirstCode() const { return m_chopperFirst; }
    int GetChopperLastCode() const { return m_chopperLast; }

    // Frees every resource again (free = count, clock use back to 0 where available).
    void ResetUsage();

private:
    friend class DeviceResourceReader;
    std::string m_partName;
    ChipFamily m_family = ChipFamily::Zephan;
    int m_chipClocks = 0;
    std::string m_sourcePath;
    ComponentMap m_chipComponents;
    std::vector<CAB> m_cabs;
    std::map<std::string, double> m_power;
    int m_chopperFirst = -1;
    int m_chopperLast = -1;
};

// Reads one device resource file. The part name is the one the file must
// describe. Throws KvError naming the file and line of every fault found.
ChipData ReadDeviceResourceFile(const std::string& path, const std::string& partName);
// The same over lines already in memory (the path only names them in messages).
ChipData ParseDeviceResourceLines(const std::string& path, const std::vector<std::string>& lines,
                                  const std::string& partName);

// Where the device resource files are: the Libraries folder beside bin/
// (Folders::LibrariesFolder) unless a folder is set (tests set the source tree's).
class DeviceLibrary {
public:
    DeviceLibrary();
    void SetFolder(const std::string& folder) { m_folder = folder; }
    const std::string& GetFolder() const { return m_folder; }
    // Path of the file of a part: folder + "/" + part name + ".cfg".
    std::string PathOf(const std::string& partName) const;
    // Reads the file of a chip type; throws KvError (unknown type, missing or bad file).
    ChipData Load(int chipType) const;

private:
    std::string m_folder;
};
