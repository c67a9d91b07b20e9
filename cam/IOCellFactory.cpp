#include "cam/IOCellFactory.h"

#include <memory>

#include "cam/CAMManager.h"
#include "cam/CamView.h"
#include "cam/io_cells.h"
#include "cam/kvbitmap.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"

namespace {

// Where the cells sit: across the chip outline, one below the other, the upper
// half of a side's cells from kCellTop below the outline's top, the lower half
// from kCellTop below its middle, so that the resource meter's button in the
// middle of the right side covers no cell.
constexpr double kCellTop = 3.0;
constexpr double kCellPitch = 5.0;

double CellTop(const DRect& outline, int row, int rowsOnSide) {
    const int upper = (rowsOnSide + 1) / 2;
    if (row < upper)
        return outline.top + kCellTop + row * kCellPitch;
    return (outline.top + outline.bottom) / 2 + kCellTop + (row - upper) * kCellPitch;
}

// The width of the cell's symbol in sheet units (its bitmap's pixels at zoom 1);
// kCellPitch before the cell has a symbol.
double SymbolWidth(io_cells& cell, const CamView* view) {
    const kvbitmap* bitmap = cell.GetSymbolBitmap();
    if (!bitmap || bitmap->GetWidth() <= 0 || !view)
        return kCellPitch;
    return view->DeviceToWorld(DPoint(bitmap->GetWidth(), 0), false).x * view->GetZoom();
}

} // namespace

IOCellFactory::IOCellFactory() : librariesFolder(Folders::LibrariesFolder()) {}

std::vector<IOCellSpec> IOCellFactory::CellsOf(int chipType) {
    if (!IsValidChipType(chipType))
        return {};
    // The second family's complex cells (1 to 4), simple cells (5 to 7) and the
    // chopper cell, which its feeding cell sets up, each have their own module.
    if (IsNimbChipType(chipType))
        return {
            {"IOCell1", "KVx7x_IOCELL", "left", false},
            {"IOCell2", "KVx7x_IOCELL", "left", false},
            {"IOCell5", "KVx7x_IOCELL2", "left", false},
            {"IOCell6", "KVx7x_IOCELL2", "left", false},
            {"IOCell3", "KVx7x_IOCELL", "right", false},
            {"IOCell4", "KVx7x_IOCELL", "right", false},
            {"IOCell7", "KVx7x_IOCELL2", "right", false},
            {"IOCellChopper", "KVx7x_CHOPPER", "right", false},
        };
    // The parts KV5xx and KV6xx have their own auxiliary cells.
    const bool kv5 = GetChipTypeName(chipType).compare(0, 3, "KV5") == 0;
    return {
        {"InputCell1", "KVx4x_INPUTCELL", "left", false},
        {"InputCell2", "KVx4x_INPUTCELL", "left", false},
        {"OutputCell2", "KVx4x_OUTPUTCELL", "left", false},
        {"KV20inputMux", "KVx4x_INPUTMUX", "left", false},
        {"InputCell3", "KVx4x_INPUTCELL", "right", false},
        {"InputCell4", "KVx4x_INPUTCELL", "right", false},
        {"OutputCell1", "KVx4x_OUTPUTCELL", "right", false},
        {"AuxiliaryCell", kv5 ? "KV54x_AUXILIARY" : "KV64x_AUXILIARY", "right", true},
    };
}

std::string IOCellFactory::PathOf(ChipFamily family, const std::string& moduleId) const {
    std::string folder = librariesFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + FamilyConstantsOf(family).productName + "/" + moduleId + ".cam";
}

int IOCellFactory::CreateIOCells(chip& c) {
    report.clear();
    int made = 0;
    int left = 0, right = 0;
    DRect outline = c.GetSheetRect();
    outline.NormalizeRect();
    const std::vector<IOCellSpec> specs = CellsOf(c.GetChipType());
    int leftRows = 0;
    for (const IOCellSpec& spec : specs)
        leftRows += std::string(spec.side) == "left";
    const int rightRows = static_cast<int>(specs.size()) - leftRows;
    for (const IOCellSpec& spec : specs) {
        std::unique_ptr<io_cells> cell;
        const std::string name = std::string("IOCell_") + spec.instanceName;
        if (c.IsNimb())
            cell = std::make_unique<io_cells_nimb>(name, view);
        else if (spec.auxiliary)
            cell = std::make_unique<io_cells_aux>(name, view);
        else
            cell = std::make_unique<io_cells>(name, view);
        const std::string path = PathOf(c.GetFamily(), spec.moduleId);
        if (cell->LoadCAMFromFile(path) != 0) {
            report += CFormat("The IO cell %s of the chip %s was not made: %s", spec.instanceName,
                              c.GetName().c_str(), cell->GetMessageText().c_str());
            continue;
        }
        cell->SetUserVisibleInstanceName(spec.instanceName);
        if (cell->GetCurrentDialogName().empty() && !cell->GetDialogItemLists().empty())
            cell->SelectDialogItemList(cell->GetDialogItemLists().front()->GetName());
        cell->SetOrientationText(spec.side);
        const bool onLeft = std::string(spec.side) == "left";
        const int row = onLeft ? left++ : right++;
        // The cell straddles the chip's outline: its outside contacts leave it beyond
        // the band the wires keep clear of along the outline, its in-chip contacts inside
        // the chip, below the top band.
        const double edge = onLeft ? outline.left : outline.right;
        const double top = CellTop(outline, row, onLeft ? leftRows : rightRows);
        cell->MoveTo(DPoint(edge - kCellPitch / 2, top));
        io_cells* raw = cell.get();
        raw->ClearReadMark(); // made with its chip, not read from a file
        c.AdoptIOCell(std::move(cell));
        Singleton<CAMManager>::Instance().AddCam(raw);
        raw->SetAcceptParametersSilently(1);
        raw->DoModal();
        // Its dialog equations chose the symbol: centred on the outline.
        raw->MoveTo(DPoint(edge - SymbolWidth(*raw, view) / 2, top));
        ++made;
    }
    return made;
}

bool AdoptReadIOCell(io_cells* cell) {
    chip* c = cell ? dynamic_cast<chip*>(cell->GetOwner()) : nullptr;
    if (!c)
        return false;
    std::vector<const Drawable*> replaced;
    bool held = false;
    for (const auto& own : c->GetIOCells()) {
        const auto* other = dynamic_cast<const io_cells*>(own.get());
        held = held || own.get() == cell;
        if (other && other != cell &&
            other->GetUserVisibleInstanceName() == cell->GetUserVisibleInstanceName())
            replaced.push_back(other);
    }
    for (const Drawable* other : replaced)
        c->ReleaseIOCell(other); // the cell dies here and leaves the registry
    if (!held)
        c->AdoptIOCell(std::unique_ptr<Drawable>(cell));
    CAMManager& registry = Singleton<CAMManager>::Instance();
    if (!registry.Contains(cell))
        registry.AddCam(cell);
    return true;
}
