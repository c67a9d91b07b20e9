/*
 * Gives the front end its designer operations by calling the link for connection matters and the
 * filter-instance functions for work on chips and CAMs. Calls into KD20's object model mostly run
 * inside Guarded, so the front end sees DesignerError rather than the client's Kd20Error;
 * HasDocument answers false instead. Build and deletion share the process-wide BuildContext, which
 * holds bare pointers to a chip list and clock data. The target chips and clock data must
 * therefore be set before code that reads them from there, and whoever points the context at a
 * list must take the pointer back before that list goes.
 */
#include "filtertool/link/LinkedDesigner.h"

#include "filtertool/link/DesignerLink.h"
#include "filtertool/link/FilterBuild.h"
#include "filtertool/link/FilterInstances.h"

namespace kfilter {

namespace {

// Runs a call of KD20 and turns the client's failure into the front end's.
template <class F> auto Guarded(F&& body) {
    try {
        return body();
    } catch (const Kd20Error& e) {
        // Only Kd20Error is translated, including the E_POINTER raised without a link; other
        // exceptions pass through unchanged.
        throw ToDesignerError(e);
    }
}

std::string Text(const QVariant& value) {
    return value.toString().toStdString();
}

} // namespace

LinkedDesigner::LinkedDesigner() = default;

LinkedDesigner::~LinkedDesigner() {
    BuildContext& context = BuildContext::Instance();
    // The context outlives this object, so its pointer to m_targetChips must be cleared. A list
    // that someone else has set in the meantime is left alone.
    if (context.chipList == &m_targetChips)
        SetBuildChipList(nullptr);
}

void LinkedDesigner::Attach(int processId) {
    DesignerLink& link = DesignerLink::Instance();
    link.SetProcessId(processId);
    link.Attach();
}

bool LinkedDesigner::IsLinked() {
    return DesignerLink::Instance().IsLinked();
}

bool LinkedDesigner::Connect() {
    DesignerLink& link = DesignerLink::Instance();
    // Opens a new user command first, since a lost link is restored only once per command.
    link.BeginCommand();
    link.Attach();
    // A tool that no KD20 started finds the KD20 that its user works with before it starts
    // another.
    if (!link.IsLinked())
        link.AttachShown();
    if (!link.IsLinked())
        link.Start();
    return link.IsLinked();
}

std::vector<DesignerChip> LinkedDesigner::ListChips() {
    return Guarded([] {
        std::vector<DesignerChip> chips;
        // Listing also writes: a chip without a tag gets one here, so every returned entry can be
        // found again by its GUID.
        for (const Kd20Object& chip : WorkspaceChips().Items("IChips"))
            chips.push_back({Text(chip.Get("IChip", "Name")),
                             GetOrCreateFilterGuid(chip.Ref("IChip", "CustomProperties"), true)});
        return chips;
    });
}

std::string LinkedDesigner::FirstChipGuid() {
    return Guarded([] {
        for (const Kd20Object& chip : WorkspaceChips().Items("IChips")) {
            // The loop normally ends at the first chip, so later chips are not tagged by this
            // call.
            const std::string guid =
                GetOrCreateFilterGuid(chip.Ref("IChip", "CustomProperties"), true);
            if (!guid.empty())
                return guid;
        }
        return std::string();
    });
}

std::optional<std::string> LinkedDesigner::FindChipName(const std::string& guid) {
    return Guarded([&]() -> std::optional<std::string> {
        const Kd20Object chip = FindChipByFilterGuid(guid);
        // An empty GUID and one whose chip has gone both end here, as "no such chip" rather than
        // as an error.
        if (chip.IsNull())
            return std::nullopt;
        return Text(chip.Get("IChip", "Name"));
    });
}

std::vector<DesignerClock> LinkedDesigner::ChipClocks(const std::string& guid) {
    return Guarded([&] {
        std::vector<DesignerClock> clocks;
        const Kd20Object chip = FindChipByFilterGuid(guid);
        if (chip.IsNull())
            return clocks;
        // The divided clocks come first ("Clock 0" ...); a family refuses those it lacks.
        for (const Kd20Object& clock : chip.Ref("IChip", "Clocks").Items("IChipClocks")) {
            const std::string name = Text(clock.Get("IChipClock", "Name"));
            // A prefix test: "Clock 0" passes, and the first name of another form ends the whole
            // list.
            if (name.rfind("Clock ", 0) != 0)
                break;
            double frequency = 0;
            try {
                frequency = clock.Get("IChipClock", "Frequency").toDouble();
            } catch (const Kd20Error& e) {
                // An automation error is KD20 refusing a clock that the family lacks, so the
                // clocks gathered so far are the answer. Other client errors leave through
                // Guarded.
                if (!e.IsAutomationError())
                    throw;
                break;
            }
            clocks.push_back({name, frequency});
        }
        return clocks;
    });
}

DesignerChip LinkedDesigner::AddChip(const std::string& name, int partIndex) {
    return Guarded([&] {
        // The qualifier is needed because this member hides the free function of the same name.
        // The name is read back from KD20 because an empty one is replaced, for example by
        // "Filter0".
        const Kd20Object chip = kfilter::AddChip(name, partIndex);
        return DesignerChip{Text(chip.Get("IChip", "Name")),
                            GetOrCreateFilterGuid(chip.Ref("IChip", "CustomProperties"), true)};
    });
}

void LinkedDesigner::DeleteInstance(FilterInstance& instance) {
    // The deletion runs on the instance's own chips, apart from the build's state.
    BuildContext& context = BuildContext::Instance();
    // The copy also keeps both path lists, which SetBuildChipList resets below.
    const BuildContext saved = context;
    std::vector<std::string> chips = instance.chipGuids;
    // CAM deletion does nothing without a chip list. The context gets a local copy, so changes
    // made through it cannot disturb the loop over instance.chipGuids.
    SetBuildChipList(&chips);
    context.chipIndex = 0;
    try {
        Guarded([&] {
            DeleteCamsInDesigner(instance.realisedCams);
            if (const CamPtrArray* unused = instance.realisedCams.GetNoLongerUsed())
                DeleteCamsInDesigner(*unused);
            RemoveInstanceTag(instance.instanceGuid);
            // Chips come last because only one without CAMs is deleted; a chip that still holds
            // other CAMs stays.
            for (const std::string& chip : instance.chipGuids)
                DeleteChipIfEmpty(chip);
            return 0;
        });
    } catch (...) {
        // Restored on failure too, otherwise the context would keep pointing at the local list
        // after it is destroyed.
        context = saved;
        throw;
    }
    context = saved;
}

void LinkedDesigner::SetBuildTargetChips(const std::vector<std::string>& chipGuids) {
    m_targetChips = chipGuids;
    // Needed on each change although the address stays the same: it resizes the path lists to
    // match, so two chips get two empty input and two empty output paths.
    SetBuildChipList(&m_targetChips);
}

void LinkedDesigner::SetBuildClockData(const ClockData& clockData) {
    // Only the address is kept, so the caller's object must live as long as the context refers to
    // it.
    BuildContext::Instance().SetClockData(&clockData);
}

void LinkedDesigner::SelectCams(const CamPtrArray& cams, bool selected) {
    CamPtrArray copy = cams; // a CAM no longer found loses its tag only in the copy
    Guarded([&] {
        SelectBiquadCams(copy, selected);
        return 0;
    });
}

void LinkedDesigner::ReportError(const DesignerError& error, const std::string& heading) {
    DesignerLink::Instance().ReportAutomationError(error, heading, "", true);
}

void LinkedDesigner::BeginCommand() {
    DesignerLink::Instance().BeginCommand();
}

bool LinkedDesigner::HasDocument() {
    if (!IsLinked())
        return false;
    try {
        // The value is not used; a client failure while reading it is what counts as having no
        // document.
        DesignerApplication().Get("IApplication", "Document");
        return true;
    } catch (const Kd20Error&) {
        return false;
    }
}

std::string LinkedDesigner::CollectInstanceTags() {
    return Guarded([] { return kfilter::CollectInstanceTags(); });
}

void LinkedDesigner::RefreshCams(CamPtrArray& cams) {
    Guarded([&] {
        RefreshFromDesigner(cams);
        return 0;
    });
}

void LinkedDesigner::SetStatusBarText(const std::string& text) {
    Guarded([&] {
        DesignerApplication().Set("IApplication", "StatusBar", QString::fromStdString(text));
        return 0;
    });
}

std::string LinkedDesigner::GetCaption() {
    return Guarded([] { return Text(DesignerApplication().Get("IApplication", "Caption")); });
}

void LinkedDesigner::SetCaption(const std::string& caption) {
    Guarded([&] {
        DesignerApplication().Set("IApplication", "Caption", QString::fromStdString(caption));
        return 0;
    });
}

void LinkedDesigner::ActivateDesigner() {
    Guarded([] {
        const Kd20Object app = DesignerApplication();
        app.Get("IApplication", "Parent");
        app.Call("IApplication", "Activate");
        return 0;
    });
}

void LinkedDesigner::BuildChain(FilterInstance& instance, CamPtrArray& chain) {
    Guarded([&] {
        BuildInstanceChain(instance, chain);
        return 0;
    });
}

bool LinkedDesigner::StoreInstanceRecord(FilterInstance& instance, std::string& warning) {
    return Guarded([&] {
        const InstanceTagResult result = WriteInstanceTag(instance);
        // Replaces the caller's text even when there is no warning. False with a warning means the
        // chip's slots are full; false with an empty one means no realised CAM was found on a
        // chip.
        warning = result.warning;
        return result.written;
    });
}

} // namespace kfilter
