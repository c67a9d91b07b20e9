// The builder of the PID controller circuit in KD20: one per process. This is
// the half that does not talk to KD20: the values the built circuit realises
// (RealizedValues), the observers told after every build (CircuitObserver),
// the GUID texts of the built objects, the state of the input scaling step,
// and the realisable limits of the PID constants computed from them. Building
// the controller as CAMs is the installed CircuitSynthesis (the program
// installs pidtool/synthesis/'s PidSynthesis over its link to KD20); without
// one, Rebuild builds nothing and the target chip type is -1 (no target chip).
#pragma once

#include "pidtool/PIDDoc.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The realised values of the last build (limits and values of the CAM
// parameters the PID constants are split over), all 0 before the first build.
struct RealizedValues {
    double IntegratorKLow = 0, IntegratorKHigh = 0, IntegratorKRealized = 0;
    double IntegralSumGLow = 0, IntegralSumGHigh = 0, IntegralSumGRealized = 0;
    double DerivativeStageGLow = 0, DerivativeStageGHigh = 0, DerivativeStageGRealized = 0;
    double DerivativeSumGLow = 0, DerivativeSumGHigh = 0, DerivativeSumGRealized = 0;
    double ProportionalSumGLow = 0, ProportionalSumGHigh = 0, ProportionalSumGRealized = 0;
    double RealizedClock = 0; // kHz
    // The realised input ranges (V); Reset sets them to -3.3, 3.3.
    double PvRealizedMin = -3.3, PvRealizedMax = 3.3;
    double SpRealizedMin = -3.3, SpRealizedMax = 3.3;
};

// Told at the end of every build that the realised values changed. An
// observer removes itself in its destructor (RemoveObserver), so the builder
// never calls one that is gone.
class CircuitObserver {
public:
    virtual ~CircuitObserver() = default;
    virtual void OnCircuitChanged() = 0;
};

// The realisable limits of the PID constants (P none, I in 1/us, D in ms) for
// a controller type (0 P, 1 PI, 2 PD, 3 PID) from the realised values.
struct PidLimits {
    double PMin = 0, PMax = 0, P = 0;
    double IMin = 0, IMax = 0, I = 0;
    double DMin = 0, DMax = 0, D = 0;
};
PidLimits ComputeLimits(const RealizedValues& values, int controllerType);

// The signal path clock the controller obtained (kHz): the realised clock of the
// last build, which on a chip whose other CAMs keep its clocks is the divided
// clock the controller shares with them; the document's realised clock before
// the first build.
double ObtainedSignalPathClock(const RealizedValues& values, const CPIDDoc& doc);

// "%.3g": the text of a realised value or limit.
std::string FormatConstant(double value);

// What the input scaling step remembers between builds: the sum of the
// scaling settings it last applied, the set-point fields it applied them with
// (a switch between internal and external set point applies them again), the
// two inversions, and whether it applied them at all since the last Reset (the
// default design's settings sum to 0, the value after a Reset).
struct ScalingState {
    double ScalingSum = 0;
    bool PvInverted = false;
    bool SpInverted = false;
    bool Applied = false;
    int SetPointInternal = 0;
    double SetPointVoltage = 0;
};

class PidCircuitBuilder;

// The synthesis proper (installed by the program): builds or updates the
// controller in KD20 and tells the builder's observers after a successful
// build; answers the target chip's KdChipType (-1: none); drops every cached
// reference to KD20's objects (Reset).
class CircuitSynthesis {
public:
    virtual ~CircuitSynthesis() = default;
    virtual void Rebuild(PidCircuitBuilder& builder, CPIDDoc& doc) = 0;
    virtual int TargetChipType(PidCircuitBuilder& builder) = 0;
    virtual void ReleaseAll() = 0;
};

class PidCircuitBuilder {
public:
    static PidCircuitBuilder& Instance();
    // Deletes the process's builder (at exit, and by tests); the next
    // Instance() makes a new one.
    static void Destroy();

    // Adds an observer once; removing one that is not registered does nothing.
    // Removal during a notification is safe: a removed observer is not called.
    void AddObserver(CircuitObserver* observer);
    void RemoveObserver(CircuitObserver* observer);
    std::size_t ObserverCount() const { return observers_.size(); }
    void NotifyObservers();

    RealizedValues& Values() { return values_; }
    const RealizedValues& Values() const { return values_; }
    // The thirteen GUID texts (empty: not built yet); the document saves them.
    PidSavedGuids& Guids() { return guids_; }
    ScalingState& Scaling() { return scaling_; }

    const std::string& TargetChipGuid() const { return guids_.TargetChip; }
    void SetTargetChipGuid(const std::string& guid) { guids_.TargetChip = guid; }
    // The KdChipType of the target chip, asked of the synthesis; -1 without
    // one (or without KD20).
    int TargetChipType();

    // Back to the state in which nothing is built: every GUID text empty
    // (the target chip's too), realised ranges at -3.3 .. 3.3, the scaling
    // state cleared (the next build applies the scaling), every cached KD20
    // reference released. The proportional realised values survive (the
    // first build after the program starts runs without limiting the
    // constants, later ones with).
    void Reset();

    // Rebuilds the controller for the document with the installed synthesis.
    // Without a synthesis nothing is built and nobody is told.
    void SetSynthesis(std::unique_ptr<CircuitSynthesis> synthesis);
    // A synthesis as a function (tests): it returns the target chip type, and
    // the observers are told after every run.
    using Synthesis = std::function<int(PidCircuitBuilder&, CPIDDoc&)>;
    void SetSynthesis(Synthesis synthesis);
    bool HasSynthesis() const { return static_cast<bool>(synthesis_); }
    CircuitSynthesis* InstalledSynthesis() const { return synthesis_.get(); }
    void Rebuild(CPIDDoc& doc);

private:
    PidCircuitBuilder() = default;

    std::vector<CircuitObserver*> observers_;
    RealizedValues values_;
    PidSavedGuids guids_;
    ScalingState scaling_;
    std::unique_ptr<CircuitSynthesis> synthesis_;
    bool notifying_ = false;
};
