// The builder of the PID controller circuit in KD20: one per process. This is
// the half that does not talk to KD20: the values the built circuit realises
// (RealizedValues), the observers told after every build (CircuitObserver),
// the target chip's identifier and type, and the realisable limits of the PID
// constants computed from them. Building the controller as CAMs needs KD20's
// automation service; until a synthesis is installed (SetSynthesis), Rebuild
// builds nothing and the target chip type stays -1 (no target chip).
#pragma once

#include "pidtool/PIDDoc.h"

#include <functional>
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

// "%.3g": the text of a realised value or limit.
std::string FormatConstant(double value);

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
    PidSavedGuids& Guids() { return guids_; }

    const std::string& TargetChipGuid() const { return guids_.TargetChip; }
    void SetTargetChipGuid(const std::string& guid) { guids_.TargetChip = guid; }
    // The KdChipType of the target chip; -1 without one (or without KD20).
    int TargetChipType() const { return targetChipType_; }

    // Back to the state in which nothing is built: every GUID text empty
    // (the target chip's too), realised ranges at -3.3 .. 3.3, the target
    // chip type -1.
    void Reset();

    // Rebuilds the controller for the document with the installed synthesis
    // (which builds in KD20 and gives the target chip type) and then tells
    // the observers. Without a synthesis nothing is built and nobody is told.
    using Synthesis = std::function<int(PidCircuitBuilder&, CPIDDoc&)>;
    void SetSynthesis(Synthesis synthesis) { synthesis_ = std::move(synthesis); }
    bool HasSynthesis() const { return static_cast<bool>(synthesis_); }
    void Rebuild(CPIDDoc& doc);

private:
    PidCircuitBuilder() = default;

    std::vector<CircuitObserver*> observers_;
    RealizedValues values_;
    PidSavedGuids guids_;
    int targetChipType_ = -1;
    Synthesis synthesis_;
    bool notifying_ = false;
};
