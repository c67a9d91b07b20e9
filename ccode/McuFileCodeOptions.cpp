/*
 * Holds the code generation settings of the design and answers per-chip questions from maps keyed
 * by object id. A per-chip getter first erases the entry of a chip that ChipManager does not
 * contain, then creates a default entry if none is left, so even a look-up can write to the map.
 * The whole-map getters instead test each stored id and keep the entries whose chip is still
 * found.
 */
#include "ccode/McuFileCodeOptions.h"

#include "circuit/ChipManager.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"

namespace {

bool ChipExists(int id) {
    return Singleton<ChipManager>::Instance().FindChipById(id) != nullptr;
}

} // namespace

McuFileCodeOptions::McuFileCodeOptions() {
    Reset();
}

void McuFileCodeOptions::Reset() {
    m_prefix = "kv_";
    m_truncateCount = 31;
    m_truncate = false;
    m_crc16Mode = kCrc16None;
    m_forceChipClocksOn = false;
    m_reconfig.clear();
    m_outputFiles = McuOutputFiles{};
    m_outputFiles.specified = Folders::CircuitsFolder();
    m_outputFiles.directory = Folders::CircuitsFolder();
}

void McuFileCodeOptions::SetOutputFoldersBeside(const std::string& circuitPath) {
    const std::string full = Folders::FullPath(circuitPath);
    // The slash is kept: "/work/demo/a.x" gives "/work/demo/". Without a slash, npos + 1 wraps to
    // 0 and both folders become empty.
    m_outputFiles.specified = m_outputFiles.directory = full.substr(0, full.rfind('/') + 1);
}

void McuFileCodeOptions::ForgetChips() {
    m_primary.clear();
    m_clocks.clear();
    m_reconfig.clear();
}

template <class Map> void McuFileCodeOptions::DropStale(Map& map) {
    // erase returns the entry after the removed one, so the iterator advances exactly once on
    // either branch.
    for (auto it = map.begin(); it != map.end();)
        it = ChipExists(it->first) ? std::next(it) : map.erase(it);
}

template <class Map> void McuFileCodeOptions::DropIfStale(Map& map, const chip& c) {
    if (!Singleton<ChipManager>::Instance().Contains(&c))
        map.erase(c.GetObjectId());
}

void McuFileCodeOptions::SetPrimaryOn(const chip& c, bool on) {
    m_primary[c.GetObjectId()] = on;
}

bool McuFileCodeOptions::GetPrimaryOn(const chip& c) {
    DropIfStale(m_primary, c);
    // try_emplace leaves a present value alone, so true is stored only when there is no entry. A
    // chip outside ChipManager therefore reads true, whatever SetPrimaryOn stored before.
    return m_primary.try_emplace(c.GetObjectId(), true).first->second;
}

void McuFileCodeOptions::SetClocksOn(const chip& c, bool on) {
    m_clocks[c.GetObjectId()] = on;
}

bool McuFileCodeOptions::GetClocksOn(const chip& c) {
    DropIfStale(m_clocks, c);
    return m_clocks.try_emplace(c.GetObjectId(), false).first->second;
}

void McuFileCodeOptions::SetReconfigSettings(const chip& c, const McuReconfigSettings& s) {
    m_reconfig[c.GetObjectId()] = s;
}

McuReconfigSettings McuFileCodeOptions::GetReconfigSettings(const chip& c) {
    DropIfStale(m_reconfig, c);
    return m_reconfig.try_emplace(c.GetObjectId(), McuReconfigSettings{}).first->second;
}

const McuFileCodeOptions::FlagMap& McuFileCodeOptions::GetPrimaryMap() {
    DropStale(m_primary);
    return m_primary;
}

const McuFileCodeOptions::FlagMap& McuFileCodeOptions::GetClocksMap() {
    DropStale(m_clocks);
    return m_clocks;
}

const McuFileCodeOptions::ReconfigMap& McuFileCodeOptions::GetReconfigMap() {
    DropStale(m_reconfig);
    return m_reconfig;
}
