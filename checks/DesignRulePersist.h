// DesignRulePersist: the issue list with each issue's status in the circuit
// file, so that an Ignored issue is still Ignored when the circuit is opened
// again (docs/file-formats.md, "Design-rule block").
//
//   BEGIN_DESIGNRULE_SAVE:
//   SAVED_VARIABLES: "DesignRule_IssueList"
//   "DesignRule_IssueCount" INTEGER_VARIABLE: <n>
//   "DesignRule_Issue<i>_RuleName" STRING_VARIABLE: <the rule's name, blanks as %20>
//   "DesignRule_Issue<i>_Status" INTEGER_VARIABLE: <0 Active, 1 Ignored>
//   "DesignRule_Issue<i>_ObjectCount" INTEGER_VARIABLE: <m>
//   "DesignRule_Issue<i>_Object<j>" INTEGER_VARIABLE: <object id>
//   "DesignRule_Issue<i>_DataCount" INTEGER_VARIABLE: <k>
//   "DesignRule_Issue<i>_Data<j>" INTEGER_VARIABLE: <data word, signed>
//   "checksum" VARIABLES_CHECKSUM: <8 hex digits>
//   ENDSAVED_VARIABLES:
//   END_DESIGNRULE_SAVE:
//   <empty line>
//   <56 hyphens>
//
// Saving writes the ids the issues hold; reading keeps the file's ids until
// the load's id translation ends, which maps them to the objects' new ids
// (InstallDesignRuleBlock installs that step). The first run of the rules
// after the load then matches the re-found issues against the read ones and
// keeps the read statuses; read issues have empty texts until then.
//
// A section without its end line, blocks of another name and rule names that
// name no rule are skipped; a missing variable reads as 0.
#pragma once

#include <memory>
#include <string>

#include "foundation/cStdioFileArray.h"

class GenericVariableList;
class CircuitBlockPersist;

class DesignRulePersist {
public:
    static constexpr const char* kBlockName = "DesignRule_IssueList";
    static constexpr const char* kSourceName = "reload_circuit.kd2";

    // Appends the section.
    void Save(LineArray& lines);
    // Appends the variable block of the current issue list.
    void WriteIssueList(LineArray& lines);
    // Empties the issue list, then reads the section of the circuit file's
    // lines (from the index first on). Returns the index after the section's
    // end line, or -1 when the file has no complete section.
    int LoadFromCircuitFile(const LineArray& lines, int first = 0);
    // The lines between the section's two keyword lines.
    void ReadSection(const cStdioFileArray& section);
    void ReadIssueList(const GenericVariableList& variables);

    // Whether issues were read whose ids the end of the load's translation
    // must still map (cleared by TakePendingTranslation).
    bool TakePendingTranslation();

private:
    bool m_pendingTranslation = false;
};

// The circuit file's block object for the design-rule section (installed into
// Singleton<CircuitBlocks> by InstallDesignChecks).
std::unique_ptr<CircuitBlockPersist> MakeDesignRuleBlock();
// Adds the id-translation step to the object registry (once per registry):
// the issues read by a load take the new ids. A paste's translation leaves
// the existing issues as they are.
void InstallDesignRuleTranslation();
