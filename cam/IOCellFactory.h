// IOCellFactory: the IO cells every new chip is made with.
//
// Each family has one table of cells (instance name, module id, side of the
// chip): a first-family chip has four input cells, two output cells, the
// input multiplexer and an auxiliary cell; a second-family chip has seven IO
// cells and the chopper's IO cell. A cell's definition is the file
// "<module id>.cam" in the family's library folder (KorvaneZephan or
// KorvaneNimb below the Libraries folder). For each cell the factory reads the
// file into the IO-cell class the module type calls for, names it, puts it on
// its side of the chip outline, gives it to the chip (which owns it) and to the
// CAM registry, and accepts its parameters silently (its dialog equations
// run, it is placed in the chip and its contacts are made).
//
// A cell whose file is missing or does not read is left out: the reader's
// report goes to "load_IOCell_error.txt" in the Log folder and the reason
// joins GetLastReport(); the chip is made all the same.
#pragma once

#include <string>
#include <vector>

#include "circuit/ChipTypes.h"

class CamView;
class chip;
class io_cells;

struct IOCellSpec {
    const char* instanceName; // "InputCell1", ...
    const char* moduleId;     // the file name without ".cam"
    const char* side;         // "left" or "right"
    bool auxiliary;           // the auxiliary cell of a first-family chip
};

class IOCellFactory {
public:
    IOCellFactory();
    // Tests and a program in an unusual place set the Libraries folder.
    void SetLibrariesFolder(const std::string& folder) { librariesFolder = folder; }
    const std::string& GetLibrariesFolder() const { return librariesFolder; }
    // The view that the cells made from now on belong to.
    void SetView(CamView* v) { view = v; }

    // The cells of a chip type, in the order they are made.
    static std::vector<IOCellSpec> CellsOf(int chipType);
    // The definition file of a cell of the family.
    std::string PathOf(ChipFamily family, const std::string& moduleId) const;

    // Makes the chip's IO cells; returns how many were made.
    int CreateIOCells(chip& c);
    // Why cells were left out at the last CreateIOCells ("" when none was).
    const std::string& GetLastReport() const { return report; }

private:
    std::string librariesFolder;
    CamView* view = nullptr;
    std::string report;
};

// An IO cell read from a circuit file takes the place of the cell of the same
// instance name that its chip was made with: once the cell's owner chip is
// resolved (after the read's id translation), the chip's own cell of that name
// is deleted and the chip takes the read cell; the cell is registered. False,
// and nothing changes, when the cell has no owner chip (the caller keeps it).
bool AdoptReadIOCell(io_cells* cell);
