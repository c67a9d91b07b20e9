// The realised chain of a filter: one BiquadCAM per filter CAM in KD20, and the ordered,
// owned CamPtrArray of them that every filter instance keeps.
//
// A BiquadCAM is a description: the CAM type, its options (option name -> choice name) and
// parameters (parameter name -> value) as asked of KD20 and as KD20 realised them, plus the
// KD20 identity (the KorvaneFilter_Guid tags of the CAM and of its chip). The translation
// between a section and a CAM lives here; the build in KD20 goes through the link to KD20.
//
// Option names: "filt" ("Low Pass", "High Pass", "Band Pass", "Band Stop"), "pol" ("Inverting",
// "Non-inverting"), "isp" ("Phase 1", "Phase 2"). Parameters: "Fo" (kHz), "G", "Ghigh",
// "Glow", "Q". Only the two GUIDs are saved ("CAMGuid", "ChipGuid").
#pragma once

#include "filtertool/Biquad.h"
#include "filtertool/TransferFunction.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class BiquadCAM : public XmlSerialize {
public:
    bool selected = false; // the CAM list's row selection; not saved
    std::string camType;   // "FilterBiquad", "FilterBilinear", "Hold" or empty
    std::string name;
    std::string camGuid;
    std::string chipGuid;
    std::map<std::string, std::string> options;
    std::map<std::string, double> requested, realised, lowerLimit, upperLimit;

    const std::string& GetCamTypeName() const { return camType; }
    const std::string& GetChipGuid() const { return chipGuid; }
    // The option's choice, or empty; a parameter's value from one of the maps, or 0.
    std::string GetOption(const std::string& option) const;
    double GetRequestedValue(const std::string& parameter) const {
        return Lookup(requested, parameter);
    }
    double GetRealisedValue(const std::string& parameter) const {
        return Lookup(realised, parameter);
    }
    double GetLowerLimit(const std::string& parameter) const {
        return Lookup(lowerLimit, parameter);
    }
    double GetUpperLimit(const std::string& parameter) const {
        return Lookup(upperLimit, parameter);
    }
    // (realised - requested) / requested * 100.
    double GetRealisationError(const std::string& parameter) const;
    double GetDeviationPercent(const std::string& parameter) const {
        return GetRealisationError(parameter);
    }
    // True when nothing is requested (0) or the request lies within KD20's limits.
    bool IsWithinLimits(const std::string& parameter) const;
    // KD20 realised this CAM: it was read back (it has limits), or it is the hold CAM.
    bool IsRealisable() const {
        return !lowerLimit.empty() || !upperLimit.empty() || camType == "Hold";
    }

    // Decides type, options and requested values for a section; false (nothing changed) for
    // an unstable section and false for a shape no filter CAM realises. `phase` becomes the
    // "isp" choice of low-pass and band-pass CAMs.
    bool FromSection(const Biquad& section, const std::string& phase);
    // Makes this the hold CAM ("isp" "Phase 2"); always true.
    bool SetHold();
    void MakeHold() { SetHold(); }
    // The section this CAM realises, from its requested (or realised) values; null for a CAM
    // type or "filt" choice that no section matches. A hold CAM gives the unity section.
    std::unique_ptr<StandardBiquad> ToStandardBiquad(bool useRequested) const;
    // Takes the other's design; keeps its own GUIDs unless they are empty.
    void Assign(const BiquadCAM& other);
    // Same type, same options but "isp", requested values within 0.01 percent of the other's.
    bool Equals(const BiquadCAM& other) const;

    std::string Save(const std::string& elementName, bool state) const override;
    bool Load(const std::string& text, bool state) override;

private:
    static double Lookup(const std::map<std::string, double>& map, const std::string& key);
    bool FromSecondOrderSection(const Biquad& section);
    bool FromFirstOrderSection(const Biquad& section);
};

// The ordered, owned chain of a realisation, plus the CAMs a new design no longer needs (the
// next build deletes them in KD20).
class CamPtrArray : public XmlSerialize {
public:
    CamPtrArray() = default;
    CamPtrArray(const CamPtrArray& other);
    CamPtrArray& operator=(const CamPtrArray& other);

    int GetSize() const { return int(m_cams.size()); }
    // A bad index raises InvalidArgumentError.
    BiquadCAM& GetAt(int index);
    const BiquadCAM& GetAt(int index) const;
    void Add(std::unique_ptr<BiquadCAM> cam) { m_cams.push_back(std::move(cam)); }
    void RemoveAt(int index);
    // Deletes every CAM and the no-longer-used list.
    void RemoveAll();
    CamPtrArray* GetNoLongerUsed() { return m_noLongerUsed.get(); }
    CamPtrArray& NoLongerUsed();
    // Deletes the no-longer-used list (after its CAMs were deleted in KD20).
    void DropNoLongerUsed() { m_noLongerUsed.reset(); }

    // One CAM per section of tf ("isp" "Phase 1"); unity sections give none.
    void FromTransferFunction(const TransferFunction& tf);
    void BuildFromTransferFunction(const TransferFunction& tf) { FromTransferFunction(tf); }
    // Updates this realised chain to the designed one: position i keeps the KD20 identity of
    // the CAM that realised it; surplus CAMs move to a new no-longer-used list.
    void MergeFrom(const CamPtrArray& designed);
    void AssignFrom(const CamPtrArray& designed) { MergeFrom(designed); }
    // CAM i is called "<base>_<i>".
    void NameCams(const std::string& base);
    bool EqualsArray(const CamPtrArray& other) const;

    std::string Save(const std::string& name, bool state) const override;
    bool Load(const std::string& text, bool state) override;

private:
    std::vector<std::unique_ptr<BiquadCAM>> m_cams;
    std::unique_ptr<CamPtrArray> m_noLongerUsed;
};
