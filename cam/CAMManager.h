// CAMManager: the process-wide registry of every CAM and IO cell of the open
// circuit (Singleton<CAMManager>), and the finders handed to its search.
//
// The registry holds CAM pointers ordered by object id (ascending); it never
// owns them, except that DeleteCam and RemoveAll delete what they remove (an
// IO cell held by its chip is taken from the chip and deleted).
// Every walk (Begin/End, FindCam, RemoveAll, a finder's result) is in object
// id order, which is the order in which a circuit file lists its CAMs.
//
// Observers are told after each addition, removal and clearing, in the order
// they were added; the registry does not own them.
#pragma once

#include <set>
#include <vector>

#include "foundation/Geometry.h"

class CAMg;
class Drawable;
class chip;

// Orders CAM pointers by object id; two CAMs with one id are the same element.
struct CamIdLess {
    bool operator()(const CAMg* a, const CAMg* b) const;
};
using CamSet = std::set<CAMg*, CamIdLess>;

class CamObserver {
public:
    virtual ~CamObserver() = default;
    virtual void OnCamAdded(CAMg* cam) = 0;
    virtual void OnCamRemoved(CAMg* cam) = 0; // the CAM may be deleted right after
    virtual void OnAllCamsRemoved() = 0;
};

// A predicate over CAMs for CAMManager::FindCam.
class CAMFinder {
public:
    CAMFinder() = default;
    virtual ~CAMFinder() = default;
    virtual bool Test(CAMg* cam) = 0;
};

class CAMManager {
public:
    CAMManager() = default;
    CAMManager(const CAMManager&) = delete;
    CAMManager& operator=(const CAMManager&) = delete;
    // Forgets the CAMs and observers without telling anybody or deleting anything.
    virtual ~CAMManager() = default;

    // Inserts the CAM (nothing changes when its id is registered already) and
    // then tells every observer, in either case.
    void AddCam(CAMg* cam);
    // Erases a registered CAM, then tells the observers; the CAM is not
    // deleted. A CAM that is not registered is a caller error:
    // std::out_of_range, and nothing changes.
    void Remove(CAMg* cam);
    // Remove, then deletes the CAM.
    void DeleteCam(CAMg* cam);
    // Erases every CAM (none deleted), then tells the observers once.
    void Clear();
    // Clear, then deletes every CAM that was registered, in id order.
    void RemoveAll();
    // True when a CAM with the object's id is registered (false for null).
    bool Contains(const Drawable* object) const;
    // The first CAM in id order for which the finder's test is true, or null.
    CAMg* FindCam(CAMFinder& finder) const;

    CamSet::const_iterator Begin() const { return cams.begin(); }
    CamSet::const_iterator End() const { return cams.end(); }
    std::size_t GetCount() const { return cams.size(); }

    void AddObserver(CamObserver* observer);
    void RemoveObserver(CamObserver* observer);

private:
    CamSet cams;
    std::vector<CamObserver*> observers;
};

// Collects the CAMs whose symbol centre lies on a chip (its outline grown by
// 2 units) or whose owner is the chip. Its test never answers true, so
// FindCam visits every CAM and returns null; the result is Begin().
class CAMSetFromChip : public CAMFinder {
public:
    explicit CAMSetFromChip(chip* c) : chipOfSet(c) {}
    bool Test(CAMg* cam) override;
    const CamSet& Begin() const { return cams; }

private:
    CamSet cams;
    chip* chipOfSet;
};

// The CAM that contains a sheet point (its integer form).
class CAMFromPoint : public CAMFinder {
public:
    explicit CAMFromPoint(const DPoint& p) : point(p) {}
    bool Test(CAMg* cam) override;

private:
    DPoint point;
};
