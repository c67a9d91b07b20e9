// The synthesis of the PID design into a circuit on the target chip of the
// linked KD20 circuit. It does not build from scratch: every object it makes
// carries its "KorvanePID_Guid" tag, the builder remembers each element's tag,
// and every run finds the elements again (through the cache first), updates
// their options and parameters, creates what is missing and deletes what the
// design no longer needs. Rebuild is the only entry; the program installs the
// synthesis into PidCircuitBuilder (SetSynthesis) with a host over its link.
//
// The steps of a build, in order (each that yields nothing ends the build;
// nothing is deleted then): the target chip; its clocks; the output cell; the
// summing stage; the error stage with its input scaling and level shifts; the
// integrator, derivative stage and offset source; the output stage (hold or
// output filter, the one dropped first); the set-point source; the PV cell;
// the wires of the output path, of the error stage to the branches, of the
// branches to the summing stage; the gains; the input wires; the observers;
// with continuous download, the download of the chip.
//
// The summing stage, the branches and the output stage are the Stages hooks
// (installed by their own files); a step whose hook is not installed builds
// nothing and the build goes on without that element.
#pragma once

#include "pidtool/synthesis/PidPrimitives.h"

#include <functional>

// The kind of the summing stage the document asks for: "SumDiff", or
// "GainHalf" for a P controller without offset compensation.
CamKind SummingStageKind(const CPIDDoc& doc);
// The kind of the output filter of a filter type: 0 bilinear, else biquad.
CamKind OutputFilterKind(int filterType);

// The summing-stage inputs the branches were connected to (0: no branch).
struct SummingInputs {
    int P = 0, I = 0, D = 0, Offset = 0;
};

class PidSynthesis;

// The stages built in other files. A Prepare hook returns its element, or a
// null object when the design does not need it (or when it gave up; then the
// driver ends the build where the element is required).
struct PidStages {
    using Prepare = std::function<Kd20Object(PidSynthesis&, const Kd20Object& chip)>;
    Prepare PrepareOutputCell;      // always required
    Prepare PrepareSummingStage;    // always required
    Prepare PrepareIntegrator;      // required for PI and PID
    Prepare PrepareDerivativeStage; // required for PD and PID
    Prepare PrepareOffsetSource;    // required with an offset compensation
    Prepare PrepareHold;            // the output stage without output filter
    Prepare PrepareOutputFilter;    // the output stage with one
    // Wires the branches to the summing stage; false ends the build.
    std::function<bool(PidSynthesis&, const Kd20Object& errorStage, const Kd20Object& integrator,
                       const Kd20Object& derivativeStage, const Kd20Object& offsetSource,
                       const Kd20Object& summingStage, SummingInputs& inputs)>
        ConnectSummingInputs;
    std::function<void(PidSynthesis&, const Kd20Object& integrator,
                       const Kd20Object& derivativeStage, const Kd20Object& summingStage,
                       const SummingInputs& inputs)>
        SetPidGains;
};

class PidSynthesis : public PidPrimitives, public CircuitSynthesis {
public:
    PidSynthesis(SynthesisHost& host, PidCircuitBuilder& builder) : PidPrimitives(host, builder) {}

    PidStages& Stages() { return stages_; }

    // CircuitSynthesis: Rebuild reports every failure of the build itself
    // ("Problem communicating with KorvaneDesigner2:", or the resource text and
    // the restore); TargetChipType never shows anything.
    void Rebuild(PidCircuitBuilder& builder, CPIDDoc& doc) override;
    int TargetChipType(PidCircuitBuilder& builder) override;
    void ReleaseAll() override { cache_.ReleaseAll(); }

    // The synthesis proper; KD20 failures propagate as Kd20Error.
    void BuildCircuit();
    // The target chip by the builder's tag (the cached one when it still bears
    // it); with interactive, a missing target is reported to the user.
    Kd20Object GetTargetChip(bool interactive);
    // Shows the message and deletes what the synthesis built on the chip
    // (the IO cells and the set-point source stay), then runs the circuit options.
    void ReportFailureAndRestore(const std::string& message);

    // Reuse checks: the cached element still bears its tag. A failure empties
    // the slot and the slots that depend on it.
    bool CheckTargetChip();
    bool CheckOutputCell();
    bool CheckSummingStage();
    bool CheckErrorStage();
    bool CheckIntegrator();
    bool CheckDerivativeStage();
    bool CheckOffsetSource();
    bool CheckHold();
    bool CheckOutputFilter();
    bool CheckPvCell();

    // The pattern of the optional elements: the cached CAM in slot when it
    // passes check, else the CAM of guid (created when needed); present but not
    // needed, it is deleted, guid emptied and the slot released: null.
    Kd20Object PrepareOptionalCam(const Kd20Object& chip, Kd20Object& slot, bool cachedValid,
                                  std::string& guid, bool needed, const std::string& base,
                                  CamKind kind, double posX, double posY);

    // The input side (error stage, set point, PV cell, scaling).
    Kd20Object PrepareErrorStage(const Kd20Object& chip);
    void ApplyInputScaling(const Kd20Object& chip, const Kd20Object& errorStage);
    bool CheckScalingRanges(const std::string& label, double inMin, double inMax, double chipMin,
                            double chipMax);
    struct ScalingResult {
        double InSpan = 0, InMid = 0, ChipSpan = 0, ChipMid = 0;
        double RealizedGain = 0, RealizedMin = 0, RealizedMax = 0, Shift = 0;
    };
    ScalingResult SetScalingGain(const std::string& label, int invert, double inMin, double inMax,
                                 double chipMin, double chipMax, const Kd20Object& errorStage);
    bool AddLevelShift(const Kd20Object& chip, const Kd20Object& errorStage, double shift,
                       const std::string& name, double& realizedShift);
    bool AddLevelShiftSource(const Kd20Object& chip, const Kd20Object& errorStage,
                             const std::string& name, const std::string& input);
    Kd20Object PrepareSetPoint(const Kd20Object& chip, const Kd20Object& errorStage);
    Kd20Object ClaimSetPointCell(const Kd20Object& chip);
    Kd20Object PreparePvInput(const Kd20Object& chip, const Kd20Object& errorStage);

    // The texts the build shows.
    static const char* NotEnoughResourcesText();
    static const char* RestoreTrailer();

private:
    bool Bears(const Kd20Object& object, const QString& iface, const std::string& guid);
    PidStages stages_;
};
