#include "pidtool/PidCircuitBuilder.h"

#include "foundation/CFormat.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
std::unique_ptr<PidCircuitBuilder>& BuilderSlot() {
    static std::unique_ptr<PidCircuitBuilder> builder;
    return builder;
}

// The proportional gain's share for types P and PI, less the derivative
// path's share for PD and PID (never below 0); 0 for an unknown type.
double ProportionalPart(double sumGain, double derivativeShare, int type) {
    if (type == 0 || type == 1)
        return sumGain;
    if (type == 2 || type == 3)
        return std::max(0.0, sumGain - derivativeShare);
    return 0.0;
}
} // namespace

double ObtainedSignalPathClock(const RealizedValues& values, const CPIDDoc& doc) {
    return values.RealizedClock > 0 ? values.RealizedClock : doc.RealizedSignalPathClock();
}

PidLimits ComputeLimits(const RealizedValues& v, int type) {
    PidLimits l;
    const double dp = v.DerivativeSumGRealized * v.DerivativeStageGRealized;
    const double clk = v.RealizedClock;
    l.PMax = ProportionalPart(v.ProportionalSumGHigh, dp, type);
    l.PMin = ProportionalPart(v.ProportionalSumGLow, dp, type);
    l.P = ProportionalPart(v.ProportionalSumGRealized, dp, type);
    l.IMax = v.IntegralSumGHigh * v.IntegratorKHigh;
    l.IMin = v.IntegralSumGLow * v.IntegratorKLow;
    l.I = v.IntegralSumGRealized * v.IntegratorKRealized;
    // With a zero clock, as before the first build, the three D values stay 0 instead of being
    // divided by it.
    if (clk != 0.0) {
        l.D = dp / clk;
        // P must be computed before this, because the derivative path may only use the summing
        // gain that P leaves. For type 3 with a realised sum of 3 and dp of 1, P is 2; a highest
        // sum of 5 leaves 3, so a derivative product of 8 is cut to 3, and at clock 100 DMax is
        // 0.03.
        l.DMax =
            std::min(v.DerivativeSumGHigh * v.DerivativeStageGHigh, v.ProportionalSumGHigh - l.P) /
            clk;
        l.DMin =
            std::max(v.DerivativeSumGLow * v.DerivativeStageGLow, v.ProportionalSumGLow - l.P) /
            clk;
    }
    return l;
}

std::string FormatConstant(double value) {
    return CFormat("%.3g", value);
}

PidCircuitBuilder& PidCircuitBuilder::Instance() {
    auto& slot = BuilderSlot();
    if (!slot)
        slot.reset(new PidCircuitBuilder);
    return *slot;
}

void PidCircuitBuilder::Destroy() {
    BuilderSlot().reset();
}

void PidCircuitBuilder::AddObserver(CircuitObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void PidCircuitBuilder::RemoveObserver(CircuitObserver* observer) {
    const auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it == observers_.end())
        return;
    // Erasing here would shift later observers down and make the running loop skip one.
    if (notifying_)
        *it = nullptr; // NotifyObservers compacts the list when it is done
    else
        observers_.erase(it);
}

void PidCircuitBuilder::NotifyObservers() {
    if (notifying_)
        return; // an observer's reaction rebuilt: the outer round tells everyone
    notifying_ = true;
    // Indexing with a fresh size check stays valid when a callback adds an observer and the vector
    // reallocates; the newcomer is called in the same round.
    for (std::size_t i = 0; i < observers_.size(); ++i)
        if (CircuitObserver* o = observers_[i])
            o->OnCircuitChanged();
    notifying_ = false;
    std::erase(observers_, nullptr);
}

void PidCircuitBuilder::Reset() {
    guids_ = PidSavedGuids{};
    // Only the input ranges go back to defaults; gains and the realised clock keep the last
    // build's values.
    values_.PvRealizedMin = values_.SpRealizedMin = -3.3;
    values_.PvRealizedMax = values_.SpRealizedMax = 3.3;
    scaling_ = ScalingState{};
    if (synthesis_)
        synthesis_->ReleaseAll();
}

namespace {
// A synthesis given as a function: its result is the target chip type.
class FunctionSynthesis : public CircuitSynthesis {
public:
    explicit FunctionSynthesis(PidCircuitBuilder::Synthesis f) : f_(std::move(f)) {}
    void Rebuild(PidCircuitBuilder& builder, CPIDDoc& doc) override {
        // Stored before notifying, so an observer that asks for the chip type gets the new one.
        type_ = f_(builder, doc);
        builder.NotifyObservers();
    }
    int TargetChipType(PidCircuitBuilder&) override { return type_; }
    void ReleaseAll() override { type_ = -1; }

private:
    PidCircuitBuilder::Synthesis f_;
    int type_ = -1;
};
} // namespace

void PidCircuitBuilder::SetSynthesis(std::unique_ptr<CircuitSynthesis> synthesis) {
    synthesis_ = std::move(synthesis);
}

void PidCircuitBuilder::SetSynthesis(Synthesis synthesis) {
    // An empty function removes the synthesis, since calling it in Rebuild would throw
    // std::bad_function_call.
    if (synthesis)
        synthesis_ = std::make_unique<FunctionSynthesis>(std::move(synthesis));
    else
        synthesis_.reset();
}

int PidCircuitBuilder::TargetChipType() {
    return synthesis_ ? synthesis_->TargetChipType(*this) : -1;
}

void PidCircuitBuilder::Rebuild(CPIDDoc& doc) {
    if (synthesis_)
        synthesis_->Rebuild(*this, doc);
}
