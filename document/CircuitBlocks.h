// The blocks of the circuit file that later subsystems write and read: the C
// code settings (BEGIN_MCUSAVE:), the state-driven reconfiguration data
// (BEGIN_STATEDRIVEN_SAVE:), the automation data (BEGIN_AUTOMATION_SAVE:) and
// the design-rule state (BEGIN_DESIGNRULE_SAVE:).
//
// The circuit file calls each through CircuitBlockPersist; the subsystem that
// owns a block registers its own persister in Singleton<CircuitBlocks> under the
// keyword that opens the block (these subsystems come after the document, so the
// document knows only the file's blocks and the interface). Until then, and again
// once the owner unregisters, a VerbatimBlock keeps the block's lines as read and
// writes them back unchanged, so that no block of a later subsystem is lost by a
// save; a circuit that had none writes none.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/cStdioFileArray.h"

class CircuitBlockPersist {
public:
    virtual ~CircuitBlockPersist() = default;
    // Appends the block (nothing when there is nothing to save).
    virtual void SaveToLines(LineArray& lines) = 0;
    // Searches the opening keyword from the position (an index into the
    // lines) and reads the block; the position moves behind it. A block
    // without its closing keyword is not read and the position stays.
    virtual void LoadFromLines(const LineArray& lines, int& position) = 0;
    // Forgets what a circuit set (a new circuit starts).
    virtual void Reset() = 0;
};

// Keeps the lines from the opening to the closing keyword line (and, with
// trailingComment, the comment line that follows the closing one).
class VerbatimBlock : public CircuitBlockPersist {
public:
    VerbatimBlock(int openingKeyword, int closingKeyword, bool trailingComment = false)
        : m_opening(openingKeyword), m_closing(closingKeyword), m_trailingComment(trailingComment) {
    }
    void SaveToLines(LineArray& lines) override;
    void LoadFromLines(const LineArray& lines, int& position) override;
    void Reset() override { m_lines.clear(); }
    const LineArray& GetLines() const { return m_lines; }

private:
    int m_opening;
    int m_closing;
    bool m_trailingComment;
    LineArray m_lines;
};

class GenericVariableList;

class CircuitBlocks {
public:
    // Every block of the file kept as read, in the file's order.
    CircuitBlocks();
    // The owner's persister of the block that opens with the keyword (one of the
    // file's blocks), in place of what kept it so far.
    void Register(int openingKeyword, std::unique_ptr<CircuitBlockPersist> block);
    // The owner has gone: the block is kept as read again.
    void Unregister(int openingKeyword);
    // What keeps the block that opens with the keyword (one of the file's blocks).
    CircuitBlockPersist& Block(int openingKeyword);
    // Appends every block, in the file's order.
    void SaveAll(LineArray& lines);
    void ResetAll();

    // Whether a count a block's reader took from the file can be one of the
    // block's own: every item counted takes at least one of the block's
    // variables, so a count beyond their number (or below 0) is damage and
    // must not drive a loop. Damage is reported as "<block> block with an
    // invalid <name> (<count>). <leftOut>" for the load notice.
    bool CountFits(const GenericVariableList& block, const std::string& blockTitle,
                   const std::string& name, int count, const std::string& leftOut);
    void ReportDamage(const std::string& text) { m_damage += text; }
    // What the blocks' readers found damaged since the last call (or reset).
    std::string TakeDamageReport();

private:
    struct Slot {
        int opening;
        int closing;
        bool trailingComment;
        std::unique_ptr<CircuitBlockPersist> block;
    };
    Slot& SlotOf(int openingKeyword);

    std::vector<Slot> m_slots;
    std::string m_damage;
};
