// CKorvaneFilterDoc: the document of KorvaneFilter, its filter instances and .fd2 files.
//
// Reading and writing .fd2 files, the version check, the older line formats ("V100 ",
// "V014 ", "V200 ") and the instance accessors live here; windows do not. Whatever the
// document must tell the user goes through FilterDocUi, which the program implements with
// message boxes and tests with a recorder.
#pragma once

#include "filtertool/FilterInstance.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The hint passed to the views on an update: nine flags, each naming a part to refresh.
struct FilterUpdateHint {
    FilterUpdateHint() {
        flags.fill(true);
        flags[8] = false;
    }
    explicit FilterUpdateHint(bool all) { flags.fill(all); }
    std::array<bool, 9> flags;
};
using ViewUpdateHint = FilterUpdateHint;

enum class MessageIcon { None, Information, Warning, Error };

// What the document asks of the program around it.
class FilterDocUi {
public:
    virtual ~FilterDocUi() = default;
    virtual void ShowMessage(const std::string& text, MessageIcon icon) {
        (void)text;
        (void)icon;
    }
    virtual void UpdateAllViews(const FilterUpdateHint& hint) { (void)hint; }
    // Chooses the target chip for the instance (done by the target settings once they exist).
    virtual void ChooseTargetChip(int instanceIndex) { (void)instanceIndex; }
    // A warning with OK and Cancel; true for OK (false when there is no one to ask).
    virtual bool AskOkCancel(const std::string& text) {
        (void)text;
        return false;
    }
    // The first pane of the program's status bar.
    virtual void SetStatusText(const std::string& text) { (void)text; }
};

class FilterDesigner;

class CKorvaneFilterDoc : public XmlSerialize {
public:
    static constexpr const char* kEarliestVersion = "2.4.2.0";
    // Documents are kilobytes; a larger file is refused before the reader spends its time on it.
    static constexpr std::size_t kMaxFileSize = 8u << 20;

    CKorvaneFilterDoc();
    ~CKorvaneFilterDoc() override = default;

    void SetUi(FilterDocUi* ui) { m_ui = ui ? ui : &m_silentUi; }
    // The program's own file version (KorvaneFilter's "FileVersion"), written into every file
    // and compared with the "EarliestVersion" of every file read; tests set another one.
    void SetProgramVersion(const std::string& version) { m_programVersion = version; }
    const std::string& GetProgramVersion() const { return m_programVersion; }

    // --- document operations
    bool OnNewDocument();
    bool OnOpenDocument(const std::string& path);
    bool OnSaveDocument(const std::string& path);
    // Replaces the instances by those stored in the circuit of the designer's KD20 (and their
    // realised CAMs read back), showing the progress in KD20's status bar and caption and in
    // the program's status bar. A modified document asks first; false when the user cancels.
    // A failure of KD20 on the way leaves a fresh document with one new instance.
    bool OnLoadFilterInstances(FilterDesigner& designer);
    std::string Save(const std::string& name, bool state) const override;
    bool Load(const std::string& text, bool state) override;

    // The document's title: "DudurAva" for a new document, else the file name of its path.
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    const std::string& GetPathName() const { return m_pathName; }

    bool IsReady() const { return m_ready; }
    bool GetFitPlots() const { return m_fitPlots; }
    void SetFitPlots(bool fit) { m_fitPlots = fit; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    const std::string& GetLastError() const { return m_lastError; }
    const std::string& GetWriterVersion() const { return m_writerVersion; }

    // --- instances. An index below 0 or above the count means the active instance; an index
    // equal to the count (or an active index outside the list) raises InvalidArgumentError,
    // whose text the calling command shows (RemoveFilterInstance too). IsValidIndex lets
    // callers check first.
    int GetInstanceCount() const { return m_instances.GetSize(); }
    int GetActiveIndex() const { return m_activeIndex; }
    bool IsValidIndex(int index) const;
    FilterInstanceArray& GetInstances() { return m_instances; }
    FilterInstance& GetFilterInstance(int index = -1);
    Filter& GetFilter(int index = -1) { return GetFilterInstance(index).filter; }
    ClockData& GetClockData(int index = -1) { return GetFilterInstance(index).clockData; }
    FrequencyScaleSettings& GetFrequencyScaleSettings(int index = -1) {
        return GetFilterInstance(index).frequencyScale;
    }
    MagnitudeScaleSettings& GetMagnitudeScaleSettings(int index = -1) {
        return GetFilterInstance(index).magnitudeScale;
    }
    PhaseScaleSettings& GetPhaseScaleSettings(int index = -1) {
        return GetFilterInstance(index).phaseScale;
    }
    DelayScaleSettings& GetDelayScaleSettings(int index = -1) {
        return GetFilterInstance(index).delayScale;
    }
    ImagAxisScaleSettings& GetImagAxisScaleSettings(int index = -1) {
        return GetFilterInstance(index).imagAxisScale;
    }
    RealAxisScaleSettings& GetRealAxisScaleSettings(int index = -1) {
        return GetFilterInstance(index).realAxisScale;
    }
    std::vector<std::string>& GetChipGuids(int index = -1) {
        return GetFilterInstance(index).chipGuids;
    }
    CamPtrArray& GetCamPtrArray(int index = -1) { return GetFilterInstance(index).realisedCams; }
    int GetInstanceIndex(int index = -1) { return GetFilterInstance(index).instanceIndex; }
    void SetInstanceIndex(int value, int index = -1) {
        GetFilterInstance(index).instanceIndex = value;
    }
    std::string GetInstanceName(int index = -1) { return GetFilterInstance(index).name; }
    std::string SetInstanceName(const std::string& name, int index = -1);
    std::string GetInstanceGuid(int index = -1) { return GetFilterInstance(index).instanceGuid; }
    std::string SetInstanceGuid(const std::string& guid, int index = -1);
    std::string GetInstanceGUID(int index = -1) { return GetInstanceGuid(index); }
    std::string SetInstanceGUID(const std::string& guid, int index = -1) {
        return SetInstanceGuid(guid, index);
    }
    // The instance's element text, always with its link state (the form stored in KD20).
    std::string SaveFilterInstance(const std::string& elementName, int index = -1);
    std::string GetInstanceXml(const std::string& elementName, int index = -1) {
        return SaveFilterInstance(elementName, index);
    }

    int SetActiveFilterInstance(int index);
    int AddFilterInstance();
    bool RemoveFilterInstance(int index);

private:
    bool LoadOldFormat(const std::string& text);
    int ResolveIndex(int index) const;
    void SetPathName(const std::string& path);

    FilterDocUi m_silentUi;
    FilterDocUi* m_ui = &m_silentUi;
    FilterInstanceArray m_instances;
    int m_activeIndex = 0;
    std::string m_programVersion;
    std::string m_writerVersion;
    std::string m_lastError;
    std::string m_title = "DudurAva";
    std::string m_pathName;
    bool m_ready = true;
    bool m_fitPlots = true;
    bool m_modified = false;
};

// Compares dotted versions field by field as numbers (missing fields are 0): <0, 0, >0.
int CompareVersions(const std::string& a, const std::string& b);
