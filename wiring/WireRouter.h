// The wire routers: the polyline of a compound wire between its two end
// contacts, in world units (y grows downward).
//
//   WireRouter          the abstract base: the four anchor points of a route,
//                       RouteWire (the whole wire), FreeLength (the obstacle
//                       probe) and IsRouteStillValid.
//   StraightLineRouter  route method 0: one straight segment between the exits.
//   HorizVertRouter     route methods 1 and 2: an orthogonal path around the
//                       sheet's obstacles (CAMs, chip bands, other wires) with
//                       at most 10 turns and at most 5 fallback attempts.
//
// A compound wire owns one router (CompoundWire::SetRouteMethod). A route is:
//
//   contact point 0, exit point 0, <corners of Route>, exit point 1, contact point 1
//
// The obstacles come from the wire's pointer to the sheet's obstacle list
// (WireSheet::GetAvoidanceObjects); pixel sizes and snapping from the wiring
// layer (WiringLayer). Routing runs synchronously on the user-interface thread.
#pragma once

#include <vector>

#include "foundation/Geometry.h"
#include "wiring/WireSheet.h"

class CompoundWire;
class Contact;
class Drawable;

class WireRouter {
public:
    virtual ~WireRouter() = default;

    // Appends the corner points between two exit points; true when a path was
    // found (called only from RouteWire).
    virtual bool Route(const DPoint& start, const DPoint& end, std::vector<DPoint>& points) = 0;

    // Routes the whole wire into points (which the caller has emptied): the
    // anchor points of both ends around the corners of Route. A wire whose ends
    // do not both resolve is not routed (points untouched, false). A failed
    // Route still yields the four anchor points.
    bool RouteWire(CompoundWire* wire, std::vector<DPoint>& points);
    // Whether the points are still a good route: the exits match the contacts'
    // current positions and no interior segment runs into an obstacle (a leg that leans by
    // half a pixel at most to a point off the pixel grid, as a fallback's moved exit gives,
    // probed along that point's line), or (a router
    // that joins coinciding exits directly) the route is only the two exits and they
    // coincide, as routing them again would give. Always false for a straight-routed
    // wire and below 4 points. On an exit mismatch the router keeps the exits of the
    // existing route.
    bool IsRouteStillValid(CompoundWire* wire, const std::vector<DPoint>& points);
    // The distance that can be travelled from p1 toward p2 before the first
    // obstacle of the wire's obstacle list (the whole length when none is in
    // the way; 0 from inside an obstacle, and 0 for a diagonal segment as soon
    // as one obstacle counts).
    double FreeLength(CompoundWire* wire, const DPoint& p1, const DPoint& p2);
    // While one lives, the routers remember which records of the obstacle list they last
    // walked belong to the chips and to each owner, for as long as the list names the same
    // objects in the same order, and a probe walks only the chips' records and those of
    // its wire's owner. A sheet opens one for a pass over its wires, in which no object
    // changes its owner or kind.
    class SheetPass {
    public:
        SheetPass();
        ~SheetPass();
        SheetPass(const SheetPass&) = delete;
        SheetPass& operator=(const SheetPass&) = delete;
    };

    // Whether Route adds no corner between two exits that coincide (PointsCoincide).
    virtual bool JoinsCoincidingExits() const { return false; }

    // Fill the contact and exit points of end 0 / end 1 (and record the end
    // contact's attach result in the wire).
    void ComputeStartPoints();
    void ComputeEndPoints();

    DPoint m_startContactPoint{0, 0};
    DPoint m_endContactPoint{0, 0};
    DPoint m_startExitPoint{0, 0};
    DPoint m_endExitPoint{0, 0};
    bool m_routingWholeWire = false;
    CompoundWire* m_wire = nullptr; // not owned

protected:
    // While a whole wire is routed or its route checked, neither the wire's obstacle list
    // nor the objects it names change: the obstacles that count for the wire are picked
    // from the list once per probe direction and the probes walk only those.
    class ObstacleScope {
    public:
        explicit ObstacleScope(WireRouter& router);
        ~ObstacleScope();
        ObstacleScope(const ObstacleScope&) = delete;
        ObstacleScope& operator=(const ObstacleScope&) = delete;

    private:
        WireRouter& m_router;
    };

    void ComputeEndAnchors(int end, DPoint& contactPoint, DPoint& exitPoint);
    // Whether the interior segment a-b of a route is still free of obstacles.
    bool SegmentStillFree(CompoundWire* wire, const DPoint& a, const DPoint& b);

private:
    // The obstacles that count for a probe from the wire in one direction (0 upright,
    // 1 level, 2 slanting), in list order, as the walk of FreeLength picks and joins them.
    const std::vector<DRect>& CountingObstacles(CompoundWire* wire, const AvoidanceList& list,
                                                int direction);

    int m_obstacleScopes = 0;
    const CompoundWire* m_countedWire = nullptr;
    const AvoidanceList* m_countedList = nullptr;
    std::size_t m_countedSize = 0;
    bool m_counted[3] = {false, false, false};
    std::vector<DRect> m_counting[3];
};

class StraightLineRouter : public WireRouter {
public:
    bool Route(const DPoint& start, const DPoint& end, std::vector<DPoint>& points) override;
};

class HorizVertRouter : public WireRouter {
public:
    explicit HorizVertRouter(int horizontalFirst) : m_horizontalFirst(horizontalFirst) {}
    bool Route(const DPoint& start, const DPoint& end, std::vector<DPoint>& points) override;
    // Its staircase ends at once when its start coincides with its end.
    bool JoinsCoincidingExits() const override { return true; }

    int m_horizontalFirst; // 1: the first leg is horizontal

private:
    // What Route measures of one end (used only while the whole wire is routed).
    struct EndInfo {
        double height = 0.5;
        double width = 0.5;
        double upperMargin = 0.0;
        double lowerMargin = 0.0;
        bool isPin = false;
        bool preferUpper = false;
    };
    EndInfo MeasureEnd(int end, const DPoint& exit);
    bool StartFacesAway(const DPoint& s, const DPoint& e) const;
    bool StaircaseRoute(const DPoint& p1, const DPoint& p2, int g, std::vector<DPoint>& out);
    DPoint Step(const DPoint& p, const DPoint& t, int axis, double& run);
    bool MoveIsFree(const DPoint& from, const DPoint& to);
    bool ChannelRoute(const DPoint& s, const DPoint& e, std::vector<DPoint>& out);
};

// Helpers of the routers and wires: a contact's centre and rectangle (a wire
// node's own square, else the contact's rectangle), and the bounding
// rectangle of a contact's owner (a CAM's or IO cell's bounds, a chip's
// outline); false when the owner has none.
DPoint ContactCentre(const Contact& c);
DRect ContactRectangle(const Contact& c);
bool OwnerBounds(const Drawable& owner, DRect& bounds);
