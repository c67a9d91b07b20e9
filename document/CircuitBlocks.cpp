/*
 * Keeps the delimited blocks of a circuit file as they were read until an owner supplies its own
 * persister. The constructor builds one slot per block, and its table order is the order in which
 * SaveAll writes them. Register and Unregister only exchange the persister in a slot, so after
 * construction each slot holds one and the loops here call it without a null check. Damage text
 * gathers across CountFits and ReportDamage calls until it is taken or reset.
 */
#include "document/CircuitBlocks.h"

#include <utility>

#include "foundation/GenericVariable.h"
#include "foundation/KvAssert.h"
#include "foundation/Keywords.h"
#include "foundation/ip_parse.h"

namespace {

// A blank line has to return first, since compare with a start of npos would throw. One dash
// anywhere after the slashes is enough, so "  //-----" and "// a-b" both count.
bool IsDashComment(const std::string& line) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 2, "//") != 0)
        return false;
    return line.find('-', start) != std::string::npos;
}

} // namespace

void VerbatimBlock::SaveToLines(LineArray& lines) {
    lines.insert(lines.end(), m_lines.begin(), m_lines.end());
}

void VerbatimBlock::LoadFromLines(const LineArray& lines, int& position) {
    ip_parse parser;
    const int count = static_cast<int>(lines.size());
    int open = std::max(position, 0);
    while (open < count &&
           parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(open)]) != m_opening)
        ++open;
    if (open >= count)
        return;
    int close = open + 1;
    while (close < count &&
           parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(close)]) != m_closing)
        ++close;
    if (close >= count)
        return;
    int last = close;
    if (m_trailingComment && close + 1 < count &&
        IsDashComment(lines[static_cast<std::size_t>(close + 1)]))
        last = close + 1;
    m_lines.assign(lines.begin() + open, lines.begin() + last + 1);
    // Each kept element ends its line, whatever the reader gave.
    for (std::string& line : m_lines)
        if (line.empty() || line.back() != '\n')
            line += '\n';
    position = last + 1;
}

CircuitBlocks::CircuitBlocks() {
    // The C code settings, the state-driven data, the automation data (with the comment
    // line after its end) and the design-rule state.
    const Slot blocks[] = {
        {kw::BEGIN_MCUSAVE, kw::END_MCUSAVE, false, nullptr},
        {kw::BEGIN_STATEDRIVEN_SAVE, kw::END_STATEDRIVEN_SAVE, false, nullptr},
        {kw::BEGIN_AUTOMATION_SAVE, kw::END_AUTOMATION_SAVE, true, nullptr},
        {kw::BEGIN_DESIGNRULE_SAVE, kw::END_DESIGNRULE_SAVE, false, nullptr},
    };
    for (const Slot& each : blocks) {
        // The slot goes in with a null persister because Unregister finds it through SlotOf, which
        // needs it in the list already.
        m_slots.push_back({each.opening, each.closing, each.trailingComment, nullptr});
        Unregister(each.opening);
    }
}

CircuitBlocks::Slot& CircuitBlocks::SlotOf(int openingKeyword) {
    for (Slot& slot : m_slots)
        if (slot.opening == openingKeyword)
            return slot;
    KV_ASSERT(false && "no block of the circuit file opens with this keyword");
    return m_slots.front();
}

void CircuitBlocks::Register(int openingKeyword, std::unique_ptr<CircuitBlockPersist> block) {
    KV_ASSERT(block);
    SlotOf(openingKeyword).block = std::move(block);
}

// The new VerbatimBlock starts empty: lines held by the replaced persister are not carried over,
// and a reference obtained earlier from Block no longer holds.
void CircuitBlocks::Unregister(int openingKeyword) {
    Slot& slot = SlotOf(openingKeyword);
    slot.block = std::make_unique<VerbatimBlock>(slot.opening, slot.closing, slot.trailingComment);
}

CircuitBlockPersist& CircuitBlocks::Block(int openingKeyword) {
    return *SlotOf(openingKeyword).block;
}

void CircuitBlocks::SaveAll(LineArray& lines) {
    for (Slot& slot : m_slots)
        slot.block->SaveToLines(lines);
}

void CircuitBlocks::ResetAll() {
    for (Slot& slot : m_slots)
        slot.block->Reset();
    m_damage.clear();
}

bool CircuitBlocks::CountFits(const GenericVariableList& block, const std::string& blockTitle,
                              const std::string& name, int count, const std::string& leftOut) {
    if (count >= 0 && count <= block.GetCount())
        return true;
    m_damage += blockTitle + " block with an invalid " + name + " (" + std::to_string(count) +
                "). " + leftOut + "\n";
    return false;
}

// The exchange empties the stored text, so each piece of damage is handed out once.
std::string CircuitBlocks::TakeDamageReport() {
    return std::exchange(m_damage, std::string());
}
