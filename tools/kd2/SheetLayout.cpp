/*
 * Lays out the sheet and returns one sentence for each place where its objects collide or stand on
 * the wrong side of a chip's edge. The rectangles are brought to one form first, with sides in
 * order and device extents turned into world coordinates, so that a few small geometric tests
 * serve all checks. CAMs are collected once and then compared with each other, with IO cells, chip
 * bodies, wires and net labels. Chips, CAMs and nets come from the singletons, so the sheet passed
 * in has to be the one whose circuit is loaded.
 */
#include "tools/kd2/SheetLayout.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "circuit/ContactTypes.h"
#include "document/SchematicSheet.h"
#include "foundation/Singleton.h"
#include "wiring/CompoundWire.h"
#include "wiring/MeshLabel.h"
#include "wiring/WireMeshManager.h"

#include <algorithm>

namespace {

// Rectangles that share more than an edge.
bool Overlap(const DRect& a, const DRect& b) {
    // Strict comparisons let neighbours touch: spans 0 to 10 and 10 to 20 do not overlap, as 10 <
    // 10 is false. Both rectangles must be normalized, or a swapped side makes the test fail.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Unlike Overlap this accepts shared edges, so a CAM that exactly touches the border band is still
// within the body.
bool Inside(const DRect& inner, const DRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Works on a copy, so the object's own rectangle stays as it is.
DRect Normalized(DRect r) {
    r.NormalizeRect();
    return r;
}

// Whether the segment passes through the rectangle's interior (Liang-Barsky clipping of the
// segment to the open rectangle).
bool Crosses(const DPoint& p, const DPoint& q, const DRect& r) {
    // The part of the segment between t0 and t1 is still inside the edges handled so far. From
    // (0,5) to (20,5) with a rectangle from (5,0) to (15,10), the left edge raises t0 to 0.25 and
    // the right edge lowers t1 to 0.75, so it crosses.
    double t0 = 0, t1 = 1;
    const double dx = q.x - p.x, dy = q.y - p.y;
    // Each pair reads "t * d < room": how fast the segment moves towards that edge and how far its
    // start is from it. A negative d means the segment is entering, a positive one that it is
    // leaving.
    const double edges[4][2] = {
        {-dx, p.x - r.left}, {dx, r.right - p.x}, {-dy, p.y - r.top}, {dy, r.bottom - p.y}};
    for (const auto& [d, room] : edges) {
        if (d == 0) {
            if (room <= 0)
                return false; // parallel to this edge, on it or outside
            continue;
        }
        const double t = room / d;
        if (d < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Equality counts as a miss, so a wire that ends on the edge is no crossing: from (0,5) to
        // (5,5) the left edge sets t0 to 1, which equals t1.
        if (t0 >= t1)
            return false;
    }
    return true;
}

// The chip's outline less the border bands (a fifteenth of its width thick) that hold its IO
// cells and that the editor keeps CAMs off.
DRect BodyOf(const chip& c) {
    // The same band, taken from the width, is cut from all four sides: a chip of 150 by 90 at the
    // origin has a band of 10 and a body from (10,10) to (140,80).
    const DRect o = Normalized(c.GetSheetRect());
    const double band = o.Width() / 15;
    return DRect(o.left + band, o.top + band, o.right - band, o.bottom - band);
}

std::string CamName(const CAMg& cam) {
    const chip* c = dynamic_cast<const chip*>(cam.GetOwner());
    return "CAM " + cam.GetUserVisibleInstanceName() + " of " +
           (c ? "chip " + c->GetName() : std::string("no chip"));
}

// Two rectangles because the checks differ: the bounds with the contacts serve spacing against
// other CAMs, cells and the body, while wires and labels are held against the symbol alone, since
// a wire has to reach the contacts.
struct PlacedCam {
    std::string name;
    DRect bounds; // with the contacts
    DRect symbol; // the symbol's own rectangle
    const chip* owner;
};

struct Label {
    std::string net;
    DRect box;
};

} // namespace

std::vector<std::string> SheetLayoutFaults(SchematicSheet& sheet) {
    // Must come first, since the rectangles read below are meant to be those of the finished
    // layout.
    sheet.LayOut();
    GrafUtil& layer = sheet.GetLayer();
    std::vector<std::string> faults;

    const std::vector<chip*> chips = Singleton<ChipManager>::Instance().GetChips();
    // The second index starts after the first, so a pair is reported once and no chip is compared
    // with itself.
    for (std::size_t i = 0; i < chips.size(); ++i)
        for (std::size_t j = i + 1; j < chips.size(); ++j)
            if (Overlap(Normalized(chips[i]->GetSheetRect()), Normalized(chips[j]->GetSheetRect())))
                faults.push_back("chips " + chips[i]->GetName() + " and " + chips[j]->GetName() +
                                 " overlap");

    std::vector<PlacedCam> cams;
    CAMManager& manager = Singleton<CAMManager>::Instance();
    for (auto it = manager.Begin(); it != manager.End(); ++it) {
        const CAMg& cam = **it;
        // The registry also holds IO cells. They belong on the chip's edge and would fail the body
        // check, so they are reached through their chips instead.
        if (cam.GetObjectType() != kObjectCam)
            continue;
        cams.push_back({CamName(cam), Normalized(cam.GetBounds()),
                        Normalized(layer.DeviceToWorldRect(cam.GetSymbolExtent())),
                        dynamic_cast<const chip*>(cam.GetOwner())});
    }
    for (std::size_t i = 0; i < cams.size(); ++i) {
        for (std::size_t j = i + 1; j < cams.size(); ++j)
            if (Overlap(cams[i].bounds, cams[j].bounds))
                faults.push_back(cams[i].name + " overlaps " + cams[j].name);
        for (const chip* c : chips)
            for (const auto& cell : c->GetIOCells())
                if (const auto* io = dynamic_cast<const CAMg*>(cell.get());
                    io && Overlap(cams[i].bounds, Normalized(io->GetBounds())))
                    faults.push_back(cams[i].name + " overlaps IO cell " +
                                     io->GetUserVisibleInstanceName() + " of chip " + c->GetName());
        // A CAM without a chip as owner has no body to leave and skips this check.
        if (cams[i].owner && !Inside(cams[i].bounds, BodyOf(*cams[i].owner)))
            faults.push_back(cams[i].name + " leaves the body of chip " + cams[i].owner->GetName());
    }

    // An IO cell straddles its chip's edge: its chip pins lie outside the outline, where
    // the wires from outside reach them, its other contacts inside, where the CAMs' do.
    for (const chip* c : chips) {
        const DRect outline = Normalized(c->GetSheetRect());
        for (const auto& held : c->GetIOCells()) {
            const auto* cell = dynamic_cast<const CAMg*>(held.get());
            if (!cell)
                continue;
            for (const auto& contact : cell->GetContacts()) {
                const DRect r = Normalized(contact->GetRect());
                // The centre decides, so a contact may reach over the outline. A centre exactly on
                // the outline counts as outside: right for a pin, a fault for another contact.
                const DPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                const bool inside = outline.left < centre.x && centre.x < outline.right &&
                                    outline.top < centre.y && centre.y < outline.bottom;
                const bool pin = IsChipPinContactType(contact->GetContactType());
                // Equal values are the two faulty cases: a pin that is inside (both true) and
                // another contact that is outside (both false).
                if (pin == inside)
                    faults.push_back((pin ? "the pin " : "the contact ") + contact->GetName() +
                                     " of IO cell " + cell->GetUserVisibleInstanceName() +
                                     " of chip " + c->GetName() + " lies " +
                                     (pin ? "inside" : "outside") + " the chip");
            }
        }
    }

    WireMeshManager& nets = Singleton<WireMeshManager>::Instance();
    // A wire's net index may be invalid and a net may have no label; both are reported as
    // "(none)".
    const auto netName = [&](int index) {
        const MeshLabel* label = nets.IsValidIndex(index) ? nets.GetMeshNameLabel(index) : nullptr;
        return label ? label->GetText() : std::string("(none)");
    };
    for (const CompoundWire* wire : sheet.GetWires()) {
        const std::vector<DPoint>& points = wire->GetPoints();
        for (const PlacedCam& cam : cams)
            for (std::size_t k = 1; k < points.size(); ++k)
                if (Crosses(points[k - 1], points[k], cam.symbol)) {
                    faults.push_back("a wire of net " + netName(wire->GetMeshIndex()) +
                                     " crosses " + cam.name);
                    // One fault per wire and CAM is enough, even when several segments cross the
                    // same symbol.
                    break;
                }
    }

    std::vector<Label> labels;
    // Keeps the labels that are shown, have text and belong to a net with wires; the others are
    // left out of both comparisons below.
    for (int index = 0; index < nets.GetCount(); ++index) {
        MeshLabel* label = nets.GetMeshNameLabel(index);
        if (!label || !label->IsShown() || label->GetText().empty() ||
            nets.GetWiresOfMesh(index).empty())
            continue;
        // Before the bounding rectangle is read, so that it fits the label's present text and
        // place.
        label->RecalcLayout();
        labels.push_back({label->GetText(), Normalized(layer.DeviceToWorldRect(
                                                 label->GetBoundingRect()))});
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (const PlacedCam& cam : cams)
            if (Overlap(labels[i].box, cam.symbol))
                faults.push_back("the label of net " + labels[i].net + " lies on " + cam.name);
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            if (Overlap(labels[i].box, labels[j].box))
                faults.push_back("the labels of nets " + labels[i].net + " and " + labels[j].net +
                                 " overlap");
    }
    return faults;
}
