// The blocks of the circuit file that later subsystems write and read: the C
// code settings (BEGIN_MCUSAVE:), the state-driven reconfiguration data
// (BEGIN_STATEDRIVEN_SAVE:), the automation data (BEGIN_AUTOMATION_SAVE:) and
// the design-rule state (BEGIN_DESIGNRULE_SAVE:).
//
// The circuit file calls each through CircuitBlockPersist; the subsystem that
// owns a block installs its own persister in Singleton<CircuitBlocks> (these
// subsystems come after the shell, so the shell only knows the interface).
// Until then a VerbatimBlock keeps the block's lines as read and writes them
// back unchanged, so that no block of a later subsystem is lost by a save;
// a circuit that had none writes none.
#pragma once

#include <memory>
#include <string>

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

struct CircuitBlocks {
    CircuitBlocks();
    std::unique_ptr<CircuitBlockPersist> mcu;
    std::unique_ptr<CircuitBlockPersist> stateDriven;
    std::unique_ptr<CircuitBlockPersist> automation;
    std::unique_ptr<CircuitBlockPersist> designRules;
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
    std::string m_damage;
};
