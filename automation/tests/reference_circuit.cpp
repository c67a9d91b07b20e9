// automation_reference: builds the bus test's circuit through the model code,
// as the editor would, and writes its chip's configuration data, so that the
// test compares it with the files that KD20 wrote for the same circuit built
// through the bus.
//
//   automation_reference OUT-FILE FORM
//
// The circuit: a KV641R4 with the library's FilterBiquad (the "filt" option
// set to "Band pass", F0 set to 2 kHz) between input cell 1 and output cell 1.
#include "app/CircuitBuilder.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/CamDialog.h"
#include "cam/CamServices.h"
#include "ccode/ModelServices.h"
#include "circuit/ChipTypes.h"
#include "configdata/ChipConfigData.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"
#include "platform/com/KvCom.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// KD20's parameter dialog as it accepts parameters without a window: the
// clock frequencies from the chip, then the dialog equations.
class WindowlessDialog : public CamDialogRunner {
public:
    int RunModal(CAMg& cam) override {
        CAM_Dialog dialog(cam);
        return dialog.DoModal([] { return int(kCamDialogOk); });
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: automation_reference OUT-FILE FORM\n";
        return 2;
    }
    Folders::SetProgramFolder(std::string(KV_BINARY_DIR) + "/bin/");
    KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
    InstallModelServices(ModelPart::Routing | ModelPart::ChipServices);
    Singleton<CamServices>::Instance().dialogRunner = std::make_unique<WindowlessDialog>();
    try {
        SchematicSheet sheet;
        chip* c = sheet.CreateChip(GetChipTypeFromName("KV641R4"));
        const DRect r = c->GetSheetRect();
        CAMg* biquad = AddCamFromFile(sheet, *c,
                                      Folders::LibrariesFolder() + "KorvaneZephan/FilterBiquad.cam",
                                      r.left + 10, r.top + 8, "Filter1");
        // The option and the parameter as the dialog sets them.
        biquad->SetIntVariable("circuit_restore", 1);
        biquad->SetIntVariable("filt", 2);
        biquad->runDialogEquations();
        biquad->runDialogEquations();
        biquad->deallocateAllChipResourcesThatI_Use();
        biquad->PlaceMeInChip(c);
        biquad->RebuildSymbolAndContacts();
        biquad->SetIntVariable("circuit_restore", 1);
        biquad->SetDoubleVariable("F0", 2.0);
        biquad->runDialogEquations();
        biquad->RebuildSymbolAndContacts();
        Connect(PinOf(*FindIOCell(*c, "InputCell1"), "Vout"), PinOf(*biquad, "In"));
        Connect(PinOf(*biquad, "Out"), PinOf(*FindIOCell(*c, "OutputCell1"), "Vin"));
        c->RouteChip();
        ChipConfigData data;
        data.BuildForChip(*c, false, c->GetChipType());
        std::FILE* file = std::fopen(argv[1], "wb");
        if (!file)
            throw KvError(std::string("cannot write ") + argv[1]);
        int start = 0;
        data.WriteToFile(file, std::atoi(argv[2]), start, true, true);
        std::fclose(file);
        sheet.ClearCircuit();
    } catch (const KvError& e) {
        std::cerr << e.Text() << "\n";
        return 1;
    }
    return 0;
}
