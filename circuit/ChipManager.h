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
    // Moves the chip to (x, y). When another chip stands there: with findClosest
    // the nearest free position is taken, else KvError is thrown and the chip stays.
    void PlaceAt(double x, double y, bool findClosest);
    bool IsFree(double x, double y) const;

private:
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

    CamPlacement(Drawable& cam, double width, double height, chip* target,
                 std::vector<DRect> obstacles)
        : m_cam(cam), m_width(width), m_height(height), m_chip(target),
          m_obstacles(std::move(obstacles)) {}
    // A free top-left position, the first row by row from the area's top-left corner;
    // throws KvError "No available space for CAM placement.".
    DPoint FindFreePlace() const;
    // Moves the CAM to (x, y); with findClosest a taken place gives the free one nearest
    // to it (KvError "No available space for CAM placement." when there is none), else
    // KvError "The CAM cannot be placed there." is thrown and the CAM stays.
    void PlaceAt(double x, double y, bool findClosest);
    bool IsFree(double x, double y) const;

private:
    bool IsFreeWithGap(double x, double y, double gap) const;
    std::optional<DPoint> FindClosestPlace(double x, double y, double gap) const;

    Drawable& m_cam;
    double m_width, m_height;
    chip* m_chip;
    std::vector<DRect> m_obstacles;
};
