#include "app/ui/EditCommands.h"

#include "app/ClipboardManager.h"
#include "app/EditState.h"
#include "app/NewCamCommand.h"
#include "app/SelectionManager.h"
#include "app/ui/CKD20App.h"
#include "app/ui/CKD20View.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CamLibraryUi.h"
#include "app/ui/KD20Commands.h"
#include "app/ui/StartupDialogs.h"
#include "app/ui/SystemClipboard.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/Version.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Profile.h"

#include <QDialog>

using namespace kd20;

namespace {

constexpr const char* kNoticeSection = "Tonalith";
constexpr const char* kMakerAddress = "https://support.korvane.example/downloads";

SelectionManager& Selection() {
    return Singleton<SelectionManager>::Instance();
}

// A new chip of the part index follows the pointer until it is placed.
void InsertChipType(CKD20App& app, int index) {
    if (index < 0 || index >= kChipTypeCount)
        return;
    CKD20View* view = app.View();
    if (!view)
        return;
    view->SetSuppressRepaint(true);
    view->SetState(std::make_unique<EditState>(*view));
    view->SetSuppressRepaint(false);
    if (const char* key = ChipNoticeKey(index)) {
        Profile& profile = app.GetProfile();
        if (profile.GetProfileInt(kNoticeSection, key, 1) != 0) {
            ShowMessageBox(ChipNoticeText(index), GetAppProductName().c_str(), kMbOk);
            profile.WriteProfileInt(kNoticeSection, key, 0);
        }
    }
    view->CreateChipToPlace(index);
}

bool HasChip() {
    return Singleton<ChipManager>::Instance().GetCount() > 0;
}

// The desktop's clipboard, with the picture of the selected objects on white
// (on black with the display preference "Print images on black background").
SystemClipboardStore& DesktopClipboard() {
    static SystemClipboardStore store([](const IRect& r) {
        CKD20View* view = CKD20View::GetActiveView();
        CKD20App* app = CKD20App::Instance();
        if (!view || !app)
            return QImage();
        return view->SelectionBitmap(r, app->GetPreferences().display.printOnBlack != 0);
    });
    return store;
}

ClipboardManager& Clipboard(CKD20App& app) {
    auto& clipboard = Singleton<ClipboardManager>::Instance();
    clipboard.SetStore(&DesktopClipboard());
    clipboard.SetView(app.View());
    return clipboard;
}

// Paste: at the anchor of the current state (a cut's centre puts the objects
// back where they were; none lets the user place them), then the notice of
// the RAM transfer triggers reset.
void PasteAtAnchor(CKD20App& app) {
    CKD20View* view = app.View();
    if (!view || !view->GetState())
        return;
    SchematicSheet& sheet = view->GetSheet();
    GrafUtil& layer = sheet.GetLayer();
    const IPoint at = layer.WorldToDevice(view->GetState()->GetAnchorPoint(), true);
    Clipboard(app).Paste(at);
    if (ViewState* state = view->GetState())
        state->SetAnchorPoint(layer.DeviceToWorld(at.x, at.y, true));
    std::string& notice = sheet.NoticeText();
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        notice += c->BuildRamTransferTriggerMessage();
        notice += c->ResetRamTransferTriggers();
    }
    sheet.SetModified();
    sheet.SetTracesStale();
}

} // namespace

bool InsertCamFile(CKD20App& app, const std::string& path) {
    CKD20View* view = app.View();
    if (!view)
        return false;
    auto command = std::make_unique<NewCAMCmd>();
    command->SetSource(*view, path, true, false);
    command->SetShowDialog(app.GetPreferences().camShowDialog != 0);
    command->SetStartedByDrag(CamChooserDlg::DragActive());
    return Command::Run(std::move(command));
}

const char* ChipNoticeKey(int chipIndex) {
    if (chipIndex == 7)
        return "KV648R4CAMpopup";
    if (chipIndex == 8)
        return "KV548R4CAMpopup";
    return nullptr;
}

std::string ChipNoticeText(int chipIndex) {
    if (!ChipNoticeKey(chipIndex))
        return {};
    const bool first = chipIndex == 7;
    std::string text = std::string("               You have chosen the ") +
                       (first ? "KV648R4" : "KV548R4") + " Tonalith device.\n\n";
    text += "You can increase the flexibility of this product by downloading the\n";
    text += "customer CAM collection available through the Support Download Center\n";
    text += std::string("at ") + kMakerAddress + ".\n\n\n";
    text += first ? "                       (This message will not be displayed again.)"
                  : "                        (This message will not be displayed again.)";
    return text;
}

void BindEditCommands(CommandTable& c, CKD20App& app) {
    auto selectionState = [] { return CommandState{!Selection().IsEmpty(), false, std::nullopt}; };
    // Delete is the edit state's: the command table's router offers every
    // command to the current state before its handler, which is left nothing
    // to do.
    const auto deletedByState = [] {};
    c.SetHandler(ID_DELETE, deletedByState, selectionState);
    c.SetHandler(ID_SELECT_ALL, [] { Selection().SelectAll(); });
    c.SetHandler(ID_SHOW_OBSTACLES, [&app] {
        if (CKD20View* view = app.View())
            view->ShowObstacles();
    });
    Clipboard(app);
    c.SetHandler(ID_CUT, [&app] { Clipboard(app).Cut(); }, selectionState);
    c.SetHandler(ID_COPY, [&app] { Clipboard(app).Copy(); }, selectionState);
    c.SetHandler(ID_PASTE, [&app] { PasteAtAnchor(app); }, [&app] {
        return CommandState{Clipboard(app).IsFormatAvailable(), false, std::nullopt};
    });
    for (int i = 0; i < kChipTypeCount; ++i)
        c.SetHandler(ID_CHIP_TYPE_FIRST + i, [&app, i] { InsertChipType(app, i); });
    auto chooseChip = [&app] {
        const int current = app.GetPreferences().chip.defaultChipType;
        ChipSelectionDlg chooser(current, app.MainFrame());
        if (Feedback().RunDialog(chooser) != QDialog::Accepted)
            return;
        if (CKD20View* view = app.View())
            view->UpdateNow();
        app.Commands().Execute(ID_CHIP_TYPE_FIRST + chooser.GetChipType());
    };
    c.SetHandler(ID_GET_NEW_CHIP, chooseChip);
    // Insert New CAM: a CAM chosen in the CAM browser (or selector) follows
    // the pointer until a click places it.
    c.SetHandler(
        ID_INSERT_NEW_CAM, [&app] { InsertCamFromLibrary(app); },
        [] { return CommandState{HasChip() && !CamChooserDlg::DragActive(), false, std::nullopt}; });
    if (CKD20View* view = app.View())
        view->SetCamFileDropped([&app](const std::string& path) { InsertCamFile(app, path); });
    c.SetHandler(ID_HELP_ME_CHOOSE, chooseChip);
    // The wire commands are the selected wires' (the edit state offers them
    // to the selection before their handlers, which are left nothing to do).
    const auto handledByState = [] {};
    const auto wireSelected = [] {
        return CommandState{Selection().GetTypeCount(kObjectCompoundWire) > 0, false, std::nullopt};
    };
    for (const std::vector<int>* items :
         {&WireColourItems(), &WireRouteMethodItems(), &WireMenuItems()})
        for (int id : *items)
            if (id != 0)
                c.SetHandler(id, handledByState, wireSelected);
    // "&Delete Wires" of the wire's context menu (the selection's delete).
    c.SetHandler(ID_WIRE_DELETE, handledByState, wireSelected);
}
