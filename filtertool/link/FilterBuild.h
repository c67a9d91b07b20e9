// The build of a filter in KD20: a filter instance's chain of BiquadCAMs realised as filter
// CAMs on the instance's target chip, spilling onto further chips of the same type when a chip
// is full, clocked, configured, placed in a column and wired in order. LinkedDesigner's
// BuildChain is BuildInstanceChain.
//
//   BuildContext& context = BuildContext::Instance();    // filtertool/link/FilterInstances.h
//   SetBuildChipList(&instance.chipGuids);
//   context.SetClockData(&instance.clockData);
//   BuildFilterInDesigner(instance.realisedCams);         // Kd20Error on a failed call
//
// The build records every CAM's tags in its BiquadCAM as soon as KD20 has made the CAM, so a
// build that fails part-way and is sent again finds the CAMs it made instead of making more.
#pragma once

#include "automation/client/Kd20Client.h"
#include "filtertool/FilterInstance.h"

#include <functional>

namespace kfilter {

// Sets the dividers of the chip clock that the filter uses (nothing without clock data or
// with its AutoClock off): the clock's divider, and the system clock's as well with
// AutoSysClock.
void SetChipClock(const Kd20Object& chip, const ClockData* clockData);
// Builds or rebuilds the whole chain (nothing without a chip list).
void BuildFilterInDesigner(CamPtrArray& chain);
// Finds or creates the CAM that realises `cam` and configures it; the null object without a
// chip list. A section that fits on no listed chip goes to a new chip of the first chip's
// type; one that does not fit even there ends the build with KD20's refusal, and the chip
// made for it is deleted again.
Kd20Object BuildSectionCam(BiquadCAM& cam);
// Called with the chip and the CAM description just before BuildSectionCam finds or makes
// the section's CAM on the chip; a Kd20Error thrown there counts as KD20's answer. None by
// default; tests put in place a KD20 that refuses new CAMs even on an empty chip (which a
// real KD20 cannot be made to do).
using SectionCamCheck = std::function<void(const Kd20Object& chip, const BiquadCAM& cam)>;
void SetSectionCamCheck(SectionCamCheck check);

// Builds the instance's chain on the instance's own chip list (which the build extends or
// shortens) with its clock settings; the build's targets are as before afterwards.
void BuildInstanceChain(FilterInstance& instance, CamPtrArray& chain);

} // namespace kfilter
