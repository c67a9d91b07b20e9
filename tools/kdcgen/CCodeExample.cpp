/*
 * Builds the example circuit in the sheet it is given, step by step through the model: a reset,
 * then for each chip the chip itself, its clocks where it has them, its CAMs and their wires. The
 * helpers in the unnamed namespace turn a module name into a path and fetch an IO cell that must
 * exist. The returned struct only points at chips and CAMs and frees nothing; a KvError on the way
 * leaves the sheet partly built.
 */
#include "tools/kdcgen/CCodeExample.h"

#include <string>

#include "app/CircuitBuilder.h"
#include "cam/CAMg.h"
#include "circuit/ChipTypes.h"
#include "circuit/chip.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"

#ifndef KV_SOURCE_DIR
#define KV_SOURCE_DIR "."
#endif

namespace {

std::string Module(const std::string& file) {
    return CCodeExampleModulesFolder() + file;
}

CAMg* Cell(const chip& c, const char* name) {
    CAMg* cell = FindIOCell(c, name);
    // Callers dereference the result at once, so a missing cell has to end here as an error.
    if (!cell)
        throw KvError(std::string("The chip's IO cell ") + name + " is missing.");
    return cell;
}

} // namespace

std::string CCodeExampleModulesFolder() {
    return std::string(KV_SOURCE_DIR) + "/cam/tests/data/";
}

CCodeExample BuildCCodeExample(SchematicSheet& sheet) {
    sheet.ResetForNewCircuit();
    CCodeExample e;
    e.dyn1 = sheet.NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    e.dyn1->SetName("Dyn1");
    e.dyn1->SetZephanClockDivisor(1, 8);
    e.gain1 = AddCamFromFile(sheet, *e.dyn1, Module("CCodeGain.cam"), 8, 4, "Gain1");
    e.gain2 = AddCamFromFile(sheet, *e.dyn1, Module("CCodeGain.cam"), 20, 4, "Gain2");
    e.gain1->SetIntVariable("clocka_chipClock_assignment", 1);
    Connect(PinOf(*Cell(*e.dyn1, "InputCell1"), "Vout"), PinOf(*e.gain1, "Vin"));
    Connect(PinOf(*e.gain1, "Vout"), PinOf(*e.gain2, "Vin"));
    Connect(PinOf(*e.gain2, "Vout"), PinOf(*Cell(*e.dyn1, "OutputCell1"), "Vin"));

    e.dyn2 = sheet.NewChipAt(GetChipTypeFromName("KV672R4"), 80, 0);
    e.dyn2->SetName("Dyn2");
    e.dyn2->SetNimbClockDivisor(2, 6);
    e.dyn2->SetNimbClockSystemBase(2, 0);
    e.comp = AddCamFromFile(sheet, *e.dyn2, Module("CCodeComparator.cam"), 92, 8, "Comp1");
    e.comp->SetIntVariable("clocka_chipClock_assignment", 2);
    Connect(PinOf(*Cell(*e.dyn2, "IOCell1"), "Vout"), PinOf(*e.comp, "Vin"));

    e.fixed = sheet.NewChipAt(GetChipTypeFromName("KV541R4"), 160, 0);
    e.fixed->SetName("Fixed1");
    AddCamFromFile(sheet, *e.fixed, Module("CCodeGain.cam"), 168, 4, "Gain3");

    // The state is a local value: changing it leaves Gain2 as it was until SetMethodState hands it
    // back.
    McuMethodState state = e.gain2->GetMcuCode().GetMethodState(false);
    state.SetFunctionState("Sample rate", "GetSampleRate", 0);
    e.gain2->GetMcuCode().SetMethodState(state);
    return e;
}
