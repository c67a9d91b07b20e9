// io_cells: the IO cells of a chip, CAMs of object type 11.
//
// An IO cell is a fixed part of its chip (an input or output cell, the input
// multiplexer, the auxiliary cell with the comparator bus and the clock
// output), defined by a CAM text of module type IOCELL (first family) or
// IOCELL_NIMB (second family) in the family's library folder and configured
// by its own dialog equations like any CAM. It differs from a plain CAM in
// that:
//   - it holds no CAB resources: it has no shopping lists, and placing it only
//     records its chip;
//   - its one sub-netlist reaches the router as the bare block (the lines
//     between SUBNET: and ENDSUBNET:, without look-up values), gathered with
//     the other cells' into the chip's IO-cell netlist;
//   - its pin keywords name chip pins (CHIP_INPUT:, CHIP_OUTPUT:, NULL_INPUT:)
//     and the in-chip side of the cell (OUTPUT:, IOCELL_INPUT:, ...);
//   - it keeps its orientation ("left" or "right": the side of the chip it
//     sits on), saved under "Orientation" and declared to its dialog
//     equations; its instance name (InputCell1, ...) is never changed;
//   - its simulation declares the run's sample rate ("sample_rate", steps
//     per second).
//
// The chip owns its IO cells (chip::AdoptIOCell); they are also registered in
// the CAM registry. The classes are made by GetNextCAMaFromStringArray from a
// circuit file (by module type) and by the IO-cell factory of a new chip
// (cam/IOCellFactory.h).
#pragma once

#include <string>

#include "cam/CAMg.h"

class io_cells : public CAMg {
public:
    io_cells(const std::string& name, CamView* view);
    ~io_cells() override;

    const char* GetRuntimeClass() const override { return "io_cells"; }
    std::string GetOrientationText() const override { return orientation; }
    void SetOrientationText(const std::string& side) { orientation = side; }

    // The IO-cell reader reports go to "load_IOCell_error.txt".
    int LoadCAMFromFile(const std::string& path) override;

    void SaveDerivedState(GenericVariableList& state, GenericVariableList& variables) override;
    void RestoreDerivedState(const GenericVariableList& state,
                             GenericVariableList& variables) override;

    int GetSubNetlist(int n, LineArray& lines, int& hardwareLocation) override;
    bool GetChosenSubNetlist(int n, LineArray& lines, bool& hasLut,
                             std::vector<int>& lutValues) override;
    const ShoppingList* GetShoppingList(int n) override { return nullptr; }
    int GetCabOfSubNetlist(int n) const override { return 0; }

    bool PlaceMeInChip(chip* c, bool checkOnly = false) override;
    bool PlaceAtCabs(chip* c, const std::vector<int>& cabs) override;
    bool canChipAccomodateThisNetlist(chip* c, bool checkOnly = false) override;
    void deallocateAllChipResourcesThatI_Use() override;

    int ContactTypeOfPinKeyword(int keywordId) const override;

    // Simulation: the run's sample rate is declared to the cell's equations.
    void AddSimulationDeclarations(std::string& declarations, int& count) override;
    // The simulator marks an IO cell before its preparation (1: to be simulated).
    void SetSimulationMark(int mark) override { simulationMark = mark; }
    int GetSimulationMark() const { return simulationMark; }

    static constexpr const char* kLogFileName = "load_IOCell_error.txt";

protected:
    io_cells(const std::string& name, CamView* view, const char* moduleType);

private:
    std::string orientation = "left";
    int simulationMark = 0;
};

// The auxiliary cell of a first-family chip (module ids KVx41_AUXILIARY,
// KVx42_AUXILIARY, KV54x_AUXILIARY, KV64x_AUXILIARY).
class io_cells_aux : public io_cells {
public:
    io_cells_aux(const std::string& name, CamView* view);
    const char* GetRuntimeClass() const override { return "io_cells_aux"; }
    // Whether a module id names an auxiliary cell.
    static bool IsAuxiliaryModuleId(const std::string& id);
};

// An IO cell of a second-family chip (module type IOCELL_NIMB).
class io_cells_nimb : public io_cells {
public:
    io_cells_nimb(const std::string& name, CamView* view);
    const char* GetRuntimeClass() const override { return "io_cells_nimb"; }
};
