#include "cam/io_cells.h"

#include "circuit/chip.h"
#include "foundation/CFormat.h"

io_cells::io_cells(const std::string& name, CamView* view) : io_cells(name, view, "IOCELL") {}

io_cells::io_cells(const std::string& name, CamView* view, const char* moduleType)
    : CAMg(name, view, kObjectIOCell) {
    SetHeaderString(moduleType);
}

io_cells::~io_cells() = default;

int io_cells::LoadCAMFromFile(const std::string& path) {
    const int result = CAMg::LoadCAMFromFile(path);
    if (result != 0)
        SaveReadLogFile(kLogFileName);
    return result;
}

void io_cells::SaveDerivedState(GenericVariableList& state, GenericVariableList&) {
    state.SetText("Orientation", orientation);
}

void io_cells::RestoreDerivedState(const GenericVariableList& state, GenericVariableList&) {
    state.GetText("Orientation", orientation);
}

int io_cells::GetSubNetlist(int n, LineArray& lines, int& hardwareLocation) {
    if (n != 1) {
        lines.clear();
        hardwareLocation = 0;
        return 0;
    }
    if (!CAMg::GetSubNetlist(1, lines, hardwareLocation))
        return 0;
    Netlist::KeepSubnetBody(lines);
    return 1;
}

bool io_cells::GetChosenSubNetlist(int n, LineArray& lines, bool& hasLut,
                                   std::vector<int>& lutValues) {
    int hardwareLocation = 0;
    hasLut = false;
    lutValues.clear();
    return GetSubNetlist(n, lines, hardwareLocation) != 0;
}

bool io_cells::PlaceMeInChip(chip* c, bool checkOnly) {
    if (!c)
        return false;
    if (checkOnly)
        return true;
    cabList.clear();
    allocatedShoppingLists.clear();
    placedInChip = 1;
    placedChipId = c->GetObjectId();
    placedNetlistName = GetCurrentNetlistName();
    return true;
}

bool io_cells::PlaceAtCabs(chip* c, const std::vector<int>&) {
    return PlaceMeInChip(c, false);
}

bool io_cells::canChipAccomodateThisNetlist(chip* c, bool) {
    return c != nullptr;
}

void io_cells::deallocateAllChipResourcesThatI_Use() {
    placedInChip = 0;
    placedChipId = 0;
}

// Chip pins (outside the chip), then the cell's in-chip side.
int io_cells::ContactTypeOfPinKeyword(int id) const {
    switch (id) {
    case kw::CHIP_INPUT:
        return 20; // INPUT_IOCELL_OUTSIDECHIP_INPUT_CONTACT
    case kw::NULL_INPUT:
        return 21; // NULL_INPUT_IOCELL_OUTSIDECHIP_INPUT_CONTACT
    case kw::CHIP_OUTPUT:
        return 27; // OUTPUT_IOCELL_OUTSIDECHIP_OUTPUT_CONTACT
    case kw::OUTPUT:
        return 11; // INPUT_IOCELL_INCHIP_OUTPUT_CONTACT
    case kw::IOCELL_INPUT:
        return 2; // OUTPUT_IOCELL_INCHIP_INPUT_CONTACT
    case kw::INPUT:
        return 3; // INPUT_IOCELL_INCHIP_INPUT_CONTACT
    case kw::COMPBUS_INPUT:
        return 6; // IOCELL_INCHIP_COMPBUS_CONTACT
    case kw::DIGITALBUS_INPUT:
        return 7; // IOCELL_INCHIP_DIGITALBUS_INPUT_CONTACT
    case kw::SAR_INPUT:
        return 5; // IOCELL_SAR_INPUT_CONTACT
    default:
        return CAMg::ContactTypeOfPinKeyword(id);
    }
}

void io_cells::AddSimulationDeclarations(std::string& declarations, int& count) {
    declarations += CFormat("double sample_rate = %f;\n", GetSimulationRate());
    ++count;
}

// ---------------------------------------------------------------- subclasses

io_cells_aux::io_cells_aux(const std::string& name, CamView* view) : io_cells(name, view) {}

bool io_cells_aux::IsAuxiliaryModuleId(const std::string& id) {
    return id == "KVx42_AUXILIARY" || id == "KVx41_AUXILIARY" || id == "KV54x_AUXILIARY" ||
           id == "KV64x_AUXILIARY";
}

io_cells_nimb::io_cells_nimb(const std::string& name, CamView* view)
    : io_cells(name, view, "IOCELL_NIMB") {}
