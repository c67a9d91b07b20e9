/*
 * Builds the text line that gives the router one driven net. NetRouterLine asks
 * RouterLineEndsOfContact for the driver's own ends, takes the first as the source and collects
 * the others, plus the ends of the net's input contacts on the same chip, as receivers without
 * repeats. AppendEnd writes the source first, since only the position in the line tells it from a
 * receiver. Nothing is kept between calls; the net's members come from the WireMeshManager
 * singleton.
 */
#include "wiring/NetRouterLine.h"

#include <algorithm>

#include "cam/CAMg.h"
#include "circuit/Contact.h"
#include "circuit/ContactTypes.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"
#include "wiring/WireMeshManager.h"

namespace {

// The contact type of a DC voltage source's output (VDC_OUTPUT:).
constexpr int kDcSourceOutputType = 12;

// A contact that may be an end: an in-chip pin of a CAM or an IO cell.
bool IsInChipPin(const Contact& c) {
    return c.GetObjectType() == kObjectContact && !IsChipPinContactType(c.GetContactType());
}

// The second family's pin of an IO-cell contact as the router reads it.
std::string NimbCellPin(const Contact& c) {
    static const char* const kPinWords[] = {"In", "In1", "In2", "Out", "Out1", "Out2"};
    for (const char* word : kPinWords)
        if (c.GetName() == word)
            return word;
    return c.IsOutputType() ? "In" : "Out";
}

void AppendEnd(std::string& line, const RouterLineEnd& end) {
    if (!line.empty())
        line += ' ';
    line += std::to_string(end.cab) + ' ' + std::to_string(end.camId) + ' ' + end.node;
}

} // namespace

std::vector<RouterLineEnd> RouterLineEndsOfContact(const Contact& contact) {
    std::vector<RouterLineEnd> ends;
    auto* cam = dynamic_cast<CAMg*>(contact.GetOwnerObject());
    if (!cam || !IsInChipPin(contact))
        return ends;
    if (cam->GetObjectType() == kObjectIOCell) {
        const chip* c = contact.GetOwnerChip();
        std::string name = cam->GetUserVisibleInstanceName();
        if (c && c->IsNimb())
            name += "_" + NimbCellPin(contact);
        ends.push_back({0, 0, name});
        return ends;
    }
    std::vector<int> numbers, cabs;
    cam->GetCellsOfNode(numbers, cabs, contact.GetName());
    // The two lists run in parallel and are read to the shorter length. With cabs {1, 2}, numbers
    // {4, 7} and pin "Out" the ends are "1 4 Out" and "2 7 Out".
    for (std::size_t i = 0; i < numbers.size() && i < cabs.size(); ++i) {
        RouterLineEnd end{cabs[i], numbers[i], contact.GetName()};
        if (std::find(ends.begin(), ends.end(), end) == ends.end())
            ends.push_back(end);
    }
    return ends;
}

bool NetRouterLine(const Contact& contact, std::string& line) {
    line.clear();
    if (!contact.IsOutputType() || !IsInChipPin(contact))
        return false;
    auto* cam = dynamic_cast<CAMg*>(contact.GetOwnerObject());
    const chip* onChip = contact.GetOwnerChip();
    if (!cam || !onChip)
        return false;
    const bool dcSource = contact.GetContactType() == kDcSourceOutputType;
    std::vector<RouterLineEnd> own = RouterLineEndsOfContact(contact);
    if (own.empty() && dcSource)
        own.push_back({0, 0, contact.GetName()}); // replaced by the source's own end below
    if (own.empty())
        return false;
    // The source end, then the CAM's other cells on the pin's node, then the net.
    std::vector<RouterLineEnd> receivers(own.begin() + 1, own.end());
    auto& nets = Singleton<WireMeshManager>::Instance();
    const Drawable* wire = contact.GetCachedConnection();
    std::vector<Contact*> members;
    // Without a wire or a valid net the member list stays empty, yet a line can still result from
    // the CAM's own further cells.
    if (wire && nets.IsValidIndex(wire->GetMeshIndex()))
        nets.GetContactsOfMesh(wire->GetMeshIndex(), members);
    for (const Contact* other : members) {
        // A triple names no chip, so an end from another chip could not be told from one on this
        // chip.
        if (other == &contact || other->IsOutputType() || other->GetOwnerChip() != onChip)
            continue;
        for (const RouterLineEnd& end : RouterLineEndsOfContact(*other))
            if (end != own.front() &&
                std::find(receivers.begin(), receivers.end(), end) == receivers.end())
                receivers.push_back(end);
    }
    if (receivers.empty())
        return false;
    AppendEnd(line, own.front());
    for (const RouterLineEnd& end : receivers)
        AppendEnd(line, end);
    // The replacement works on the finished line, so it has to come after the last AppendEnd.
    if (dcSource)
        line = cam->MakeDcSourceRouteLine(line);
    return true;
}
