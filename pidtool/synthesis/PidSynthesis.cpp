/*
 * Builds or updates the controller's circuit in the target chip and cleans up when the chip runs
 * out of resources. Rebuild stores the document and runs BuildCircuit, which finds the chip, sets
 * its clocks, prepares the elements, and only then wires them and sets the gains. Elements come
 * partly from methods and partly from hooks in stages_; a required one that comes back null ends
 * the build early. The Check methods decide whether a cached object still carries its stored GUID
 * and may be reused. Automation failures during a build travel as Kd20Error up to Rebuild.
 */
#include "pidtool/synthesis/PidSynthesis.h"

#include "foundation/RtfMessage.h"
#include "pidtool/PidSynthesisMath.h"

namespace {

// Runs a deletion and ignores every failure (also a null object).
void DeleteQuietly(const Kd20Object& cam) {
    if (cam.IsNull())
        return;
    // Each deletion has its own guard, so during a restore one CAM that cannot be deleted does not
    // keep the others from being tried.
    try {
        cam.Call("ICam", "Delete");
    } catch (const Kd20Error&) {
    }
}

// Runs a hook when it is installed; an absent hook builds nothing.
Kd20Object Run(const PidStages::Prepare& hook, PidSynthesis& s, const Kd20Object& chip) {
    // A null result can mean an absent hook or a failed one. BuildCircuit therefore tests the hook
    // itself as well before it treats null as a reason to stop.
    return hook ? hook(s, chip) : Kd20Object{};
}

} // namespace

// Contact names are translated per kind, so WireOutputPath needs the kind that matches the summing
// CAM. Any type name other than "SumDiff" counts as GainHalf.
CamKind SummingStageKind(const CPIDDoc& doc) {
    return SummingStageCamType(doc.GetControllerType(), doc.GetOffsetCompensation()) == "SumDiff"
               ? CamKind::SumDiff
               : CamKind::GainHalf;
}

// Type 0 selects the bilinear filter; every other value, not just 1, selects the biquad.
CamKind OutputFilterKind(int filterType) {
    return filterType == 0 ? CamKind::FilterBilinear : CamKind::FilterBiquad;
}

const char* PidSynthesis::NotEnoughResourcesText() {
    return "There are not enough resources in the target chip to\n"
           "implement the PID controller.\n"
           "You must either remove components from the target chip\n"
           "or select a new target chip.\n";
}

const char* PidSynthesis::RestoreTrailer() {
    return "KorvanePID will restore the chip to its original state.";
}

// --- entry points ----------------------------------------------------------------------------

void PidSynthesis::Rebuild(PidCircuitBuilder&, CPIDDoc& doc) {
    // Must precede BuildCircuit, which returns at once without a document and reads all its
    // settings through this pointer. The pointer is kept after the call.
    SetDoc(&doc);
    if (!host_.IsConnected())
        return;
    host_.BeginWaitCursor();
    try {
        BuildCircuit();
    } catch (const Kd20Error& e) {
        // The wait cursor ends before either branch can open a window; the normal path ends it
        // separately below.
        host_.EndWaitCursor();
        // The failure is recognised by its text, and the match is case-sensitive. Only this case
        // deletes the controller's CAMs; after any other error, whatever was already built stays
        // in the chip.
        if (e.Text().contains("Not enough resources"))
            ReportFailureAndRestore(NotEnoughResourcesText());
        else
            host_.ReportAutomationError(e, "Problem communicating with KorvaneDesigner2:", {},
                                        true);
        return;
    }
    host_.EndWaitCursor();
}

// Gives -1 when there is no chip or any call fails. The non-interactive lookup neither asks for a
// chip nor clears the stored GUID, though a stale cache is still released.
int PidSynthesis::TargetChipType(PidCircuitBuilder&) {
    try {
        const Kd20Object chip = GetTargetChip(false);
        return chip.IsNull() ? -1 : chip.Get("IChip", "ChipType").toInt();
    } catch (...) {
        return -1;
    }
}

void PidSynthesis::BuildCircuit() {
    if (!doc_ || !host_.MainWindowVisible())
        return;
    CPIDDoc& d = Doc();
    const Kd20Object chip = GetTargetChip(true);
    if (chip.IsNull())
        return;
    // Comes before the elements, because CAMs found or made later are put on the clock chosen
    // here.
    SetChipClocks(chip);
    // A hook that is installed and yields nothing where its element is
    // required ends the build (it has told the user why).
    const Kd20Object outputCell = Run(stages_.PrepareOutputCell, *this, chip);
    if (stages_.PrepareOutputCell && outputCell.IsNull())
        return;
    const Kd20Object summing = Run(stages_.PrepareSummingStage, *this, chip);
    if (stages_.PrepareSummingStage && summing.IsNull())
        return;
    const Kd20Object errorStage = PrepareErrorStage(chip);
    if (errorStage.IsNull())
        return;
    const Kd20Object integrator = Run(stages_.PrepareIntegrator, *this, chip);
    // Null is a valid result when the controller type has no integral term, so only a missing but
    // needed integrator stops the build. The derivative stage and the offset source follow the
    // same rule.
    if (stages_.PrepareIntegrator && integrator.IsNull() && d.HasIntegralTerm())
        return;
    const Kd20Object derivative = Run(stages_.PrepareDerivativeStage, *this, chip);
    if (stages_.PrepareDerivativeStage && derivative.IsNull() && d.HasDerivativeTerm())
        return;
    const Kd20Object offset = Run(stages_.PrepareOffsetSource, *this, chip);
    if (stages_.PrepareOffsetSource && offset.IsNull() && d.HasOffsetCompensation())
        return;
    // The element being dropped goes first, so that its resources are free.
    Kd20Object outputStage;
    CamKind outputKind = CamKind::Hold;
    if (d.HasOutputFilter()) {
        Run(stages_.PrepareHold, *this, chip);
        outputStage = Run(stages_.PrepareOutputFilter, *this, chip);
        outputKind = OutputFilterKind(d.GetOutputFilterType());
        if (stages_.PrepareOutputFilter && outputStage.IsNull())
            return;
    } else {
        Run(stages_.PrepareOutputFilter, *this, chip);
        outputStage = Run(stages_.PrepareHold, *this, chip);
        if (stages_.PrepareHold && outputStage.IsNull())
            return;
    }
    const Kd20Object setPoint = PrepareSetPoint(chip, errorStage);
    if (setPoint.IsNull())
        return;
    const Kd20Object pvCell = PreparePvInput(chip, errorStage);
    if (pvCell.IsNull())
        return;
    if (!summing.IsNull() && !outputStage.IsNull() && !outputCell.IsNull()) {
        WireOutputPath(summing, SummingStageKind(d), outputStage, outputKind, outputCell);
    }
    WireErrorToComponents(errorStage, integrator, derivative);
    // Filled by ConnectSummingInputs and then read by SetPidGains, so the summing inputs must be
    // connected before the gains are set.
    SummingInputs inputs;
    if (stages_.ConnectSummingInputs && !summing.IsNull() &&
        !stages_.ConnectSummingInputs(*this, errorStage, integrator, derivative, offset, summing,
                                      inputs))
        return;
    if (stages_.SetPidGains && !summing.IsNull())
        stages_.SetPidGains(*this, integrator, derivative, summing, inputs);
    WireInputs(pvCell, setPoint, errorStage);
    // Reached only by a complete build: every early return above skips both the notification and
    // the download. The gains are already set, so observers find the new realised values.
    builder_.NotifyObservers();
    if (d.GetContinuousDownload())
        chip.Call("IChip", "DownloadToBoard");
}

// --- the target chip -------------------------------------------------------------------------

Kd20Object PidSynthesis::GetTargetChip(bool interactive) {
    // A failed check has already emptied the whole cache, so the search below starts afresh and
    // later steps cannot pick up elements of the former chip.
    if (CheckTargetChip())
        return cache_.TargetChip;
    Kd20Object result;
    std::string& guid = Guids().TargetChip;
    try {
        if (!host_.IsConnected())
            return {};
        const Kd20Object chips =
            host_.Application().Ref("IApplication", "Workspace").Ref("IWorkspace", "Chips");
        if (guid.empty()) {
            if (interactive)
                host_.RequestTargetChip(
                    "Please select or create a target chip for the controller.");
            return {};
        }
        for (int i = 0; i < chips.Get("IChips", "Count").toInt(); ++i) {
            const Kd20Object chip = chips.CallRef("IChips", "Item", {Variant(i)});
            if (HasPidGuid(chip.Ref("IChip", "CustomProperties"), guid)) {
                result = chip;
                break;
            }
        }
        // The GUID is forgotten only in an interactive search. The next interactive build then
        // finds it empty and asks with the "select or create" text instead of searching again. A
        // quiet search leaves it in place, so the user is still told later.
        if (result.IsNull() && interactive) {
            guid.clear();
            host_.RequestTargetChip("Could not locate the last known target chip for this "
                                    "controller.\nPlease select a new target chip.");
        }
    } catch (const Kd20Error& e) {
        host_.ReportAutomationError(e, "Problem acquiring target chip:", {}, interactive);
        result = {};
    }
    cache_.TargetChip = result;
    return result;
}

// --- reuse checks ----------------------------------------------------------------------------

bool PidSynthesis::Bears(const Kd20Object& object, const QString& iface, const std::string& guid) {
    // An empty GUID means no element is on record, so even a live cached object is refused.
    if (object.IsNull() || guid.empty())
        return false;
    try {
        return HasPidGuid(object.Ref(iface, "CustomProperties"), guid);
    } catch (const Kd20Error&) {
        // A failed call counts as "not ours": the slot is dropped and the element is searched for
        // again, rather than the build ending here.
        return false;
    }
}

bool PidSynthesis::CheckTargetChip() {
    if (Bears(cache_.TargetChip, "IChip", Guids().TargetChip))
        return true;
    // Every slot goes, not just the chip, since the cached clocks, cells and CAMs were obtained
    // for that chip.
    cache_.ReleaseAll();
    return false;
}

bool PidSynthesis::CheckOutputCell() {
    if (Bears(cache_.OutputCell, "IIOCell", Guids().OutputCell))
        return true;
    cache_.OutputCell = {};
    // The mode choice and the parameter belong to the cell, so they are dropped with it; kept,
    // they would act on the former cell. The error stage and the output filter clear their
    // dependent slots likewise.
    cache_.OutputCellMode = {};
    cache_.OutputCellFaa = {};
    return false;
}

bool PidSynthesis::CheckSummingStage() {
    if (Bears(cache_.SummingStage, "ICam", Guids().SummingStage))
        return true;
    cache_.SummingStage = {};
    return false;
}

bool PidSynthesis::CheckErrorStage() {
    if (Bears(cache_.ErrorStage, "ICam", Guids().ErrorStage))
        return true;
    cache_.ErrorStage = {};
    cache_.ErrorStageOutp = {};
    cache_.ErrorStageIn2 = {};
    return false;
}

bool PidSynthesis::CheckIntegrator() {
    if (Bears(cache_.Integrator, "ICam", Guids().Integrator))
        return true;
    cache_.Integrator = {};
    return false;
}

bool PidSynthesis::CheckDerivativeStage() {
    if (Bears(cache_.DerivativeStage, "ICam", Guids().DerivativeStage))
        return true;
    cache_.DerivativeStage = {};
    return false;
}

bool PidSynthesis::CheckOffsetSource() {
    if (Bears(cache_.OffsetSource, "ICam", Guids().OffsetSource))
        return true;
    cache_.OffsetSource = {};
    return false;
}

bool PidSynthesis::CheckHold() {
    if (Bears(cache_.Hold, "ICam", Guids().Hold))
        return true;
    cache_.Hold = {};
    return false;
}

bool PidSynthesis::CheckOutputFilter() {
    if (Bears(cache_.OutputFilter, "ICam", Guids().OutputFilter))
        return true;
    cache_.OutputFilter = {};
    cache_.OutputFilterFo = {};
    cache_.OutputFilterG = {};
    return false;
}

bool PidSynthesis::CheckPvCell() {
    if (Bears(cache_.PvCell, "IIOCell", Guids().PvInputCell))
        return true;
    cache_.PvCell = {};
    return false;
}

// Brings one optional CAM in line with the document. Needed: the cached, found or newly created
// CAM is returned. Not needed: an existing one is deleted and the result is null. The caller
// passes the outcome of the matching Check method as cachedValid.
Kd20Object PidSynthesis::PrepareOptionalCam(const Kd20Object& chip, Kd20Object& slot,
                                            bool cachedValid, std::string& guid, bool needed,
                                            const std::string& base, CamKind kind, double posX,
                                            double posY) {
    // With needed false this only searches, so a CAM left from an earlier build is still found by
    // its tag and can be deleted below.
    if (!cachedValid)
        slot = FindOrCreateCam(chip.Ref("IChip", "Cams"), guid, base, kind, posX, posY, needed);
    if (!slot.IsNull() && !needed) {
        // If the deletion throws, the GUID and the slot are still set, so a later build can find
        // the CAM and try again.
        slot.Call("ICam", "Delete");
        guid.clear();
        slot = {};
    }
    return slot;
}

// --- the restore -----------------------------------------------------------------------------

void PidSynthesis::ReportFailureAndRestore(const std::string& message) {
    SynthesisMessage(message + "\n\n" + RestoreTrailer(), kMbOk | kMbIconStop);
    for (const Kd20Object* cam :
         {&cache_.SummingStage, &cache_.ErrorStage, &cache_.Integrator, &cache_.DerivativeStage,
          &cache_.OffsetSource, &cache_.OutputFilter, &cache_.PvCell, &cache_.Hold})
        DeleteQuietly(*cam);
    // The level shift CAMs have no cache slot and must be looked up by tag. The lookup itself can
    // throw, hence a guard for each, so that the second is tried even if the first fails.
    for (const std::string* guid : {&Guids().FirstLevelShift, &Guids().SecondLevelShift}) {
        try {
            if (!guid->empty() && !cache_.TargetChip.IsNull())
                DeleteQuietly(FindCamByGuid(cache_.TargetChip, *guid));
        } catch (const Kd20Error&) {
        }
    }
    host_.RunCircuitOptions();
}
