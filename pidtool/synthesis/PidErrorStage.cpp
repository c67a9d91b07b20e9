// The input side of the controller: the error stage ("PID Component 2", a
// SumDiff forming SP - PV from input 1 and input 2), the input scaling (a gain
// on each input and, where the ranges are not centred alike, a level shift
// from a 3 V reference into input 3 or 4), the set-point source (an internal
// Voltage CAM "SP" or an input cell) and the PV input cell.
#include "foundation/RtfMessage.h"
#include "pidtool/PidSynthesisMath.h"
#include "pidtool/synthesis/PidSynthesis.h"

namespace {

// SetScalingGain and AddLevelShift append this hint to their own problem text, since both failures
// come from ranges the stage's gains cannot follow.
constexpr const char* kAdjust = "Please try adjusting adjusting one or more range values.";

void Tell(const std::string& text) {
    SynthesisMessage(text, kMbOk);
}

} // namespace

// Returns the error stage ready for use, or a null object when none could be had. FindOrCreateCam
// writes a new tag into the GUID when it has to create the CAM, so comparing the GUID before and
// after tells a reused stage from a new one.
Kd20Object PidSynthesis::PrepareErrorStage(const Kd20Object& chip) {
    if (!CheckErrorStage()) {
        const std::string before = Guids().ErrorStage;
        cache_.ErrorStage = FindOrCreateCam(chip.Ref("IChip", "Cams"), Guids().ErrorStage,
                                            "PID Component 2", CamKind::SumDiff, 9.4, 5.1, true);
        if (cache_.ErrorStage.IsNull())
            return {};
        // A stage made anew has the CAM's own inputs and gains: scale it again.
        if (Guids().ErrorStage != before)
            builder_.Scaling().Applied = false;
    }
    const Kd20Object& stage = cache_.ErrorStage;
    // The option choice is kept between runs and looked up again only when the cached one no
    // longer answers.
    if (!IsOptionChoiceAlive(cache_.ErrorStageOutp))
        cache_.ErrorStageOutp = OptionChoice(stage, CamKind::SumDiff, "outp", "Phase 1");
    cache_.ErrorStageOutp.Set("ICamOptionChoice", "Selected", true);
    ApplyInputScaling(chip, stage);
    return stage;
}

// Brings the gains, directions and level shifts of the stage in line with the document, then
// reports the ranges the chip really gives. It always starts from a fixed base state: old level
// shifts removed, inputs 3 and 4 off, gains of 1. PrepareSetPoint and PreparePvInput rely on the
// inverted flags left here.
void PidSynthesis::ApplyInputScaling(const Kd20Object& chip, const Kd20Object& stage) {
    InputScaling pv = Doc().GetPvScaling();
    InputScaling sp = Doc().GetSpScaling();
    // The sum stands for all the scaling settings in the comparison below, which avoids a round of
    // KD20 calls when nothing has changed since the last run.
    const double sum = ScalingSettingsSum(pv, sp);
    const int spInternal = Doc().GetSetPointInternal();
    const double spVoltage = Doc().GetSetPointVoltage();
    ScalingState& state = builder_.Scaling();
    if (state.Applied && sum == state.ScalingSum && spInternal == state.SetPointInternal &&
        spVoltage == state.SetPointVoltage)
        return;
    // These stay 0 for an input whose scaling is off, so its realised range is then stored as 0 to
    // 0.
    double pvMin = 0, pvMax = 0, spMin = 0, spMax = 0;
    // The level shifts of the previous run go first. Clearing the GUID matters as much as deleting
    // the CAM, because AddLevelShiftSource recognises a free slot by its empty GUID.
    for (std::string* guid : {&Guids().FirstLevelShift, &Guids().SecondLevelShift}) {
        if (guid->empty())
            continue;
        if (const Kd20Object old = FindCamByGuid(chip, *guid); !old.IsNull()) {
            guid->clear();
            old.Call("ICam", "Delete");
        }
    }
    // This is the base direction of the two signal inputs; SetScalingGain flips one only when its
    // signal is to be inverted.
    SelectChoice(stage, CamKind::SumDiff, "in1", "Inverting");
    SelectChoice(stage, CamKind::SumDiff, "in2", "Non-inverting");
    // AddLevelShift takes the first of inputs 3 and 4 that reads "Off", so both have to be
    // released before new shifts are added.
    SelectChoice(stage, CamKind::SumDiff, "in3", "Off");
    SelectChoice(stage, CamKind::SumDiff, "in4", "Off");
    Parameter(stage, CamKind::SumDiff, "G2").SetValue(1.0);
    Parameter(stage, CamKind::SumDiff, "G1").SetValue(1.0);
    state.PvInverted = state.SpInverted = false;

    ScalingResult pvr, spr;
    if (pv.Enabled == 1) {
        if (!CheckScalingRanges("PV", pv.RangeMin, pv.RangeMax, pv.ScaleMin, pv.ScaleMax))
            return;
        state.PvInverted = pv.Invert != 0;
        pvr = SetScalingGain("PV", pv.Invert, pv.RangeMin, pv.RangeMax, pv.ScaleMin, pv.ScaleMax,
                             stage);
        // A shift has to enter the stage with the same sign as the signal it moves. AddLevelShift
        // maps a positive shift to "Inverting" and a negative one to "Non-inverting", so for a PV
        // on its normal non-inverting input a shift of 1.5 becomes -1.5.
        if (pv.Invert == 0)
            pvr.Shift = -pvr.Shift;
        pvMin = pvr.RealizedMin;
        pvMax = pvr.RealizedMax;
    }
    // An internal set point has no input range to scale, so its scaling counts as off whatever the
    // document says.
    const int spEnabled = spInternal == 1 ? 0 : sp.Enabled;
    if (spEnabled == 1) {
        if (!CheckScalingRanges("SP", sp.RangeMin, sp.RangeMax, sp.ScaleMin, sp.ScaleMax))
            return;
        state.SpInverted = sp.Invert != 0;
        spr = SetScalingGain("SP", sp.Invert, sp.RangeMin, sp.RangeMax, sp.ScaleMin, sp.ScaleMax,
                             stage);
        // The condition is the opposite of the PV's because input 1 is inverting in the base
        // state: here the inverted signal is the one that needs the sign turned.
        if (sp.Invert != 0)
            spr.Shift = -spr.Shift;
        spMin = spr.RealizedMin;
        spMax = spr.RealizedMax;
    }

    // Without a span there is no gain to work with, and without a shift SetScalingGain has already
    // supplied the realised range.
    const auto shiftable = [](int enabled, const ScalingResult& r) {
        return enabled == 1 && r.Shift != 0 && r.ChipSpan != 0 && r.InSpan != 0;
    };
    if (shiftable(pv.Enabled, pvr) || shiftable(spEnabled, spr)) {
        // Half the width of the realised range, which is later laid around the shifted middle. A
        // realised gain of 0.5 on a span of 4 gives 1, so the range runs from the middle minus 1
        // to the middle plus 1.
        const double h = pvr.RealizedGain * pvr.InSpan * 0.5;
        const double k = spr.RealizedGain * spr.InSpan * 0.5;
        double r = 0;
        bool combined = false;
        // Both shifts already carry the sign convention of the stage, so one source can supply
        // their sum: 0.9 and -0.3 need a single shift of 0.6. Shifts of 0.6 and -0.6 cancel, and
        // AddLevelShift then reports success without adding a source.
        if (pvr.Shift != 0 && spr.Shift != 0 &&
            AddLevelShift(chip, stage, spr.Shift + pvr.Shift, "PV and SP Level Shift", r)) {
            // This undoes the sign change made above, so that p is again the movement of the PV's
            // own middle. The requested shifts are used here, because only their sum was realised
            // and it cannot be divided between the two.
            const double p = pvr.Shift * (pv.Invert == 1 ? 1 : -1);
            const double q = spr.Shift * (sp.Invert == 1 ? -1 : 1);
            pvMin = pvr.InMid + p - h;
            pvMax = pvr.InMid + p + h;
            spMin = spr.InMid + q - k;
            spMax = spr.InMid + q + k;
            combined = true;
        }
        // A combined shift that had to be clamped: separate shifts on the inputs left.
        if (!combined && pvr.Shift != 0) {
            AddLevelShift(chip, stage, pvr.Shift, "PV Level Shift", r);
            // Here r is the realised shift in the sign of the stage. For a PV that is not
            // inverted, a wanted 1.5 went in as -1.5, and subtracting it moves the middle up by
            // 1.5. A refused shift gives 0, which leaves the middle at InMid.
            const double mid = pvr.InMid + r * (pv.Invert != 0 ? 1 : -1);
            pvMin = mid - h;
            pvMax = mid + h;
        }
        if (!combined && spr.Shift != 0) {
            AddLevelShift(chip, stage, spr.Shift, "SP Level Shift", r);
            const double mid = spr.InMid + r * (sp.Invert == 1 ? -1 : 1);
            spMin = mid - k;
            spMax = mid + k;
        }
    }

    RealizedValues& v = Values();
    // The rounded ranges go both to the realised values and back into the document's scaling
    // settings.
    v.PvRealizedMin = pv.RealizedMin = RoundToThreeDigits(pvMin);
    v.PvRealizedMax = pv.RealizedMax = RoundToThreeDigits(pvMax);
    v.SpRealizedMin = sp.RealizedMin = RoundToThreeDigits(spMin);
    v.SpRealizedMax = sp.RealizedMax = RoundToThreeDigits(spMax);
    // The document receives the effective flag, so with an internal set point the SP scaling is
    // passed back as off.
    sp.Enabled = spEnabled;
    Doc().SetPvScaling(pv);
    Doc().SetSpScaling(sp);
    // What is remembered here is exactly what the test at the top compares on the next run.
    state.ScalingSum = sum;
    state.SetPointInternal = spInternal;
    state.SetPointVoltage = spVoltage;
    state.Applied = true;
}

// Shows at most one message, for the first rule broken: an input range of -5 to 2 is reported by
// its minimum even if the chip range is wrong too. The limits of -4 and 4 themselves are accepted.
// Testing one end of each range is enough, because the minimum must also lie below the maximum.
bool PidSynthesis::CheckScalingRanges(const std::string& l, double inMin, double inMax,
                                      double chipMin, double chipMax) {
    std::string text;
    if (inMin < -4.0)
        text = "Please input a value for " + l +
               " Input Range Min that is equal to -4.0V or greater, but less than " + l +
               " Input Range Max.";
    else if (inMax > 4.0)
        text = "Please input a value for " + l +
               " Input Range Max that is equal to 4.0V or less, but greater than " + l +
               " Input Range Min.";
    else if (!(inMin < inMax)) // also a NaN: no range
        text = "Please input values for " + l + " Input Range Min and Max such that " + l +
               " Input Range Min is less than " + l + " Input Range Max.";
    else if (chipMin < -4.0)
        text = "Please input a value for " + l +
               " Requested Chip Range Min that is equal to -4.0V or greater, but less than " + l +
               " Requested Chip Range Max.";
    else if (chipMax > 4.0)
        text = "Please input a value for " + l +
               " Requested Chip Range Max that is equal to 4.0V or less, but greater than " + l +
               " Requested Chip Range Min.";
    else if (!(chipMin < chipMax))
        text = "Please input values for " + l + " Requested Chip Range Min and Max such that " + l +
               " Requested Chip Range Min is less than " + l + " Requested Chip Range Max.";
    if (text.empty())
        return true;
    Tell(text);
    return false;
}

// Sets direction and gain of one signal input, input 2 with G2 for the label "PV" and input 1 with
// G1 for any other label. It only computes the shift and leaves adding it to ApplyInputScaling,
// which may combine the two.
PidSynthesis::ScalingResult PidSynthesis::SetScalingGain(const std::string& label, int invert,
                                                         double inMin, double inMax, double chipMin,
                                                         double chipMax, const Kd20Object& stage) {
    const ScalingQuantities q = ComputeScaling(inMin, inMax, chipMin, chipMax);
    ScalingResult r;
    r.InSpan = q.InSpan;
    r.InMid = q.InMid;
    r.ChipSpan = q.ChipSpan;
    r.ChipMid = q.ChipMid;
    // Returning here leaves the direction and the gain of 1 from the base state.
    if (q.InSpan == 0 || q.ChipSpan == 0)
        return r;
    const bool pv = label == "PV";
    if (invert == 1)
        SelectChoice(stage, CamKind::SumDiff, pv ? "in2" : "in1",
                     pv ? "Inverting" : "Non-inverting");
    const std::string name = pv ? "G2" : "G1";
    const CamParameter gain = Parameter(stage, CamKind::SumDiff, name);
    const double v = ClampToLimits(q.Gain, gain.LowerLimit(), gain.UpperLimit());
    // A limit of 0 cannot carry the gain: it is refused (the gain of 1 stays).
    if (v != 0)
        gain.SetValue(v);
    // The chip can realise only certain gains, so the ranges shown to the user are worked out from
    // the value read back and not from the requested one.
    r.RealizedGain = gain.Realized();
    if (RealisedTooFar(v, r.RealizedGain, false))
        Tell("A problem has been encountered setting the scaling gain on " + name + kAdjust);
    r.Shift = q.Shift;
    // With no shift the range stays centred on InMid: InMid 0, InSpan 4 and a realised gain of 0.5
    // give -1 to 1. With a shift the middle is not known yet, so ApplyInputScaling fills in the
    // range.
    if (r.Shift == 0) {
        r.RealizedMin = q.InMid - r.RealizedGain * q.InSpan * 0.5;
        r.RealizedMax = r.RealizedGain * q.InSpan * 0.5 + q.InMid;
    }
    return r;
}

// Adds a shift through a free input of the stage. The result is true only when the requested gain
// lay within the limits; a clamped shift is still wired but returns false, and realizedShift then
// tells how much was reached.
bool PidSynthesis::AddLevelShift(const Kd20Object& chip, const Kd20Object& stage, double shift,
                                 const std::string& name, double& realizedShift) {
    if (shift == 0)
        return true;
    std::string n;
    // The option itself records which inputs are taken, so no separate count is kept; a second
    // call finds input 3 in use and moves on to 4.
    if (IsChoiceSelected(stage, CamKind::SumDiff, "in3", "Off"))
        n = "3";
    else if (IsChoiceSelected(stage, CamKind::SumDiff, "in4", "Off"))
        n = "4";
    else {
        Tell("There are no inputs available on the error stage for input level shifters");
        return false;
    }
    // The gain carries only the size of the shift. Its sign lies in the direction of the input and
    // is put back when the realised shift is computed.
    const double s = shift > 0 ? 1.0 : -1.0;
    SelectChoice(stage, CamKind::SumDiff, "in" + n, shift > 0 ? "Inverting" : "Non-inverting");
    const double target = LevelShiftGain(shift);
    const CamParameter gain = Parameter(stage, CamKind::SumDiff, "G" + n);
    const double lo = gain.LowerLimit(), hi = gain.UpperLimit();
    const double v = ClampToLimits(target, lo, hi);
    // Judged on the target before clamping, since the clamped value lies within the limits and
    // would hide the difference.
    const bool asRequested = lo <= target && target <= hi;
    double realized = 0;
    if (v != 0) { // a limit of 0 cannot carry the shift: refused like a gain too far off
        gain.SetValue(v);
        realized = gain.Realized();
        // The source is a 3 V reference, so a realised gain of 0.5 stands for 1.5 V; with s at -1
        // the result is -1.5.
        realizedShift = realized * s * 3.0;
    }
    if (RealisedTooFar(v, realized, true)) {
        Tell(std::string("A problem has been encountered setting an input level shift, so a "
                         "value of 0.0 is being used") +
             (asRequested ? "." : "") + kAdjust);
        realizedShift = 0.0;
        return false;
    }
    AddLevelShiftSource(chip, stage, name, n);
    return asRequested;
}

// Takes the first of two slots whose GUID is empty and wires a Voltage CAM to the given input.
// Each slot has its own position on the chip, so two sources are not asked for at the same place.
bool PidSynthesis::AddLevelShiftSource(const Kd20Object& chip, const Kd20Object& stage,
                                       const std::string& name, const std::string& input) {
    const Kd20Object contact = Contact(stage, CamKind::SumDiff, "Input" + input);
    std::string* guid = nullptr;
    double x = 0, y = 0;
    if (Guids().FirstLevelShift.empty()) {
        guid = &Guids().FirstLevelShift;
        x = 4.5;
        y = 6.2;
    } else if (Guids().SecondLevelShift.empty()) {
        guid = &Guids().SecondLevelShift;
        x = 2.5;
        y = 10.5;
    } else {
        Tell("There is a problem implementing a VS for input level shift");
        return false;
    }
    // The GUID is passed by reference and receives the tag of the new CAM, which marks the slot as
    // taken for the next call.
    const Kd20Object source =
        FindOrCreateCam(chip.Ref("IChip", "Cams"), *guid, name, CamKind::Voltage, x, y, true);
    ConnectContacts(Contact(source, CamKind::Voltage, "Out"), contact, "n1", true);
    return true;
}

// One GUID serves both kinds of set point, a Voltage CAM or an input cell. The kind wanted now is
// looked for first and the other kind second, so that a change of mode is noticed and the old
// source put away. It has to run after ApplyInputScaling, which resets input 1 and G1.
Kd20Object PidSynthesis::PrepareSetPoint(const Kd20Object& chip, const Kd20Object& stage) {
    const bool internal = Doc().GetSetPointInternal() == 1;
    std::string& guid = Guids().SetPointSource;
    Kd20Object cam, cell;
    if (!guid.empty()) {
        if (internal) {
            cam = FindCamByGuid(chip, guid);
            if (cam.IsNull())
                cell = FindIOCellByGuid(chip, guid);
        } else {
            cell = FindIOCellByGuid(chip, guid);
            if (cell.IsNull())
                cam = FindCamByGuid(chip, guid);
        }
    }
    if (internal) {
        if (!cell.IsNull()) // the external set point of an earlier run
            Contact(cell, CamKind::InputCell, "Out").Call("IContact", "Disconnect");
        // After a change of mode the GUID still holds the tag of the input cell. No CAM carries
        // it, so FindOrCreateCam clears it and stores the tag of the CAM it creates.
        const Kd20Object source = FindOrCreateCam(chip.Ref("IChip", "Cams"), guid, "SP",
                                                  CamKind::Voltage, 4.3, 15.9, true);
        if (source.IsNull())
            return {};
        const OffsetGain g = SetPointGain(Doc().GetSetPointVoltage());
        SelectChoice(stage, CamKind::SumDiff, "in1",
                     g.NonInverting ? "Non-inverting" : "Inverting");
        Parameter(stage, CamKind::SumDiff, "G1").SetValue(g.Gain);
        return source;
    }
    if (!cam.IsNull()) // the internal set point of an earlier run
        cam.Call("ICam", "Delete");
    // If the GUID still names the deleted CAM, ClaimSetPointCell finds no cell for it and clears
    // it before claiming one.
    if (cell.IsNull())
        cell = ClaimSetPointCell(chip);
    // No cell: the chip was restored and the error stage is gone.
    if (cell.IsNull())
        return {};
    // An internal set point may have left input 1 in the other direction, so the direction chosen
    // by the scaling is selected again.
    SelectChoice(stage, CamKind::SumDiff, "in1",
                 builder_.Scaling().SpInverted ? "Non-inverting" : "Inverting");
    return cell;
}

Kd20Object PidSynthesis::ClaimSetPointCell(const Kd20Object& chip) {
    std::string& guid = Guids().SetPointSource;
    if (!guid.empty()) {
        if (Kd20Object cell = FindIOCellByGuid(chip, guid); !cell.IsNull())
            return cell;
        guid.clear();
    }
    // The order starts with InputCell4 and ends with InputCell3, while the PV starts with
    // InputCell3 and ends with InputCell4, so the two compete only when other cells are taken.
    for (const char* name : {"InputCell4", "InputCell2", "InputCell1", "InputCell3"})
        if (Kd20Object cell = ClaimFreeIOCell(chip, name, "Out", guid); !cell.IsNull())
            return cell;
    ReportFailureAndRestore("KorvanePID could not find an available input cell for the set point.\n"
                            "The PID controller cannot be implemented in the selected chip.");
    return {};
}

// Returns the cell of the PV, from the cache, by its tag or newly claimed, and selects the
// direction of input 2. A null result means that the chip has been restored and the build cannot
// go on.
Kd20Object PidSynthesis::PreparePvInput(const Kd20Object& chip, const Kd20Object& stage) {
    std::string& guid = Guids().PvInputCell;
    if (!CheckPvCell() && !guid.empty()) {
        cache_.PvCell = FindIOCellByGuid(chip, guid);
        if (cache_.PvCell.IsNull())
            guid.clear();
    }
    if (cache_.PvCell.IsNull()) {
        for (const char* name : {"InputCell3", "InputCell2", "InputCell1", "InputCell4"}) {
            // ClaimFreeIOCell overwrites the GUID for each free cell it returns, even one that is
            // then turned down, which is why the tag can be compared on the next line.
            const Kd20Object cell = ClaimFreeIOCell(chip, name, "Out", guid);
            // The set-point cell is not wired yet on a first build: not this one.
            if (!cell.IsNull() && guid != Guids().SetPointSource) {
                cache_.PvCell = cell;
                break;
            }
        }
        if (cache_.PvCell.IsNull()) {
            guid.clear(); // it may hold the set-point cell's tag now
            ReportFailureAndRestore("KorvanePID could not find an available input cell for the "
                                    "PV.\nThe PID controller cannot be implemented in the "
                                    "selected chip.");
            return {};
        }
    }
    // Only the usual "Non-inverting" choice is cached; the inverted case looks up its choice each
    // time.
    if (!IsOptionChoiceAlive(cache_.ErrorStageIn2))
        cache_.ErrorStageIn2 = OptionChoice(stage, CamKind::SumDiff, "in2", "Non-inverting");
    if (!builder_.Scaling().PvInverted)
        cache_.ErrorStageIn2.Set("ICamOptionChoice", "Selected", true);
    else
        SelectChoice(stage, CamKind::SumDiff, "in2", "Inverting");
    return cache_.PvCell;
}
