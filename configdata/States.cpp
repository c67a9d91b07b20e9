/*
 * Implements the shared defaults of states and the two kinds that stand for one fixed
 * configuration, a placed chip or a KHF file. A chip state looks its chip up and routes it anew
 * whenever an image is asked for, while a file state hands out the image its last read stored. For
 * both, CheckValidity has to follow RestoreFromText, which keeps just the name or path.
 */
#include "configdata/States.h"

#include <algorithm>
#include <cstring>

#include "circuit/ChipManager.h"
#include "configdata/ChipConfigData.h"
#include "configdata/KhfFile.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"

// ---- State ------------------------------------------------------------------------

void State::AppendSubStateNames(std::vector<std::string>& names) const {
    names.push_back(GetName());
}

bool State::HasSubState(const std::string& name) const {
    std::vector<std::string> names;
    AppendSubStateNames(names);
    return std::find(names.begin(), names.end(), name) != names.end();
}

int State::Compare(const State& other) const {
    return CompareBytes(GetTypeName(), other.GetTypeName());
}

int CompareBytes(const std::string& a, const std::string& b) {
    // strcmp promises only the sign of its result, so it is reduced to -1, 0 or 1 here.
    int r = std::strcmp(a.c_str(), b.c_str());
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

chip* LiveChip(chip* c, int objectId) {
    if (!c)
        return nullptr;
    ChipManager& chips = Singleton<ChipManager>::Instance();
    // Contains has to come first: it decides whether the pointer may be dereferenced for its id.
    return chips.Contains(c) && c->GetObjectId() == objectId ? c : nullptr;
}

ConfigRamImage RoutedImageOfChip(chip& c) {
    RouteChipResult routed = RouteChipForConfiguration(c);
    if (routed.status == RouteStatus::Failed)
        throw KvError(routed.message.empty() ? "The chip " + c.GetName() + " could not be routed."
                                             : routed.message);
    ChipConfigData data(false);
    data.BuildForChip(c, false, -1);
    return ConfigRamImage::FromBytes(data.GetRamImage());
}

// ---- StateChip ------------------------------------------------------------------------

void StateChip::SetChip(chip* c) {
    m_chip = c;
    m_chipId = c ? c->GetObjectId() : 0;
    if (c)
        m_name = c->GetName();
}

std::string StateChip::GetPersistText() const {
    chip* c = GetChip();
    return c ? c->GetName() : m_name;
}

// No lookup happens here, so the chip need not exist yet when the text is read.
bool StateChip::RestoreFromText(const std::string& text) {
    m_chip = nullptr;
    m_chipId = 0;
    m_name = text;
    return true;
}

int StateChip::GetAddress1() const {
    chip* c = GetChip();
    return c ? c->GetID1() : 0;
}

int StateChip::GetChipType() const {
    chip* c = GetChip();
    return c ? c->GetChipType() : 0;
}

bool StateChip::CheckValidity(std::string& message, bool& removeFlag) {
    ChipManager& chips = Singleton<ChipManager>::Instance();
    if (chip* c = GetChip()) {
        m_name = c->GetName();
        return true;
    }
    // If no chip has the name, SetChip(nullptr) leaves m_name unchanged, so the state can still be
    // listed by it.
    SetChip(chips.FindChip(ChipFromName(m_name)));
    if (m_chip)
        return true;
    message = kChipGone;
    removeFlag = true;
    return false;
}

int StateChip::Compare(const State& other) const {
    if (other.GetTypeName() != kTypeName)
        return State::Compare(other);
    return CompareBytes(GetName(), other.GetName());
}

void StateChip::ProduceImage(ConfigRamImage& image, const std::string&) {
    chip* c = GetChip();
    if (!c)
        throw KvError(std::string(kChipGone));
    image = RoutedImageOfChip(*c);
}

// ---- StateKhfFile ---------------------------------------------------------------------

std::string StateKhfFile::GetName() const {
    const std::size_t slash = m_path.find_last_of('/');
    std::string name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    // "/data/amp.khf" gives "amp"; a file name of four characters or fewer gives an empty name.
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

bool StateKhfFile::RestoreFromText(const std::string& text) {
    m_path = text;
    return true;
}

void StateKhfFile::ReadKhfFile() {
    m_image = ConfigRamImage{};
    m_address1 = 0;
    m_chipType = -1;
    m_reversed = false;
    // The result goes into a local first, so a throw leaves the emptied fields and never a mix of
    // two files.
    KhfConfiguration read = ReadKhfConfigurationFile(m_path);
    m_image = read.image;
    m_address1 = read.address1;
    m_chipType = read.chipType;
    m_reversed = read.reversed;
}

bool StateKhfFile::CheckValidity(std::string& message, bool& removeFlag) {
    try {
        ReadKhfFile();
        return true;
    } catch (const KvError& e) {
        message = e.Text();
        removeFlag = true;
        return false;
    }
}

int StateKhfFile::Compare(const State& other) const {
    if (other.GetTypeName() != kTypeName)
        return State::Compare(other);
    // Paths are compared, not names, so files of the same name in different folders are different
    // states.
    return CompareBytes(m_path, other.GetPersistText());
}

void StateKhfFile::ProduceImage(ConfigRamImage& image, const std::string&) {
    // The file is not opened here, so a change on disk shows up after the next CheckValidity or
    // ReadKhfFile.
    image = m_image;
}
