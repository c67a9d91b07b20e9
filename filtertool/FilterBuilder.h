// FilterBuilder: what the front end's Send and Update commands ask of the running KD20: the
// build of a filter instance's chain of filter CAMs on its target chip, the instance's record
// on that chip, and the read-back of the CAMs that KD20 holds.
//
// The link to KD20 implements it (filtertool/link/FilterBuild.h) and the program installs it
// (InstallFilterBuilder); until then every call fails as a call through an empty link does.
// Failures raise DesignerError; the command catches it, resets KD20's status bar and caption
// (EndProgress) and reports it through the designer (FilterDesigner::ReportError).
#pragma once

#include "filtertool/FilterDesigner.h"

#include <string>

class FilterBuilder {
public:
    virtual ~FilterBuilder() = default;

    // Probes the link, brings KD20 to the front and shows the progress text in its status
    // bar and, after its title, the caption suffix (" (Building Filter)").
    virtual void BeginProgress(const std::string& status, const std::string& captionSuffix) = 0;
    // KD20's status bar and caption back to its own.
    virtual void EndProgress() = 0;
    // Builds or rebuilds the chain in KD20 on the instance's chips (which it may extend or
    // shorten) with the instance's clock settings; every CAM's tags, realised values and
    // limits are recorded in the chain as soon as KD20 has them.
    virtual void BuildChain(FilterInstance& instance, CamPtrArray& chain) = 0;
    // Stores the instance's record ("FilterInstance<n>", its XML) on the chip of its first
    // realised CAM, moving it to a free slot when another instance holds its own. False when
    // nothing was written; `warning` then says why when the user should know (a chip that
    // already holds 20 other instances).
    virtual bool StoreInstanceRecord(FilterInstance& instance, std::string& warning) = 0;
    // Replaces every CAM of the chain by what KD20 holds for it; CAMs that are gone leave the
    // chain.
    virtual void ReadBack(CamPtrArray& chain) = 0;
};

// The builder of the program: the installed one, else one that is never linked.
FilterBuilder& Builder();
// Installs the builder (null: the unlinked one again). The caller keeps it alive.
void InstallFilterBuilder(FilterBuilder* builder);
