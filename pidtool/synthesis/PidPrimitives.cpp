/*
 * Finds, creates, sets and wires the KD20 objects that make up a controller. An object is
 * recognised by a tag in its custom properties, which is also kept in the saved GUIDs, so names
 * may change without losing it. Options, parameters and contacts are asked for by the tool's own
 * names and translated for the CAM library on the way. SetChipClocks has to run before CAMs are
 * found or created and before the derivative gain is set, because it chooses the clock that
 * ClockOwnCam assigns and the frequency that SignalPathClock returns.
 */
#include "pidtool/synthesis/PidPrimitives.h"

#include "automation/client/ChipClockUse.h"

#include "foundation/CFormat.h"
#include "foundation/Guid.h"
#include "foundation/RtfMessage.h"
#include "pidtool/CamDialect.h"
#include "pidtool/PidSynthesisMath.h"

#include <QDBusObjectPath>

#include <cstdio>
#include <cstring>

namespace {

// Objects tagged in earlier sessions are found by this key, so changing it would make every
// existing controller unknown.
constexpr const char* kTag = "KorvanePID_Guid";

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// An object passed as an argument travels over D-Bus as its object path inside a variant.
QVariant ObjectVariant(const Kd20Object& o) {
    return Variant(QVariant::fromValue(QDBusObjectPath(o.Path())));
}

// Walks a collection by index (Count read again on every pass) for the first
// item whose custom properties carry the tag guid.
Kd20Object FindTagged(const Kd20Object& collection, const QString& iface, const QString& itemIface,
                      const std::string& guid) {
    for (int i = 0; i < collection.Get(iface, "Count").toInt(); ++i) {
        const Kd20Object item = collection.CallRef(iface, "Item", {Variant(i)});
        if (HasPidGuid(item.Ref(itemIface, "CustomProperties"), guid))
            return item;
    }
    return {};
}

// Reads a property only to see whether the object still answers; the value is dropped. Any
// Kd20Error counts as the object being gone.
bool IsAlive(const Kd20Object& o, const QString& iface) {
    try {
        o.Get(iface, "Application");
        return true;
    } catch (const Kd20Error&) {
        return false;
    }
}

} // namespace

// --- vocabulary ----------------------------------------------------------------------------

const char* CamInterface(CamKind kind) {
    // I/O cells and CAMs are reached through different interfaces, yet both offer the options,
    // parameters and contacts used below, so callers only have to pass the right kind.
    return kind == CamKind::InputCell || kind == CamKind::OutputCell ? "IIOCell" : "ICam";
}

// These names are the keys for the library lookups of paths, options, choices, parameters and
// contacts, so a changed spelling breaks those lookups and not just a label.
const char* ToolCamTypeName(CamKind kind) {
    switch (kind) {
    case CamKind::SumDiff:
        return "SumDiff";
    case CamKind::GainHalf:
        return "GainHalf";
    case CamKind::Integrator:
        return "Integrator";
    case CamKind::Voltage:
        return "Voltage";
    case CamKind::Hold:
        return "Hold";
    case CamKind::FilterBilinear:
        return "FilterBilinear";
    case CamKind::FilterBiquad:
        return "FilterBiquad";
    case CamKind::InputCell:
        return kInputCellKind.data();
    case CamKind::OutputCell:
        return kOutputCellKind.data();
    }
    return "";
}

// --- parameters ----------------------------------------------------------------------------

void CamParameter::SetValue(double value) const {
    // Values are multiplied by the scale on the way out and divided by it on the way in, so
    // callers stay in one unit. With a scale of 1000, 0.5 is written as 500 and read back as 0.5.
    object_.Set("ICamParameter", "Value", value * scale_);
}

double CamParameter::LowerLimit() const {
    return object_.Get("ICamParameter", "LowerLimit").toDouble() / scale_;
}

double CamParameter::UpperLimit() const {
    return object_.Get("ICamParameter", "UpperLimit").toDouble() / scale_;
}

double CamParameter::Realized() const {
    return object_.Get("ICamParameter", "Realized").toDouble() / scale_;
}

// --- free functions ------------------------------------------------------------------------

bool IsChipClockAlive(Kd20Object& slot) {
    if (slot.IsNull())
        return false;
    if (IsAlive(slot, "IChipClock"))
        return true;
    // A dead reference is emptied as well as reported, so the caller can simply fill the slot
    // again. The checks for option choices and parameters below work the same way.
    slot = {};
    return false;
}

bool IsOptionChoiceAlive(Kd20Object& slot) {
    if (slot.IsNull())
        return false;
    if (IsAlive(slot, "ICamOptionChoice"))
        return true;
    slot = {};
    return false;
}

bool IsParameterAlive(CamParameter& slot) {
    if (slot.IsNull())
        return false;
    if (IsAlive(slot.Object(), "ICamParameter"))
        return true;
    slot = {};
    return false;
}

// An object that already has a tag keeps it, so claiming it a second time gives the same GUID and
// references saved earlier stay valid.
std::string GetOrCreateTag(const Kd20Object& properties) {
    if (properties.Call("ICustomProperties", "Contains", {QString(kTag)}).toBool())
        return properties.Call("ICustomProperties", "Item", {QString(kTag)})
            .toString()
            .toStdString();
    const std::string tag = NewGuidText();
    properties.Call("ICustomProperties", "SetItem",
                    {QString(kTag), Variant(QString::fromStdString(tag))});
    return tag;
}

// The tag is read only after Contains has confirmed it, so an untagged object is simply no match.
bool HasPidGuid(const Kd20Object& properties, const std::string& guid) {
    if (!properties.Call("ICustomProperties", "Contains", {QString(kTag)}).toBool())
        return false;
    return properties.Call("ICustomProperties", "Item", {QString(kTag)}).toString().toStdString() ==
           guid;
}

Kd20Object FindChipWithTag(const Kd20Object& chips, const std::string& guid) {
    return FindTagged(chips, "IChips", "IChip", guid);
}

bool CamNameExists(const Kd20Object& cams, const std::string& name) {
    for (int i = 0; i < cams.Get("ICams", "Count").toInt(); ++i)
        if (cams.CallRef("ICams", "Item", {Variant(i)})
                .Get("ICam", "Name")
                .toString()
                .toStdString() == name)
            return true;
    return false;
}

// Tries the base name first and then adds a number: if "SP" and "SP 1" exist, the result is "SP
// 2". The loop ends because a chip holds a finite number of CAMs.
std::string MakeUniqueCamName(const Kd20Object& cams, const std::string& base) {
    if (!CamNameExists(cams, base))
        return base;
    for (int n = 1;; ++n) {
        const std::string name = base + " " + std::to_string(n);
        if (!CamNameExists(cams, name))
            return name;
    }
}

const char* GetDeviceFamilyFolder() {
    return "KorvaneZephan\\";
}

int SynthesisMessage(const std::string& text, unsigned type) {
    return ShowMessageBox(text, "KorvanePID", type);
}

// --- finding and creating ------------------------------------------------------------------

Kd20Object PidPrimitives::FindChipByGuid(const std::string& guid) {
    // The search covers all chips open in the workspace, not just the active one.
    return FindChipWithTag(
        host_.Application().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips"), guid);
}

Kd20Object PidPrimitives::FindCamByGuid(const Kd20Object& chip, const std::string& guid) {
    return FindTagged(chip.Ref("IChip", "Cams"), "ICams", "ICam", guid);
}

Kd20Object PidPrimitives::FindIOCellByGuid(const Kd20Object& chip, const std::string& guid) {
    return FindTagged(chip.Ref("IChip", "IOCells"), "IIOCells", "IIOCell", guid);
}

Kd20Object PidPrimitives::FindOrCreateCam(const Kd20Object& cams, std::string& guid,
                                          const std::string& base, CamKind kind, double posX,
                                          double posY, bool create) {
    // A saved GUID is tried first. The CAM found is put on the controller's clock again, since
    // that clock may have changed since it was made.
    if (!guid.empty()) {
        const Kd20Object chip = cams.Ref("ICams", "Parent");
        if (Kd20Object cam = FindCamByGuid(chip, guid); !cam.IsNull()) {
            ClockOwnCam(cam);
            return cam;
        }
        // The tagged CAM no longer exists. The GUID is cleared even when nothing is to be created,
        // so the caller can see that the reference was stale.
        guid.clear();
    }
    if (!create)
        return {};
    const std::string name = MakeUniqueCamName(cams, base);
    const Kd20Object cam =
        cams.CallRef("ICams", "Add", {Variant(Q(LibraryCamPath(ToolCamTypeName(kind))))},
                     {{"Name", Q(name)},
                      {"posX", posX},
                      {"posY", posY},
                      {"findClosest", QVariant::fromValue<qint16>(-1)}},
                     true);
    // The tag is written straight after creation and handed back through the GUID; without it the
    // next run would not recognise the CAM and would add another.
    guid = GetOrCreateTag(cam.Ref("ICam", "CustomProperties"));
    ClockOwnCam(cam);
    return cam;
}

// A cell counts as free when the named contact has no wire mesh. For a cell in use the result is
// null and the GUID is untouched; for a free one the GUID is replaced by the cell's tag.
Kd20Object PidPrimitives::ClaimFreeIOCell(const Kd20Object& chip, const std::string& cellName,
                                          const std::string& contactName, std::string& guid) {
    Kd20Object cell;
    try {
        cell = chip.Ref("IChip", "IOCells").CallRef("IIOCells", "Item", {Variant(Q(cellName))});
        // The kind follows from how the name starts: "InputCell4" is an input cell, and a name
        // without "Input" in front, such as "OutputCell2", is taken as an output cell.
        const CamKind kind =
            cellName.rfind("Input", 0) == 0 ? CamKind::InputCell : CamKind::OutputCell;
        if (!Contact(cell, kind, contactName).Ref("IContact", "WireMesh").IsNull())
            return {};
        guid = GetOrCreateTag(cell.Ref("IIOCell", "CustomProperties"));
    } catch (const Kd20Error&) {
        // Before the cell was had: none; after: the cell, its GUID text unchanged.
    }
    return cell;
}

// --- options, parameters, contacts ---------------------------------------------------------

Kd20Object PidPrimitives::OptionChoice(const Kd20Object& cam, CamKind kind,
                                       const std::string& option, const std::string& choice) {
    // Option and choice names are both translated for the CAM type, because the library may name
    // them differently from the tool.
    return cam.Ref(CamInterface(kind), "Options")
        .CallRef("ICamOptions", "Item", {Variant(Q(LibraryOption(ToolCamTypeName(kind), option)))})
        .Ref("ICamOption", "Choices")
        .CallRef("ICamOptionChoices", "Item",
                 {Variant(Q(LibraryChoice(ToolCamTypeName(kind), choice)))});
}

void PidPrimitives::SelectChoice(const Kd20Object& cam, CamKind kind, const std::string& option,
                                 const std::string& choice) {
    // Each call walks from the CAM down to the choice again. Choices needed on every run are
    // therefore held in the cache by some callers.
    OptionChoice(cam, kind, option, choice).Set("ICamOptionChoice", "Selected", true);
}

bool PidPrimitives::IsChoiceSelected(const Kd20Object& cam, CamKind kind, const std::string& option,
                                     const std::string& choice) {
    return OptionChoice(cam, kind, option, choice).Get("ICamOptionChoice", "Selected").toBool();
}

CamParameter PidPrimitives::Parameter(const Kd20Object& cam, CamKind kind,
                                      const std::string& name) {
    // The lookup supplies the library's name together with the scale, and CamParameter keeps the
    // scale so that later reads and writes convert alike.
    const LibraryParameter p = LibraryParameterOf(ToolCamTypeName(kind), name);
    return CamParameter(cam.Ref(CamInterface(kind), "Parameters")
                            .CallRef("ICamParameters", "Item", {Variant(Q(p.name))}),
                        p.scale);
}

Kd20Object PidPrimitives::Contact(const Kd20Object& cam, CamKind kind, const std::string& name) {
    return cam.Ref(CamInterface(kind), "Contacts")
        .CallRef("IContacts", "Item", {Variant(Q(LibraryContact(ToolCamTypeName(kind), name)))});
}

// --- wiring --------------------------------------------------------------------------------

void PidPrimitives::ConnectContacts(const Kd20Object& a, const Kd20Object& b,
                                    const std::string& meshName, bool disconnectA) {
    // An existing connection is left as it is, with its mesh name and any other wires on a, so
    // repeated runs do not redraw the wiring.
    if (a.Call("IContact", "IsConnected", {ObjectVariant(b)}).toBool())
        return;
    // Passing false keeps the wires that a already has, which lets one output feed several inputs.
    if (disconnectA)
        a.Call("IContact", "Disconnect");
    // The target is always released first, so an old source does not stay joined to the new one.
    b.Call("IContact", "Disconnect");
    a.Call("IContact", "ConnectWire", {ObjectVariant(b)});
    a.Ref("IContact", "WireMesh").Set("IWireMesh", "Name", Q(meshName));
}

// Each wire has its own switch in the document that leaves it to the user. The set point must have
// been prepared under the same internal setting, because that setting decides whether it is
// addressed as a Voltage CAM or as an input cell.
void PidPrimitives::WireInputs(const Kd20Object& pvCell, const Kd20Object& setPoint,
                               const Kd20Object& errorStage) {
    if (!Doc().GetNoAutoUpdatePvWire())
        ConnectContacts(Contact(pvCell, CamKind::InputCell, "Out"),
                        Contact(errorStage, CamKind::SumDiff, "Input2"), "PV", true);
    if (!Doc().GetNoAutoUpdateSpWire()) {
        const CamKind kind =
            Doc().GetSetPointInternal() == 1 ? CamKind::Voltage : CamKind::InputCell;
        ConnectContacts(Contact(setPoint, kind, "Out"),
                        Contact(errorStage, CamKind::SumDiff, "Input1"), "SP", true);
    }
}

void PidPrimitives::WireErrorToComponents(const Kd20Object& errorStage,
                                          const Kd20Object& integrator,
                                          const Kd20Object& derivativeStage) {
    // Type 1 uses the integrator, type 2 the derivative stage and type 3 both; with other types no
    // wire is made here.
    const int type = Doc().GetControllerType();
    bool integratorWired = false;
    if ((type == 1 || type == 3) && !integrator.IsNull()) {
        ConnectContacts(Contact(errorStage, CamKind::SumDiff, "Out"),
                        Contact(integrator, CamKind::Integrator, "In"), "n1", true);
        integratorWired = true;
    }
    // In type 3 the output of the error stage already feeds the integrator, and disconnecting it
    // would cut that wire. In type 2 nothing has been wired here yet, so old wires are removed
    // first.
    if ((type == 2 || type == 3) && !derivativeStage.IsNull())
        ConnectContacts(Contact(errorStage, CamKind::SumDiff, "Out"),
                        Contact(derivativeStage, CamKind::GainHalf, "In"), "n1", !integratorWired);
}

void PidPrimitives::WireOutputPath(const Kd20Object& source, CamKind sourceKind,
                                   const Kd20Object& outputStage, CamKind outputKind,
                                   const Kd20Object& outputCell) {
    // The wire into the output stage is always kept up to date; only the one to the output cell
    // can be left to the user.
    ConnectContacts(Contact(source, sourceKind, "Out"), Contact(outputStage, outputKind, "In"),
                    "n1", true);
    if (!Doc().GetNoAutoUpdateOutputCell())
        ConnectContacts(Contact(outputStage, outputKind, "Out"),
                        Contact(outputCell, CamKind::OutputCell, "In"), "CV", true);
}

// Leaves the cell alone when the user manages the output wiring. Otherwise the choice and the
// parameter are held in the cache and fetched again only when they no longer answer.
void PidPrimitives::SetOutputCellMode(const Kd20Object& outputCell) {
    if (Doc().GetNoAutoUpdateOutputCell())
        return;
    if (!IsOptionChoiceAlive(cache_.OutputCellMode))
        cache_.OutputCellMode =
            OptionChoice(outputCell, CamKind::OutputCell, "mode", "Voltage Output");
    cache_.OutputCellMode.Set("ICamOptionChoice", "Selected", true);
    if (!IsParameterAlive(cache_.OutputCellFaa))
        cache_.OutputCellFaa = Parameter(outputCell, CamKind::OutputCell, "Faa");
    cache_.OutputCellFaa.SetValue(76);
}

// --- clocks and gains ----------------------------------------------------------------------

bool PidPrimitives::IsOwnCam(const Kd20Object& cam) {
    // A tag alone is not enough, because CAMs of another controller on the same chip carry one
    // too. The CAM is this controller's own only if its tag is among the saved GUIDs.
    const Kd20Object properties = cam.Ref("ICam", "CustomProperties");
    if (!properties.Call("ICustomProperties", "Contains", {QString(kTag)}).toBool())
        return false;
    const std::string tag =
        properties.Call("ICustomProperties", "Item", {QString(kTag)}).toString().toStdString();
    const PidSavedGuids& g = Guids();
    // Empty GUIDs are skipped, so a part that does not exist cannot match a CAM whose tag is
    // empty.
    for (const std::string* own :
         {&g.OutputCell, &g.SummingStage, &g.ErrorStage, &g.Integrator, &g.DerivativeStage,
          &g.OutputFilter, &g.Hold, &g.SetPointSource, &g.OffsetSource, &g.PvInputCell,
          &g.FirstLevelShift, &g.SecondLevelShift})
        if (!own->empty() && *own == tag)
            return true;
    return false;
}

static int SingleClockDivider(double source, double requested) {
    // As FindClockDividers with one divider: the slowest clock above the request
    // less a thousandth of a kHz (1, 2, 4, ... 510).
    const double target = requested - 0.001;
    // The thousandth lets an exact match count as above the request: 4000 with a request of 250
    // gives 16. A request of 300 gives 12, since 4000 / 12 is about 333 while 4000 / 14 falls
    // below. If even the undivided source is too slow, the divider stays 1.
    int divider = 1;
    double best = -1;
    for (int d = 1; d <= 510; d = d == 1 ? 2 : d + 2) {
        const double e = source / d - target;
        if (e > 0 && (best < 0 || e < best)) {
            best = e;
            divider = d;
        }
    }
    return divider;
}

// Works in two ways. On a chip without foreign CAMs it sets the master clock, the system clock and
// clock 0 from the document. Otherwise it adjusts a single divided clock and notes the frequency
// actually reached.
void PidPrimitives::SetChipClocks(const Kd20Object& chip) {
    double requested = Doc().GetSignalPathClock();
    int larger = 1, smaller = 1;
    CPIDDoc::FindClockDividers(Doc().GetMasterClock(), requested, larger, smaller);
    const Kd20Object clocks = chip.Ref("IChip", "Clocks");
    // The clock objects are kept between runs and fetched again by their index only when they no
    // longer answer.
    if (!IsChipClockAlive(cache_.MasterClock))
        cache_.MasterClock = clocks.CallRef("IChipClocks", "Item", {Variant(10)});
    if (!IsChipClockAlive(cache_.SystemClock))
        cache_.SystemClock = clocks.CallRef("IChipClocks", "Item", {Variant(7)});
    if (!IsChipClockAlive(cache_.Clock0))
        cache_.Clock0 = clocks.CallRef("IChipClocks", "Item", {Variant(0)});
    // The controller's own CAMs are told apart by IsOwnCam; without that, a second run would take
    // its own clock for one in use by others.
    const std::set<int> used =
        ChipClocksInUse(chip, [this](const Kd20Object& cam) { return IsOwnCam(cam); });
    if (used.empty()) {
        // Resetting the shared clock makes SignalPathClock fall back on the document's value,
        // which describes exactly the dividers set here.
        controllerClock_ = 0;
        sharedClock_.reset();
        cache_.MasterClock.Set("IChipClock", "Frequency", Doc().GetMasterClock());
        cache_.SystemClock.Set("IChipClock", "Divider", larger);
        cache_.Clock0.Set("IChipClock", "Divider", smaller);
        Values().RealizedClock = Doc().RealizedSignalPathClock();
        return;
    }
    // Other CAMs on the chip follow the master and the system clock: both stay as
    // they are, and the controller's clock is divided from the system clock. A
    // divided clock that other CAMs use is re-divided only when the user agrees
    // (asked once for each divider the controller would want of it).
    const double system = cache_.SystemClock.Get("IChipClock", "Frequency").toDouble();
    const int divider = SingleClockDivider(system, Doc().GetSignalPathClock());
    int clock = controllerClock_;
    const auto dividerOf = [&clocks](int c) {
        return clocks.CallRef("IChipClocks", "Item", {Variant(c)})
            .Get("IChipClock", "Divider")
            .toInt();
    };
    bool divide = true;
    // There is a conflict only when others use the clock and its divider would have to change. A
    // clock that already has the right divider is shared without a question, and one used by
    // nobody else is simply re-divided.
    if (used.count(clock) && dividerOf(clock) != divider) {
        // A free clock is preferred over asking, as moving the controller there disturbs no other
        // CAM.
        if (const int free = FreeChipClock(chip, used); free >= 0) {
            clock = free;
        } else if (declined_ == std::make_pair(clock, divider)) {
            divide = false;
        } else {
            const std::string question = ClockInUseQuestion(
                chip.Get("IChip", "Name").toString().toStdString(), clock, "controller");
            divide = ShowMessageBox(question, kChipClockInUseCaption,
                                    kMbYesNo | kMbIconQuestion) == kIdYes;
            // After a yes the memory is set to clock -1, an index that no chip clock has, so it
            // matches nothing later.
            declined_ = divide ? std::make_pair(-1, 0) : std::make_pair(clock, divider);
        }
    }
    controllerClock_ = clock;
    const Kd20Object chosen = clocks.CallRef("IChipClocks", "Item", {Variant(clock)});
    // After a refusal the divider stays as it is and the controller runs at whatever frequency
    // that gives.
    if (divide)
        chosen.Set("IChipClock", "Divider", divider);
    // The frequency is read back after the divider is written, so it is right in both cases, and
    // the derivative gain is computed from the clock the CAMs really run on.
    sharedClock_ = chosen.Get("IChipClock", "Frequency").toDouble();
    Values().RealizedClock = *sharedClock_;
}

// The shared frequency is set only while other CAMs are on the chip; otherwise the document's
// realised clock applies.
double PidPrimitives::SignalPathClock() {
    return sharedClock_ ? *sharedClock_ : Doc().RealizedSignalPathClock();
}

void PidPrimitives::ClockOwnCam(const Kd20Object& cam) {
    // A CAM may have more than one clock, and all of them are moved to the controller's clock.
    // Those already on it are not written again.
    for (const Kd20Object& clock : cam.Ref("ICam", "Clocks").Items("ICamClocks"))
        if (clock.Ref("ICamClock", "ChipClock").Get("IChipClock", "Type").toInt() !=
            controllerClock_)
            clock.Set("ICamClock", "ChipClock", controllerClock_);
}

std::string PidPrimitives::IntegralGainRefusal() {
    return "A problem has been encountered setting the integral gain on K, so it cannot be "
           "realised.";
}

std::string PidPrimitives::DerivativeGainRefusal(int n) {
    return "A problem has been encountered setting the derivative gain on " + CFormat("G%d", n) +
           ", so it cannot be realised.";
}

// The integral gain is spread over two gains in series, K of the integrator and the gain of
// summing input n, whose product forms it. This reaches values that K alone could not.
void PidPrimitives::SetIntegralGain(const Kd20Object& integrator, const Kd20Object& summer, int n,
                                    double ki) {
    SelectChoice(summer, CamKind::SumDiff, CFormat("in%d", n), "Inverting");
    SelectChoice(integrator, CamKind::Integrator, "isp", "Phase 1");
    const CamParameter k = Parameter(integrator, CamKind::Integrator, "K");
    const CamParameter g = Parameter(summer, CamKind::SumDiff, CFormat("G%d", n));
    // The limits of K are passed in, so the first part belongs to K and the second to the summing
    // input.
    const GainSplit split = SplitGain(ki, k.LowerLimit(), k.UpperLimit());
    if (split.Realisable) {
        k.SetValue(split.First);
        g.SetValue(split.Second);
    } else {
        // Neither gain is written in this case, so both keep the values they had and those are
        // what is recorded below.
        SynthesisMessage(IntegralGainRefusal(), kMbOk);
    }
    RealizedValues& v = Values();
    // Read after the gains have been written, so the realised values belong to the new settings.
    v.IntegratorKLow = k.LowerLimit();
    v.IntegratorKHigh = k.UpperLimit();
    v.IntegratorKRealized = k.Realized();
    v.IntegralSumGLow = g.LowerLimit();
    v.IntegralSumGHigh = g.UpperLimit();
    v.IntegralSumGRealized = g.Realized();
}

void PidPrimitives::SetDerivativeGain(const Kd20Object& derivativeStage, const Kd20Object& summer,
                                      int n, double kd) {
    SelectChoice(summer, CamKind::SumDiff, CFormat("in%d", n), "Non-inverting");
    // The stage's gain depends on the clock as well as on kd: a clock of 250 and a kd of 0.002
    // give 0.5. A change of the clock therefore means this gain has to be set again.
    const double b = SignalPathClock() * kd;
    const CamParameter s = Parameter(summer, CamKind::SumDiff, CFormat("G%d", n));
    SelectChoice(derivativeStage, CamKind::GainHalf, "isp", "Phase 1");
    const CamParameter d = Parameter(derivativeStage, CamKind::GainHalf, "G");
    // The limits here are those of the summing input, so the first part goes to it and the second
    // to the derivative stage, the reverse of the order in SetIntegralGain.
    const GainSplit split = SplitGain(b, s.LowerLimit(), s.UpperLimit());
    if (split.Realisable) {
        s.SetValue(split.First);
        d.SetValue(split.Second);
    } else {
        SynthesisMessage(DerivativeGainRefusal(n), kMbOk);
    }
    RealizedValues& v = Values();
    // As with the integral gain, these values are recorded even when the split was refused, and
    // then show the gains still in the chip.
    v.DerivativeSumGLow = s.LowerLimit();
    v.DerivativeSumGHigh = s.UpperLimit();
    v.DerivativeSumGRealized = s.Realized();
    v.DerivativeStageGLow = d.LowerLimit();
    v.DerivativeStageGHigh = d.UpperLimit();
    v.DerivativeStageGRealized = d.Realized();
}

void PidPrimitives::SetOffsetCompensation(const Kd20Object& summer, int n) {
    // The compensation is turned into a direction and a gain for input n, in the same way as an
    // internal set point is applied to input 1 of the error stage.
    const OffsetGain g = OffsetCompensationGain(Doc().GetOffsetCompensation());
    SelectChoice(summer, CamKind::SumDiff, CFormat("in%d", n),
                 g.NonInverting ? "Non-inverting" : "Inverting");
    Parameter(summer, CamKind::SumDiff, CFormat("G%d", n)).SetValue(g.Gain);
}
