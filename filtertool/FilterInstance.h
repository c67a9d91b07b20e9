// A filter instance of a KorvaneFilter document: one filter with its clock settings, its six
// plot axis settings and the link state that ties it to the chips and CAMs of KD20.
#pragma once

#include "filtertool/BiquadCAM.h"
#include "filtertool/Filter.h"

#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------- clock data

class ClockData : public XmlSerialize {
public:
    explicit ClockData(const Filter& filter) : m_filter(&filter) {}
    ClockData(const ClockData&) = default;
    ClockData& operator=(const ClockData& other); // keeps its own filter

    int ChipClock = 0;         // index of the target chip's clock that clocks the CAMs
    bool AutoClock = true;     // choose the dividers when the filter is built
    bool AutoSysClock = false; // ...and the system clock dividers as well

    void RebindFilter(const Filter& filter) { m_filter = &filter; }

    // Clock dividers p >= q for a filter clock near the target T derived from the poles and
    // zeros. `systemClock` -1 lets both dividers change; otherwise only q does (p stays 1).
    void ChooseClockDividers(double masterClock, double systemClock, int& p, int& q) const;
    // The target clock in Hz (geometric mean of pole and zero frequencies times the
    // oversampling limit, clamped to 10..300 times the pole frequencies).
    double TargetClock() const;

    std::string Save(const std::string& name, bool state) const override;
    bool Load(const std::string& text, bool state) override;

private:
    const Filter* m_filter;
};

// ---------------------------------------------------------------- plot scale settings

class ScaleSettings : public XmlSerialize {
public:
    double Start = 0.0;
    double Stop = 1.0;
    bool Auto = true;
    int Mode = 0;

    bool Load(const std::string& text, bool state) override;
    // The unit and mode texts of the current mode; a mode out of range is set back to 0.
    virtual std::string GetUnitText() = 0;
    virtual std::string GetModeName() = 0;
    std::string Save(const std::string& name, bool state) const override;
    std::string SaveElement(const std::string& name) const { return Save(name, false); }

protected:
    ScaleSettings(double start, double stop, int mode) : Start(start), Stop(stop), Mode(mode) {}
    std::string SaveBase(const std::string& name) const;
    // Repairs Mode against `count` modes and returns it.
    int CheckedMode(int count);
};

class FrequencyScaleSettings : public ScaleSettings {
public:
    FrequencyScaleSettings() : ScaleSettings(100.0, 10000.0, 0) {}
    std::string GetUnitText() override;
    std::string GetModeName() override;
};

class MagnitudeScaleSettings : public ScaleSettings {
public:
    MagnitudeScaleSettings() : ScaleSettings(-90.0, 10.0, 0) {}
    bool ShowParameterLines = true;
    std::string GetUnitText() override;
    std::string GetModeName() override;
    std::string Save(const std::string& name, bool state) const override;
    bool Load(const std::string& text, bool state) override;
};

class PhaseScaleSettings : public ScaleSettings {
public:
    PhaseScaleSettings() : ScaleSettings(-3.14159265358979323846, 3.14159265358979323846, 2) {}
    bool WrapPhase = false;
    std::string GetUnitText() override;
    std::string GetModeName() override;
    std::string Save(const std::string& name, bool state) const override;
    bool Load(const std::string& text, bool state) override;
};

class DelayScaleSettings : public ScaleSettings {
public:
    DelayScaleSettings() : ScaleSettings(-0.005, 0.005, 1) {}
    std::string GetUnitText() override;
    std::string GetModeName() override;
};

class ImagAxisScaleSettings : public ScaleSettings {
public:
    ImagAxisScaleSettings() : ScaleSettings(-30000.0, 30000.0, 1) {}
    std::string GetUnitText() override;
    std::string GetModeName() override;
};

class RealAxisScaleSettings : public ScaleSettings {
public:
    RealAxisScaleSettings() : ScaleSettings(-20000.0, 5000.0, 1) {}
    std::string GetUnitText() override;
    std::string GetModeName() override;
};

// ---------------------------------------------------------------- the instance

class FilterInstance : public XmlSerialize {
public:
    FilterInstance();
    FilterInstance(const FilterInstance& other);
    FilterInstance& operator=(const FilterInstance& other);

    Filter filter;
    std::string name = "filt0";
    bool prependHoldCam = true;
    ClockData clockData;
    int instanceIndex = 0;
    // The same two fields under the names the front end uses.
    bool& PrependHoldCAM = prependHoldCam;
    int& InstanceIndex = instanceIndex;
    std::string instanceGuid;
    std::vector<std::string> chipGuids; // the first one is the target chip
    CamPtrArray realisedCams;
    FrequencyScaleSettings frequencyScale;
    MagnitudeScaleSettings magnitudeScale;
    PhaseScaleSettings phaseScale;
    DelayScaleSettings delayScale;
    ImagAxisScaleSettings imagAxisScale;
    RealAxisScaleSettings realAxisScale;

    std::string Save(const std::string& elementName, bool state) const override;
    bool Load(const std::string& text, bool state) override;
};

class FilterInstanceArray : public XmlSerialize {
public:
    int GetSize() const { return int(m_instances.size()); }
    FilterInstance& GetAt(int index);
    const FilterInstance& GetAt(int index) const;
    int Add(std::unique_ptr<FilterInstance> instance);
    void RemoveAt(int index);
    void RemoveAll() { m_instances.clear(); }

    // True when an instance other than the one at `exceptIndex` is called `name`.
    bool IsNameUsed(const std::string& name, int exceptIndex) const;
    // The first of base0, base1, ... that no instance but the excepted one uses.
    std::string MakeUniqueName(const std::string& base, int exceptIndex) const;
    // Renames the instance at `index` when another one has its name; empty for a bad index.
    std::string MakeNameUnique(int index);

    std::string Save(const std::string& name, bool state) const override;
    bool Load(const std::string& text, bool state) override;

private:
    std::vector<std::unique_ptr<FilterInstance>> m_instances;
};
