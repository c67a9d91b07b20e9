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
//     per second);
//   - it is simulated by a cell model of KD20.sim (the first family's input,
//     multiplexer and output cells by models 1, 2 and 6, the auxiliary cell by
//     the clock output 0, the second family's complex cells and the chopper
//     cell by 146, its simple cells by 148). The models read pin pairs and
//     the options that the chip's configuration sets; the cell's contacts are
//     single pins and its options are its dialog's. The cell binds the two:
//       * pins: a chip input pin "Vpin" enters the model as the positive pin
//         of a pair, "In_pos" (the multiplexer's "VinA" .. "VinD" as "In_A_pos"
//         .. "In_D_pos"), whose negative pin is held at the chip's mid-level
//         (2 V, 1.5 V in the second family), the level a single-ended input
//         is measured against; the in-chip output enters as "Out", the
//         in-chip input as "In" (SimulationPinName);
//       * a chip output pin is driven as a pair ("Out_pos", "Out_neg"); the
//         single pin carries the pair's common level plus its difference
//         (the mid-level plus the value for a balanced drive), within the
//         pin's range 0 to 5 V (3.3 V); both pins at one level (a forced
//         level) put the pin at that level (OnSimulationResults);
//       * options: the words of the cell's configuration line, which its
//         dialog equations chose and the router reads, give the model's
//         options (IoCellModelOptions below), so that the simulated cell is
//         the configured one.
//
// The chip owns its IO cells (chip::AdoptIOCell); they are also registered in
// the CAM registry. The classes are made by GetNextCAMaFromStringArray from a
// circuit file (by module type) and by the IO-cell factory of a new chip
// (cam/IOCellFactory.h).
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

    // Simulation: the run's sample rate, the held negative pins and the model's options
    // are declared to the cell's equations; the pins take the model's names.
    void AddSimulationDeclarations(std::string& declarations, int& count) override;
    std::string SimulationPinName(const std::string& contactName, int contactType) const override;
    void OnSimulationResults() override;
    // The level of the chip output pins (contact type CHIP_OUTPUT:) for the model's pair
    // (Out_pos, Out_neg), within 0 and the top of the chip's pin range.
    static constexpr int kChipOutputPinType = 27;
    double OutputPinTop() const;
    // (Inline: the compiled simulation step calls it at every step of every IO cell.)
    static double OutputPinLevel(double pos, double neg, double top) {
        // The pair's common level plus its difference, within the pin's range; both pins at
        // one level put the pin there.
        if (pos == neg)
            return pos;
        return std::clamp(1.5 * pos - 0.5 * neg, 0.0, top);
    }
    // The simulator marks an IO cell before its preparation (1: to be simulated).
    void SetSimulationMark(int mark) override { simulationMark = mark; }
    int GetSimulationMark() const { return simulationMark; }

    static constexpr const char* kLogFileName = "load_IOCell_error.txt";
    // Whether the cell's equations read its pins by the model's names (those of its
    // module); equations that read a pin by its contact's name (a cell saved in a circuit
    // before) keep the contacts' names, and the cell declares only its sample rate.
    bool ReadsModelPins() const;

protected:
    io_cells(const std::string& name, CamView* view, const char* moduleType);

private:
    std::string orientation = "left";
    int simulationMark = 0;
    // ReadsModelPins' last answer, the pins' names and the equations it holds for.
    mutable bool readsModelPinsKnown = false, readsModelPins = true;
    mutable std::uint64_t readsModelPinsRun = 0; // the run it was found in (GetPreparedRun)
    mutable std::string readsModelPinsNames, readsModelPinsEquations, pinNamesScratch;
};

// The options of an IO cell's model that a configuration line sets (its words as the
// router reads them, the cell's instance name among them); input: whether the cell is used
// as an input when the line does not say (a cell without a line). Pairs of option name and
// value, in declaration order:
//   KV20inputCell   chop  3 "chopper", 2 "amp", else 1 (off)
//                   filt  2 "filter", else 1 (off)
//                   diff  2 "single", else 1 (differential)
//   KV20inputMux    mux   1 .. 4 for the channel word A .. D; pin 2 "flip", else 1;
//                   diff 1; chop 1; filt 1
//   KV20outputCell  mode  2 "filter", 3 "digital", else 1 (voltage)
//   KVx7Type1       input "choppercell": mode 5, chopgain; "input": mode 2, type 3
//                   "filter" or "buffer", else 1; "output": mode 3, type 3 "VMRout",
//                   4 "digital", else 1
//   KVx7Type2       input "choppercell": mode 4, chopgain; "input": mode 2, type 1;
//                   "output": mode 3, type 3 "VMRout", else 1
//   no line         mode 2 (input), type 1; mode 3, type 1 as an output
// chopgain is 1 + the chopper's gain in dB / 10 (the gain token "0" .. "60"; 1 for any
// other token): the decade gains 1, 3.162, 10 ... 1000 of the models.
std::vector<std::pair<std::string, int>> IoCellModelOptions(const std::vector<std::string>& words,
                                                            bool input);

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
