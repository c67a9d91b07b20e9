// The filter instances of KorvaneFilter in KD20's circuit: the tags by which the tool finds
// its work again, and the client operations on KD20's object model that the build, the
// front end and the target settings are made of.
//
// Tags (custom properties that KD20 saves with the circuit):
//  - "KorvaneFilter_Guid" on every chip and CAM the tool created or adopted: GuidToString of a
//    new GUID (36 upper-case hexadecimal characters 8-4-4-4-12, no braces). A BiquadCAM keeps
//    its CAM's tag as camGuid and its chip's as chipGuid; an instance lists its chips' tags.
//  - "FilterInstance0" .. "FilterInstance19" on a chip: the instance's XML element
//    "FilterInstance" (saved with the link state) with every CR and LF removed. The number is
//    the instance's InstanceIndex; a chip holds at most 20 of them.
//
// Connection paths name one contact: "<CAM or IO cell name>\<contact name>", or empty.
//
// Every operation goes through DesignerLink::Instance(); without a link it fails at once.
// Failures are the client's Kd20Error (an empty link gives E_POINTER, 0x80004003);
// ToDesignerError (DesignerLink.h) turns one into the DesignerError the front end reports.
// Objects are Kd20Object handles; "none" is a null handle (IsNull()). Comparing two handles'
// Path() compares the objects.
//
//   std::string tag;                                  // empty: make a new chip
//   Kd20Object chip = FindOrCreateChip(tag, "Filter", 0, true);   // Filter0, tagged
//   Kd20Object cams = chip.Ref("IChip", "Cams");
//   std::string camTag;
//   Kd20Object cam = FindOrCreateCam(cams, camTag, "filt0_0", CamTypePath(0, "FilterBiquad"),
//                                    0.5, 0.5, true, true, true, true);
//
// The operations that the build uses read and write BuildContext (the build's chip list and
// the connections recorded at the ends of each chip's part of the chain).
#pragma once

#include "automation/client/Kd20Client.h"
#include "filtertool/BiquadCAM.h"
#include "filtertool/FilterInstance.h"

#include <memory>
#include <string>
#include <vector>

namespace kfilter {

inline constexpr const char* kFilterGuidTag = "KorvaneFilter_Guid";
inline constexpr int kInstanceSlots = 20;
// "FilterInstance%d" of the slot.
std::string InstanceTagName(int slot);

// --- the build's state ------------------------------------------------------------------------

// One per process: what the build works on. chipList points at the chip tag list of the
// instance being built (none: nothing can be built); inputPaths and outputPaths run parallel
// to it: entry i is the connection that fed the first section on chip i and the one that the
// last section on chip i fed, as found before the rebuild.
struct BuildContext {
    static BuildContext& Instance();

    std::vector<std::string>* chipList = nullptr;
    std::vector<std::string> inputPaths, outputPaths;
    int chipIndex = 0;                              // the chip being filled
    int sectionsOnChip = 0;                         // sections placed on it in this build
    int chipType = -1;                              // part-number index for chips the build creates
    double camWidth = 3.26666, camHeight = 2.33333; // assumed size of a filter CAM
    const ClockData* clockData = nullptr;

    void SetClockData(const ClockData* data) { clockData = data; }
    // The tag of the chip being filled ("" when there is none).
    std::string CurrentChipTag() const;
    // Removes entry i of chipList and of both path lists.
    void RemoveChipAt(int index);
    // Appends a chip tag with empty paths.
    void AppendChip(const std::string& tag);
};

// Points the build at the chip list (null: none) and resets both path lists to as many empty
// texts as it has entries. The list must outlive the build.
void SetBuildChipList(std::vector<std::string>* chipList);

// --- chip families ---------------------------------------------------------------------------

// 0 for part-number indexes 0..8, 1 for 9 and 10, 2 for 11 and 12, -1 otherwise.
int ChipFamilyOfType(int chipType);
// "KorvaneZephan", "KorvaneNimb", "KorvaneNimbSE", "<No Chip Family>".
std::string LibraryFolderOfFamily(int family);
// "<No Chip>" for -1, the part number for 0..12 (KV641R4 ...), "" otherwise.
std::string ChipTypeName(int chipType);
// "\<library folder of the type's family>\<CAM type>", e.g. \KorvaneZephan\FilterBiquad.
std::string CamTypePath(int chipType, const std::string& camType);

// --- tags and look-ups -----------------------------------------------------------------------

// KD20's /Application of the link; Kd20Error E_POINTER without one.
Kd20Object DesignerApplication();
Kd20Object WorkspaceChips();

// The "KorvaneFilter_Guid" of an ICustomProperties object; a new one is written when there is
// none and create is set; "" otherwise.
std::string GetOrCreateFilterGuid(const Kd20Object& properties, bool create);
// The first chip (in workspace order) / CAM of the chip whose tag is exactly `tag`; none when
// no object carries it or the tag is empty.
Kd20Object FindChipByFilterGuid(const std::string& tag);
Kd20Object FindCamOnChipByFilterGuid(const Kd20Object& chip, const std::string& tag);

bool ChipNameExists(const std::string& name);
// The first of base0, base1, ... that no chip is called.
std::string MakeUniqueChipName(const std::string& base);
// A new chip of the part-number index; an empty name becomes MakeUniqueChipName("Filter").
// KD20 places it. Not tagged.
Kd20Object AddChip(std::string name, int chipType);
// The chip with the tag; else, with create, a new chip named MakeUniqueChipName(base), whose
// new tag is written to `tag`. A tag that names no chip is cleared.
Kd20Object FindOrCreateChip(std::string& tag, const std::string& base, int chipType, bool create);

// The CAM with the tag on the chip of `cams` (an IChip's ICams; the workspace's collection
// finds nothing). On a found CAM: recordInput / recordOutput store the connections of its "In"
// / "Out" as the current chip's input / output path (BuildContext); checkType deletes it when
// its "\<library>\<type>" differs from `path`, taking over its name and position. When no
// CAM remains the tag is cleared, and with create a new CAM of `path` is added at (left, top)
// (the closest free place) under `name` and tagged.
Kd20Object FindOrCreateCam(const Kd20Object& cams, std::string& tag, std::string name,
                           const std::string& path, double left, double top, bool create,
                           bool checkType, bool recordInput, bool recordOutput);

// The connection path of the first other contact on the contact's net; "" when unconnected
// or alone there.
std::string GetConnectedContactPath(const Kd20Object& contact);
// The name of a CAM or IO cell (contacts' parents are either).
std::string CamOrCellName(const Kd20Object& camOrCell);

// The chip of the CAM's chipGuid (none when it names none).
Kd20Object FindChipOfBiquadCam(const BiquadCAM& cam);
// The CAM of the description in KD20; none (and camGuid cleared) when it is not found.
Kd20Object FindRealisedCam(BiquadCAM& cam);

// --- selection ---------------------------------------------------------------------------------

void SetCamSelected(BiquadCAM& cam, bool selected);
void SelectBiquadCams(CamPtrArray& cams, bool selected);

// --- wiring ------------------------------------------------------------------------------------

// Wires first to second; first loses its other connections unless it already shares a net
// with second (when that fails, second is disconnected and the wire made again). Nothing
// when either is none.
void ConnectContacts(const Kd20Object& first, const Kd20Object& second);
// The previous section's "Out" to the next one's "In": directly on one chip; across chips
// (the build has just moved its chip index to the next one's chip) through the output IO
// cell of the previous chip and the input IO cell of the next, taken from the recorded paths
// or, failing that, the family's cells:
//   family 0: "OutputCell1" (contact "In"); "InputCell4" (option "mode" "Input", contact
//             "Out"), its inputs "In_<mux choice>_pos" / "_neg";
//   family 1: "IOCell5" (option "mode" "Output", contact "In"); "IOCell4" (option "mode"
//             "Input", contact "Out"), its inputs "In_pos" / "In_neg";
// the cells are joined "Out_pos" to the positive and "Out_neg" to the negative input.
// A family without cells raises E_POINTER.
void WireSections(BiquadCAM& previous, BiquadCAM& next);
// Connects the CAM's "In" to / its "Out" to the contact of the path on the CAM's chip (a CAM
// there, else an IO cell); nothing when the path is incomplete.
void ReconnectFirstInput(BiquadCAM& cam, const std::string& path);
void ReconnectLastOutput(BiquadCAM& cam, const std::string& path);

// --- deletion ----------------------------------------------------------------------------------

// Deletes the CAM of the tag on the chip of the tag; when that chip is the one being filled
// (BuildContext), the CAM's output connection is recorded first. Nothing while BuildContext
// has no chip list.
void DeleteRealisedCam(const std::string& chipTag, const std::string& camTag);
void DeleteBiquadCamInDesigner(const BiquadCAM& cam);
void DeleteCamsInDesigner(const CamPtrArray& cams);
// Deletes the chip of the tag when it holds no CAM; true when it did.
bool DeleteChipIfEmpty(const std::string& tag);

// --- instances ---------------------------------------------------------------------------------

// The first free "FilterInstance%d" slot 0..19 of the chip; -1 when all 20 are taken.
int FindFreeInstanceSlot(const Kd20Object& chip);
// Removes the first instance tag (chips in workspace order, slots 0..19) whose
// "InstanceGUID" is the GUID; false when none (and always for an empty GUID).
bool RemoveInstanceTag(const std::string& instanceGuid);
// Every instance tag's text, chips in workspace order, slots 0..19, one after the other.
std::string CollectInstanceTags();
// The text stored under the instance's tag: its XML with state, CR and LF removed.
std::string InstanceTagText(const FilterInstance& instance);

struct InstanceTagResult {
    bool written = false;
    std::string warning; // for a message box captioned kInstanceTagCaption; "" when none
};
inline constexpr const char* kInstanceTagCaption = "Unable to Store Filter Instance";
// Stores the instance on the chip of its first realised CAM under "FilterInstance" +
// InstanceIndex: when that slot holds another instance (or the index lies outside 0..19), the
// chip's slot that holds this instance already, else a free one, becomes the index; when the
// instance moves to another slot, its older tag (on any chip) goes. A chip whose 20 slots all
// hold other instances gets no tag: the index is kept and `warning` says why. Nothing is
// written without a realised CAM on a chip.
InstanceTagResult WriteInstanceTag(FilterInstance& instance);

// --- read-back ---------------------------------------------------------------------------------

// The description of a FilterBiquad, FilterBilinear or Hold CAM (options: the first selected
// choice of each; parameters: value, limits, realised value); untagged CAMs and chips are
// tagged (a CAM in no chip has no chipGuid). Null for another type or a null handle.
std::unique_ptr<BiquadCAM> ReadBiquadCam(const Kd20Object& cam);
// Replaces every CAM of the list by a fresh read-back (after deselecting them); CAMs no longer
// found leave the list.
void RefreshFromDesigner(CamPtrArray& cams);

} // namespace kfilter
