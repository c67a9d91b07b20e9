/*
 * Builds the P, I, D and offset branches and the output stage of the controller on the chip. The
 * Prepare functions find, create or delete the CAMs the document calls for; ConnectSummingInputs
 * then wires the branches to the summing stage and reports which input each one got, and
 * SetPidGains needs those numbers to set the gains. A CAM is known by two things that must change
 * together, its cached object in Cache() and its tag in Guids(). The Install functions at the end
 * enter these steps into PidStages, through which they are run.
 */
#include "pidtool/synthesis/BranchStages.h"

#include "pidtool/BranchRules.h"
#include "pidtool/PidSynthesisMath.h"

#include <optional>

namespace {

// The text of a custom property, when the object has it.
std::optional<std::string> PropertyText(const Kd20Object& cam, const char* name) {
    // Contains is asked first, so that a missing property comes back as nullopt and can be told
    // apart from an empty text.
    const Kd20Object props = cam.Ref("ICam", "CustomProperties");
    if (!props.Call("ICustomProperties", "Contains", {QString(name)}).toBool())
        return std::nullopt;
    return props.Call("ICustomProperties", "Item", {QString(name)}).toString().toStdString();
}

// Adds the property unless the object has it (a value the user changed stays).
void AddPropertyOnce(const Kd20Object& cam, const char* name, const std::string& value) {
    const Kd20Object props = cam.Ref("ICam", "CustomProperties");
    if (!props.Call("ICustomProperties", "Contains", {QString(name)}).toBool())
        props.Call("ICustomProperties", "Add",
                   {QString(name), Variant(QString::fromStdString(value))});
}

std::string SummingType(const CPIDDoc& d) {
    return SummingStageCamType(d.GetControllerType(), d.GetOffsetCompensation());
}

std::string Numbered(const char* name, int n) {
    return name + std::to_string(n);
}

// Deletes a built CAM that the design no longer wants (a failure propagates),
// forgets its tag and drops the cached object.
void DeleteElement(Kd20Object& cam, std::string& guid) {
    // The delete comes first, so a failure leaves the tag and the cached object as they were,
    // still naming the CAM.
    cam.Call("ICam", "Delete");
    guid.clear();
    cam = {};
}

// Wires a branch's output to its summing-stage input; a "SumDiff" input
// above 2 that is "Off" is switched "Non-inverting" first.
void ConnectToSummingStage(PidSynthesis& s, const Kd20Object& source, CamKind sourceKind,
                           const Kd20Object& summing, CamKind summingKind, int input,
                           bool disconnectFirst) {
    const Kd20Object out = s.Contact(source, sourceKind, "Out");
    Kd20Object in;
    // A GainHalf stage has a single input contact, so the input number is not used for it.
    if (summingKind == CamKind::GainHalf) {
        in = s.Contact(summing, summingKind, "In");
    } else {
        const std::string option = Numbered("in", input);
        // The choice is made before the contact is fetched. For input 3 the option is "in3" and
        // the contact "Input3".
        if (input >= 3 && s.IsChoiceSelected(summing, summingKind, option, "Off"))
            s.SelectChoice(summing, summingKind, option, "Non-inverting");
        in = s.Contact(summing, summingKind, Numbered("Input", input));
    }
    s.ConnectContacts(out, in, "n1", disconnectFirst);
}

} // namespace

// --- summing stage and branches ---------------------------------------------------------------

Kd20Object FindOrCreateSummingStage(PidSynthesis& s, const Kd20Object& chip) {
    InterfaceCache& cache = s.Cache();
    if (s.CheckSummingStage())
        return cache.SummingStage;
    const std::string type = SummingType(s.Doc());
    Kd20Object stage =
        s.FindOrCreateCam(chip.Ref("IChip", "Cams"), s.Guids().SummingStage, "PID Component 1",
                          SummingStageKind(s.Doc()), 15.5, 10.2, true);
    // A stage found again keeps the tag it was made with. PrepareSummingStage relies on this:
    // overwriting the tag with the current type would hide that the stage was built for another
    // one.
    if (!stage.IsNull())
        AddPropertyOnce(stage, kCamTypeProperty, type);
    cache.SummingStage = stage;
    return stage;
}

Kd20Object PrepareSummingStage(PidSynthesis& s, const Kd20Object& chip) {
    Kd20Object stage = FindOrCreateSummingStage(s, chip);
    if (stage.IsNull())
        return {};
    // The type it was made as; without the property the stage is taken as it is.
    const std::string wanted = SummingType(s.Doc());
    // A P controller without offset compensation gets a "GainHalf" stage; changing it to PI asks
    // for "SumDiff", so the old stage is deleted and a new one made. DeleteElement empties both
    // cache and tag, without which the second search could come back with the old CAM.
    if (PropertyText(stage, kCamTypeProperty).value_or(wanted) != wanted) {
        DeleteElement(s.Cache().SummingStage, s.Guids().SummingStage);
        stage = FindOrCreateSummingStage(s, chip);
    }
    return stage;
}

Kd20Object PrepareIntegrator(PidSynthesis& s, const Kd20Object& chip) {
    // The check is a statement of its own so that it has finished before the cached object and tag
    // are passed on; C++ leaves the order of evaluation among arguments open.
    const bool valid = s.CheckIntegrator();
    return s.PrepareOptionalCam(chip, s.Cache().Integrator, valid, s.Guids().Integrator,
                                s.Doc().HasIntegralTerm(), "PID Component 3", CamKind::Integrator,
                                8.8, 8.7);
}

Kd20Object PrepareDerivativeStage(PidSynthesis& s, const Kd20Object& chip) {
    // The derivative stage is a GainHalf CAM whatever the type of the summing stage. The term flag
    // goes along with the call, so this function also runs for designs without a D term.
    const bool valid = s.CheckDerivativeStage();
    return s.PrepareOptionalCam(chip, s.Cache().DerivativeStage, valid, s.Guids().DerivativeStage,
                                s.Doc().HasDerivativeTerm(), "PID Component 4", CamKind::GainHalf,
                                9.3, 14.6);
}

Kd20Object PrepareOffsetSource(PidSynthesis& s, const Kd20Object& chip) {
    const bool valid = s.CheckOffsetSource();
    return s.PrepareOptionalCam(chip, s.Cache().OffsetSource, valid, s.Guids().OffsetSource,
                                s.Doc().HasOffsetCompensation(), "Offset", CamKind::Voltage, 11.1,
                                18.0);
}

bool ConnectSummingInputs(PidSynthesis& s, const Kd20Object& errorStage,
                          const Kd20Object& integrator, const Kd20Object& derivativeStage,
                          const Kd20Object& offsetSource, const Kd20Object& summingStage,
                          SummingInputs& inputs) {
    const CPIDDoc& d = s.Doc();
    const CamKind kind = SummingStageKind(d);
    const SummingInputPlan plan = PlanSummingInputs(
        d.GetControllerType(), d.GetOffsetCompensation(), kind == CamKind::GainHalf);
    // Leaves before any wire or choice is touched, and inputs keeps its old values, so the caller
    // must not go on to the gains after a false.
    if (!plan.Fits)
        return false;
    // The error stage's output keeps its other wires (to the integrator and
    // the derivative stage); every other branch is wired anew.
    const struct {
        const Kd20Object& source;
        CamKind kind;
        int input;
        bool disconnectFirst;
    } branches[] = {
        {errorStage, CamKind::SumDiff, plan.P, false},
        {integrator, CamKind::Integrator, plan.I, true},
        {derivativeStage, CamKind::GainHalf, plan.D, true},
        {offsetSource, CamKind::Voltage, plan.Offset, true},
    };
    // An input number of 0 means the design lacks that branch. Skipping it keeps the null object
    // of an absent CAM out of the wiring.
    for (const auto& b : branches)
        if (b.input != 0)
            ConnectToSummingStage(s, b.source, b.kind, summingStage, kind, b.input,
                                  b.disconnectFirst);
    if (kind == CamKind::SumDiff)
        for (int i = 4; i > plan.Used; --i)
            s.SelectChoice(summingStage, kind, Numbered("in", i), "Off");
    inputs.P = plan.P;
    inputs.I = plan.I;
    inputs.D = plan.D;
    inputs.Offset = plan.Offset;
    return true;
}

// Sets the P input to inverting and gives it its gain. nP selects the option and the gain on a
// SumDiff stage ("in1" and "G1" for 1); a GainHalf stage has one gain, "G", and nP is ignored.
void SetProportionalGain(PidSynthesis& s, const Kd20Object& summingStage, int nP, double kp,
                         double kd) {
    const CPIDDoc& d = s.Doc();
    const CamKind kind = SummingStageKind(d);
    std::string gain = "G";
    if (kind == CamKind::SumDiff) {
        s.SelectChoice(summingStage, kind, Numbered("in", nP), "Inverting");
        gain = Numbered("G", nP);
    } else {
        s.SelectChoice(summingStage, kind, "pol", "Inverting");
        s.SelectChoice(summingStage, kind, "isp", "Phase 1");
    }
    const CamParameter g = s.Parameter(summingStage, kind, gain);
    // kd and the clock are needed besides kp because the D branch also acts on the proportional
    // part: the design notes give Kp = G2 - G*G1 and Kd = G*G1/Fc, hence G2 = Kp + Kd*Fc.
    g.SetValue(ProportionalGain(d.GetControllerType(), kp, kd, s.SignalPathClock()));
    // Read back after SetValue, so that the realised value belongs to the gain just requested.
    RealizedValues& v = s.Values();
    v.ProportionalSumGLow = g.LowerLimit();
    v.ProportionalSumGHigh = g.UpperLimit();
    v.ProportionalSumGRealized = g.Realized();
}

void SetPidGains(PidSynthesis& s, const Kd20Object& integrator, const Kd20Object& derivativeStage,
                 const Kd20Object& summingStage, const SummingInputs& inputs) {
    const CPIDDoc& d = s.Doc();
    const PidConstants k = ConstantsToBuild(d, s.Values());
    SetProportionalGain(s, summingStage, inputs.P, k.P, k.D);
    // The same document flags decided whether the CAMs were prepared, so a branch the design lacks
    // is not touched and its null object not used.
    if (d.HasIntegralTerm())
        s.SetIntegralGain(integrator, summingStage, inputs.I, k.I);
    if (d.HasDerivativeTerm())
        s.SetDerivativeGain(derivativeStage, summingStage, inputs.D, k.D);
    if (d.HasOffsetCompensation())
        s.SetOffsetCompensation(summingStage, inputs.Offset);
}

// --- output stage -----------------------------------------------------------------------------

const char* NoOutputCellText() {
    return "KorvanePID could not find an available output cell.\n"
           "The PID controller cannot be implemented in the selected chip.";
}

Kd20Object PrepareOutputCell(PidSynthesis& s, const Kd20Object& chip) {
    InterfaceCache& cache = s.Cache();
    if (!s.CheckOutputCell())
        cache.OutputCell = ClaimOutputCell(s, chip);
    // Still null means that ClaimOutputCell found no cell and has already reported it, so nothing
    // more is reported here. The mode is set on each call, also for a cell taken from the cache.
    if (cache.OutputCell.IsNull())
        return {};
    s.SetOutputCellMode(cache.OutputCell);
    return cache.OutputCell;
}

Kd20Object ClaimOutputCell(PidSynthesis& s, const Kd20Object& chip) {
    // A reference to the stored tag, so clearing it here forgets the cell for later calls as well.
    std::string& guid = s.Guids().OutputCell;
    if (!guid.empty()) {
        const Kd20Object cell = s.FindIOCellByGuid(chip, guid);
        if (!cell.IsNull())
            return cell;
        // The tag no longer leads to a cell on this chip, so it is dropped before a free one is
        // claimed, OutputCell2 ahead of OutputCell1.
        guid.clear();
    }
    for (const char* name : {"OutputCell2", "OutputCell1"}) {
        const Kd20Object cell = s.ClaimFreeIOCell(chip, name, "In", guid);
        if (!cell.IsNull())
            return cell;
    }
    s.ReportFailureAndRestore(NoOutputCellText());
    return {};
}

Kd20Object PrepareHold(PidSynthesis& s, const Kd20Object& chip) {
    const bool valid = s.CheckHold();
    // The hold is wanted exactly when there is no output filter, so switching the filter on or off
    // swaps one CAM for the other.
    return s.PrepareOptionalCam(chip, s.Cache().Hold, valid, s.Guids().Hold,
                                !s.Doc().HasOutputFilter(), "Sample and Hold", CamKind::Hold, 15.5,
                                15.0);
}

Kd20Object FindOrCreateOutputFilter(PidSynthesis& s, const Kd20Object& chip) {
    InterfaceCache& cache = s.Cache();
    if (s.CheckOutputFilter())
        return cache.OutputFilter;
    const CPIDDoc& d = s.Doc();
    const int type = d.GetOutputFilterType();
    Kd20Object filter =
        s.FindOrCreateCam(chip.Ref("IChip", "Cams"), s.Guids().OutputFilter, "Output Filter",
                          OutputFilterKind(type), 15.5, 14.5, d.HasOutputFilter());
    if (!filter.IsNull())
        AddPropertyOnce(filter, kFilterTypeProperty, OutputFilterTagText(type));
    cache.OutputFilter = filter;
    return filter;
}

Kd20Object PrepareOutputFilter(PidSynthesis& s, const Kd20Object& chip) {
    InterfaceCache& cache = s.Cache();
    const CPIDDoc& d = s.Doc();
    // The search comes before the question whether a filter is wanted, so that one built for an
    // earlier design is found and can be deleted below.
    Kd20Object filter = FindOrCreateOutputFilter(s, chip);
    if (filter.IsNull())
        return {};
    // Dropped: its parameters go with it.
    auto drop = [&] {
        DeleteElement(cache.OutputFilter, s.Guids().OutputFilter);
        // Both parameters belong to the deleted CAM. Emptying them makes the code below fetch new
        // ones from the filter that replaces it.
        cache.OutputFilterFo = {};
        cache.OutputFilterG = {};
    };
    if (!d.HasOutputFilter()) {
        drop();
        return {};
    }
    const int type = d.GetOutputFilterType();
    // The tag tells which type the filter was built as. If the document now asks for another, the
    // CAM is replaced, and the new one gets its tag in FindOrCreateOutputFilter.
    if (BuiltFilterType(PropertyText(filter, kFilterTypeProperty), type) != type) {
        drop();
        filter = FindOrCreateOutputFilter(s, chip);
        if (filter.IsNull())
            return {};
    }
    const CamKind kind = OutputFilterKind(type);
    // The filter passes the controller's output on with its sign: both low passes are asked
    // for the non-inverting polarity (their first choice inverts), before their parameters are
    // fetched, since the choice may change the CAM's circuit.
    if (!s.IsChoiceSelected(filter, kind, "pol", "Non-inverting"))
        s.SelectChoice(filter, kind, "pol", "Non-inverting");
    if (!IsParameterAlive(cache.OutputFilterFo))
        cache.OutputFilterFo = s.Parameter(filter, kind, "Fo");
    if (!IsParameterAlive(cache.OutputFilterG))
        cache.OutputFilterG = s.Parameter(filter, kind, "G");
    // A constant that is not above 0 (or an unknown unit) sets no corner.
    if (const std::optional<double> fo =
            OutputFilterFo(d.GetOutputFilterConstant(), d.GetOutputFilterConstantUnit()))
        cache.OutputFilterFo.SetValue(*fo);
    cache.OutputFilterG.SetValue(d.GetOutputFilterSecondParam());
    return filter;
}

// --- installation -----------------------------------------------------------------------------

void InstallBranchStages(PidStages& stages) {
    // Only the steps are entered here; none of them runs until the slot is called. Helpers such as
    // FindOrCreateSummingStage and SetProportionalGain have no slot and are reached through these
    // functions.
    stages.PrepareSummingStage = PrepareSummingStage;
    stages.PrepareIntegrator = PrepareIntegrator;
    stages.PrepareDerivativeStage = PrepareDerivativeStage;
    stages.PrepareOffsetSource = PrepareOffsetSource;
    stages.ConnectSummingInputs = ConnectSummingInputs;
    stages.SetPidGains = SetPidGains;
}

// Kept apart from the branch stages; both functions must have run on the same PidStages before a
// whole controller can be built from it.
void InstallOutputStages(PidStages& stages) {
    stages.PrepareOutputCell = PrepareOutputCell;
    stages.PrepareHold = PrepareHold;
    stages.PrepareOutputFilter = PrepareOutputFilter;
}
