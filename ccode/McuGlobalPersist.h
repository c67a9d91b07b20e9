// McuGlobalPersist: the C code settings of a design in its circuit file, the
// section between "BEGIN_MCUSAVE:" and "END_MCUSAVE:" (docs/file-formats.md,
// "C code settings"). It is the circuit file's persister of that block
// (CircuitBlocks::mcu, installed by InstallMcuCodeGenerator).
//
// The section holds two saved-variable blocks: "MCU_File_Code_Information",
// the options of McuFileCodeOptions (output files, names, CRC16, forced chip
// clocks and the three per-chip tables, chips by name), and
// "MCU_Display_Information", the five flags of McuDisplayManager. It is
// followed by one separator element (a newline, 56 dashes, a newline).
//
// Reading applies what it finds over the options as they are (a new or opened
// circuit has reset them first, Reset below): a missing count leaves its table
// alone, a per-chip entry goes to the first chip of that name in the chip
// manager's order (none: the entry is dropped), a 0/1 variable is on only when
// it is exactly 1 (ForceChipClocksOn: any non-zero value), an empty Specified
// takes Directory's value and clears UseCircuitDir. Checksums are not
// consulted. Without the section, or without its END_MCUSAVE:, nothing changes
// and the position stays; else it moves two lines past END_MCUSAVE:.
#pragma once

#include "document/CircuitBlocks.h"

class GenericVariableList;

class McuGlobalPersist : public CircuitBlockPersist {
public:
    static constexpr const char* kCodeBlockName = "MCU_File_Code_Information";
    static constexpr const char* kDisplayBlockName = "MCU_Display_Information";

    // Appends the section.
    void Save(LineArray& lines);
    // Finds the section from the position on, reads it, moves the position.
    void Load(const LineArray& lines, int& position);

    // ---- CircuitBlockPersist ----------------------------------------------------
    void SaveToLines(LineArray& lines) override { Save(lines); }
    void LoadFromLines(const LineArray& lines, int& position) override { Load(lines, position); }
    // A new or opened circuit: the function bank emptied, the C code options
    // and the display flags back to their defaults.
    void Reset() override;

    static void WriteCodeInformation(LineArray& lines);
    static void WriteDisplayInformation(LineArray& lines);
    static void ReadCodeInformation(const GenericVariableList& list);
    static void ReadDisplayInformation(const GenericVariableList& list);
    // The lines [first, end) of a section (from its BEGIN_MCUSAVE: line).
    static void ReadSection(const LineArray& lines, int first, int end);
};
