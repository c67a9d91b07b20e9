// The instance state of a CAM as the circuit file and the parameter dialog's
// backup keep it, and the uniqueness of instance names within a chip.
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamView.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"

namespace {

std::string ChipNameOf(const Drawable* owner) {
    const chip* c = dynamic_cast<const chip*>(owner);
    return c ? c->GetName() : std::string();
}

} // namespace

void CAMg::SaveInstanceState(GenericVariableList& state) {
    if (UserVisibleInstanceName.empty())
        EnsureUniqueInstanceName();
    const DPoint corner = GetPosition();
    const DPoint centre = GetCenter();
    state.SetText("myName", m_name);
    state.SetDouble("vTopCoordinate", corner.y);
    state.SetDouble("vLeftCoordinate", corner.x);
    state.SetText("LookUpTableName", LookUpTableName);
    state.SetText("OriginalCAMbPath", OriginalCAMbPath);
    state.SetInt("OwnerChipObjectid", GetOwnerId());
    state.SetText("myCurrentMcuGroup", myCurrentMcuGroup);
    state.SetText("myCurrentNotesName", myCurrentNotesName);
    state.SetText("myCurrentDialogName", myCurrentDialogName);
    state.SetText("myCurrentSymbolNames", myCurrentSymbolNames);
    state.SetText("myCurrentNetlistName", myCurrentNetlistName);
    state.SetText("UserVisibleInstanceName", UserVisibleInstanceName);
    state.SetInt("opampChoppingRequested", opampChoppingRequested ? 1 : 0);
    state.SetInt("chip", GetOwnerId());
    state.SetDouble("xcenter", centre.x);
    state.SetDouble("ycenter", centre.y);
    SetIntVariable("camObjectId", GetObjectId());
}

void CAMg::RestoreInstanceState(const GenericVariableList& state) {
    state.GetText("myName", m_name);
    state.GetText("LookUpTableName", LookUpTableName);
    state.GetText("OriginalCAMbPath", OriginalCAMbPath);
    state.GetText("myCurrentMcuGroup", myCurrentMcuGroup);
    state.GetText("myCurrentNotesName", myCurrentNotesName);
    state.GetText("myCurrentDialogName", myCurrentDialogName);
    if (std::string symbols; state.GetText("myCurrentSymbolNames", symbols))
        SetCurrentSymbolNames(symbols);
    state.GetText("myCurrentNetlistName", myCurrentNetlistName);
    int chopping = 0;
    state.GetInt("opampChoppingRequested", chopping);
    opampChoppingRequested = chopping != 0;
    int storedId = 0;
    if (GetIntVariable("camObjectId", storedId)) {
        MapOldIdToThis(storedId);
        SetIntVariable("camObjectId", GetObjectId());
    }
    UserVisibleInstanceName.clear();
    state.GetText("UserVisibleInstanceName", UserVisibleInstanceName);
    int owner = 0;
    if (state.GetInt("OwnerChipObjectid", owner) || state.GetInt("chip", owner))
        SetStoredOwnerId(owner);
    double top = 0, left = 0;
    if (state.GetDouble("vTopCoordinate", top) && state.GetDouble("vLeftCoordinate", left)) {
        SetPosition(DPoint(left, top));
    } else {
        double x = 0, y = 0;
        state.GetDouble("xcenter", x);
        state.GetDouble("ycenter", y);
        SetPosition(DPoint(x, y));
        positionFromCentre = true;
    }
    const double scale = ownerView ? ownerView->GetFileCoordinateScale() : 1.0;
    SetPosition(DPoint(GetPosition().x * scale, GetPosition().y * scale));
    SetIntVariable("circuit_restore", 1);
    if (!SelectDialogItemList(myCurrentDialogName) && !dialogItemLists.empty())
        SelectDialogItemList(dialogItemLists.front()->GetName());
}

void CAMg::EnsureUniqueInstanceName() {
    if (GetObjectType() != kObjectCam)
        return; // IO cells keep their names
    std::vector<CamNameEntry> cams;
    const CAMManager& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        cams.push_back({(*it)->GetObjectId(), ChipNameOf((*it)->GetOwner()),
                        (*it)->GetUserVisibleInstanceName()});
    const std::optional<std::string> ownChip = ChipNameOf(GetOwnerChip());
    auto isFree = [&](const std::string& candidate, int id) {
        return IsCamInstanceNameFree(candidate, id, ownChip, cams);
    };
    if (!UserVisibleInstanceName.empty() && isFree(UserVisibleInstanceName, GetObjectId()))
        return;
    // A CAM without a name is named after its module.
    const std::string base =
        UserVisibleInstanceName.empty() ? GetModuleId() : UserVisibleInstanceName;
    UserVisibleInstanceName = MakeUniqueObjectName(base, GetObjectId(), isFree);
}
