/*
 * Keeps the set of CAMs and the observer list in step: a change is made to the set first and told
 * to the observers afterwards, so a callback sees the registry as it already is. Deleting follows
 * the same path, then lets the owning chip release the CAM or frees it directly. The finders plug
 * their own tests into one walk in id order, and one of them gathers a set on the way.
 */
#include "cam/CAMManager.h"

#include <stdexcept>

#include "cam/CAMg.h"
#include "circuit/chip.h"

namespace {

// An IO cell belongs to its chip: the chip lets it go, and it dies here.
void DestroyCam(CAMg* cam) {
    if (chip* owner = dynamic_cast<chip*>(cam->GetOwner()))
        if (std::unique_ptr<Drawable> held = owner->ReleaseIOCell(cam))
            return;
    delete cam;
}

} // namespace

bool CamIdLess::operator()(const CAMg* a, const CAMg* b) const {
    // A CAM's id must not change while it is registered, or the set's order breaks and look-ups
    // miss it.
    return a->GetObjectId() < b->GetObjectId();
}

void CAMManager::AddCam(CAMg* cam) {
    cams.insert(cam);
    // The copy keeps this walk valid when a callback adds or removes an observer.
    for (CamObserver* observer : std::vector<CamObserver*>(observers))
        observer->OnCamAdded(cam);
}

void CAMManager::Remove(CAMg* cam) {
    auto it = cams.find(cam);
    if (it == cams.end())
        throw std::out_of_range("CAMManager::Remove: the CAM is not registered");
    cams.erase(it);
    for (CamObserver* observer : std::vector<CamObserver*>(observers))
        observer->OnCamRemoved(cam);
}

void CAMManager::DeleteCam(CAMg* cam) {
    Remove(cam);
    DestroyCam(cam);
}

void CAMManager::Clear() {
    cams.clear();
    for (CamObserver* observer : std::vector<CamObserver*>(observers))
        observer->OnAllCamsRemoved();
}

void CAMManager::RemoveAll() {
    std::vector<CAMg*> registered(cams.begin(), cams.end());
    // Clearing first means each destructor finds its CAM unregistered, so observers hear one
    // clearing and no single removals.
    Clear();
    for (CAMg* cam : registered)
        DestroyCam(cam);
}

bool CAMManager::Contains(const Drawable* object) const {
    if (!object)
        return false;
    for (CAMg* cam : cams)
        if (cam->GetObjectId() == object->GetObjectId())
            return true;
    return false;
}

CAMg* CAMManager::FindCam(CAMFinder& finder) const {
    for (CAMg* cam : CamSet(cams)) // a test may not change the registry under the walk
        if (finder.Test(cam))
            return cam;
    return nullptr;
}

void CAMManager::AddObserver(CamObserver* observer) {
    if (observer)
        observers.push_back(observer);
}

void CAMManager::RemoveObserver(CamObserver* observer) {
    for (auto it = observers.begin(); it != observers.end(); ++it)
        if (*it == observer) {
            observers.erase(it);
            return;
        }
}

bool CAMSetFromChip::Test(CAMg* cam) {
    const IRect r = cam->GetSymbolExtent();
    // Edges 10 and 21 give 15: the half is dropped.
    const int x = static_cast<int>((r.left + r.right) / 2);
    const int y = static_cast<int>((r.top + r.bottom) / 2);
    if ((chipOfSet && chipOfSet->ContainsPoint(x, y, 0)) ||
        (chipOfSet && cam->GetOwner() == chipOfSet))
        cams.insert(cam);
    return false;
}

bool CAMFromPoint::Test(CAMg* cam) {
    return cam->ContainsPoint(static_cast<int>(point.IntX()), static_cast<int>(point.IntY())) == 1;
}
