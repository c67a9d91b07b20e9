// The toolbox with which KorvanePID builds its controller in KD20 over the
// automation client: the host interface through which the synthesis reaches the
// program (the link, error reporting, the target-chip request), the cache of
// live KD20 objects (InterfaceCache), the CAM vocabulary that maps the tool's
// CAM, option, choice, parameter and contact names onto the modules of the CAM
// library, and the primitives (PidPrimitives) that find objects by their tag,
// create and tag CAMs, claim free IO cells, wire contacts, program the chip
// clocks and split requested gains between two CAMs.
//
// Every KD20 call that fails throws Kd20Error; no primitive catches it except
// the liveness tests and ClaimFreeIOCell. The caller (a synthesis step) lets it
// reach the rebuild, which reports it.
//
// Using the primitives from a stage (summing stage, branches, output stage):
//
//   PidPrimitives& p = synthesis;                 // PidSynthesis derives from it
//   Kd20Object cam = p.FindOrCreateCam(chip.Ref("IChip", "Cams"), p.Guids().Integrator,
//                                      "PID Component 3", CamKind::Integrator, 8.8, 8.7, true);
//   p.SelectChoice(cam, CamKind::Integrator, "isp", "Phase 1");
//   CamParameter k = p.Parameter(cam, CamKind::Integrator, "K");
//   k.SetValue(0.05); k.Realized();
//   p.ConnectContacts(p.Contact(a, CamKind::SumDiff, "Out"),
//                     p.Contact(b, CamKind::Integrator, "In"), "n1", true);
//
// Always name options, choices, parameters and contacts through SelectChoice,
// OptionChoice, IsChoiceSelected, Parameter and Contact with the CAM's kind:
// they translate the tool's names ("SumDiff", "in1", "Inverting", "K", "Out")
// into the library's ("Sum", "in1", "Subtracted", "Fu", "Vout") through
// CamDialect and scale the values whose units differ (CamParameter).
#pragma once

#include "automation/client/Kd20Client.h"
#include "pidtool/PidCircuitBuilder.h"

#include <optional>
#include <string>
#include <utility>

// What the synthesis needs of the program: its link to KD20 and its windows.
// The program implements it over DesignerLink and the main frame; tests may
// implement it over a connection of their own.
class SynthesisHost {
public:
    virtual ~SynthesisHost() = default;
    virtual bool IsConnected() = 0;
    // KD20's IApplication; throws Kd20Error (invalid pointer) without a link.
    virtual Kd20Object Application() = 0;
    virtual void ReportAutomationError(const Kd20Error& error, const std::string& heading,
                                       const std::string& trailer, bool show) = 0;
    // The main window is shown (the build runs only then).
    virtual bool MainWindowVisible() = 0;
    // Posts the target-chip request: the main frame shows the text, then the
    // circuit options (further requests are ignored meanwhile).
    virtual void RequestTargetChip(const std::string& text) = 0;
    // Runs the circuit options modally.
    virtual void RunCircuitOptions() = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

// The CAMs and IO cells the controller is built from, by the tool's names.
enum class CamKind {
    SumDiff,        // four-input sum and difference
    GainHalf,       // half-cycle gain
    Integrator,     // integrator
    Voltage,        // 3 V reference source
    Hold,           // sample and hold
    FilterBilinear, // first-order output filter
    FilterBiquad,   // second-order output filter
    InputCell,      // "InputCell1" .. "InputCell4"
    OutputCell,     // "OutputCell1", "OutputCell2"
};

// The interface its objects answer: "IIOCell" for the IO cells, else "ICam".
const char* CamInterface(CamKind kind);
// The tool's name of a CAM kind ("SumDiff", ..., "InputCell", "OutputCell"),
// which CamDialect translates into the library's names.
const char* ToolCamTypeName(CamKind kind);

// One CAM parameter in the tool's units (null when not fetched yet).
class CamParameter {
public:
    CamParameter() = default;
    CamParameter(Kd20Object object, double scale) : object_(std::move(object)), scale_(scale) {}
    bool IsNull() const { return object_.IsNull(); }
    const Kd20Object& Object() const { return object_; }
    void SetValue(double value) const;
    double LowerLimit() const;
    double UpperLimit() const;
    double Realized() const;

private:
    Kd20Object object_;
    double scale_ = 1.0;
};

// The last object obtained for each built or configured element, so that a
// rebuild need not search KD20 again. A slot is used only after its test (the
// liveness tests below, the reuse checks of the synthesis); a slot that fails
// it is emptied.
struct InterfaceCache {
    Kd20Object TargetChip;
    Kd20Object MasterClock, SystemClock, Clock0;
    Kd20Object OutputCell;
    Kd20Object OutputCellMode; // its "mode" choice
    CamParameter OutputCellFaa;
    Kd20Object SummingStage, ErrorStage;
    Kd20Object ErrorStageOutp; // "outp" / "Phase 1"
    Kd20Object ErrorStageIn2;  // "in2" / "Non-inverting"
    Kd20Object Integrator, DerivativeStage, OffsetSource, Hold, OutputFilter;
    CamParameter OutputFilterFo, OutputFilterG;
    Kd20Object PvCell;
    void ReleaseAll() { *this = InterfaceCache{}; }
};

// The tag of a KD20 object: the text of its custom property "KorvanePID_Guid";
// when it has none, a new GUID text (upper case, no braces) is stored there
// first. Throws Kd20Error on a failed call.
std::string GetOrCreateTag(const Kd20Object& customProperties);

// Liveness of a cached clock, choice or parameter: its Application answers.
// A null slot gives false; a failure empties the slot and gives false.
bool IsChipClockAlive(Kd20Object& slot);
bool IsOptionChoiceAlive(Kd20Object& slot);
bool IsParameterAlive(CamParameter& slot);
// The collection's custom properties hold "KorvanePID_Guid" equal to guid
// (byte for byte).
bool HasPidGuid(const Kd20Object& customProperties, const std::string& guid);
// IChips: the first chip whose tag is guid (Count read again on every pass);
// a null object when none has it. Throws Kd20Error on a failed call.
Kd20Object FindChipWithTag(const Kd20Object& chips, const std::string& guid);
// ICams: a CAM of that name; the first of base, "base 1", "base 2", ... that
// no CAM has.
bool CamNameExists(const Kd20Object& cams, const std::string& name);
std::string MakeUniqueCamName(const Kd20Object& cams, const std::string& base);
// "KorvaneZephan\\": the CAM library folder of the first family.
const char* GetDeviceFamilyFolder();

// The primitives, over a host, a builder (GUID texts, realised values, scaling
// state) and the document of the build under way.
class PidPrimitives {
public:
    PidPrimitives(SynthesisHost& host, PidCircuitBuilder& builder)
        : host_(host), builder_(builder) {}
    virtual ~PidPrimitives() = default;

    SynthesisHost& Host() { return host_; }
    PidCircuitBuilder& Builder() { return builder_; }
    PidSavedGuids& Guids() { return builder_.Guids(); }
    RealizedValues& Values() { return builder_.Values(); }
    InterfaceCache& Cache() { return cache_; }
    // The document of the build under way (set by the synthesis; tests set it).
    CPIDDoc& Doc() { return *doc_; }
    void SetDoc(CPIDDoc* doc) { doc_ = doc; }

    // The chip with that tag among the linked KD20's chips; null if none.
    Kd20Object FindChipByGuid(const std::string& guid);
    // The CAM or IO cell of a chip with that tag; null if none.
    Kd20Object FindCamByGuid(const Kd20Object& chip, const std::string& guid);
    Kd20Object FindIOCellByGuid(const Kd20Object& chip, const std::string& guid);

    // The CAM of guid on the collection's chip; when none is there, guid is
    // emptied and (create set) a new CAM of the kind is added under a unique
    // name made from base at posX, posY, tagged, and its tag stored in guid.
    Kd20Object FindOrCreateCam(const Kd20Object& cams, std::string& guid, const std::string& base,
                               CamKind kind, double posX, double posY, bool create);
    // The IO cell of that name when its contact (tool name: "Out" of an input
    // cell, "In" of an output cell) has no wire: tagged, its tag in guid.
    // Null when wired or when the cell cannot be had.
    Kd20Object ClaimFreeIOCell(const Kd20Object& chip, const std::string& cellName,
                               const std::string& contactName, std::string& guid);

    // Options, parameters and contacts by the tool's names (see the top).
    Kd20Object OptionChoice(const Kd20Object& cam, CamKind kind, const std::string& option,
                            const std::string& choice);
    void SelectChoice(const Kd20Object& cam, CamKind kind, const std::string& option,
                      const std::string& choice);
    bool IsChoiceSelected(const Kd20Object& cam, CamKind kind, const std::string& option,
                          const std::string& choice);
    CamParameter Parameter(const Kd20Object& cam, CamKind kind, const std::string& name);
    Kd20Object Contact(const Kd20Object& cam, CamKind kind, const std::string& name);

    // Wires a to b unless they are connected already (then nothing changes),
    // disconnecting a first when disconnectA is set and b always; names the mesh.
    void ConnectContacts(const Kd20Object& a, const Kd20Object& b, const std::string& meshName,
                         bool disconnectA);
    // PV cell "Out" to error stage "Input2" ("PV"), set-point source "Out" to
    // "Input1" ("SP"), each unless the document leaves that wire alone. The
    // set-point source is the internal set point's Voltage CAM or an input cell,
    // as the document's SetPointInternal says.
    void WireInputs(const Kd20Object& pvCell, const Kd20Object& setPoint,
                    const Kd20Object& errorStage);
    // Error stage "Out" to the integrator's and the derivative stage's "In"
    // (mesh "n1") as the controller type needs them (a null element is skipped).
    void WireErrorToComponents(const Kd20Object& errorStage, const Kd20Object& integrator,
                               const Kd20Object& derivativeStage);
    // Summing stage "Out" to the output stage's "In" ("n1"), and the output
    // stage's "Out" to the output cell's "In" ("CV") unless the document
    // leaves the output cell alone.
    void WireOutputPath(const Kd20Object& source, CamKind sourceKind, const Kd20Object& outputStage,
                        CamKind outputKind, const Kd20Object& outputCell);
    // "mode" "Voltage Output" and "Faa" 76 on the output cell, unless the
    // document leaves the output cell alone.
    void SetOutputCellMode(const Kd20Object& outputCell);
    // The controller's clock. On a chip that holds no other CAMs: master clock,
    // system clock and clock 0 from the document. Beside other CAMs the master and
    // system clocks are kept, the controller's clock is divided from the system
    // clock, and a divided clock that other CAMs use is not re-divided: a free one
    // is taken, or (none free) the user is asked "Chip Clock in Use". Sets
    // RealizedClock; the CAMs found or made afterwards are put on that clock.
    void SetChipClocks(const Kd20Object& chip);
    // The signal path clock (kHz) the controller's CAMs run at: the document's
    // realised clock, or the one taken beside other CAMs.
    double SignalPathClock();
    // The integral gain ki (1/us): the integrator's "K" takes it within its
    // limits, the summer's input n the remainder; records both in the realised
    // values. A remainder that cannot be formed (a limit of 0) is refused:
    // nothing is set and the user is told.
    void SetIntegralGain(const Kd20Object& integrator, const Kd20Object& summer, int n, double ki);
    // The derivative gain kd (ms): the summer's input n takes clock * kd within
    // its limits, the derivative stage's "G" the remainder; records both.
    void SetDerivativeGain(const Kd20Object& derivativeStage, const Kd20Object& summer, int n,
                           double kd);
    // The offset compensation's polarity and gain on the summer's input n.
    void SetOffsetCompensation(const Kd20Object& summer, int n);

    // The texts of a gain split that cannot be realised.
    static std::string IntegralGainRefusal();
    static std::string DerivativeGainRefusal(int n);

protected:
    // Whether the CAM is one of the controller's (its tag among the builder's).
    bool IsOwnCam(const Kd20Object& cam);
    // Puts every clock of the controller's CAM on the controller's chip clock.
    void ClockOwnCam(const Kd20Object& cam);

    SynthesisHost& host_;
    PidCircuitBuilder& builder_;
    InterfaceCache cache_;
    CPIDDoc* doc_ = nullptr;
    int controllerClock_ = 0; // the chip clock (0 ... 5) of the controller's CAMs
    std::optional<double> sharedClock_; // kHz, while other CAMs share the chip
    std::pair<int, int> declined_{-1, 0}; // clock and divider the user kept as they were
};

// The one message box of the tool (caption "KorvanePID").
int SynthesisMessage(const std::string& text, unsigned type = 0);
