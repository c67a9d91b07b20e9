// What a router needs of its neighbours, as small abstract classes.
//
// The chip (circuit objects) and the CAMs implement RouterChip and RouterCam; the
// program installs a RouterNotifier that shows a message box captioned
// "KorvaneDesigner2", while tests and headless runs install a recording one. The
// router never opens a window itself.
#pragma once

#include <string>
#include <vector>

namespace router {

// The chip being routed. A chip always has four virtual CABs, numbered 1 to 4.
class RouterChip {
public:
    virtual ~RouterChip() = default;

    // Part number text ("KV641R4", ...).
    virtual std::string GetPartNumber() const = 0;

    // Chip type 0 to 12, as the chip keeps it (see ChipTypes.h).
    virtual int GetChipType() const = 0;

    // The chip's CAB records, for virtual CAB numbers 1 to 4. Both values come from
    // the circuit file and are checked by the router before it uses them.
    virtual int GetNumOfCamsLockedInPositionInCab(int cab) const = 0;
    virtual int GetCabHwLoc(int cab) const = 0; // hardware location 1 to 4, 0 when none
    virtual void SetCabHwLoc(int cab, int location) = 0;
};

// A placed CAM whose sub-netlist is handed to the router.
class RouterCam {
public:
    virtual ~RouterCam() = default;

    // The CAM's current netlist name (its saved "myCurrentNetlistName").
    virtual std::string GetCurrentNetlistName() const = 0;

    // The two values the router writes back: the virtual CAB number 1 to 4 of the
    // CAM ("CAMCabNum") and the hardware CAB location 1 to 4 of that CAB
    // ("CamHWLocation").
    virtual void SetCAMCabNum(int cab) = 0;
    virtual void SetCamHWLocation(int location) = 0;
};

enum class RouterMessageKind { Error, Warning };

struct RouterMessage {
    RouterMessageKind kind = RouterMessageKind::Error;
    std::string text;
};

// Where the router's messages to the user go. The program's implementation shows a
// modal box captioned "KorvaneDesigner2" with an OK button.
class RouterNotifier {
public:
    virtual ~RouterNotifier() = default;
    virtual void Notify(const RouterMessage& message) = 0;
};

// Records every message; used by tests, the test driver and automated runs.
class RecordingRouterNotifier : public RouterNotifier {
public:
    void Notify(const RouterMessage& message) override { messages.push_back(message); }
    std::vector<RouterMessage> messages;
};

} // namespace router
