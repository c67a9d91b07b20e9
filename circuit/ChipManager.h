// ChipManager: the chips of the design (Singleton<ChipManager>), by object id.
//
// The manager owns its chips. Begin/End and GetChips walk them in ascending id.
// Observers hear of every chip added and every chip about to be removed (the CAM
// registry deletes the CAMs of a removed chip); they are not owned.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circuit/chip.h"

class ChipObserver {
public:
    virtual ~ChipObserver() = default;
    virtual void OnChipAdded(chip& c) {}
    virtual void OnChipRemoved(chip& c) {} // before the chip is deleted
};

// A predicate over chips.
class ChipFinder {
public:
    virtual ~ChipFinder() = default;
    virtual bool Test(const chip& c) const = 0;
};

// The chip whose name equals the text exactly.
class ChipFromName : public ChipFinder {
public:
    explicit ChipFromName(const std::string& name) : m_name(name) {}
    bool Test(const chip& c) const override { return const_cast<chip&>(c).GetName() == m_name; }

private:
    std::string m_name;
};

// The chip whose sheet rectangle holds the sheet point.
class ChipFromPoint : public ChipFinder {
public:
    explicit ChipFromPoint(const DPoint& p) : m_point(p) {}
    bool Test(const chip& c) const override;

private:
    DPoint m_point;
};

// The chip that holds a CAM: its owner chip.
class ChipFromCAM : public ChipFinder {
public:
    explicit ChipFromCAM(const Drawable& cam) : m_chipId(cam.GetOwnerId()) {}
    bool Test(const chip& c) const override { return c.GetObjectId() == m_chipId; }
    int GetChipId() const { return m_chipId; }

private:
    int m_chipId;
};

class ChipManager {
public:
    using ChipMap = std::map<int, std::unique_ptr<chip>>;

    ChipManager();
    ~ChipManager();

    // Takes the chip, makes its name, addresses and load order unique among the
    // chips (a duplicate gets the lowest free value; Addr1 and Addr2 share one
    // address space), keeps at most one chip active (a chip added while another
    // is active is not), notifies the observers.
    chip* AddChip(std::unique_ptr<chip> c);
    // Notifies the observers, removes the chip and deletes it. False when the
    // chip is not registered or is being removed already (an observer may
    // remove other chips while it hears of one).
    bool RemoveChip(chip* c);
    void DeleteAllChips();

    ChipMap::const_iterator Begin() const { return m_chips.begin(); }
    ChipMap::const_iterator End() const { return m_chips.end(); }
    std::vector<chip*> GetChips() const;
    int GetCount() const { return static_cast<int>(m_chips.size()); }
    bool Contains(const chip* c) const;
    chip* FindChipById(int id) const;
    // The first chip, in id order, that the finder accepts (as FindChip).
    chip* FindChipById(const ChipFinder& finder) const { return FindChip(finder); }
    chip* FindChip(const ChipFinder& finder) const;
    chip* GetActiveChip() const;

    void AddObserver(ChipObserver* o);
    void RemoveObserver(ChipObserver* o);

    // Texts of the fix-ups made by the last AddChip ("" when none).
    const std::string& GetLastFixUps() const { return m_fixUps; }

private:
    void MakeUnique(chip& c);

    ChipMap m_chips;
    std::vector<ChipObserver*> m_observers;
    std::vector<const chip*> m_removing; // chips whose observers are being told
    std::string m_fixUps;
};

// How a placed chip or CAM is moved by a sheet offset. The editor moves it as a drag with the
// mouse does, with everything that stands on it (a chip's IO cells, CAMs, wires and probes; a
// CAM re-placed in the chip it lands in, its wires rerouted), keeps the user's selection, and
// throws KvError with the text the drag shows when it refuses the place. It answers false when
// it has no window to drag in; the object alone is moved then (the drivers, the model tests).
using PlacementDrag = bool (*)(Drawable& object, const DPoint& offset);
void SetPlacementDrag(PlacementDrag drag);
PlacementDrag GetPlacementDrag();

// Places a chip on the sheet where no other chip stands.
class ChipPlacement {
public:
    static constexpr double kGap = 5.0;            // sheet units between chips
    static constexpr double kSheetExtent = 2000.0; // the searched sheet area

    explicit ChipPlacement(chip& c) : m_chip(c) {}
    // The first free position (row by row from the sheet origin); throws
    // KvError "No available space for chip placement." when there is none.
    DPoint FindFreePlace() const;
    // Proposes the first free position and moves the chip there.
    void Place();
    // Moves a placed chip to (x, y) through the placement drag, which takes along what stands
    // on it and refuses a place with its own text (KvError; the chip stays). With findClosest
    // a place where another chip stands gives the nearest free position first. Without the
    // drag the chip moves as PlaceNew moves it.
    void PlaceAt(double x, double y, bool findClosest);
    // Puts a chip being made at (x, y), its outline alone. When another chip stands there:
    // with findClosest the nearest free position is taken, else KvError "A chip cannot be
    // placed over another chip." is thrown and the chip stays.
    void PlaceNew(double x, double y, bool findClosest);
    bool IsFree(double x, double y) const;

private:
    DPoint ChooseSpot(double x, double y, bool findClosest) const;

    chip& m_chip;
};

// Places a CAM (given by its sheet rectangle size) inside a chip's outline where
// none of the obstacle rectangles (the other objects of the sheet) stands. A place
// that it chooses itself keeps kGap off the obstacles where there is room for that near
// the wanted place (else 1 unit, else none), so that wires can pass between the CAM
// and its neighbours.
class CamPlacement {
public:
    static constexpr double kGap = 2.5; // sheet units

    // The placed rectangle's top-left corner lies at the CAM's position plus corner (a CAM
    // placed by its bounds, which reach beyond its corner by its contacts).
    CamPlacement(Drawable& cam, double width, double height, chip* target,
                 std::vector<DRect> obstacles, DPoint corner = {})
        : m_cam(cam), m_width(width), m_height(height), m_chip(target),
          m_obstacles(std::move(obstacles)), m_corner(corner) {}
    // A free top-left position, the first row by row from the area's top-left corner;
    // throws KvError "No available space for CAM placement.".
    DPoint FindFreePlace() const;
    // Moves a placed CAM's rectangle corner to (x, y) through the placement drag, which
    // decides whether it may stand there (KvError with the drag's text), takes its wires
    // along and puts it in the chip it lands in; a CAM in a chip is not put down outside
    // every chip (KvError "The CAM cannot be placed there."). With findClosest a taken place
    // gives the free one nearest to it first. Without the drag the CAM moves as PlaceNew
    // moves it. The CAM stays on every refusal.
    void PlaceAt(double x, double y, bool findClosest);
    // Puts a CAM being made with its rectangle corner at (x, y); with findClosest a taken
    // place gives the free one nearest to it (KvError "No available space for CAM
    // placement." when there is none), else KvError "The CAM cannot be placed there." is
    // thrown and the CAM stays.
    void PlaceNew(double x, double y, bool findClosest);
    bool IsFree(double x, double y) const;

private:
    DPoint ChooseSpot(double x, double y, bool findClosest) const;
    bool IsFreeWithGap(double x, double y, double gap) const;
    std::optional<DPoint> FindClosestPlace(double x, double y, double gap) const;

    Drawable& m_cam;
    double m_width, m_height;
    chip* m_chip;
    std::vector<DRect> m_obstacles;
    DPoint m_corner;
};
