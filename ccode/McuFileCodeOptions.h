// McuFileCodeOptions: every setting of C code generation that belongs to the
// current design (Singleton<McuFileCodeOptions>).
//
//   prefix             "kv_"   put in front of every generated name
//   truncation length  31      longest generated name when truncation is on
//   truncate           false   whether names are cut to the truncation length
//   CRC16 mode         0       0 None, 1 Speed Optimized (table, 512 bytes), 2 Size Optimized
//   ForceChipClocksOn  false   the clock-enable bits of each chip's stream forced on
//   per chip:
//     primary output    true    the chip's primary configuration data is generated
//     clock management  false   clock management code is generated for the chip
//     reconfiguration   { dynamic grow false, initial size 64, grow size 64 } (bytes)
//   output files       McuOutputFiles (below)
//
// The per-chip maps are keyed by the chip's object id. A chip has no entry
// until it is first looked up or set; a look-up first drops the entry of a
// chip that no longer belongs to the design (ChipManager), so a deleted chip's
// id reused by a new chip starts from the defaults. The whole-map getters drop
// every stale entry and return the maps in id order.
//
// Reset restores every single field and the output files, empties the
// reconfiguration map and keeps the two flag maps (their stale entries go at
// the next look-up). Nothing here fails; the option pages validate.
#pragma once

#include <map>
#include <string>

class chip;

struct McuReconfigSettings {
    bool dynamicGrow = false; // "bDynamicGrow": the buffer grows at run time
    int initSize = 64;        // "nInitSize": first (or fixed) buffer size, bytes
    int growSize = 64;        // "nGrowSize": bytes added per growth step
    bool operator==(const McuReconfigSettings&) const = default;
};

struct McuOutputFiles {
    bool useCircuitDir = true;    // "UseCircuitDir": write beside the circuit file
    std::string specified;        // "Specified": the folder the user chose (trailing "/")
    std::string directory;        // "Directory": where the four files go (trailing "/")
    std::string apiH = "ApiCode"; // "ApiH": base names, without extension
    std::string apiC = "ApiCode"; // "ApiC"
    std::string modH = "CAMCode"; // "ModH"
    std::string modC = "CAMCode"; // "ModC"
    bool operator==(const McuOutputFiles&) const = default;
};

enum McuCrc16Mode : int {
    kCrc16None = 0,
    kCrc16SpeedOptimized = 1,
    kCrc16SizeOptimized = 2,
};

class McuFileCodeOptions {
public:
    using FlagMap = std::map<int, bool>;
    using ReconfigMap = std::map<int, McuReconfigSettings>;

    McuFileCodeOptions();
    virtual ~McuFileCodeOptions() = default;

    const std::string& GetPrefix() const { return m_prefix; }
    void SetPrefix(const std::string& p) { m_prefix = p; }
    bool GetTruncate() const { return m_truncate; }
    void SetTruncate(bool on) { m_truncate = on; }
    int GetTruncateCount() const { return m_truncateCount; }
    void SetTruncateCount(int n) { m_truncateCount = n; }
    int GetCrc16Mode() const { return m_crc16Mode; }
    void SetCrc16Mode(int mode) { m_crc16Mode = mode; }
    bool GetForceChipClocksOn() const { return m_forceChipClocksOn; }
    void SetForceChipClocksOn(bool on) { m_forceChipClocksOn = on; }
    McuOutputFiles GetOutputFiles() const { return m_outputFiles; }
    void SetOutputFiles(const McuOutputFiles& files) { m_outputFiles = files; }
    // The chosen folder and the folder written to both set to the folder of
    // the circuit file (made absolute): the examples made by the tools name
    // their own folder, not the Circuits folder of the machine that made them.
    void SetOutputFoldersBeside(const std::string& circuitPath);

    void SetPrimaryOn(const chip& c, bool on);
    bool GetPrimaryOn(const chip& c);
    void SetClocksOn(const chip& c, bool on);
    bool GetClocksOn(const chip& c);
    void SetReconfigSettings(const chip& c, const McuReconfigSettings& s);
    McuReconfigSettings GetReconfigSettings(const chip& c);
    const FlagMap& GetPrimaryMap();
    const FlagMap& GetClocksMap();
    const ReconfigMap& GetReconfigMap();

    void Reset();
    // Empties the two flag maps as well (a new circuit's chips may take the
    // object ids of the last circuit's).
    void ForgetChips();

private:
    template <class Map> void DropStale(Map& map);
    template <class Map> void DropIfStale(Map& map, const chip& c);

    std::string m_prefix;
    int m_truncateCount = 31;
    bool m_truncate = false;
    int m_crc16Mode = kCrc16None;
    bool m_forceChipClocksOn = false;
    FlagMap m_primary;
    FlagMap m_clocks;
    ReconfigMap m_reconfig;
    McuOutputFiles m_outputFiles;
};
