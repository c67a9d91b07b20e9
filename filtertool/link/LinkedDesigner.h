// LinkedDesigner: the FilterDesigner of the program, over DesignerLink and the filter-instance
// operations (FilterInstances.h). KorvaneFilter installs one at start-up:
//
//   LinkedDesigner designer;
//   InstallFilterDesigner(&designer);
//   Designer().Attach(commandLine.processId);
//
// Every failed call of KD20 leaves as DesignerError (ToDesignerError of the client's error);
// ReportError hands it to DesignerLink::ReportAutomationError, which restores a lost link once
// per user command (BeginCommand).
#pragma once

#include "filtertool/FilterDesigner.h"

#include <string>
#include <vector>

namespace kfilter {

class LinkedDesigner : public FilterDesigner {
public:
    LinkedDesigner();
    ~LinkedDesigner() override;

    bool IsAvailable() override { return true; }
    void Attach(int processId) override;
    bool IsLinked() override;
    bool Connect() override;
    std::vector<DesignerChip> ListChips() override;
    std::string FirstChipGuid() override;
    std::optional<std::string> FindChipName(const std::string& guid) override;
    std::vector<DesignerClock> ChipClocks(const std::string& guid) override;
    DesignerChip AddChip(const std::string& name, int partIndex) override;
    void DeleteInstance(FilterInstance& instance) override;
    // The build works on a copy of the chip list shown for the active instance and on that
    // instance's clock data itself (BuildContext points at both): the front end sets them again
    // whenever it shows another instance. A build command that must keep the chips it adds
    // points BuildContext at the instance's own list (SetBuildChipList).
    void SetBuildTargetChips(const std::vector<std::string>& chipGuids) override;
    void SetBuildClockData(const ClockData& clockData) override;
    void SelectCams(const CamPtrArray& cams, bool selected) override;
    void ReportError(const DesignerError& error, const std::string& heading) override;
    void BeginCommand() override;
    bool HasDocument() override;
    std::string CollectInstanceTags() override;
    void RefreshCams(CamPtrArray& cams) override;
    void SetStatusBarText(const std::string& text) override;
    std::string GetCaption() override;
    void SetCaption(const std::string& caption) override;
    void ActivateDesigner() override;
    // The build (FilterBuild.h) on the instance's own chip list and clock settings; the build's
    // targets are left as the front end had set them.
    void BuildChain(FilterInstance& instance, CamPtrArray& chain) override;
    bool StoreInstanceRecord(FilterInstance& instance, std::string& warning) override;

    const std::vector<std::string>& BuildTargetChips() const { return m_targetChips; }

private:
    std::vector<std::string> m_targetChips;
};

} // namespace kfilter
