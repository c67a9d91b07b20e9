// IChips, IChip, IChipClocks, IChipClock and IIOCells.
#include "automation/Objects.h"

#include "app/SelectionManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipTypes.h"
#include "configdata/ChipConfigData.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace automation {

namespace {

// The sheet position of the chips' automation origin.
constexpr double kChipOriginX = 2.4;
// Add and the Left and Top puts go from automation to sheet coordinates through SheetPosition, and
// the Left and Top getters subtract this origin again. Both directions rely on the same two
// constants.
constexpr double kChipOriginY = 2.27;

ChipManager& Chips() {
    return Singleton<ChipManager>::Instance();
}

// Scans the chips for the name and skips the one whose object id is excludedId, so a chip being
// renamed does not clash with itself.
bool ChipNameTaken(const std::string& name, int excludedId) {
    for (chip* c : Chips().GetChips())
        if (c->GetObjectId() != excludedId && c->GetName() == name)
            return true;
    return false;
}

// The name rule shared by Add and the Name put. It either returns or throws through Fail.
// excludedId is -1 for a chip that does not exist yet, otherwise the id of the chip being renamed.
void CheckChipName(const std::string& name, int excludedId) {
    CheckNameLength(name);
    if (!ValidateObjectName(name, excludedId, ChipNameTaken, nullptr))
        Fail("Invalid name, or already a chip with the name \"" + name + "\"");
}

// A sheet position from an automation position (the aspect correction of the
// view applied to the origin and to the point).
DPoint SheetPosition(AutomationServer& server, double x, double y) {
    const GrafUtil& layer = server.Host().Sheet().GetLayer();
    // Origin and point are corrected separately and then added, so the result is a sheet position
    // and not an offset from the origin.
    const DPoint origin = layer.ApplyAspectRatio(DPoint(kChipOriginX, kChipOriginY));
    const DPoint p = layer.ApplyAspectRatio(DPoint(x, y));
    return DPoint(origin.x + p.x, origin.y + p.y);
}

// Moves an existing chip to an automation position. The old position is kept so that the end of
// the function can tell a real move from a request that left the chip in place.
void MoveChip(ChipObject& o, double left, double top) {
    const DPoint at = SheetPosition(o.Server(), left, top);
    const DPoint was = o.Chip().GetPosition();
    try {
        ChipPlacement(o.Chip()).PlaceAt(at.x, at.y, false);
    } catch (...) {
        // A refused placement is reported as no change and the error goes on to the caller. The
        // layout below is skipped on this path.
        o.Server().Changed(false);
        throw;
    }
    // The layout runs before the positions are compared, so the comparison sees the chip where it
    // finally stands.
    o.Server().Host().Sheet().LayOut();
    // A place less than a pixel away leaves the chip where it was: nothing changed.
    o.Server().Changed(o.Chip().GetPosition() != was);
}

// A chip without a resource panel has no meter to redraw, so a null panel is simply passed over.
void RefreshMeter(chip& c) {
    if (ChipResourcePanel* panel = c.GetResourcePanel())
        panel->SetDirty();
}

// Every CAM of the chip runs its dialog equations with the chip's clocks.
void AfterClockChange(ChipObject& o) {
    // Ownership is compared by chip address, so CAMs that belong to other chips are left alone.
    for (CamObject* cam : o.Server().CamObjects())
        if (cam->Cam().GetOwner() == &o.Chip()) {
            // Set before each DoModal, so that the setting is already in force when the dialog
            // equations run. Swapping the two calls would run them without it.
            cam->Cam().SetAcceptParametersSilently(1);
            cam->Cam().DoModal();
        }
    // Reported once, after the whole loop, so the change is announced when the last CAM has been
    // worked out again and not once per CAM.
    o.Server().Changed();
}

} // namespace

// --- IChips ------------------------------------------------------------------------------

ChipsObject::ChipsObject(AutomationServer& server) : CollectionObject(server, Spec()) {}

ObjectPath ChipsObject::ParentRef() const {
    return Server().Root().workspace->Ref();
}

// Builds a new list on each call from the server's current chip objects, so a list obtained
// earlier does not follow later additions or deletions.
std::vector<AutoObject*> ChipsObject::Items() {
    std::vector<AutoObject*> items;
    for (ChipObject* c : Server().ChipObjects())
        items.push_back(c);
    return items;
}

// Returns the first chip object whose chip has exactly this name, or null when there is none.
AutoObject* ChipsObject::ByName(const std::string& name) {
    for (ChipObject* c : Server().ChipObjects())
        if (c->Chip().GetName() == name)
            return c;
    return nullptr;
}

const InterfaceSpec& ChipsObject::Spec() {
    // The table is built on the first call and then shared by every object of the class. The
    // handlers therefore capture nothing and get their object as the parameter o.
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IChips");
        SpecBuilder<ChipsObject> b(s);
        AddCollectionMembers(b);
        b.Method(
            "Add", {{"ChipType", "i"}}, "o",
            [](ChipsObject& o, const CallArgs& a) {
                AutomationServer& server = o.Server();
                // Permission, chip type, name and position are all checked before the chip is
                // made, so a failure in any of them leaves the sheet untouched. From the creation
                // on, the catch block has to undo the work.
                server.CheckAllowed("You cannot add a chip");
                const int type = ToInt32(a[0]);
                // Only the thirteen part numbers exist.
                if (type < 0 || type >= kChipTypeCount)
                    Fail("Invalid chip type (" + std::to_string(type) +
                         ").  Must be between 0 and " + std::to_string(kChipTypeCount - 1) + ".");
                std::string name;
                // Records that a Name was given. Without one, SetName is not called and the chip
                // keeps the name it got when it was made.
                bool named = false;
                if (const Value* v = a.Option("Name")) {
                    // A Name that is not text is refused as a type mismatch and not converted, so
                    // a number passed as Name is an error.
                    const std::string* text = AsText(*v);
                    if (!text)
                        throw AutomationError(DISP_E_TYPEMISMATCH, "Type Mismatch: name");
                    // The chip has no object id yet, so -1 is passed and the name is compared with
                    // those of the existing chips.
                    CheckChipName(*text, -1);
                    name = *text;
                    named = true;
                }
                const Value* px = a.Option("posX");
                const Value* py = a.Option("posY");
                // An exclusive or on the two pointers: with only posX given it compares false with
                // true and fails, while both given or both left out compare equal and pass.
                if (!px != !py)
                    Fail("Either both or neither of posX and posY must be specified.");
                double x = 0, y = 0;
                // Testing px alone is enough here and below, because the check above guarantees
                // that py is present whenever px is.
                if (px) {
                    x = ToDouble(*px, "Type Mismatch: posX");
                    y = ToDouble(*py, "Type Mismatch: posY");
                }
                SchematicSheet& sheet = server.Host().Sheet();
                // With a position, the chip is first made at the fixed point (-100, -100) and then
                // put in its place by PlaceNew. Without one, CreateChip settles where it goes.
                chip* c = px ? sheet.NewChipAt(type, -100, -100) : sheet.CreateChip(type);
                try {
                    // The name is set inside the try block, so a failing SetName removes the new
                    // chip just as a failing placement does.
                    if (named)
                        c->SetName(name);
                    if (px) {
                        bool closest = false;
                        if (const Value* f = a.Option("findClosest")) {
                            // A findClosest value that ToBool rejects counts as false and does not
                            // make the call fail.
                            try {
                                closest = ToBool(*f);
                            } catch (const AutomationError&) {
                            }
                        }
                        const DPoint at = SheetPosition(server, x, y);
                        // Must be read before PlaceNew moves the chip, because the shift of the IO
                        // cells is measured from here.
                        const DPoint made = c->GetPosition();
                        ChipPlacement(*c).PlaceNew(at.x, at.y, closest);
                        // The IO cells were made beside the chip where it was made: they go
                        // along.
                        const DPoint offset = c->GetPosition() - made;
                        // Each cell moves by the same offset as the chip. If the chip went from
                        // (-100, -100) to (3, 4), the offset is (103, 104) and each cell keeps its
                        // distance to the chip. Cells that are not CAMg objects are skipped.
                        for (const auto& cell : c->GetIOCells())
                            if (auto* cam = dynamic_cast<CAMg*>(cell.get()))
                                cam->MoveTo(cam->GetPosition() + offset);
                    }
                } catch (...) {
                    // Takes the half-made chip out again before the error goes on, so a failed Add
                    // leaves no chip behind.
                    Chips().RemoveChip(c);
                    server.Changed(false);
                    throw;
                }
                sheet.LayOut();
                server.Changed();
                // The caller gets a reference to the automation object and not to the chip itself.
                // A chip for which the server has no object is reported as an internal failure.
                ChipObject* object = server.ObjectOf(c);
                if (!object)
                    Fail("An internal failure occurred while creating the chip.");
                return Value(object->Ref());
            },
            {"Name", "posX", "posY", "findClosest"});
        b.Method("DeleteAll", {}, "", [](ChipsObject& o, const CallArgs&) {
            o.Server().CheckAllowed("Cannot delete chips");
            // The selection is addressed by chip pointers, so it is emptied first; otherwise it
            // could still refer to chips that the next line deletes.
            Singleton<SelectionManager>::Instance().Clear();
            Chips().DeleteAllChips();
            o.Server().Changed();
            return Value();
        });
        b.Method(
            "DownloadToBoard", {}, "",
            [](ChipsObject& o, const CallArgs& a) {
                o.Server().CheckAllowed("You cannot download a chip");
                const Value* selected = a.Option("selectedOnly");
                // Leaving out selectedOnly means false. Unlike findClosest in Add, a value that
                // ToBool rejects makes this call fail.
                o.Server().Host().DownloadAll(selected ? ToBool(*selected) : false);
                return Value();
            },
            {"selectedOnly"});
        return s;
    }();
    return spec;
}

// --- IChip -------------------------------------------------------------------------------

ChipObject::ChipObject(AutomationServer& server, chip& c)
    : AutoObject(server, Spec()), m_chip(c) {
    // The child objects are made once, together with the chip object, so the getters below hand
    // out references to the same five objects for as long as this one lives.
    cams = server.Make<CamsObject>("Cams", this);
    ioCells = server.Make<IOCellsObject>("IOCells", *this);
    clocks = server.Make<ChipClocksObject>("ChipClocks", *this);
    properties = server.Make<CustomPropertiesObject>("CustomProperties", *this);
    resources = server.Make<ChipResourcesObject>("ChipResources", *this);
    // The list type is spelled out because the five pointers have different classes, from which a
    // plain braced list could not deduce a common type.
    for (AutoObject* child :
         std::initializer_list<AutoObject*>{cams, ioCells, clocks, properties, resources})
        Own(child);
}

// A chip names the workspace as its parent, as the IChips collection does, and not the collection
// it is listed in.
ObjectPath ChipObject::ParentRef() const {
    return Server().Root().workspace->Ref();
}

const InterfaceSpec& ChipObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IChip");
        SpecBuilder<ChipObject> b(s);
        b.GetPut(
            "Name", "s", [](ChipObject& o) { return Value(o.Chip().GetName()); },
            [](ChipObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot set the chip name");
                const std::string name = ToText(v);
                // Passing the chip's own id lets a client set the name the chip already has
                // without being told that it is taken.
                CheckChipName(name, o.Chip().GetObjectId());
                o.Chip().SetName(name);
                o.Server().Changed();
            });
        b.Get("Cams", "o", [](ChipObject& o) { return Value(o.cams->Ref()); });
        b.Get("IOCells", "o", [](ChipObject& o) { return Value(o.ioCells->Ref()); });
        b.Get("ChipType", "i", [](ChipObject& o) { return Value(o.Chip().GetChipType()); });
        b.Get("ChipFamily", "i",
              [](ChipObject& o) { return Value(static_cast<std::int32_t>(o.Chip().GetFamily())); });
        b.GetPut(
            "DeviceID", "i", [](ChipObject& o) { return Value(o.Chip().GetID1()); },
            [](ChipObject& o, const Value& v) {
                const int id = ToInt32(v);
                // The range is checked before the permission, so 256 gives the range error even
                // while changes are not allowed. Both ends, 0 and 255, are valid.
                if (id < 0 || id > 255)
                    Fail("Invalid device ID.  Must be between 0 and 255.");
                o.Server().CheckAllowed("You cannot set the DeviceID");
                o.Chip().SetID1(id);
                o.Server().Changed();
            });
        b.GetPut(
            "AlternateID", "i", [](ChipObject& o) { return Value(o.Chip().GetID2()); },
            [](ChipObject& o, const Value& v) {
                const int id = ToInt32(v);
                // Same range and order of checks as DeviceID, but the value goes to the chip's
                // second id.
                if (id < 0 || id > 255)
                    Fail("Invalid alternate ID.  Must be between 0 and 255.");
                o.Server().CheckAllowed("You cannot set the AlernateID");
                o.Chip().SetID2(id);
                o.Server().Changed();
            });
        b.Method(
            "WriteConfigData", {{"fileName", "s"}, {"fileType", "i"}}, "",
            [](ChipObject& o, const CallArgs& a) {
                const std::string fileName = ToText(a[0]);
                const int form = ToInt32(a[1]);
                // A range test on the two end constants: it relies on all the file formats being
                // numbered without gaps between them, so a new format has to fall inside this
                // range to be accepted.
                if (form < kFormatKhf || form > kFormatBinaryReversed)
                    Fail("Invalid KdConfigFileType value (" + std::to_string(form) + ").");
                const RouteChipResult routed = o.Chip().RouteChip();
                (void)routed;
                ChipConfigData data;
                data.BuildForChip(o.Chip(), false, o.Chip().GetChipType());
                ConfigurationFile file(form, 0);
                file.Add(data, true);
                // When saving fails with a system error number, the caller gets the system's text
                // for it, cut to 512 characters. With error number 0 the result's own message is
                // used.
                const FileResult saved = file.Save(fileName);
                // The system's text of the failure, as a caller of the bus expects it.
                if (!saved)
                    Fail(saved.errorNumber != 0
                             ? std::string(std::strerror(saved.errorNumber)).substr(0, 512)
                             : saved.error);
                return Value();
            });
        b.Method("Delete", {}, "", [](ChipObject& o, const CallArgs&) {
            // The server is fetched first because removing the chip disconnects o, after which o
            // must not be asked for it.
            AutomationServer& server = o.Server();
            server.CheckAllowed("You cannot delete a chip");
            // Emptied before the removal, so that the selection does not keep a pointer to the
            // chip that goes away.
            Singleton<SelectionManager>::Instance().Clear();
            Chips().RemoveChip(&o.Chip()); // disconnects o
            server.Changed();
            return Value();
        });
        b.Get("Clocks", "o", [](ChipObject& o) { return Value(o.clocks->Ref()); });
        b.Method("DownloadToBoard", {}, "", [](ChipObject& o, const CallArgs&) {
            o.Server().CheckAllowed("You cannot download a chip");
            o.Server().Host().DownloadChip(o.Chip());
            return Value();
        });
        b.GetPut(
            "LoadOrder", "i", [](ChipObject& o) { return Value(o.Chip().GetLoadOrder()); },
            [](ChipObject& o, const Value& v) {
                const int n = ToInt32(v);
                // The chip's present number passes without the availability test, since the chip
                // itself occupies it. A chip at 5 can be set to 5 again, but a 7 held by another
                // chip is refused.
                if (n != o.Chip().GetLoadOrder() && !o.Chip().IsLoadOrderAvailable(n))
                    Fail("Invalid load order.  Must be unique and between 0 and 999.");
                o.Server().CheckAllowed("You cannot set the LoadOrder");
                o.Chip().SetLoadOrder(n);
                o.Server().Changed();
            });
        b.Get("CustomProperties", "o", [](ChipObject& o) { return Value(o.properties->Ref()); });
        // Reads the sheet rectangle relative to the automation origin: a chip whose top edge is at
        // 5.27 on the sheet has a Top of 3.0.
        b.GetPut(
            "Top", "d",
            [](ChipObject& o) { return Value(o.Chip().GetSheetRect().top - kChipOriginY); },
            [](ChipObject& o, const Value& v) {
                // Only the top is given, so the left is read from the chip as it stands and passed
                // along. The permission is not asked for separately in this put or in the Left
                // put; both go straight to MoveChip.
                MoveChip(o, o.Chip().GetSheetRect().left - kChipOriginX, ToDouble(v));
            });
        b.GetPut(
            "Left", "d",
            [](ChipObject& o) { return Value(o.Chip().GetSheetRect().left - kChipOriginX); },
            [](ChipObject& o, const Value& v) {
                MoveChip(o, ToDouble(v), o.Chip().GetSheetRect().top - kChipOriginY);
            });
        // A difference of two sheet edges, so the origin cancels out and is not subtracted. The
        // sheet's y grows downwards, which makes bottom minus top positive.
        b.Get("Height", "d", [](ChipObject& o) {
            const DRect r = o.Chip().GetSheetRect();
            return Value(r.bottom - r.top);
        });
        b.Get("Width", "d", [](ChipObject& o) {
            const DRect r = o.Chip().GetSheetRect();
            return Value(r.right - r.left);
        });
        b.GetPut(
            "PowerMode", "i",
            [](ChipObject& o) { return Value(static_cast<std::int32_t>(o.Chip().IsLowPower())); },
            [](ChipObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot set the PowerMode");
                const int mode = ToInt32(v);
                // Just two modes exist: 1 turns low power on and 0 turns it off. Any other number
                // is refused and not treated as true.
                if (mode != 0 && mode != 1)
                    Fail("Invalid KdPowerMode value (" + std::to_string(mode) + ").");
                o.Chip().LowPower = mode == 1;
                RefreshMeter(o.Chip());
                o.Server().Changed();
            });
        b.GetPut(
            "Pullups", "i",
            [](ChipObject& o) {
                // Packs two switches into one number: bit 0 is DINEnable and bit 1 is
                // CFGFLG_ACTIVATE_Enable. Both on read as 3, only the second as 2.
                return Value(static_cast<std::int32_t>(2 * (o.Chip().CFGFLG_ACTIVATE_Enable != 0) +
                                                       (o.Chip().DINEnable != 0)));
            },
            [](ChipObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot set the Pullups");
                // Only the two lowest bits are looked at and higher ones are dropped without an
                // error: writing 5 turns DINEnable on and the other off, and reads back as 1.
                const int bits = ToInt32(v);
                o.Chip().DINEnable = (bits & 1) != 0;
                o.Chip().CFGFLG_ACTIVATE_Enable = (bits & 2) != 0;
                RefreshMeter(o.Chip());
                o.Server().Changed();
            });
        b.Get("Resources", "o", [](ChipObject& o) { return Value(o.resources->Ref()); });
        // Selecting does not count as an edit here: the put neither asks CheckAllowed nor reports
        // a change to the server.
        b.GetPut(
            "Selected", "b",
            [](ChipObject& o) {
                return Value(Singleton<SelectionManager>::Instance().IsSelected(&o.Chip()));
            },
            [](ChipObject& o, const Value& v) {
                if (ToBool(v))
                    Singleton<SelectionManager>::Instance().Select(&o.Chip());
                else
                    Singleton<SelectionManager>::Instance().Deselect(&o.Chip());
            });
        return s;
    }();
    return spec;
}

// --- IChipClocks and IChipClock ----------------------------------------------------------

namespace {

// Types 0 to 5 are the numbered clocks and 6 to 10 the named ones below. The type is also the
// index into the name table and into the collection's list of clocks.
constexpr int kClockCount = 11;
// These values must match the order of the table in ClockName, and must stay above 5, because the
// code tells numbered clocks from the rest with type <= 5.
constexpr int kChopper = 6, kSystem = 7, kSystem1 = 8, kSystem2 = 9, kMaster = 10;

// There is no range check, so type must be from 0 to 10. The clock objects keep to this because
// their types come from the loop in the ChipClocksObject constructor.
const char* ClockName(int type) {
    static const char* names[kClockCount] = {"Clock 0",       "Clock 1",       "Clock 2",
                                             "Clock 3",       "Clock 4",       "Clock 5",
                                             "Chopper Clock", "System Clock",  "System1 Clock",
                                             "System2 Clock", "Master Clock"};
    return names[type];
}

// A clock name as the collection accepts it, or -1.
int ClockTypeOfName(std::string name) {
    // The name is a copy, so lowering it in place does not touch the caller's text. The parameter
    // is unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The texts are compared after lowering, so they must be written in lower case. Each name that
    // ClockName returns is accepted back: "System1 Clock" becomes "system1 clock" and gives 8.
    static const std::vector<std::pair<std::vector<std::string>, int>> names = {
        {{"masterclock", "master", "master clock"}, kMaster},
        {{"chopperclock", "chopper", "chopper clock"}, kChopper},
        {{"systemclock", "system", "system clock"}, kSystem},
        {{"system1clock", "system1", "system1 clock"}, kSystem1},
        {{"system2clock", "system2", "system2 clock"}, kSystem2},
    };
    for (const auto& [texts, type] : names)
        if (std::find(texts.begin(), texts.end(), name) != texts.end())
            return type;
    // Numbered clocks are accepted in three spellings: "clock3", "clock 3" and "3" all give 3.
    // "clock 6" matches nothing and ends as -1.
    for (int i = 0; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        if (name == "clock" + n || name == "clock " + n || name == n)
            return i;
    }
    return -1;
}

[[noreturn]] void NoClock4Or5() {
    Fail("KorvaneZephan does not support Clock4 or Clock5.");
}

// Gives the clock's present frequency, or throws when the chip's family does not have that clock.
// The Frequency put relies on this to refuse missing clocks before it works out a divisor.
double Frequency(const chip& c, int type) {
    const ChipClocks& clocks = c.Clocks();
    if (type <= 5) {
        if (!clocks.HasClock(type))
            NoClock4Or5();
        return clocks.ClockFrequency(type);
    }
    switch (type) {
    case kChopper:
        if (!clocks.Constants().userChopperClock)
            Fail("KorvaneNimb chips do not support a Chopper Clock.");
        return clocks.ChopperFrequencyFromMaster();
    // System Clock and System1 Clock are two names for the first system clock, so both read the
    // same frequency.
    case kSystem:
    case kSystem1:
        return clocks.SystemFrequency(1);
    case kSystem2:
        if (!clocks.HasSystemClock(2))
            Fail("KorvaneZephan chips do not support System2 Clock.");
        return clocks.SystemFrequency(2);
    default:
        return clocks.MasterFrequency();
    }
}

// Follows the same choice of clock as Frequency, except that the master clock has no divider and
// is refused. The stored divisors are cut to whole numbers for the caller.
int Divider(const chip& c, int type) {
    if (type == kMaster)
        Fail("MasterClock does not have a divider.");
    const ChipClocks& clocks = c.Clocks();
    if (type <= 5) {
        if (!clocks.HasClock(type))
            NoClock4Or5();
        return static_cast<int>(clocks.ClockDivisor(type));
    }
    if (type == kChopper) {
        if (!clocks.Constants().userChopperClock)
            Fail("KorvaneNimb chips do not support a Chopper Clock.");
        return static_cast<int>(clocks.ChopperDivisor());
    }
    if (type == kSystem2) {
        if (!clocks.HasSystemClock(2))
            Fail("KorvaneZephan chips do not support System2 Clock.");
        return static_cast<int>(clocks.SystemDivisor(2));
    }
    // Only System Clock and System1 Clock get this far, and both use the divisor of the first
    // system clock.
    return static_cast<int>(clocks.SystemDivisor(1));
}

// Stores the divider d of the clock (already checked to differ from the current one).
void SetDivider(chip& c, int type, int d) {
    if (type == kMaster)
        Fail("MasterClock does not have a divider.");
    ChipClocks& clocks = c.Clocks();
    // The chopper comes before the general test because its divisors are looked up with their own
    // function; IsClockDivisor would judge it by the rule for the other clocks.
    if (type == kChopper) {
        if (!clocks.Constants().userChopperClock)
            Fail("KorvaneNimb does not support the Chopper Clock.");
        if (c.FindChopperDivisor(d) < 0)
            Fail(kInvalidClockDividerText);
        clocks.SetChopperDivisor(d);
        return;
    }
    // Guards the numbered and the system clocks alike, so nothing below stores a divisor that the
    // family does not accept.
    if (!IsClockDivisor(clocks.Constants(), d))
        Fail(kInvalidClockDividerText);
    if (type <= 5) {
        if (!clocks.HasClock(type))
            NoClock4Or5();
        clocks.SetClockDivisor(type, d);
        return;
    }
    if (type == kSystem2) {
        if (!clocks.HasSystemClock(2))
            Fail("KorvaneZephan does not support System2 Clock.");
        clocks.SetSystemDivisor(2, d);
        return;
    }
    clocks.SetSystemDivisor(1, d);
}

// Asks about the family first and the single clock second, so the error text says whether the
// whole chip or just this clock lacks phase delay.
void CheckPhaseDelayClock(const chip& c, int type) {
    if (!c.Clocks().Constants().phaseDelayClocks)
        Fail("Clock phase delay is not supported on KorvaneZephan chips.");
    if (!c.Clocks().HasPhaseDelay(type))
        Fail("Phase delay is only support on Clock4 and Clock5.");
}

} // namespace

// The divisor that a requested frequency asks for: a source / f within 1e-9
// (relative) of a whole number is taken as that number; -1 when none is.
int WholeDivisor(double source, double f) {
    // Source 4000 and f 1000 give exactly 4. Source 1000 and f 333.3333333333 give about
    // 3.0000000000003, close enough to count as 3. Source 4000 and f 1500 give 2.67, which is too
    // far from 3, so the result is -1.
    const double exact = source / f;
    const double whole = std::round(exact);
    // The test is written as a negated >= so that a NaN is refused as well. A frequency more than
    // twice the source rounds to 0 and is turned down here too.
    if (!(whole >= 1) || std::fabs(exact - whole) > 1e-9 * whole)
        return -1;
    return static_cast<int>(whole);
}

ChipClocksObject::ChipClocksObject(AutomationServer& server, ChipObject& owner)
    : CollectionObject(server, Spec()), m_owner(owner) {
    // Clocks are added in type order, so that the position in m_clocks equals the type. OfType
    // indexes the list on that basis.
    for (int type = 0; type < kClockCount; ++type) {
        m_clocks.push_back(server.Make<ChipClockObject>("ChipClock", owner, type));
        Own(m_clocks.back());
    }
}

std::vector<AutoObject*> ChipClocksObject::Items() {
    return {m_clocks.begin(), m_clocks.end()};
}

// Null for a type outside 0 to 10, which includes the -1 that the name and value lookups use for
// not found.
ChipClockObject* ChipClocksObject::OfType(int type) const {
    return type >= 0 && type < kClockCount ? m_clocks[static_cast<std::size_t>(type)] : nullptr;
}

// Accepts a clock name, a reference to a clock object, or a number. Each form is reduced to a
// type, and anything that yields none ends in the same error.
AutoObject& ChipClocksObject::ItemOfValue(const Value& v) {
    int type = -1;
    if (const std::string* name = AsText(v)) {
        type = ClockTypeOfName(*name);
    } else if (const auto* path = std::get_if<ObjectPath>(&v)) {
        // Only the type is taken from the referenced clock. A reference to another chip's Clock 2
        // therefore gives this chip's own Clock 2.
        if (auto* clock = dynamic_cast<ChipClockObject*>(Server().Find(path->path)))
            type = clock->Type();
    } else {
        // The conversion error is swallowed so that an unsuitable value gets the message about
        // names and indexes below, and not one about number types.
        try {
            type = ToInt32(v);
        } catch (const AutomationError&) {
            type = -1;
        }
    }
    ChipClockObject* clock = OfType(type);
    if (!clock)
        Fail("Invalid chip clock name or index.");
    return *clock;
}

const InterfaceSpec& ChipClocksObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IChipClocks");
        SpecBuilder<ChipClocksObject> b(s);
        // Counts all eleven types whatever the chip's family. A clock the family lacks is still
        // listed, and fails only when its frequency or divider is used.
        b.Get("Count", "i", [](auto& o) { return Value(static_cast<std::int32_t>(kClockCount)); });
        b.Method("Item", {{"index", "v"}}, "o",
                 [](auto& o, const CallArgs& a) { return Value(o.ItemOfValue(a[0]).Ref()); });
        AddItemsMember(b);
        return s;
    }();
    return spec;
}

ChipClockObject::ChipClockObject(AutomationServer& server, ChipObject& owner, int type)
    : AutoObject(server, Spec()), m_owner(owner), m_type(type) {}

const InterfaceSpec& ChipClockObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IChipClock");
        SpecBuilder<ChipClockObject> b(s);
        b.Get("Type", "i", [](auto& o) { return Value(static_cast<std::int32_t>(o.Type())); });
        b.Get("Name", "s", [](auto& o) { return Value(std::string(ClockName(o.Type()))); });
        b.GetPut(
            "Frequency", "d", [](auto& o) { return Value(Frequency(o.Owner().Chip(), o.Type())); },
            [](ChipClockObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot set a clock frequency");
                const double f = ToDouble(v);
                chip& c = o.Owner().Chip();
                // Writing the present value changes nothing and is not reported. Calling Frequency
                // here also throws for a clock that the chip does not have.
                if (f == Frequency(c, o.Type()))
                    return;
                if (o.Type() == kMaster) {
                    // The limits are inclusive, and the negated form also refuses a NaN.
                    if (!(f >= 0.001 && f <= 40000))
                        Fail("MasterClock frequency must be between 0.001 and 40000.0 kHz.");
                    // The master frequency is stored directly, as it has no divider. The chip's
                    // CAMs are worked out again afterwards because their clocks derive from it.
                    c.Clocks().SetMasterFrequency(f);
                    AfterClockChange(o.Owner());
                    return;
                }
                // The other clocks cannot take a frequency as such; it is turned into a divisor of
                // their source. For the chopper and system clocks the source is the master, for
                // the numbered ones it is their base frequency.
                double source = c.Clocks().MasterFrequency();
                if (o.Type() <= 5) {
                    if (!c.Clocks().HasClock(o.Type()))
                        NoClock4Or5();
                    source = c.Clocks().ClockBaseFrequency(o.Type());
                }
                // Zero, negative and NaN frequencies never reach the division. With a source of
                // 4000, asking for 1000 gives divisor 4, while 1500 is unrealizable.
                const int d = f > 0 ? WholeDivisor(source, f) : -1;
                if (d < 0)
                    Fail("Frequency is unrealizable.");
                // A frequency that differs from the present one only within the rounding tolerance
                // leads to the same divisor, and then the CAMs need not be worked out again.
                if (d == Divider(c, o.Type()))
                    return;
                // A whole divisor is not yet a permitted one: SetDivider still refuses it when the
                // chip's family does not offer it.
                SetDivider(c, o.Type(), d);
                AfterClockChange(o.Owner());
            });
        b.GetPut(
            "Divider", "i",
            [](auto& o) {
                return Value(static_cast<std::int32_t>(Divider(o.Owner().Chip(), o.Type())));
            },
            [](ChipClockObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot set a clock divider");
                const int d = ToInt32(v);
                chip& c = o.Owner().Chip();
                if (o.Type() == kMaster)
                    Fail("MasterClock does not have a divider.");
                // Setting the present divider is accepted without effect. This also meets
                // SetDivider's condition that the new value differs.
                if (d == Divider(c, o.Type()))
                    return;
                SetDivider(c, o.Type(), d);
                AfterClockChange(o.Owner());
            });
        b.GetPut(
            "PhaseDelay", "d",
            [](ChipClockObject& o) {
                const chip& c = o.Owner().Chip();
                CheckPhaseDelayClock(c, o.Type());
                // The delay is kept in periods of the undivided clock, and one output cycle lasts
                // as many periods as the divisor. A delay of 2 with divisor 8 is a quarter of a
                // cycle, which reads as 90 degrees.
                return Value(c.Clocks().DelayPeriods(o.Type()) /
                             c.Clocks().ClockDivisor(o.Type()) * 360);
            },
            [](ChipClockObject& o, const Value& v) {
                chip& c = o.Owner().Chip();
                CheckPhaseDelayClock(c, o.Type());
                // The reverse of the getter, cut towards zero to whole periods. With divisor 8,
                // 100 degrees gives 2.22 and is stored as 2, so it reads back as 90.
                const double periods =
                    std::trunc(c.Clocks().ClockDivisor(o.Type()) * ToDouble(v) / 360);
                // The chip's register holds the delay in one byte.
                if (!IsClockDelay(c.Clocks().Constants(), periods))
                    Fail(kInvalidClockDelayText);
                c.Clocks().SetDelayPeriods(o.Type(), periods);
                o.Server().Changed();
            });
        b.GetPut(
            "SystemClock", "o",
            [](ChipClockObject& o) {
                const chip& c = o.Owner().Chip();
                const ChipClocks& clocks = c.Clocks();
                // Stays -1 for the chopper, system and master clocks, which are not assigned to a
                // system clock and end in the error below.
                int system = -1;
                if (o.Type() <= 5) {
                    if (!clocks.HasClock(o.Type()))
                        Fail("The chip clock specified is not valid for KorvaneZephan chips.");
                    // A family's one system clock is the System Clock.
                    system = clocks.SystemClockCount() == 1        ? kSystem
                             : clocks.SystemClockOf(o.Type()) == 1 ? kSystem1
                                                                   : kSystem2;
                }
                if (system < 0)
                    Fail("The chip clock specified is not associated with a system clock.");
                // The clock object comes from the same chip's collection, so the reference is the
                // one that its Item would return.
                return Value(o.Owner().clocks->OfType(system)->Ref());
            },
            [](ChipClockObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot set a CAM clock");
                chip& c = o.Owner().Chip();
                if (!c.Clocks().HasClock(o.Type()))
                    Fail("The chip clock cannot be associated with a system clock.");
                int system = -1;
                try {
                    // The cast holds because ItemOfValue returns only elements of the clock list.
                    // Its own error is replaced so that the message speaks of the system clock.
                    system = static_cast<ChipClockObject&>(o.Owner().clocks->ItemOfValue(v)).Type();
                } catch (const AutomationError&) {
                    Fail("Invalid system clock.");
                }
                // Only a family with two system clocks has a choice to store.
                if (c.Clocks().SystemClockCount() > 1) {
                    if (system != kSystem && system != kSystem1 && system != kSystem2)
                        Fail("Invalid system clock specified.");
                    c.Clocks().SetSystemClockOf(o.Type(), system == kSystem1 ? 1 : 2);
                    RefreshMeter(c);
                    o.Server().Changed();
                } else if (system != kSystem && system != kSystem1) {
                    // Reached when the one system clock of the family was not meant. Naming it as
                    // System or System1 succeeds with nothing stored and no change reported, as
                    // there is nothing to choose.
                    Fail("KorvaneZephan chip clocks can only be set to use system clock 1.");
                }
            });
        return s;
    }();
    return spec;
}

// --- IIOCells ------------------------------------------------------------------------------

IOCellsObject::IOCellsObject(AutomationServer& server, ChipObject& owner)
    : CollectionObject(server, Spec()), m_owner(owner) {}

// The cells are picked from the server's CAM objects by two conditions, being an IO cell and
// belonging to this chip, so the result follows the chip's present contents.
std::vector<AutoObject*> IOCellsObject::Items() {
    std::vector<AutoObject*> items;
    for (CamObject* o : Server().CamObjects())
        if (o->IsIOCell() && o->Cam().GetOwner() == &m_owner.Chip())
            items.push_back(o);
    return items;
}

// The search covers only this chip's cells, so a cell of the same name on another chip is not
// found.
AutoObject* IOCellsObject::ByName(const std::string& name) {
    return CamNamed(Items(), name);
}

const InterfaceSpec& IOCellsObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IIOCells");
        SpecBuilder<IOCellsObject> b(s);
        AddCollectionMembers(b);
        return s;
    }();
    return spec;
}

} // namespace automation
