/*
 * Finds, creates, wires, tags and deletes the KD20 objects that stand for a filter, calling KD20
 * through Kd20Object handles. Objects are recognised by a GUID kept in their custom properties: a
 * description carries the chip and CAM tags, and each look-up turns them back into live handles by
 * scanning the chips. BuildContext is the shared state of a build: the chip list, the current chip
 * index and, for each chip, the outside contacts noted before a CAM is replaced or deleted, which
 * the wiring between chips reads later. SetBuildChipList therefore has to come before the steps
 * that record or delete.
 */
#include "filtertool/link/FilterInstances.h"

#include "filtertool/CamLibraryNames.h"
#include "filtertool/link/DesignerLink.h"
#include "foundation/Guid.h"

#include <QDBusObjectPath>

#include <algorithm>

#include <cmath>
#include <optional>

namespace kfilter {

namespace {

// The one D-Bus error that CamInterfaceOf takes as an answer, not as a failure.
const char* const kUnknownInterface = "org.freedesktop.DBus.Error.UnknownInterface";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QVariant& value) {
    return value.toString().toStdString();
}

// The failure of a call through an empty link or to a missing object.
Kd20Error InvalidPointer(const QString& member) {
    return Kd20Error("com.korvane.KorvaneDesigner2.Error.E80004003", "Invalid pointer.", member);
}

QVariant ObjectVariant(const Kd20Object& object) {
    return Variant(QVariant::fromValue(QDBusObjectPath(object.Path())));
}

// Two handles count as the same object when their D-Bus paths are equal, so separately fetched
// handles compare correctly.
bool SameObject(const Kd20Object& a, const Kd20Object& b) {
    return a.Path() == b.Path();
}

// The interface of a CAM or an IO cell handle ("ICam" or "IIOCell").
QString CamInterfaceOf(const Kd20Object& object) {
    // Reading the name through ICam is the probe. Only an unknown-interface error means an IO
    // cell; another failure, such as a lost connection, is passed on so that it is not mistaken
    // for a cell.
    try {
        object.Get("ICam", "Name");
        return "ICam";
    } catch (const Kd20Error& e) {
        if (e.ErrorName() == kUnknownInterface)
            return "IIOCell";
        throw;
    }
}

Kd20Object ContactOf(const Kd20Object& camOrCell, const QString& iface, const std::string& name) {
    return camOrCell.Ref(iface, "Contacts").CallRef("IContacts", "Item", {Variant(Q(name))});
}

// Splits "object\contact" at the first backslash; false when either part is empty.
bool SplitPath(const std::string& path, std::string& object, std::string& contact) {
    // "Biquad1\Out" gives "Biquad1" and "Out". Without a backslash the outputs stay untouched,
    // while "\Out" also fails but has already written them, so callers use the parts only after
    // true. Later backslashes stay in the contact part.
    const size_t slash = path.find('\\');
    if (slash == std::string::npos)
        return false;
    object = path.substr(0, slash);
    contact = path.substr(slash + 1);
    return !object.empty() && !contact.empty();
}

void SelectChoice(const Kd20Object& camOrCell, const QString& iface, const std::string& option,
                  const std::string& choice) {
    camOrCell.Ref(iface, "Options")
        .CallRef("ICamOptions", "Item", {Variant(Q(option))})
        .Ref("ICamOption", "Choices")
        .CallRef("ICamOptionChoices", "Item", {Variant(Q(choice))})
        .Set("ICamOptionChoice", "Selected", true);
}

// The IO cells that carry a section's signal from one chip to the next, by chip family.
// The cells have one pin each ("Vpin"); the section side is "Vin" of an output cell and
// "Vout" of an input cell.
struct CellSide {
    const char* cell;
    const char* option; // set to `choice` before use; null: none
    const char* choice;
    const char* contact; // the section's side
};
// One row per family number as the chip reports it in ChipFamily; a family without a row has no
// cells for crossing to another chip.
struct FamilyCells {
    int family;
    CellSide output, input;
};
const FamilyCells kFamilyCells[] = {
    {0, {"OutputCell1", nullptr, nullptr, "Vin"}, {"InputCell4", nullptr, nullptr, "Vout"}},
    {1, {"IOCell5", "Direction", "Output", "Vin"}, {"IOCell4", "Direction", "Input", "Vout"}},
    {2, {"IOCell5", "Direction", "Output", "Vin"}, {"IOCell4", "Direction", "Input", "Vout"}},
};
const char* const kCellPin = "Vpin";

const FamilyCells* CellsOfFamily(int family) {
    for (const FamilyCells& f : kFamilyCells)
        if (f.family == family)
            return &f;
    return nullptr;
}

// The cell contact of a recorded path on the chip; else the family's cell (its option set).
// None when neither exists.
Kd20Object CellContact(const Kd20Object& chip, const std::string& recorded, bool outputSide) {
    const Kd20Object cells = chip.Ref("IChip", "IOCells");
    std::string cell, contact;
    if (SplitPath(recorded, cell, contact)) {
        // The recorded path may name a CAM and not a cell, or a cell that this chip lacks. Either
        // makes the look-up throw, which leads on to the family's cell. A recorded cell that is
        // found is used with its options as they are.
        try {
            const Kd20Object found = cells.CallRef("IIOCells", "Item", {Variant(Q(cell))});
            return ContactOf(found, "IIOCell", contact);
        } catch (const Kd20Error&) {
            // not a cell of this chip: the family's cell
        }
    }
    const FamilyCells* family = CellsOfFamily(chip.Get("IChip", "ChipFamily").toInt());
    if (!family)
        return Kd20Object();
    const CellSide& side = outputSide ? family->output : family->input;
    const Kd20Object found = cells.CallRef("IIOCells", "Item", {Variant(Q(side.cell))});
    // In families 1 and 2 the cells have a Direction option, which has to suit the side in use, so
    // it is chosen before the contact is handed out for wiring.
    if (side.option)
        SelectChoice(found, "IIOCell", side.option, side.choice);
    return ContactOf(found, "IIOCell", side.contact);
}

// The pin of the cell that owns the contact.
Kd20Object PinOfCell(const Kd20Object& cellContact) {
    // CellContact gives the null object for a chip family without cells. Throwing here ends the
    // wiring between chips with an error, since ConnectContacts would pass over a null contact
    // without a word.
    if (cellContact.IsNull())
        throw InvalidPointer("IContact.Parent");
    return ContactOf(cellContact.Ref("IContact", "Parent"), "IIOCell", kCellPin);
}

// The contact of "object\contact" on the CAM's chip: a CAM of that name, else an IO cell.
Kd20Object ContactOnChipOf(const Kd20Object& cam, const std::string& path) {
    std::string object, contact;
    if (!SplitPath(path, object, contact))
        return Kd20Object();
    const Kd20Object chip = cam.Ref("ICam", "Parent");
    // Any KD20 error here, whether for the CAM or for its contact, leads on to the IO cells. An
    // error from that second look-up reaches the caller.
    try {
        const Kd20Object other =
            chip.Ref("IChip", "Cams").CallRef("ICams", "Item", {Variant(Q(object))});
        return ContactOf(other, "ICam", contact);
    } catch (const Kd20Error&) {
    }
    const Kd20Object cell =
        chip.Ref("IChip", "IOCells").CallRef("IIOCells", "Item", {Variant(Q(object))});
    return ContactOf(cell, "IIOCell", contact);
}

// Files the path under the build's current chip index. An index outside the list, as when no build
// is running, drops the path.
void RecordPath(std::vector<std::string>& paths, const std::string& path) {
    const BuildContext& context = BuildContext::Instance();
    if (context.chipIndex >= 0 && context.chipIndex < int(paths.size()))
        paths[std::size_t(context.chipIndex)] = path;
}

// A tag text without an InstanceGUID gives the empty string, so callers must not search for an
// empty GUID.
std::string InstanceGuidOfTag(const std::string& text) {
    XmlSerialize xml(text);
    return xml.ReadString("InstanceGUID", "");
}

} // namespace

// Slot 3 gives "FilterInstance3". The name is the key under which the tag is stored in the chip's
// custom properties, so changing it would hide the instances already stored.
std::string InstanceTagName(int slot) {
    return "FilterInstance" + std::to_string(slot);
}

// --- the build's state ------------------------------------------------------------------------

BuildContext& BuildContext::Instance() {
    static BuildContext context;
    return context;
}

// Empty when there is no list or the index is outside it; DeleteRealisedCam reads that as having
// no current chip.
std::string BuildContext::CurrentChipTag() const {
    if (!chipList || chipIndex < 0 || chipIndex >= int(chipList->size()))
        return std::string();
    return (*chipList)[std::size_t(chipIndex)];
}

// Keeps the path lists in step with the chip list: with chips A, B and C, removing index 1 moves C
// and its recorded paths to index 1 together. Each path list is checked on its own because it may
// be shorter. chipIndex is left alone, so the caller has to correct it when needed.
void BuildContext::RemoveChipAt(int index) {
    if (!chipList || index < 0 || index >= int(chipList->size()))
        return;
    chipList->erase(chipList->begin() + index);
    if (index < int(inputPaths.size()))
        inputPaths.erase(inputPaths.begin() + index);
    if (index < int(outputPaths.size()))
        outputPaths.erase(outputPaths.begin() + index);
}

void BuildContext::AppendChip(const std::string& tag) {
    if (!chipList)
        return;
    chipList->push_back(tag);
    // The resize to the old chip count brings path lists of another length back into step before
    // the new chip gets its empty entries. With two chips already listed, both lists become two
    // long and then three.
    inputPaths.resize(chipList->size() - 1);
    outputPaths.resize(chipList->size() - 1);
    inputPaths.emplace_back();
    outputPaths.emplace_back();
}

void SetBuildChipList(std::vector<std::string>* chipList) {
    BuildContext& context = BuildContext::Instance();
    // Only the pointer is kept, so the caller's vector must outlive its use here, and appended or
    // removed chips show up in it directly. Paths recorded for an earlier list are dropped, while
    // chipIndex keeps its value.
    context.chipList = chipList;
    const std::size_t n = chipList ? chipList->size() : 0;
    context.inputPaths.assign(n, std::string());
    context.outputPaths.assign(n, std::string());
}

// --- chip families ---------------------------------------------------------------------------

int ChipFamilyOfType(int chipType) {
    // Type 10 gives family 1 and so the library folder "KorvaneNimb"; a type outside 0 to 12 gives
    // -1. The ranges must agree with the order of names in ChipTypeName.
    if (chipType >= 0 && chipType <= 8)
        return 0;
    if (chipType == 9 || chipType == 10)
        return 1;
    if (chipType == 11 || chipType == 12)
        return 2;
    return -1;
}

std::string LibraryFolderOfFamily(int family) {
    switch (family) {
    case 0:
        return "KorvaneZephan";
    case 1:
        return "KorvaneNimb";
    case 2:
        return "KorvaneNimbSE";
    default:
        return "<No Chip Family>";
    }
}

std::string ChipTypeName(int chipType) {
    // Indexed directly by chip type, so the order is fixed and the bound of 12 below must grow
    // with the table.
    static const char* const kNames[] = {"KV641R4", "KV541R4", "KV642R4", "KV542R4", "KV642R2",
                                         "KV643R4", "KV543R4", "KV648R4", "KV548R4", "KV672R4",
                                         "KV572R4", "KV675R4", "KV575R4"};
    if (chipType == -1)
        return "<No Chip>";
    if (chipType >= 0 && chipType <= 12)
        return kNames[chipType];
    return std::string();
}

// FindOrCreateCam builds the path of an existing CAM in this same form, leading backslash
// included, and compares the two as text. A change of form here alone would make every checked CAM
// look like the wrong type and be replaced.
std::string CamTypePath(int chipType, const std::string& camType) {
    return "\\" + LibraryFolderOfFamily(ChipFamilyOfType(chipType)) + "\\" +
           LibraryModuleName(camType);
}

// --- tags and look-ups -----------------------------------------------------------------------

Kd20Object DesignerApplication() {
    // An unlinked designer raises the same error type as a failed call, so callers need only one
    // kind of handler.
    const DesignerLink& link = DesignerLink::Instance();
    if (!link.IsLinked())
        throw InvalidPointer("IApplication");
    return link.Application().Root();
}

Kd20Object WorkspaceChips() {
    return DesignerApplication().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
}

// With create off this only reads, and an object without a tag gives the empty string. With create
// on, an existing tag is kept and a new GUID is written only when there is none, so repeated calls
// return the same tag.
std::string GetOrCreateFilterGuid(const Kd20Object& properties, bool create) {
    if (properties.Call("ICustomProperties", "Contains", {Q(kFilterGuidTag)}).toBool())
        return S(properties.Call("ICustomProperties", "Item", {Q(kFilterGuidTag)}));
    if (!create)
        return std::string();
    const std::string guid = NewGuidText();
    // An empty GUID must not be stored, because an empty tag means "no object" to the look-ups
    // below.
    if (guid.empty())
        throw Kd20Error("com.korvane.KorvaneDesigner2.Error.E80004005",
                        "No GUID could be made (no random source).", "NewGuid");
    properties.Call("ICustomProperties", "SetItem", {Q(kFilterGuidTag), Variant(Q(guid))});
    return guid;
}

Kd20Object FindChipByFilterGuid(const std::string& tag) {
    // Chips without a tag read as the empty string, so searching for an empty tag would return the
    // first untagged chip. The scan reads with create off, so looking for one chip does not put
    // tags on the others.
    if (tag.empty())
        return Kd20Object();
    for (const Kd20Object& chip : WorkspaceChips().Items("IChips"))
        if (GetOrCreateFilterGuid(chip.Ref("IChip", "CustomProperties"), false) == tag)
            return chip;
    return Kd20Object();
}

Kd20Object FindCamOnChipByFilterGuid(const Kd20Object& chip, const std::string& tag) {
    // The same guard as for chips: an empty tag would match the first CAM that has none.
    if (tag.empty() || chip.IsNull())
        return Kd20Object();
    for (const Kd20Object& cam : chip.Ref("IChip", "Cams").Items("ICams"))
        if (GetOrCreateFilterGuid(cam.Ref("ICam", "CustomProperties"), false) == tag)
            return cam;
    return Kd20Object();
}

bool ChipNameExists(const std::string& name) {
    for (const Kd20Object& chip : WorkspaceChips().Items("IChips"))
        if (S(chip.Get("IChip", "Name")) == name)
            return true;
    return false;
}

// The names are fetched once and then compared locally, which avoids a round of calls for each
// number tried. The lowest free number wins: with Filter0 and Filter2 present the result for
// "Filter" is Filter1.
std::string MakeUniqueChipName(const std::string& base) {
    std::vector<std::string> names;
    for (const Kd20Object& chip : WorkspaceChips().Items("IChips"))
        names.push_back(S(chip.Get("IChip", "Name")));
    for (int n = 0;; ++n) {
        const std::string name = base + std::to_string(n);
        if (std::find(names.begin(), names.end(), name) == names.end())
            return name;
    }
}

Kd20Object AddChip(std::string name, int chipType) {
    if (name.empty()) {
        // A name is only a convenience here: when none can be made, the chip is added without the
        // Name option. A failure of the Add call itself still reaches the caller.
        try {
            name = MakeUniqueChipName("Filter");
        } catch (const Kd20Error&) {
            name.clear();
        }
    }
    QVariantMap options;
    if (!name.empty())
        options["Name"] = Q(name);
    return WorkspaceChips().CallRef("IChips", "Add", {chipType}, options, true);
}

// The tag goes in and out. A tag that matches no chip is cleared, and with create on it is
// replaced by the new chip's tag. With create off the result may be null and base and chipType are
// not used, which is why the look-up callers pass an empty base and -1.
Kd20Object FindOrCreateChip(std::string& tag, const std::string& base, int chipType, bool create) {
    if (!tag.empty()) {
        const Kd20Object chip = FindChipByFilterGuid(tag);
        if (!chip.IsNull())
            return chip;
        tag.clear();
    }
    if (!create)
        return Kd20Object();
    const Kd20Object chip = AddChip(MakeUniqueChipName(base), chipType);
    tag = GetOrCreateFilterGuid(chip.Ref("IChip", "CustomProperties"), true);
    return chip;
}

// Works in three steps: find the CAM by its tag, note its outside connections and check its type
// if asked, then add one if none is left. A CAM of the wrong type is deleted even with create off,
// so the callers that only look up pass checkType as false as well. The tag is updated in place:
// cleared when nothing is found, filled when a CAM is made.
Kd20Object FindOrCreateCam(const Kd20Object& cams, std::string& tag, std::string name,
                           const std::string& path, double left, double top, bool create,
                           bool checkType, bool recordInput, bool recordOutput) {
    Kd20Object cam;
    if (!tag.empty()) {
        const Kd20Object parent = cams.Ref("ICams", "Parent");
        const Kd20Object workspace = DesignerApplication().Ref("IApplication", "Workspace");
        // A collection may belong to the workspace itself, whose CAMs are in no chip. The search
        // goes through the chip interface, so it is left out there.
        if (!SameObject(parent, workspace))
            cam = FindCamOnChipByFilterGuid(parent, tag);
    }
    if (!cam.IsNull()) {
        // The connections must be read while the CAM still exists, before the type check below may
        // delete it. They are what the wiring later uses to get back to the same outside contact.
        BuildContext& context = BuildContext::Instance();
        if (recordInput)
            RecordPath(context.inputPaths, GetConnectedContactPath(ContactOf(cam, "ICam", "In")));
        if (recordOutput)
            RecordPath(context.outputPaths, GetConnectedContactPath(ContactOf(cam, "ICam", "Out")));
        if (checkType) {
            const Kd20Object type = cam.Ref("ICam", "CamType");
            const std::string actual =
                "\\" + S(type.Ref("ICamType", "Library").Get("ICamLibrary", "Name")) + "\\" +
                S(type.Get("ICamType", "Name"));
            if (actual != path) {
                // The replacement takes over the old CAM's name and position, overriding the
                // caller's values, so a change of type leaves the CAM where the user had put it.
                name = S(cam.Get("ICam", "Name"));
                left = cam.Get("ICam", "Left").toDouble();
                top = cam.Get("ICam", "Top").toDouble();
                cam.Call("ICam", "Delete");
                cam = Kd20Object();
            }
        }
    }
    // Also drops a tag whose CAM is gone, so the caller's record does not keep pointing at a
    // missing object.
    if (cam.IsNull())
        tag.clear();
    if (cam.IsNull() && create) {
        QVariantMap options{
            {"posX", left}, {"posY", top}, {"findClosest", QVariant::fromValue<short>(-1)}};
        if (!name.empty())
            options["Name"] = Q(name);
        cam = cams.CallRef("ICams", "Add", {Variant(Q(path))}, options, true);
        tag = GetOrCreateFilterGuid(cam.Ref("ICam", "CustomProperties"), true);
    }
    return cam;
}

std::string CamOrCellName(const Kd20Object& camOrCell) {
    return S(camOrCell.Get(CamInterfaceOf(camOrCell), "Name"));
}

// Gives the first contact on the wire other than this one, for example "InputCell4\Vout", in the
// form SplitPath takes apart again. If several are wired, the order of KD20's collection decides.
// An unwired contact gives the empty string.
std::string GetConnectedContactPath(const Kd20Object& contact) {
    const Kd20Object mesh = contact.Ref("IContact", "WireMesh");
    if (mesh.IsNull())
        return std::string();
    for (const Kd20Object& other : mesh.Ref("IWireMesh", "Contacts").Items("IContacts")) {
        if (SameObject(other, contact))
            continue;
        return CamOrCellName(other.Ref("IContact", "Parent")) + "\\" +
               S(other.Get("IContact", "Name"));
    }
    return std::string();
}

Kd20Object FindChipOfBiquadCam(const BiquadCAM& cam) {
    // A copy, because the look-up clears a tag that matches no chip and the description must stay
    // as it is.
    std::string tag = cam.chipGuid;
    return FindOrCreateChip(tag, std::string(), -1, false);
}

// A look-up that can change the description: camGuid is cleared when the chip or the CAM is gone.
// Nothing is created, and the type is not compared, so a CAM of another type with the right tag is
// still returned.
Kd20Object FindRealisedCam(BiquadCAM& cam) {
    const Kd20Object chip = FindChipOfBiquadCam(cam);
    // A CAM is only ever found on its tagged chip (the workspace's own collection holds the
    // CAMs of no chip, where no search is made): none without that chip.
    if (chip.IsNull()) {
        cam.camGuid.clear();
        return Kd20Object();
    }
    const std::string path = CamTypePath(chip.Get("IChip", "ChipType").toInt(), cam.camType);
    return FindOrCreateCam(chip.Ref("IChip", "Cams"), cam.camGuid, cam.name, path, 0, 0, false,
                           false, false, false);
}

// --- selection ---------------------------------------------------------------------------------

void SetCamSelected(BiquadCAM& cam, bool selected) {
    // Sections that have no CAM in KD20 are passed over, so a partly built chain can be selected
    // too.
    const Kd20Object found = FindRealisedCam(cam);
    if (!found.IsNull())
        found.Set("ICam", "Selected", selected);
}

void SelectBiquadCams(CamPtrArray& cams, bool selected) {
    for (int i = 0; i < cams.GetSize(); ++i)
        SetCamSelected(cams.GetAt(i), selected);
}

// --- wiring ------------------------------------------------------------------------------------

void ConnectContacts(const Kd20Object& first, const Kd20Object& second) {
    if (first.IsNull() || second.IsNull())
        return;
    try {
        // Contacts already on one wire keep it. Otherwise the first contact leaves its old wire,
        // so that the new connection does not join two signals.
        if (!SameObject(first.Ref("IContact", "WireMesh"), second.Ref("IContact", "WireMesh")))
            first.Call("IContact", "Disconnect");
        first.Call("IContact", "ConnectWire", {ObjectVariant(second)});
    } catch (const Kd20Error&) {
        // KD20 refused the connection, so the second contact is freed as well and the wire tried
        // once more. A second refusal reaches the caller.
        second.Call("IContact", "Disconnect");
        first.Call("IContact", "ConnectWire", {ObjectVariant(second)});
    }
}

// On one chip Out goes straight to In. Across chips the signal runs Out, output cell, pin, pin,
// input cell, In; in family 0 that is OutputCell1 on the first chip and InputCell4 on the second.
// chipIndex must already be that of the next section's chip: at 1, the output path of chip 0 and
// the input path of chip 1 are used.
void WireSections(BiquadCAM& previous, BiquadCAM& next) {
    const Kd20Object a = FindRealisedCam(previous);
    const Kd20Object b = FindRealisedCam(next);
    if (a.IsNull() || b.IsNull())
        throw InvalidPointer("ICam.Contacts");
    const Kd20Object out = ContactOf(a, "ICam", "Out");
    const Kd20Object in = ContactOf(b, "ICam", "In");
    const Kd20Object chipA = a.Ref("ICam", "Parent");
    const Kd20Object chipB = b.Ref("ICam", "Parent");
    if (SameObject(chipA, chipB)) {
        ConnectContacts(out, in);
        return;
    }
    const BuildContext& context = BuildContext::Instance();
    const auto recorded = [&](const std::vector<std::string>& paths, int index) {
        // An index outside the list gives an empty path, which CellContact treats as nothing
        // recorded and answers with the family's cell.
        return index >= 0 && index < int(paths.size()) ? paths[std::size_t(index)] : std::string();
    };
    // Named from the cell's point of view: cellIn is the input contact of the output cell on the
    // first chip, and cellOut below is the output contact of the input cell on the second.
    const Kd20Object cellIn =
        CellContact(chipA, recorded(context.outputPaths, context.chipIndex - 1), true);
    ConnectContacts(out, cellIn);
    const Kd20Object cellOut =
        CellContact(chipB, recorded(context.inputPaths, context.chipIndex), false);
    ConnectContacts(PinOfCell(cellIn), PinOfCell(cellOut));
    ConnectContacts(cellOut, in);
}

namespace {

// The CAM of the description and the contact of the path on its chip; none when the path is
// incomplete.
std::pair<Kd20Object, Kd20Object> CamAndPathContact(BiquadCAM& cam, const std::string& path) {
    std::string object, contact;
    // An empty path means the contact was not wired before, so there is nothing to restore and the
    // CAM is not even looked up. With a usable path a missing CAM is an error.
    if (!SplitPath(path, object, contact))
        return {};
    const Kd20Object c = FindRealisedCam(cam);
    if (c.IsNull())
        throw InvalidPointer("ICam.Contacts");
    return {c, ContactOnChipOf(c, path)};
}

} // namespace

// Takes a path in the form GetConnectedContactPath returns. The outside contact goes first because
// it is the source of the signal; ReconnectLastOutput puts the CAM's Out first for the same
// reason.
void ReconnectFirstInput(BiquadCAM& cam, const std::string& path) {
    const auto [c, other] = CamAndPathContact(cam, path);
    if (!c.IsNull())
        ConnectContacts(other, ContactOf(c, "ICam", "In"));
}

void ReconnectLastOutput(BiquadCAM& cam, const std::string& path) {
    const auto [c, other] = CamAndPathContact(cam, path);
    if (!c.IsNull())
        ConnectContacts(ContactOf(c, "ICam", "Out"), other);
}

// --- deletion ----------------------------------------------------------------------------------

void DeleteRealisedCam(const std::string& chipTag, const std::string& camTag) {
    const BuildContext& context = BuildContext::Instance();
    if (!context.chipList)
        return;
    // Both tags are copied since the look-ups clear tags that match nothing, and the caller's
    // record must not change.
    std::string chipGuid = chipTag;
    const Kd20Object chip = FindOrCreateChip(chipGuid, std::string(), -1, false);
    if (chip.IsNull())
        return;
    const std::string current = context.CurrentChipTag();
    // RecordPath files under the current chip index, so the output is noted only when the CAM sits
    // on that chip; otherwise it would overwrite the entry of a different chip. The look-up below
    // does the recording, before the CAM is deleted.
    const bool recordOutput =
        !current.empty() &&
        GetOrCreateFilterGuid(chip.Ref("IChip", "CustomProperties"), false) == current;
    std::string camGuid = camTag;
    const Kd20Object cam = FindOrCreateCam(chip.Ref("IChip", "Cams"), camGuid, std::string(),
                                           std::string(), 0, 0, false, false, false, recordOutput);
    if (!cam.IsNull())
        cam.Call("ICam", "Delete");
}

void DeleteBiquadCamInDesigner(const BiquadCAM& cam) {
    DeleteRealisedCam(cam.chipGuid, cam.camGuid);
}

void DeleteCamsInDesigner(const CamPtrArray& cams) {
    for (int i = 0; i < cams.GetSize(); ++i)
        DeleteBiquadCamInDesigner(cams.GetAt(i));
}

// True only when the chip was found, held no CAMs and was deleted. The build's chip list is not
// touched, so a caller that has the chip listed must take it out, as RemoveChipAt does.
bool DeleteChipIfEmpty(const std::string& tag) {
    std::string guid = tag;
    const Kd20Object chip = FindOrCreateChip(guid, std::string(), -1, false);
    if (chip.IsNull() || chip.Ref("IChip", "Cams").Get("ICams", "Count").toInt() != 0)
        return false;
    chip.Call("IChip", "Delete");
    return true;
}

// --- instances ---------------------------------------------------------------------------------

int FindFreeInstanceSlot(const Kd20Object& chip) {
    // The lowest free slot: with 0, 1 and 3 in use the result is 2. With all slots taken it is -1.
    const Kd20Object properties = chip.Ref("IChip", "CustomProperties");
    for (int n = 0; n < kInstanceSlots; ++n)
        if (!properties.Call("ICustomProperties", "Contains", {Q(InstanceTagName(n))}).toBool())
            return n;
    return -1;
}

namespace {

// Calls visit(properties, tag name, text) for every instance tag, chips in workspace order,
// slots 0..19, until it returns true; true when it did.
template <class Visit> bool ForEachInstanceTag(Visit&& visit) {
    for (const Kd20Object& chip : WorkspaceChips().Items("IChips")) {
        const Kd20Object properties = chip.Ref("IChip", "CustomProperties");
        for (int n = 0; n < kInstanceSlots; ++n) {
            const QString tag = Q(InstanceTagName(n));
            // Contains comes first so that Item is asked only for tags that exist. Returning as
            // soon as the visitor says true also matters for RemoveInstanceTag, which changes the
            // properties being walked.
            if (properties.Call("ICustomProperties", "Contains", {tag}).toBool() &&
                visit(properties, tag, S(properties.Call("ICustomProperties", "Item", {tag}))))
                return true;
        }
    }
    return false;
}

} // namespace

bool RemoveInstanceTag(const std::string& instanceGuid) {
    // Tag texts without an InstanceGUID read as empty, so an empty GUID would remove the tag of
    // some other instance. Otherwise the first match is removed and the search stops.
    if (instanceGuid.empty())
        return false;
    return ForEachInstanceTag(
        [&](const Kd20Object& properties, const QString& tag, const std::string& text) {
            if (InstanceGuidOfTag(text) != instanceGuid)
                return false;
            properties.Call("ICustomProperties", "Remove", {tag});
            return true;
        });
}

std::string CollectInstanceTags() {
    std::string all;
    // The visitor returns false each time so that the walk covers every chip and slot; the texts
    // are joined without a separator.
    ForEachInstanceTag([&](const Kd20Object&, const QString&, const std::string& text) {
        all += text;
        return false;
    });
    return all;
}

std::string InstanceTagText(const FilterInstance& instance) {
    std::string text = instance.Save("FilterInstance", true);
    // Drops the line breaks of the saved text, so the property holds a single line.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// Stores the instance on the chip of its first section, so the chain must have been built and its
// chip tag recorded; without sections or chip the result is simply not written. An instance is to
// be stored in one slot only, and the steps below keep to that when it moves.
InstanceTagResult WriteInstanceTag(FilterInstance& instance) {
    InstanceTagResult result;
    if (instance.realisedCams.GetSize() == 0)
        return result;
    const Kd20Object chip = FindChipByFilterGuid(instance.realisedCams.GetAt(0).chipGuid);
    if (chip.IsNull())
        return result;
    const Kd20Object properties = chip.Ref("IChip", "CustomProperties");
    // The instance of each held slot of the chip (one look at every slot).
    std::vector<std::optional<std::string>> held(kInstanceSlots);
    for (int n = 0; n < kInstanceSlots; ++n) {
        const QString tag = Q(InstanceTagName(n));
        if (properties.Call("ICustomProperties", "Contains", {tag}).toBool())
            held[std::size_t(n)] =
                InstanceGuidOfTag(S(properties.Call("ICustomProperties", "Item", {tag})));
    }
    // An instance without a GUID owns no slot, and a free slot, being an empty optional, equals no
    // GUID.
    const auto isOwn = [&](int slot) {
        return !instance.instanceGuid.empty() && held[std::size_t(slot)] == instance.instanceGuid;
    };
    const int index = instance.InstanceIndex;
    const bool valid = index >= 0 && index < kInstanceSlots;
    bool ownSlot = valid && isOwn(index); // the slot holds this instance already
    // A valid index is kept when its slot is free or already ours. If InstanceIndex is 4 and
    // another instance holds slot 4, a slot 7 that already holds this instance is reused; failing
    // that, the lowest free slot is taken.
    if (!ownSlot && (!valid || held[std::size_t(index)])) {
        // Another slot of this chip that holds the instance, else a free one.
        int slot = -1;
        for (int n = 0; n < kInstanceSlots && slot < 0; ++n)
            if (isOwn(n))
                slot = n;
        ownSlot = slot >= 0;
        for (int n = 0; n < kInstanceSlots && slot < 0; ++n)
            if (!held[std::size_t(n)])
                slot = n;
        // Returns before anything is removed or written, so InstanceIndex and a tag stored earlier
        // on another chip both stay as they were.
        if (slot < 0) {
            result.warning = "The chip " + S(chip.Get("IChip", "Name")) +
                             " already holds 20 filter instances.\n\nThe filter instance \"" +
                             instance.name +
                             "\" was built, but it is not stored on the chip, so it cannot be "
                             "loaded from KorvaneDesigner2 later.  Move the filter to another "
                             "target chip to store it.";
            return result;
        }
        instance.InstanceIndex = slot;
    }
    // The old tag, on this chip or another, has to go before the new one is written: afterwards
    // the search could meet the new tag first and remove that. When the slot is already ours,
    // SetItem simply overwrites it.
    if (!ownSlot)
        RemoveInstanceTag(instance.instanceGuid);
    properties.Call(
        "ICustomProperties", "SetItem",
        {Q(InstanceTagName(instance.InstanceIndex)), Variant(Q(InstanceTagText(instance)))});
    result.written = true;
    return result;
}

// --- read-back ---------------------------------------------------------------------------------

std::unique_ptr<BiquadCAM> ReadBiquadCam(const Kd20Object& cam) {
    // Null for no CAM and for module types other than the three below; RefreshFromDesigner drops
    // such entries.
    if (cam.IsNull())
        return nullptr;
    const std::string module = S(cam.Ref("ICam", "CamType").Get("ICamType", "Name"));
    const std::string type = CamTypeOfModule(module);
    if (type != "FilterBiquad" && type != "FilterBilinear" && type != "Hold")
        return nullptr;
    auto read = std::make_unique<BiquadCAM>();
    read->camType = module;
    read->name = S(cam.Get("ICam", "Name"));
    // Reading also writes: a CAM without a tag gets one here, and so does its chip below, so that
    // the description can find both again.
    read->camGuid = GetOrCreateFilterGuid(cam.Ref("ICam", "CustomProperties"), true);
    // A CAM in no chip has the workspace as its parent: no chip tag then.
    const Kd20Object parent = cam.Ref("ICam", "Parent");
    if (!SameObject(parent, DesignerApplication().Ref("IApplication", "Workspace")))
        read->chipGuid = GetOrCreateFilterGuid(parent.Ref("IChip", "CustomProperties"), true);
    for (const Kd20Object& option : cam.Ref("ICam", "Options").Items("ICamOptions")) {
        for (const Kd20Object& choice :
             option.Ref("ICamOption", "Choices").Items("ICamOptionChoices")) {
            // The first selected choice of an option is taken; an option with none selected gets
            // no entry.
            if (choice.Get("ICamOptionChoice", "Selected").toBool()) {
                read->options[S(option.Get("ICamOption", "Name"))] =
                    S(choice.Get("ICamOptionChoice", "Name"));
                break;
            }
        }
    }
    for (const Kd20Object& parameter : cam.Ref("ICam", "Parameters").Items("ICamParameters")) {
        const std::string name = S(parameter.Get("ICamParameter", "Name"));
        read->requested[name] = parameter.Get("ICamParameter", "Value").toDouble();
        read->upperLimit[name] = parameter.Get("ICamParameter", "UpperLimit").toDouble();
        read->lowerLimit[name] = parameter.Get("ICamParameter", "LowerLimit").toDouble();
        read->realised[name] = parameter.Get("ICamParameter", "Realized").toDouble();
    }
    // The module's names become the tool's.
    FromLibraryNames(*read);
    return read;
}

// Brings the descriptions in line with what KD20 holds now. The selection is cleared first, while
// the array still lists all the sections.
void RefreshFromDesigner(CamPtrArray& cams) {
    SelectBiquadCams(cams, false);
    for (int i = 0; i < cams.GetSize();) {
        const Kd20Object found = FindRealisedCam(cams.GetAt(i));
        std::unique_ptr<BiquadCAM> read = found.IsNull() ? nullptr : ReadBiquadCam(found);
        if (!read) {
            // The index stays put after a removal because the next entry moves into its place:
            // with A, B and C and B gone, C is read next at index 1.
            cams.RemoveAt(i);
            continue;
        }
        // Replaces the whole description, so a field that ReadBiquadCam does not fill returns to
        // its default.
        cams.GetAt(i) = *read;
        ++i;
    }
}

} // namespace kfilter
