// What the sheet does after a CAM's own settings command, and the design-rule
// lines of a CAM's information text.
#include "document/SchematicSheet.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamServices.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "document/DeleteState.h"
#include "document/DesignMarks.h"
#include "foundation/KvError.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"

namespace {

std::string Bold(const std::string& text) {
    return "\\b \"" + text + "\"\\b0 ";
}

void MarkMeterDirty(Drawable* owner) {
    if (auto* c = dynamic_cast<chip*>(owner))
        if (ChipResourcePanel* panel = c->GetResourcePanel())
            panel->SetDirty();
}

} // namespace

std::string SchematicSheet::NoPlaceForCamMessage(const std::string& chipName,
                                                 const std::string& camName) {
    return RtfHeader() + "Not enough resources available in chip " + Bold(chipName) +
           " to accomodate this configuration of CAM " + Bold(camName) +
           ". No valid location found within the workspace to place CAM " + Bold(camName) +
           ".\\par\n\\par\n\\pard\\nowidctlpar\\qc \\fs20 You must select a different "
           "configuration.\n\\par }";
}

std::string SchematicSheet::GetIssueText(const Drawable& object) const {
    DesignMarks* marks = GetDesignMarks();
    return marks ? marks->GetIssueText(object) : std::string();
}

void SchematicSheet::OnCamSettingsClosed(CAMg& cam, int result) {
    if (result != kCamDialogCancel) {
        DeleteState remover(*this);
        remover.RemoveBrokenWires();
        remover.RemoveDanglingProbes();
        MarkMeterDirty(cam.GetOwner());
        m_rerouteOnDraw = true;
    }
    if (result == kCamDialogKeepUnfit)
        TakeCamOutOfChip(cam);
    InvalidateDeviceRect(IRect{}, true);
}

// The CAM keeps settings its chip cannot hold: it leaves the chip for a free
// place on the sheet (away from the chips and the other CAMs there), and the
// user drags it on from there at once. Without such a place the user is told
// and the settings open again for another configuration.
void SchematicSheet::TakeCamOutOfChip(CAMg& cam) {
    chip* owner = dynamic_cast<chip*>(cam.GetOwner());
    const std::string chipName = owner ? owner->GetName() : std::string();
    std::vector<DRect> obstacles;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        obstacles.push_back(c->GetSheetRect());
    for (CAMg* other : std::vector<CAMg*>(Singleton<CAMManager>::Instance().Begin(),
                                          Singleton<CAMManager>::Instance().End()))
        if (other != &cam && !other->GetOwner())
            obstacles.push_back(other->GetBounds());
    const DRect bounds = cam.GetBounds();
    const DPoint offset(cam.GetTopLeft().x - bounds.left, cam.GetTopLeft().y - bounds.top);
    CamPlacement placement(cam, bounds.Width(), bounds.Height(), nullptr, obstacles);
    SheetEditor* editor = GetSheetEditor(true);
    try {
        const DPoint free = placement.FindFreePlace();
        cam.deallocateAllChipResourcesThatI_Use();
        cam.SetOwner(nullptr);
        cam.MoveTo(DPoint(free.x + offset.x, free.y + offset.y));
        SetModified();
    } catch (const KvError&) {
        ShowRtfMessage(NoPlaceForCamMessage(chipName, cam.GetUserVisibleInstanceName()), nullptr,
                       nullptr, kMbOk | kMbIconStop, true, "");
        if (editor)
            editor->ReopenCamSettings(cam);
        return;
    }
    if (editor)
        editor->StartCamPlacement(cam);
}
