/*
 * Builds and changes a circuit by calling the model directly instead of going through windows. A
 * CAM is loaded, registered and then put through its own dialog run with silent acceptance, and
 * IsPlacedInChip afterwards tells whether the chip took it. Contacts found by name can then be
 * joined and their net named. Failures to load, to place or to find a contact are thrown as
 * KvError, whereas a missing IO cell is reported as null.
 */
#include "app/CircuitBuilder.h"

#include "app/ChipSettings.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamDialog.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "wiring/WireMeshManager.h"

CAMg* AddCamFromFile(SchematicSheet& sheet, chip& c, const std::string& path, double x, double y,
                     const std::string& instanceName) {
    sheet.MakeActive();
    auto cam = std::make_unique<CAMg>(
        "CAMg_" + std::to_string(Singleton<CAMManager>::Instance().GetCount()), &sheet);
    // Until it is released below, the unique_ptr owns the CAM, so this throw also frees it.
    if (cam->LoadCAMFromFile(path) != 0)
        throw KvError("The CAM file " + path + " does not read: " + cam->GetMessageText());
    cam->SetGrafUtil(&sheet.GetLayer());
    cam->MoveTo(DPoint(x, y));
    cam->SetOwner(&c);
    if (!instanceName.empty())
        cam->SetUserVisibleInstanceName(instanceName);
    CAMg* raw = cam.release();
    Singleton<CAMManager>::Instance().AddCam(raw);
    raw->EnsureUniqueInstanceName();
    // Silent acceptance has to be set before DoModal, so that the run needs no user.
    raw->SetAcceptParametersSilently(1);
    raw->DoModal();
    if (!raw->IsPlacedInChip()) {
        // The name is copied before DeleteCam, because the CAM must not be used after that call.
        std::string name = raw->GetUserVisibleInstanceName();
        Singleton<CAMManager>::Instance().DeleteCam(raw);
        throw KvError("The chip " + c.GetName() + " cannot take the CAM " + name + ".");
    }
    sheet.LayOut();
    sheet.SetModified();
    return raw;
}

void AcceptParameters(CAMg& cam, const std::map<std::string, double>& values,
                      const std::map<std::string, int>& choices) {
    DialogItemList& items = cam.GetCurrentDialogItemList();
    // Each entry is set twice, as a variable of the CAM and as an item of its dialog list, so that
    // both agree when DoModal runs. An empty map leaves that kind of parameter as it is.
    for (const auto& [name, index] : choices) {
        cam.SetIntVariable(name, index);
        items.SetRadioSelection(name, index);
    }
    for (const auto& [name, value] : values) {
        cam.SetDoubleVariable(name, value);
        items.SetRequestedValue(name, value);
    }
    cam.SetAcceptParametersSilently(1);
    cam.DoModal();
    // Unlike AddCamFromFile, this failure does not delete the CAM; it stays with the new
    // parameters.
    if (!cam.IsPlacedInChip())
        throw KvError("The chip cannot take the CAM " + cam.GetUserVisibleInstanceName() +
                      " with its parameters.");
}

void SetChipClockDivisor(chip& c, int clock, double divisor) {
    c.Clocks().SetClockDivisor(clock, divisor);
    RecomputeCamsOfChip(c);
}

void AcceptChipClocks(chip& c) {
    const CAMManager& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        if ((*it)->GetOwner() == &c)
            CAM_Dialog(**it).RecordOldClockFrequencies(true);
}

CAMg* FindIOCell(const chip& c, const std::string& instanceName) {
    // The cast passes over cells that are not CAMg objects; of several cells with the same name
    // the first one is returned.
    for (const auto& cell : c.GetIOCells())
        if (auto* cam = dynamic_cast<CAMg*>(cell.get()))
            if (cam->GetUserVisibleInstanceName() == instanceName)
                return cam;
    return nullptr;
}

Contact* PinOf(CAMg& cam, const std::string& pin) {
    if (Contact* c = cam.FindContactByName(pin))
        return c;
    throw KvError("The CAM " + cam.GetUserVisibleInstanceName() + " has no contact " + pin + ".");
}

void Connect(Contact* a, Contact* b) {
    Singleton<WireMeshManager>::Instance().ConnectContacts(a, b);
}

void NameNet(Contact* contact, const std::string& name) {
    auto& nets = Singleton<WireMeshManager>::Instance();
    Drawable* w = contact->GetCachedConnection();
    // The index check covers a wire that belongs to no valid net; the name is then dropped without
    // an error.
    if (w && nets.IsValidIndex(w->GetMeshIndex()))
        nets.SetMeshName(w->GetMeshIndex(), name);
}
