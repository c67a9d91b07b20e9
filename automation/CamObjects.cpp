// ICams, ICam (and IIOCell), ICamParameters, ICamParameter, ICamOptions,
// ICamOption, ICamOptionChoices, ICamOptionChoice, IContacts, IContact and
// IWireMesh.
#include "automation/Objects.h"

#include "app/NewCamCommand.h"
#include "app/SelectionManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipTypes.h"
#include "circuit/ObjectRegistry.h"
#include "document/DeleteState.h"
#include "document/SchematicSheet.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace automation {

namespace {

CAMManager& Cams() {
    return Singleton<CAMManager>::Instance();
}

// The cast gives null both for a CAM without an owner and for one whose owner is not a chip.
// Callers read null as "in no chip", so test the result before using it.
chip* OwnerChipOf(const CAMg& cam) {
    return dynamic_cast<chip*>(cam.GetOwner());
}

// Takes a fresh snapshot on each call, so names changed a moment ago are in it. A CAM in no chip
// is entered with an empty chip name.
std::vector<CamNameEntry> CamNameEntries() {
    std::vector<CamNameEntry> entries;
    for (auto it = Cams().Begin(); it != Cams().End(); ++it) {
        chip* c = OwnerChipOf(**it);
        entries.push_back(
            {(*it)->GetObjectId(), c ? c->GetName() : std::string(), (*it)->GetUserVisibleInstanceName()});
    }
    return entries;
}

// The list handed to the uniqueness test also holds the CAM that is being named, so its own object
// id goes along to tell that entry from the others. The length is tested first, and either failure
// throws before the name is touched.
void CheckCamName(const std::string& name, const CAMg& cam) {
    CheckNameLength(name);
    if (!IsCamNameUnique(name, cam.GetObjectId(), CamNameEntries()))
        Fail("Invalid name, or already a CAM with the name \"" + name + "\"");
}

// The refusals that the CAM members test themselves.
void CheckCamChange(AutomationServer& server, const std::string& verb) {
    AutomationHost& host = server.Host();
    if (host.IsDialogActive())
        Fail("You cannot " + verb + " a CAM because a dialog is active.");
    if (host.IsSimulationRunning())
        Fail("You cannot " + verb + " a CAM because a simulation is running.");
}

// The base offset of automation positions: inside a chip, or in none.
DPoint BaseOffset(const CAMg& cam) {
    // The offset depends on the current owner, so ask for it after the owner is set.
    // AutomationPosition subtracts it and SheetPositionOf adds it; both must use the same values,
    // or a position that is read and written back would shift the CAM.
    return OwnerChipOf(cam) ? DPoint(0.2, 0.2) : DPoint(0.4, 0.1);
}

// Inverse of SheetPositionOf: takes the aspect ratio out of the corner, makes it relative to the
// chip and subtracts the base offset. With an aspect ratio of 1, a corner at (3.7, 2.2) in a chip
// whose corner is (1, 1) becomes (2.7, 1.2) and then (2.5, 1.0).
DPoint AutomationPosition(AutomationServer& server, const CAMg& cam) {
    const GrafUtil& layer = server.Host().Sheet().GetLayer();
    DPoint p = layer.RemoveAspectRatio(cam.GetTopLeft());
    if (chip* c = OwnerChipOf(cam)) {
        const DRect r = c->GetSheetRect();
        p = DPoint(p.x - r.left, p.y - r.top);
    }
    const DPoint base = BaseOffset(cam);
    return DPoint(p.x - base.x, p.y - base.y);
}

// Inverse of AutomationPosition: adds the chip's corner, then applies the aspect ratio to the
// point and to the base offset before summing them. With a ratio of 1, (2.5, 1.0) in a chip at (1,
// 1) gives (3.5, 2.0) and, with the base (0.2, 0.2), (3.7, 2.2). A null owner means that the
// position is relative to the sheet.
DPoint SheetPositionOf(AutomationServer& server, chip* owner, const DPoint& base, double x,
                       double y) {
    const GrafUtil& layer = server.Host().Sheet().GetLayer();
    DPoint p(x, y);
    if (owner) {
        const DRect r = owner->GetSheetRect();
        p = DPoint(p.x + r.left, p.y + r.top);
    }
    const DPoint a = layer.ApplyAspectRatio(p);
    const DPoint b = layer.ApplyAspectRatio(base);
    return DPoint(a.x + b.x, a.y + b.y);
}

// Where the CAM may go: inside its chip, off every object that the editor does not let a
// dragged CAM cover (the chip's bands with its IO cells, the other CAMs, wire junctions); a
// CAM in no chip stays off the chips as well.
CamPlacement PlacementOf(AutomationServer& server, CAMg& cam) {
    chip* owner = OwnerChipOf(cam);
    SchematicSheet& sheet = server.Host().Sheet();
    // The rectangle list is built anew before it is read, so that the obstacles match the sheet as
    // it is now, including what earlier steps of the same call have moved or created.
    sheet.BuildObjectRectList();
    std::vector<DRect> obstacles;
    for (const AvoidanceObject& record : *sheet.GetAvoidanceObjects()) {
        // Records are skipped when their id no longer leads to an object, when they are the CAM
        // itself, which would otherwise block its own place, and when they are compound wires,
        // which may be covered.
        const Drawable* object = GetObjectById(record.objectId);
        if (!object || object == &cam || object->GetObjectType() == kObjectCompoundWire)
            continue;
        // Works on a copy, so that normalizing the corners leaves the sheet's own record as it
        // was.
        DRect r = record.rect;
        r.NormalizeRect();
        obstacles.push_back(r);
    }
    // A CAM that has a chip is kept inside it by the owner argument. Without a chip, the outline
    // of each chip becomes an obstacle instead.
    if (!owner)
        for (chip* c : Singleton<ChipManager>::Instance().GetChips())
            obstacles.push_back(c->GetSheetRect());
    // The placement works on the CAM's bounds, which reach beyond its corner by its contacts.
    const DRect r = cam.GetBounds();
    const DPoint corner = cam.GetTopLeft();
    // The last argument tells how far the bounds start from the corner. With the corner at (5, 5)
    // and bounds starting at (4.8, 4.9) it is (-0.2, -0.1), which lets the placement turn a spot
    // for the bounds back into one for the corner.
    return CamPlacement(cam, r.right - r.left, r.bottom - r.top, owner, std::move(obstacles),
                        DPoint(r.left - corner.x, r.top - corner.y));
}

// Places the CAM with its top-left corner at (x, y) (with findClosest, at the free spot
// nearest to it): a new CAM is put there, a placed one moves there as a drag moves it.
void PlaceCam(AutomationServer& server, CAMg& cam, double x, double y, bool findClosest,
              bool newCam = false) {
    const DRect bounds = cam.GetBounds();
    const DPoint corner = cam.GetTopLeft();
    CamPlacement placement = PlacementOf(server, cam);
    // Callers speak of the top-left corner, the placement of the bounds, so the request is shifted
    // by the difference. With the corner at (5, 5) and bounds starting at (4.8, 4.9), a request
    // for (7, 3) is passed on as (6.8, 2.9).
    x += bounds.left - corner.x;
    y += bounds.top - corner.y;
    if (newCam)
        placement.PlaceNew(x, y, findClosest);
    else
        placement.PlaceAt(x, y, findClosest);
}

// Places a new CAM on the first free spot of its chip (or of the sheet).
void PlaceCamFreely(AutomationServer& server, CAMg& cam) {
    CamPlacement placement = PlacementOf(server, cam);
    // The spot found is passed on without the shift that PlaceCam applies, since it comes from the
    // same placement and is already in its terms.
    const DPoint free = placement.FindFreePlace();
    placement.PlaceNew(free.x, free.y, false);
}

// Turns an automation position into a sheet position, snaps it to the present one where the two
// differ by rounding alone, and then moves the CAM. The Top and Left setters both end here, each
// passing the other coordinate as it was just read.
void MoveCam(CamObject& o, double left, double top) {
    CAMg& cam = o.Cam();
    DPoint at = SheetPositionOf(o.Server(), OwnerChipOf(cam), BaseOffset(cam), left, top);
    // A coordinate that a client reads and writes back comes back through a sum and a
    // difference; it must not drift by the last digit, or a CAM that touches its neighbour
    // would overlap it and could not be put where it is.
    const DPoint now = cam.GetTopLeft();
    // The tolerance is absolute near zero and grows with the coordinate: at 0 it is 1e-9, at 99 it
    // is 1e-9 * 100 = 1e-7.
    constexpr double kSame = 1e-9;
    if (std::fabs(at.x - now.x) <= kSame * (1 + std::fabs(now.x)))
        at.x = now.x;
    if (std::fabs(at.y - now.y) <= kSame * (1 + std::fabs(now.y)))
        at.y = now.y;
    // Position and owner are noted before the move, because the comparison at the end needs the
    // state from before PlaceCam.
    const DPoint was = cam.GetTopLeft();
    const Drawable* owner = cam.GetOwner();
    try {
        PlaceCam(o.Server(), cam, at.x, at.y, false);
    } catch (...) {
        // A refused move is still reported to the server, but as one that changed nothing, and
        // then the error goes on to the client.
        o.Server().Changed(false);
        throw;
    }
    o.Server().Host().Sheet().LayOut();
    // A place less than a pixel away leaves the CAM where it was: nothing changed.
    o.Server().Changed(cam.GetTopLeft() != was || cam.GetOwner() != owner);
}

// True when the chip's part name is one of the CAM's CHIPVERSION: entries.
bool SupportsChip(const CAMg& cam, const chip& c) {
    return ListsChipPart(cam.GetCamType().GetChipVersions(), GetChipTypeName(c.GetChipType()));
}

// The .cam file of a "library\name" text: one library folder directly under
// the CAM library folder, one file name in it.
std::string CamFilePath(AutomationServer& server, std::string text) {
    // One leading backslash is tolerated, so "\lib\adder" names the same CAM as "lib\adder".
    if (!text.empty() && text.front() == '\\')
        text.erase(0, 1);
    // Without a backslash, slash is npos and slash + 1 wraps to 0, so both parts would hold the
    // whole text. The npos test below must stay, or a bare name would be taken as both library and
    // file.
    const std::size_t slash = text.find('\\');
    const std::string library = text.substr(0, slash);
    std::string name = text.substr(slash + 1);
    // Each part has to be a single path component. Empty parts, "." and "..", either kind of slash
    // and an embedded null character are refused, so the path built below stays one folder under
    // the library folder. "lib\sub\x" fails because its name part, "sub\x", holds a backslash.
    auto plain = [](const std::string& part) {
        return !part.empty() && part != "." && part != ".." &&
               part.find_first_of("/\\") == std::string::npos &&
               part.find('\0') == std::string::npos;
    };
    if (slash == std::string::npos || !plain(library) || !plain(name))
        Fail("Parameter camType must name a CAM of one library folder (\"library\\name\"): " +
             text);
    // The size test comes first because size() - 4 would wrap for a shorter name. "adder" becomes
    // "adder.cam", while "adder.cam" stays as it is.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".cam") != 0)
        name += ".cam";
    // Nothing is put between the libraries folder and the library name, so LibrariesFolder() has
    // to end with a separator.
    return server.Host().LibrariesFolder() + library + "/" + name;
}

// "library\name" from the CamType argument.
std::string CamTypeText(AutomationServer& server, const Value& v) {
    // Accepts either the object path of a CAM type or a text. A path is turned into the same
    // "library\name" form that a client could have typed, so CamFilePath handles both alike.
    if (const auto* path = std::get_if<ObjectPath>(&v)) {
        auto* type = dynamic_cast<CamTypeObject*>(server.Find(path->path));
        if (!type)
            Fail("Parameter camType must support ICamType when passed as an interface.");
        std::string name;
        // Reading the module id can fail with an automation error of its own. It is replaced by
        // one that tells the client which argument was at fault.
        try {
            name = type->Record().GetModuleId();
        } catch (const AutomationError&) {
            Fail("Error reading CAM name from ICamType interface.");
        }
        return type->Library().Name() + "\\" + name;
    }
    if (const std::string* text = AsText(v)) {
        // Tests just for a backslash, to give the message about the format. The parts themselves
        // are tested later by CamFilePath.
        if (text->find('\\') == std::string::npos)
            Fail("Parameter camType must be of the format \"library\\name\" when passed as a "
                 "string.");
        return *text;
    }
    throw AutomationError(DISP_E_TYPEMISMATCH, "Type Mismatch: camType");
}

// Shared by Delete, DeleteAll and the undoing of a failed Add. It neither tests whether deleting
// is allowed nor reports the change; the callers do both. Do not use the pointer after the call.
void DeleteCamNow(AutomationServer& server, CAMg* cam) {
    // The selection holds no object that is gone.
    Singleton<SelectionManager>::Instance().Deselect(cam);
    SchematicSheet& sheet = server.Host().Sheet();
    // The CAM goes first, because its removal is what leaves probes dangling and wires broken.
    // Cleaning up before it would find nothing to remove.
    DeleteState deleter(sheet);
    deleter.DeleteCam(cam);
    deleter.RemoveDanglingProbes();
    deleter.RemoveBrokenWires();
}

} // namespace

// Compares the whole text with regard to case. An empty list matches nothing, so a CAM without
// entries is compatible with no chip.
bool ListsChipPart(const std::vector<std::string>& chipVersions, const std::string& part) {
    return std::find(chipVersions.begin(), chipVersions.end(), part) != chipVersions.end();
}

// --- ICams -------------------------------------------------------------------------------

CamsObject::CamsObject(AutomationServer& server, ChipObject* owner)
    : CollectionObject(server, Spec()), m_owner(owner) {}

// Null stands for the collection of the workspace. Items compares this value with each CAM's
// owner, so the workspace's collection holds the CAMs that have no owner.
chip* CamsObject::OwnerChip() const {
    return m_owner ? &m_owner->Chip() : nullptr;
}

ObjectPath CamsObject::ParentRef() const {
    return m_owner ? m_owner->Ref() : Server().Root().workspace->Ref();
}

// Built anew on each call from the server's CAM objects, so the result is a snapshot by value that
// callers may walk while they delete CAMs. IO cells are left out here.
std::vector<AutoObject*> CamsObject::Items() {
    std::vector<AutoObject*> items;
    for (CamObject* o : Server().CamObjects())
        if (!o->IsIOCell() && o->Cam().GetOwner() == OwnerChip())
            items.push_back(o);
    return items;
}

// The items must all be CamObjects, since the cast is unchecked. The first one whose visible name
// matches exactly is returned, or null if there is none.
AutoObject* CamNamed(const std::vector<AutoObject*>& items, const std::string& name) {
    for (AutoObject* item : items)
        if (static_cast<CamObject*>(item)->Cam().GetUserVisibleInstanceName() == name)
            return item;
    return nullptr;
}

AutoObject* CamsObject::ByName(const std::string& name) {
    return CamNamed(Items(), name);
}

// The table is built on the first call and then shared by the instances of this interface. Its
// handlers must therefore take their state from the object passed to them and not from the code
// that registers them. The other Spec functions here work the same way.
const InterfaceSpec& CamsObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICams");
        SpecBuilder<CamsObject> b(s);
        AddCollectionMembers(b);
        b.Method("DeleteAll", {}, "", [](CamsObject& o, const CallArgs&) {
            AutomationServer& server = o.Server();
            server.CheckAllowed("You cannot delete CAMs");
            // Walks the vector that Items returned, not a live list, so deleting a CAM does not
            // disturb the loop. The change is reported once, after the last deletion.
            for (AutoObject* item : o.Items())
                DeleteCamNow(server, &static_cast<CamObject*>(item)->Cam());
            server.Changed();
            return Value();
        });
        // Tests the arguments, runs the editor's command for a new CAM without its dialog, and
        // then fits the result to this collection: chip, name, symbol, place. Errors in position
        // or type are found before the command runs. A failure while fitting deletes the CAM
        // again, so the client sees either a finished CAM or none.
        b.Method(
            "Add", {{"CamType", "v"}}, "o",
            [](CamsObject& o, const CallArgs& a) {
                AutomationServer& server = o.Server();
                server.CheckAllowed("You cannot add a CAM");
                const Value* px = a.Option("posX");
                const Value* py = a.Option("posY");
                // The negations turn the pointers into booleans, so the test is true when exactly
                // one of the two was given. After it, px alone tells whether there is a position.
                if (!px != !py)
                    Fail("Either both or neither of posX and posY must be specified.");
                double x = 0, y = 0;
                if (px) {
                    x = ToDouble(*px, "Type Mismatch: posX");
                    y = ToDouble(*py, "Type Mismatch: posY");
                }
                const std::string typeText = CamTypeText(server, a[0]);
                const std::string path = CamFilePath(server, typeText);
                auto command = std::make_unique<NewCAMCmd>();
                command->SetSource(server.Host().CommandView(), path, false, true);
                // The command stays owned here until it is pushed to the history. The raw pointer
                // serves for calls in the meantime and is not used after the move.
                NewCAMCmd* raw = command.get();
                raw->SetShowDialog(false);
                const int result = raw->Execute();
                // The CAM is taken from the command only if that reports success, and it must also
                // be known to the manager. Otherwise there is nothing to fit or to delete, so this
                // failure lies outside the try block.
                CAMg* cam = result == Command::kDone ? raw->GetCam() : nullptr;
                if (!cam || !Cams().Contains(cam))
                    Fail("The CAM " + typeText + " could not be created.");
                try {
                    // Both tests come before the chip becomes the owner, so an incompatible or too
                    // large CAM never claims resources in it.
                    if (chip* c = o.OwnerChip()) {
                        if (!SupportsChip(*cam, *c))
                            Fail("CAM " + typeText + " is not compatible with chip " +
                                 c->GetName());
                        if (!c->CanAccommodateCam(*cam))
                            Fail("Not enough resources in chip " + c->GetName() + " for CAM " +
                                 typeText);
                        // The owner has to be set before a position is worked out, because
                        // BaseOffset and PlacementOf both ask the CAM for its chip. Without it the
                        // CAM would be placed as one on the open sheet.
                        cam->SetOwner(c);
                        cam->PlaceMeInChip(c);
                    }
                    if (const Value* name = a.Option("Name")) {
                        const std::string* text = AsText(*name);
                        if (!text)
                            throw AutomationError(DISP_E_TYPEMISMATCH, "Type Mismatch: name");
                        // Tested after the owner is set, since CamNameEntries lists each CAM
                        // together with the name of its chip, and the new CAM is already in that
                        // list.
                        CheckCamName(*text, *cam);
                        cam->SetUserVisibleInstanceName(*text);
                    }
                    // The place is found for the CAM's whole symbol with its contacts: placed
                    // by a smaller outline, it would overlap its neighbours once built.
                    cam->RebuildSymbolAndContacts();
                    server.Host().Sheet().LayOut();
                    if (px) {
                        bool closest = false;
                        if (const Value* f = a.Option("findClosest")) {
                            // findClosest is a mere preference: a value that cannot be read as a
                            // boolean counts as false and does not fail the call.
                            try {
                                closest = ToBool(*f);
                            } catch (const AutomationError&) {
                            }
                        }
                        // A position from the client is in automation coordinates and has to be
                        // converted first. The other branch gets its spot from the placement,
                        // where no conversion is needed.
                        const DPoint at =
                            SheetPositionOf(server, o.OwnerChip(), BaseOffset(*cam), x, y);
                        PlaceCam(server, *cam, at.x, at.y, closest, true);
                    } else {
                        PlaceCamFreely(server, *cam);
                    }
                    cam->RebuildSymbolAndContacts();
                } catch (...) {
                    // Undoes the creation. The command has not been pushed yet, so it is destroyed
                    // as the error leaves this function, and the history never hears of the failed
                    // attempt.
                    DeleteCamNow(server, cam);
                    server.Changed(false);
                    throw;
                }
                // The command is done: it joins the history as the editor's would.
                Singleton<CommandManager>::Instance().Push(std::move(command));
                server.Host().Sheet().LayOut();
                server.Changed();
                CamObject* object = server.ObjectOf(cam);
                if (!object)
                    Fail("The CAM " + typeText + " could not be created.");
                return Value(object->Ref());
            },
            {"Name", "posX", "posY", "findClosest"});
        return s;
    }();
    return spec;
}

// --- ICam and IIOCell ------------------------------------------------------------------------

CamObject::CamObject(AutomationServer& server, CAMg& cam, bool ioCell)
    : AutoObject(server, ioCell ? IOCellSpec() : Spec()), m_cam(cam), m_ioCell(ioCell) {
    // The children are made together with the CAM object and handed to Own, so their references
    // can be given out without a null test. The LUT object is the exception: it is made when a
    // client first asks for it.
    parameters = server.Make<CamParametersObject>("CamParameters", *this);
    options = server.Make<CamOptionsObject>("CamOptions", *this);
    // A contacts collection belongs either to a CAM or to a wire mesh. Here the mesh is null;
    // WireMeshObject passes a null CAM instead.
    contacts = server.Make<ContactsObject>("Contacts", this, nullptr);
    properties = server.Make<CustomPropertiesObject>("CustomProperties", *this);
    clocks = server.Make<CamClocksObject>("CamClocks", *this);
    for (AutoObject* child :
         std::initializer_list<AutoObject*>{parameters, options, contacts, properties, clocks})
        Own(child);
}

// Falls back to the workspace in two cases: the CAM is in no chip, or the server has no object for
// its chip.
ObjectPath CamObject::ParentRef() const {
    if (chip* c = OwnerChipOf(m_cam))
        if (ChipObject* o = Server().ObjectOf(c))
            return o->Ref();
    return Server().Root().workspace->Ref();
}

namespace {

// Registers the members for both ICam and IIOCell. The flag is captured by value because the
// handlers live on in a static table long after this function has returned. IO cells offer the
// same members, but refuse to be renamed, moved or deleted.
void BuildCamMembers(SpecBuilder<CamObject>& b, bool ioCell) {
    b.GetPut(
        "Name", "s", [](CamObject& o) { return Value(o.Cam().GetUserVisibleInstanceName()); },
        [ioCell](CamObject& o, const Value& v) {
            if (ioCell)
                Fail("Cannot change name of IOCells.");
            CheckCamChange(o.Server(), "change");
            const std::string name = ToText(v);
            CheckCamName(name, o.Cam());
            o.Cam().SetUserVisibleInstanceName(name);
            o.Server().Changed();
        });
    b.Get("Parameters", "o", [](CamObject& o) { return Value(o.parameters->Ref()); });
    b.Get("Options", "o", [](CamObject& o) { return Value(o.options->Ref()); });
    b.Get("Notes", "s", [](CamObject& o) {
        std::string text;
        // Newlines are dropped without a replacement, so a note of "ab" and "cd" on two lines
        // reads as "abcd".
        for (char c : o.Cam().GetCurrentNoteText())
            if (c != '\n')
                text += c;
        return Value(text);
    });
    b.Get("Contacts", "o", [](CamObject& o) { return Value(o.contacts->Ref()); });
    b.Get("Clocks", "o", [](CamObject& o) { return Value(o.clocks->Ref()); });
    // A CAM without a LUT yields an empty path and not an error. Otherwise the object is made on
    // the first request and kept, so later requests return the same one.
    b.Get("Lut", "o", [](CamObject& o) {
        if (!UsesLut(o.Cam()))
            return Value(ObjectPath{});
        if (!o.lut) {
            o.lut = o.Server().Make<LutObject>("Lut", o);
            o.Own(o.lut);
        }
        return Value(o.lut->Ref());
    });
    b.Method("Delete", {}, "", [ioCell](CamObject& o, const CallArgs&) {
        if (ioCell)
            Fail("Cannot delete IOCells.");
        CheckCamChange(o.Server(), "delete");
        // The server is fetched before the deletion, because o must not be used once its CAM is
        // gone.
        AutomationServer& server = o.Server();
        DeleteCamNow(server, &o.Cam()); // disconnects o
        server.Changed();
        return Value();
    });
    b.Get("CustomProperties", "o", [](CamObject& o) { return Value(o.properties->Ref()); });
    b.GetPut(
        "Top", "d", [](CamObject& o) { return Value(AutomationPosition(o.Server(), o.Cam()).y); },
        [ioCell](CamObject& o, const Value& v) {
            if (ioCell)
                Fail("Cannot move IOCells.");
            // The other coordinate is read and passed back unchanged. It makes a round trip
            // through both conversions, which is why MoveCam snaps values that differ by rounding.
            MoveCam(o, AutomationPosition(o.Server(), o.Cam()).x, ToDouble(v));
        });
    b.GetPut(
        "Left", "d", [](CamObject& o) { return Value(AutomationPosition(o.Server(), o.Cam()).x); },
        [ioCell](CamObject& o, const Value& v) {
            if (ioCell)
                Fail("Cannot move IOCells.");
            MoveCam(o, ToDouble(v), AutomationPosition(o.Server(), o.Cam()).y);
        });
    // Height and Width measure the bounds, contacts included, while Top and Left describe the
    // corner. Top plus Height is therefore not necessarily the lower edge of the symbol.
    b.Get("Height", "d", [](CamObject& o) {
        const DRect r = o.Cam().GetBounds();
        return Value(r.bottom - r.top);
    });
    b.Get("Width", "d", [](CamObject& o) {
        const DRect r = o.Cam().GetBounds();
        return Value(r.right - r.left);
    });
    b.Get("CamType", "o", [](CamObject& o) {
        return Value(o.Server().Root().libraries->TypeOfCam(o.Cam())->Ref());
    });
    b.GetPut(
        "Selected", "b",
        [](CamObject& o) {
            return Value(Singleton<SelectionManager>::Instance().IsSelected(&o.Cam()));
        },
        [](CamObject& o, const Value& v) {
            if (ToBool(v))
                Singleton<SelectionManager>::Instance().Select(&o.Cam());
            else
                Singleton<SelectionManager>::Instance().Deselect(&o.Cam());
        });
}

} // namespace

const InterfaceSpec& CamObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICam");
        SpecBuilder<CamObject> b(s);
        BuildCamMembers(b, false);
        return s;
    }();
    return spec;
}

// A table of its own is needed, since the interface name and the refusals differ from those of
// ICam. The constructor picks one of the two from its ioCell flag.
const InterfaceSpec& CamObject::IOCellSpec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IIOCell");
        SpecBuilder<CamObject> b(s);
        BuildCamMembers(b, true);
        return s;
    }();
    return spec;
}

// --- ICamParameters and ICamParameter ---------------------------------------------------------

namespace {

// Returns the CAM's own list for its current settings. Entries can come and go as settings change,
// so the automation objects keep names and look them up again on each access.
std::vector<Dialog_Value>& ValueItems(CAMg& cam) {
    return cam.GetCurrentDialogItemList().values;
}

double DoubleVariable(const CAMg& cam, const std::string& name) {
    // The start value is the result when the variable is not set, so a missing value or limit
    // reads as 0.
    double d = 0;
    cam.GetDoubleVariable(name, d);
    return d;
}

} // namespace

CamParametersObject::CamParametersObject(AutomationServer& server, CamObject& owner)
    : CollectionObject(server, Spec()), m_owner(owner) {}

// Makes one object per name and returns the same one from then on. An object stays in the map even
// when its parameter has dropped out of the current list; CheckValid then refuses its use until
// the parameter is back.
CamParameterObject* CamParametersObject::Of(const std::string& name) {
    auto it = m_byName.find(name);
    if (it != m_byName.end())
        return it->second;
    CamParameterObject* p = Server().Make<CamParameterObject>("CamParameter", m_owner, name);
    Own(p);
    return m_byName[name] = p;
}

std::vector<AutoObject*> CamParametersObject::Items() {
    std::vector<AutoObject*> items;
    for (const Dialog_Value& v : ValueItems(m_owner.Cam()))
        items.push_back(Of(v.name));
    return items;
}

// Accepts the name or the description, and the first entry that matches by either wins. If the
// first entry is described as "Gain" and the second is named "Gain", the first is returned. The
// object is fetched by name in both cases, so both spellings lead to the same one.
AutoObject* CamParametersObject::ByName(const std::string& name) {
    for (const Dialog_Value& v : ValueItems(m_owner.Cam()))
        if (v.name == name || v.description == name)
            return Of(v.name);
    return nullptr;
}

const InterfaceSpec& CamParametersObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamParameters");
        SpecBuilder<CamParametersObject> b(s);
        AddCollectionMembers(b);
        return s;
    }();
    return spec;
}

CamParameterObject::CamParameterObject(AutomationServer& server, CamObject& owner,
                                       const std::string& name)
    : AutoObject(server, Spec()), m_owner(owner), m_name(name) {
    // The description is read once, when the object is made, from a variable named after the
    // parameter: for "width" it is "width_description".
    owner.Cam().GetStringVariable(name + "_description", m_description);
}

// Each member calls this first, since the object can outlive its parameter's place in the list.
// Throws if the name is not there now.
void CamParameterObject::CheckValid() const {
    for (const Dialog_Value& v : ValueItems(m_owner.Cam()))
        if (v.name == m_name)
            return;
    Fail("Parameter \"" + m_name + "\" is not a valid parameter with the current CAM settings.");
}

const InterfaceSpec& CamParameterObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamParameter");
        SpecBuilder<CamParameterObject> b(s);
        b.Get("Name", "s", [](auto& o) {
            o.CheckValid();
            return Value(o.Name());
        });
        b.Get("Description", "s", [](auto& o) {
            o.CheckValid();
            return Value(o.Description());
        });
        b.GetPut(
            "Value", "d",
            [](auto& o) {
                o.CheckValid();
                return Value(DoubleVariable(o.Owner().Cam(), o.Name()));
            },
            [](CamParameterObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot change the CAM");
                o.CheckValid();
                const double value = ToDouble(v);
                CAMg& cam = o.Owner().Cam();
                // Writing the present value does nothing: no equations run, no symbol is rebuilt
                // and no change is reported. The comparison is exact.
                if (value == DoubleVariable(cam, o.Name()))
                    return;
                // The variables are set before the equations run, so that the equations work with
                // the new value. The symbol is rebuilt last, from their results.
                cam.SetIntVariable("circuit_restore", 1);
                cam.SetDoubleVariable(o.Name(), value);
                cam.runDialogEquations();
                cam.RebuildSymbolAndContacts();
                o.Server().Changed();
            });
        b.Get("UpperLimit", "d", [](auto& o) {
            o.CheckValid();
            // The limits are variables of the CAM named after the parameter: for "width",
            // "width_upper_limit" and "width_lower_limit".
            return Value(DoubleVariable(o.Owner().Cam(), o.Name() + "_upper_limit"));
        });
        b.Get("LowerLimit", "d", [](auto& o) {
            o.CheckValid();
            return Value(DoubleVariable(o.Owner().Cam(), o.Name() + "_lower_limit"));
        });
        b.Get("Realized", "d", [](auto& o) {
            o.CheckValid();
            std::string text;
            o.Owner().Cam().GetStringVariable(o.Name() + "_realizedString", text);
            // The realized value is kept as text. One that does not parse as a number, such as an
            // empty one, reads as 0.
            double d = 0;
            return Value(ParseDouble(text, d) ? d : 0.0);
        });
        return s;
    }();
    return spec;
}

// --- ICamOptions, ICamOption, ICamOptionChoices, ICamOptionChoice ------------------------------

namespace {

std::vector<Dialog_Radio>& RadioItems(CAMg& cam) {
    return cam.GetCurrentDialogItemList().radios;
}

} // namespace

CamOptionsObject::CamOptionsObject(AutomationServer& server, CamObject& owner)
    : CollectionObject(server, Spec()), m_owner(owner) {}

// Same scheme as for the parameters: one lasting object per option name, whose members call
// RadioIndex to find out whether the option exists at present.
CamOptionObject* CamOptionsObject::Of(const std::string& name) {
    auto it = m_byName.find(name);
    if (it != m_byName.end())
        return it->second;
    CamOptionObject* p = Server().Make<CamOptionObject>("CamOption", m_owner, name);
    Own(p);
    return m_byName[name] = p;
}

std::vector<AutoObject*> CamOptionsObject::Items() {
    std::vector<AutoObject*> items;
    for (const Dialog_Radio& r : RadioItems(m_owner.Cam()))
        items.push_back(Of(r.name));
    return items;
}

AutoObject* CamOptionsObject::ByName(const std::string& name) {
    for (const Dialog_Radio& r : RadioItems(m_owner.Cam()))
        if (r.name == name || r.description == name)
            return Of(r.name);
    return nullptr;
}

const InterfaceSpec& CamOptionsObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamOptions");
        SpecBuilder<CamOptionsObject> b(s);
        AddCollectionMembers(b);
        return s;
    }();
    return spec;
}

CamOptionObject::CamOptionObject(AutomationServer& server, CamObject& owner,
                                 const std::string& name)
    : AutoObject(server, Spec()), m_owner(owner), m_name(name) {
    choices = server.Make<CamOptionChoicesObject>("CamOptionChoices", *this);
    Own(choices);
}

// Gives the option's place in the current list and doubles as the validity test: it throws if the
// option is not there. Some getters call it for that alone and ignore the result. The index must
// not be stored, as a change of settings can reorder or shorten the list.
int CamOptionObject::RadioIndex() const {
    const std::vector<Dialog_Radio>& radios = RadioItems(m_owner.Cam());
    for (std::size_t i = 0; i < radios.size(); ++i)
        if (radios[i].name == m_name)
            return static_cast<int>(i);
    Fail("\"" + m_name + "\" is not currently a valid option.");
}

const InterfaceSpec& CamOptionObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamOption");
        SpecBuilder<CamOptionObject> b(s);
        b.Get("Name", "s", [](auto& o) {
            o.RadioIndex();
            return Value(o.Name());
        });
        b.Get("Description", "s", [](auto& o) {
            return Value(RadioItems(o.Owner().Cam())[static_cast<std::size_t>(o.RadioIndex())]
                             .description);
        });
        b.Get("Choices", "o", [](auto& o) {
            o.RadioIndex();
            return Value(o.choices->Ref());
        });
        b.GetPut(
            "SelectedChoice", "s",
            [](auto& o) {
                const Dialog_Radio& r =
                    RadioItems(o.Owner().Cam())[static_cast<std::size_t>(o.RadioIndex())];
                // The index is tested at both ends before use. With nothing selected, for example
                // at -1, the result is an empty text and not an error.
                if (r.selectedIndex >= 0 &&
                    r.selectedIndex < static_cast<int>(r.choices.size()))
                    return Value(r.choices[static_cast<std::size_t>(r.selectedIndex)].text);
                return Value(std::string());
            },
            [](CamOptionObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot change the selected choice");
                const std::string name = ToText(v);
                const Dialog_Radio& r =
                    RadioItems(o.Owner().Cam())[static_cast<std::size_t>(o.RadioIndex())];
                // The text is looked up in the current choices before Of is called, so that no
                // object is made for an unknown choice. Select then does the rest, including the
                // refusal of a disabled choice.
                for (const Dialog_Radio_choice& c : r.choices)
                    if (c.text == name)
                        return o.choices->Of(name)->Select();
                Fail("\"" + name + "\" is not a valid choice.");
            });
        return s;
    }();
    return spec;
}

CamOptionChoicesObject::CamOptionChoicesObject(AutomationServer& server, CamOptionObject& owner)
    : CollectionObject(server, Spec()), m_owner(owner) {}

// Choices are keyed by their text within one option, so the same text under another option is a
// different object.
CamOptionChoiceObject* CamOptionChoicesObject::Of(const std::string& name) {
    auto it = m_byName.find(name);
    if (it != m_byName.end())
        return it->second;
    CamOptionChoiceObject* p =
        Server().Make<CamOptionChoiceObject>("CamOptionChoice", m_owner, name);
    Own(p);
    return m_byName[name] = p;
}

std::vector<AutoObject*> CamOptionChoicesObject::Items() {
    // Throws if the option itself is not valid at present, so the collection fails as a whole and
    // does not appear empty.
    const int index = m_owner.RadioIndex();
    std::vector<AutoObject*> items;
    for (const Dialog_Radio_choice& c :
         RadioItems(m_owner.Owner().Cam())[static_cast<std::size_t>(index)].choices)
        items.push_back(Of(c.text));
    return items;
}

AutoObject* CamOptionChoicesObject::ByName(const std::string& name) {
    const int index = m_owner.RadioIndex();
    for (const Dialog_Radio_choice& c :
         RadioItems(m_owner.Owner().Cam())[static_cast<std::size_t>(index)].choices)
        if (c.text == name)
            return Of(name);
    return nullptr;
}

const InterfaceSpec& CamOptionChoicesObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamOptionChoices");
        SpecBuilder<CamOptionChoicesObject> b(s);
        AddCollectionMembers(b);
        return s;
    }();
    return spec;
}

CamOptionChoiceObject::CamOptionChoiceObject(AutomationServer& server, CamOptionObject& option,
                                             const std::string& name)
    : AutoObject(server, Spec()), m_option(option), m_name(name) {}

// Needs two lookups, the option in the CAM's list and then this choice within it, and either can
// throw. Like RadioIndex it serves as a validity test and is worked out anew each time.
int CamOptionChoiceObject::Index() const {
    const int radio = m_option.RadioIndex();
    const auto& choices =
        RadioItems(m_option.Owner().Cam())[static_cast<std::size_t>(radio)].choices;
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].text == m_name)
            return static_cast<int>(i);
    Fail("\"" + m_name + "\" is not currently a valid choice.");
}

// Applies the choice, lets the chip accept or refuse the result, claims the resources again and
// then tidies the sheet. A disabled choice throws, and one that is already selected returns before
// anything is changed or reported.
void CamOptionChoiceObject::Select() {
    AutomationServer& server = Server();
    CamObject& camObject = m_option.Owner();
    CAMg& cam = camObject.Cam();
    const int index = Index();
    const Dialog_Radio& radio =
        RadioItems(cam)[static_cast<std::size_t>(m_option.RadioIndex())];
    if (radio.choices[static_cast<std::size_t>(index)].grayed)
        Fail("A disabled choice cannot be selected.");
    if (radio.selectedIndex == index)
        return;
    // The value to go back to is copied before the equations run, since they may change the dialog
    // items behind radio. The CAM's variable takes precedence; the selected index is the fallback
    // if the variable gives none.
    int previous = radio.selectedIndex;
    cam.GetIntVariable(m_option.Name(), previous);
    // The same steps serve the new choice and the return to the old one, so that both pass through
    // the equations and the values derived from them follow.
    auto apply = [&cam, this](int choice) {
        cam.SetIntVariable("circuit_restore", 1);
        cam.SetIntVariable(m_option.Name(), choice);
        cam.runDialogEquations();
        cam.runDialogEquations();
    };
    apply(index);
    // The new choice may ask for a netlist that the chip cannot hold: the old
    // choice comes back and the change is refused.
    if (chip* c = OwnerChipOf(cam)) {
        if (!cam.canChipAccomodateThisNetlist(c, true)) {
            apply(previous);
            cam.PlaceMeInChip(c);
            Fail("Not enough resources in chip " + c->GetName() + " for the choice \"" + m_name +
                 "\" of CAM " + cam.GetUserVisibleInstanceName() + ".");
        }
        // What the CAM held under the old choice is released before it is placed again. Otherwise
        // its old and new demands would count against the chip together.
        cam.deallocateAllChipResourcesThatI_Use();
        cam.PlaceMeInChip(c);
        if (ChipResourcePanel* panel = c->GetResourcePanel())
            panel->SetDirty();
    }
    // The symbol is rebuilt before the wires are tested, because the new choice can bring other
    // contacts. Wires and probes are then judged by the contacts that exist now, and the layout
    // follows once the broken ones are gone.
    cam.RebuildSymbolAndContacts();
    SchematicSheet& sheet = server.Host().Sheet();
    DeleteState deleter(sheet);
    deleter.RemoveBrokenWires();
    deleter.RemoveDanglingProbes();
    sheet.LayOut();
    server.Changed();
}

const InterfaceSpec& CamOptionChoiceObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("ICamOptionChoice");
        SpecBuilder<CamOptionChoiceObject> b(s);
        b.Get("Name", "s", [](auto& o) {
            o.Index();
            return Value(o.Name());
        });
        b.GetPut(
            "Selected", "b",
            [](auto& o) {
                const int index = o.Index();
                return Value(RadioItems(o.Option().Owner().Cam())
                                 [static_cast<std::size_t>(o.Option().RadioIndex())]
                                     .selectedIndex == index);
            },
            [](CamOptionChoiceObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot change the CAM option");
                const int index = o.Index();
                const Dialog_Radio& radio = RadioItems(
                    o.Option().Owner().Cam())[static_cast<std::size_t>(o.Option().RadioIndex())];
                // Tested before the value is looked at, so even writing false to a disabled choice
                // is refused.
                if (radio.choices[static_cast<std::size_t>(index)].grayed)
                    Fail("A disabled choice cannot be selected.");
                // One choice of a group stays selected. Writing false is refused for the selected
                // choice and does nothing for another; to unselect a choice, a client selects a
                // different one.
                if (!ToBool(v)) {
                    if (radio.selectedIndex == index)
                        Fail("Cannot unselect the choice. Exactly one choice must always be "
                             "selected.");
                    return;
                }
                o.Select();
            });
        b.Get("Disabled", "b", [](auto& o) {
            const int index = o.Index();
            return Value(RadioItems(o.Option().Owner().Cam())
                             [static_cast<std::size_t>(o.Option().RadioIndex())]
                                 .choices[static_cast<std::size_t>(index)]
                                 .grayed != 0);
        });
        return s;
    }();
    return spec;
}

// --- IContacts, IContact ---------------------------------------------------------------------

ContactsObject::ContactsObject(AutomationServer& server, CamObject* cam, WireMeshObject* mesh)
    : CollectionObject(server, Spec()), m_cam(cam), m_mesh(mesh) {}

// Exactly one of the two pointers is set, so a missing CAM means that the mesh is there.
ObjectPath ContactsObject::ParentRef() const {
    return m_cam ? m_cam->Ref() : m_mesh->Ref();
}

// A collection of a mesh makes no contact objects and returns null here. They belong to the
// collection of their CAM, and a mesh just refers to them.
ContactObject* ContactsObject::Of(const std::string& name) {
    if (!m_cam)
        return nullptr;
    auto it = m_byName.find(name);
    if (it != m_byName.end())
        return it->second;
    ContactObject* p = Server().Make<ContactObject>("Contact", *m_cam, name);
    Own(p);
    return m_byName[name] = p;
}

std::vector<AutoObject*> ContactsObject::Items() {
    std::vector<AutoObject*> items;
    if (m_cam) {
        for (const auto& contact : m_cam->Cam().GetContacts())
            items.push_back(Of(contact->GetName()));
        return items;
    }
    std::vector<Contact*> contacts;
    // For a mesh, the contacts come from the manager and are mapped to the objects that their CAMs
    // own. Contacts without an object are skipped, and one that is reported twice is listed once.
    Singleton<WireMeshManager>::Instance().GetContactsOfMesh(m_mesh->Index(), contacts);
    for (Contact* contact : contacts)
        if (ContactObject* o = Server().ObjectOfContact(contact))
            if (std::find(items.begin(), items.end(), o) == items.end())
                items.push_back(o);
    return items;
}

// Contact names are unique at most within a CAM. On a mesh that joins several CAMs, two contacts
// may share a name, and the first in the list is returned.
AutoObject* ContactsObject::ByName(const std::string& name) {
    for (AutoObject* item : Items())
        if (static_cast<ContactObject*>(item)->Name() == name)
            return item;
    return nullptr;
}

const InterfaceSpec& ContactsObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IContacts");
        SpecBuilder<ContactsObject> b(s);
        AddCollectionMembers(b);
        return s;
    }();
    return spec;
}

ContactObject::ContactObject(AutomationServer& server, CamObject& owner, const std::string& name)
    : AutoObject(server, Spec()), m_owner(owner), m_name(name) {}

// The contact is found by name on each use and no pointer to it is kept. Rebuilding the CAM's
// symbol and contacts therefore cannot leave this object with a stale one; if the name is gone,
// the call throws.
Contact& ContactObject::Resolve() const {
    if (Contact* c = m_owner.Cam().FindContactByName(m_name))
        return *c;
    Fail("\"" + m_name + "\" is not currently a valid contact.");
}

namespace {

// Returns -1 both for a contact without a wire and for one whose mesh index is no longer valid.
// Two unconnected contacts thus compare as equal, so test for a negative result before comparing.
int MeshIndexOf(const Contact& c) {
    Drawable* w = c.GetCachedConnection();
    if (!w)
        return -1;
    const int index = w->GetMeshIndex();
    return Singleton<WireMeshManager>::Instance().IsValidIndex(index) ? index : -1;
}

// Both ranges include their ends: 19 and 27 count as driving, 20 and 26 do not. The Type member of
// IContact passes this on as 1 or 0, not as the type number itself.
bool IsDrivingType(int type) {
    return (type >= 10 && type <= 19) || (type >= 27 && type <= 32);
}

void RerouteWires(AutomationServer& server) {
    SchematicSheet& sheet = server.Host().Sheet();
    sheet.RerouteWires(nullptr);
    server.Host().Repaint();
}

} // namespace

const InterfaceSpec& ContactObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IContact");
        SpecBuilder<ContactObject> b(s);
        b.Get("Name", "s", [](auto& o) {
            o.Resolve();
            return Value(o.Name());
        });
        b.Get("Type", "i", [](auto& o) {
            return Value(static_cast<std::int32_t>(IsDrivingType(o.Resolve().GetContactType())));
        });
        b.Get("WireMesh", "o", [](auto& o) {
            const int index = MeshIndexOf(o.Resolve());
            WireMeshObject* mesh = index >= 0 ? o.Server().MeshObject(index) : nullptr;
            return Value(mesh ? mesh->Ref() : ObjectPath{});
        });
        b.Method("ConnectWire", {{"varContact", "v"}}, "", [](ContactObject& o, const CallArgs& a) {
            o.Server().CheckAllowed("You cannot connect a wire");
            Contact& from = o.Resolve();
            ContactObject& peer = ResolvePeerContact(o.Server(), a[0], o);
            Contact& to = peer.Resolve();
            const int mine = MeshIndexOf(from);
            // Nothing is joined if the peer is the contact itself or if both are already on one
            // mesh. The test for a negative index is needed because two unconnected contacts both
            // give -1 and would otherwise pass for connected.
            if (&peer != &o && (mine < 0 || mine != MeshIndexOf(to))) {
                Singleton<WireMeshManager>::Instance().ConnectContacts(&from, &to);
                o.Server().Host().SetDocumentModified(true);
            }
            RerouteWires(o.Server());
            return Value();
        });
        b.Method("Disconnect", {}, "", [](ContactObject& o, const CallArgs&) {
            o.Server().CheckAllowed("You cannot disconnect the contact");
            Contact& c = o.Resolve();
            const int index = MeshIndexOf(c);
            // A contact on no mesh is left alone and the call succeeds, so disconnecting twice
            // does no harm.
            if (index >= 0) {
                Singleton<WireMeshManager>::Instance().RemoveFromMesh(&c, index);
                o.Server().Host().SetDocumentModified(true);
                RerouteWires(o.Server());
            }
            return Value();
        });
        b.Method("IsConnected", {{"varContact", "v"}}, "b",
                 [](ContactObject& o, const CallArgs& a) {
                     Contact& c = o.Resolve();
                     const int mine = MeshIndexOf(c);
                     // D-Bus has no empty variant: an empty text stands for it.
                     const std::string* text = AsText(a[0]);
                     if (IsEmpty(a[0]) || (text && text->empty()))
                         return Value(mine >= 0);
                     ContactObject& peer = ResolvePeerContact(o.Server(), a[0], o);
                     // The first test keeps two unconnected contacts, both at -1, from being
                     // reported as connected to each other.
                     return Value(mine >= 0 && mine == MeshIndexOf(peer.Resolve()));
                 });
        return s;
    }();
    return spec;
}

// --- IWireMesh ---------------------------------------------------------------------------------

WireMeshObject::WireMeshObject(AutomationServer& server, int index)
    : AutoObject(server, Spec()), m_index(index) {
    // The counterpart of the collection in CamObject: no CAM, but this mesh, so its items come
    // from the mesh manager.
    contacts = server.Make<ContactsObject>("Contacts", nullptr, this);
    Own(contacts);
}

// The parent of a mesh is the CAM whose contact drives it. The path is empty if the mesh has no
// driver, if its drawable is not a contact, or if the server has no object for that CAM.
ObjectPath WireMeshObject::ParentRef() const {
    auto& nets = Singleton<WireMeshManager>::Instance();
    if (!nets.HasDriver(m_index))
        return ObjectPath{};
    if (auto* c = dynamic_cast<Contact*>(nets.GetMeshDrawable(m_index)))
        if (CamObject* o = Server().ObjectOf(dynamic_cast<const CAMg*>(c->GetOwner())))
            return o->Ref();
    return ObjectPath{};
}

const InterfaceSpec& WireMeshObject::Spec() {
    static const InterfaceSpec spec = [] {
        InterfaceSpec s("IWireMesh");
        SpecBuilder<WireMeshObject> b(s);
        b.GetPut(
            "Name", "s",
            [](auto& o) {
                return Value(Singleton<WireMeshManager>::Instance().GetMeshName(o.Index()));
            },
            [](WireMeshObject& o, const Value& v) {
                o.Server().CheckAllowed("You cannot set the mesh name");
                auto& nets = Singleton<WireMeshManager>::Instance();
                std::string name = ToText(v);
                // The name is made unique in place before it is stored, so the mesh may end up
                // with a name other than the one requested. Clients that need the final name
                // should read it back.
                nets.MakeUniqueMeshName(name, o.Index());
                nets.SetMeshName(o.Index(), name);
                o.Server().Changed();
            });
        // Follows the same route as ParentRef, but stops at the driving contact and does not go on
        // to its CAM. An undriven mesh yields an empty path.
        b.Get("VoltageSource", "o", [](WireMeshObject& o) {
            auto& nets = Singleton<WireMeshManager>::Instance();
            if (nets.HasDriver(o.Index()))
                if (auto* c = dynamic_cast<Contact*>(nets.GetMeshDrawable(o.Index())))
                    if (ContactObject* co = o.Server().ObjectOfContact(c))
                        return Value(co->Ref());
            return Value(ObjectPath{});
        });
        b.Get("Contacts", "o", [](auto& o) { return Value(o.contacts->Ref()); });
        return s;
    }();
    return spec;
}

// --- contact arguments -----------------------------------------------------------------------

namespace {

// Empty pieces are dropped, so leading, trailing and doubled backslashes do not count:
// "\amp\\out\" gives "amp" and "out". The number of pieces left decides how Resolve reads the
// text.
std::vector<std::string> SplitAtBackslashes(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == '\\') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// Without a chip, c stays null and matches the CAMs that are in no chip. Chip and CAM name must
// both fit, so equal CAM names in different chips are kept apart. Unlike CamsObject::Items, this
// search includes IO cells.
ContactObject& FindContact(AutomationServer& server, const std::string& chipName,
                           const std::string& camName, const std::string& contactName,
                           bool hasChip) {
    chip* c = nullptr;
    if (hasChip) {
        c = Singleton<ChipManager>::Instance().FindChip(ChipFromName(chipName));
        if (!c)
            Fail("No such chip \"" + chipName + "\"");
    }
    CamObject* cam = nullptr;
    for (CamObject* o : server.CamObjects())
        if (OwnerChipOf(o->Cam()) == c && o->Cam().GetUserVisibleInstanceName() == camName) {
            cam = o;
            break;
        }
    if (!cam)
        Fail("No such CAM \"" + chipName + "\\" + camName + "\"");
    // The contact must exist on the CAM now before Of is called, which would otherwise make a
    // lasting object for a misspelt name.
    for (const auto& contact : cam->Cam().GetContacts())
        if (contact->GetName() == contactName)
            return *cam->contacts->Of(contactName);
    Fail("No such contact \"" + camName + "\\" + contactName + "\"");
}

// Reads a contact argument as an object path or as a text. If from is given, the contact is to be
// wired to it: a path must then lead to a CAM inside a chip, and a text of two parts is taken
// relative to the chip of from.
ContactObject& Resolve(AutomationServer& server, const Value& v, ContactObject* from) {
    if (const auto* path = std::get_if<ObjectPath>(&v)) {
        auto* contact = dynamic_cast<ContactObject*>(server.Find(path->path));
        if (!contact)
            Fail("Parameter \"contact\" must support IContact when passed as an interface.");
        if (from && !OwnerChipOf(contact->Owner().Cam()))
            Fail("Cannot wire a CAM that is not inside a chip.");
        // Called for its test alone: it throws if the object's contact no longer exists on its
        // CAM.
        contact->Resolve();
        return *contact;
    }
    if (const std::string* text = AsText(v)) {
        const std::vector<std::string> pieces = SplitAtBackslashes(*text);
        if (pieces.size() == 3)
            return FindContact(server, pieces[0], pieces[1], pieces[2], true);
        if (pieces.size() == 2) {
            // The same text can mean two things. For "amp\out", a peer in chip "U1" looks for CAM
            // "amp" in U1, while without a peer the search covers the CAMs that are in no chip.
            if (from) {
                chip* c = OwnerChipOf(from->Owner().Cam());
                if (!c)
                    Fail("Cannot wire a CAM that is not inside a chip.");
                return FindContact(server, c->GetName(), pieces[0], pieces[1], true);
            }
            return FindContact(server, "", pieces[0], pieces[1], false);
        }
        Fail("Parameter contact must be of the format \"cam\\contact\" or "
             "\"chip\\cam\\contact\" when passed as a string.");
    }
    return FindContact(server, "", "", "", false);
}

} // namespace

// For a contact that stands on its own: two parts name a CAM outside the chips, and a CAM inside
// one needs all three.
ContactObject& ResolveContactArgument(AutomationServer& server, const Value& v) {
    return Resolve(server, v, nullptr);
}

ContactObject& ResolvePeerContact(AutomationServer& server, const Value& v, ContactObject& from) {
    return Resolve(server, v, &from);
}

} // namespace automation
