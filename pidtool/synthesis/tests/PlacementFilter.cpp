/*
 * Drives the filter tool's single shared link from a test. Attaching points that link at a process
 * and at a feedback object that collects its messages; sending then designs a filter and builds it
 * through the same link, so it belongs between attach and detach.
 */
#include "pidtool/synthesis/tests/PlacementFilter.h"

#include "filtertool/link/DesignerLink.h"
#include "filtertool/link/FilterBuild.h"
#include "filtertool/link/FilterInstances.h"

namespace placementtest {

namespace {

struct Feedback : kfilter::LinkFeedback {
    std::vector<std::string>* shown = nullptr;
    void ShowError(const std::string& text) override { shown->push_back(text); }
    void ShowWarning(const std::string& text) override { shown->push_back(text); }
    void BringToFront() override {}
};

Feedback& TheFeedback() {
    static Feedback feedback;
    return feedback;
}

} // namespace

bool AttachFilterLink(long long processId, std::vector<std::string>* shown) {
    kfilter::DesignerLink& link = kfilter::DesignerLink::Instance();
    // Set before the link gets the feedback, because both Show methods dereference this pointer
    // unchecked; the caller's vector must live until the detach.
    TheFeedback().shown = shown;
    link.SetFeedback(&TheFeedback());
    link.SetProcessId(int(processId));
    link.Attach();
    return link.IsLinked();
}

void DetachFilterLink() {
    kfilter::DesignerLink::Instance().Clear();
    // Dropped last, so a message raised while clearing still has a receiver.
    kfilter::DesignerLink::Instance().SetFeedback(nullptr);
}

FilterBuilt SendThreeSectionLowPass(const Kd20Object& chip) {
    FilterInstance instance;
    instance.filter.SetApproximationType(0);
    FilterBuilt built;
    // A refused design returns both counts as 0.
    if (!instance.filter.SetLowPass(1000, 1, 2200, 30) || !instance.filter.Design())
        return built;
    CamPtrArray designed;
    designed.FromTransferFunction(instance.filter.GetTransferFunction());
    built.sections = designed.GetSize();
    // The list starts with this chip's tag alone, so a final size of 1 means the build added no
    // chip.
    instance.chipGuids = {
        kfilter::GetOrCreateFilterGuid(chip.Ref("IChip", "CustomProperties"), true)};
    instance.realisedCams.MergeFrom(designed);
    instance.realisedCams.NameCams(instance.name);
    kfilter::BuildInstanceChain(instance, instance.realisedCams);
    built.chipsUsed = int(instance.chipGuids.size());
    return built;
}

} // namespace placementtest
