// A filter of KorvaneFilter: its requirements (ApproximationData) and the transfer function
// designed from it. Requirements hold hertz and decibels; the design works in rad/s.
//
// Setters and the design step report failure by returning false and keeping an English
// message in the error text (GetErrorText); success does not clear it.
#pragma once

#include "filtertool/TransferFunction.h"

#include <string>
#include <utility>

enum FilterTypeCode { kLowPass = 0, kHighPass = 1, kBandPass = 2, kBandStop = 3, kCustom = 4 };
enum ApproximationCode {
    kButterworth = 0,
    kChebyshev = 1,
    kInverseChebyshev = 2,
    kElliptic = 3,
    kBessel = 4
};

// The field names are also the element names in .fd2 files.
class ApproximationData : public XmlSerialize {
public:
    static constexpr double kDefaultRipple = 3.010029995662;

    int FilterApproximationType = 0;
    int FilterType = 0;
    double CenterFreq = 1000.0;             // Hz; the corner for low and high pass
    double PassBandRipple = kDefaultRipple; // dB
    double TransitionRatio = 4.0;           // stop-band edge over pass-band edge (>= 1)
    double StopBandAttenuation = 30.0;      // dB
    double Bandwidth = 250.0;               // Hz: pass width (band pass), stop width (band stop)
    double PassBandGain = 0.0;              // dB

    // Codes outside 0..4 become 0; with `repair` every other bad number gets its default.
    bool Validate(bool repair);

    std::string Save(const std::string& name, bool state) const override;
    bool Load(const std::string& text, bool state) override;
};

// The upper edge of a band of `width` geometrically centred on `centre`.
double BandEdgeFromCenter(double centre, double width);

class Filter : public XmlSerialize {
    // Declared before the reference fields below, which bind to its members: members are
    // constructed in the order of declaration.
    ApproximationData m_approximation;

public:
    // Limits of a design (docs/kfilter.md). Memory: a design holds at most kMaxPoles poles
    // (1000 sections, as many as a custom transfer function read from a document), so that a
    // damaged document of many instances cannot ask for millions of sections. Precision: a
    // Bessel prototype above kMaxBesselOrder, whose roots double precision no longer finds
    // to its digits, and an elliptic order whose attenuation leaves the range of doubles are
    // refused as well.
    static constexpr int kMaxPoles = 2000;
    static constexpr int kMaxBesselOrder = 16;

    Filter() = default;
    Filter(const Filter& other);
    Filter& operator=(const Filter& other);
    ~Filter() override = default;

    const std::string& GetErrorText() const { return m_errorText; }
    ApproximationData& GetApproximationData() { return m_approximation; }
    const ApproximationData& GetApproximationData() const { return m_approximation; }
    TransferFunction& GetTransferFunction() { return m_transferFunction; }
    const TransferFunction& GetTransferFunction() const { return m_transferFunction; }

    bool Validate(bool repair) { return m_approximation.Validate(repair); }

    // The requirement fields (ApproximationData) under the names the front end uses on the filter
    // itself.
    int& FilterApproximationType = m_approximation.FilterApproximationType;
    int& FilterType = m_approximation.FilterType;
    double& CenterFreq = m_approximation.CenterFreq;
    double& PassBandRipple = m_approximation.PassBandRipple;
    double& TransitionRatio = m_approximation.TransitionRatio;
    double& StopBandAttenuation = m_approximation.StopBandAttenuation;
    double& Bandwidth = m_approximation.Bandwidth;
    double& PassBandGain = m_approximation.PassBandGain;

    int SetApproximationType(int code);
    int SetFilterType(int code);
    double SetPassBandGain(double db);
    double SetCenterFreq(double hz);
    double SetPassBandRipple(double db);
    double SetStopBandAttenuation(double db);
    double SetStopBandFreq(double hz);
    double SetOuterBandwidth(double hz);
    double SetInnerBandwidth(double hz);
    double GetStopBandFreq() const;
    double GetInnerBandwidth() const;
    double GetOuterBandwidth() const;
    std::pair<double, double> GetBandwidths() const; // (pass width, stop width) of a band pass
    std::pair<double, double>
    GetBandwidthsReversed() const; // (pass width, stop width) of a band stop
    double GetUpperInnerEdge() const;
    double GetLowerInnerEdge() const;
    double GetUpperOuterEdge() const;
    double GetLowerOuterEdge() const;

    bool SetLowPass(double fc, double ap, double fs, double as);
    bool SetHighPass(double fc, double ap, double fs, double as);
    bool SetBandPass(double centre, double passWidth, double ap, double stopWidth, double as);
    bool SetBandStop(double centre, double passWidth, double ap, double stopWidth, double as);
    TransferFunction& SetCustomTransferFunction(const TransferFunction& tf);

    // The order the design would choose for `approximation` (doubled for the band types);
    // -1 for a custom filter or invalid requirements.
    int GetPoleCount(int approximation);
    bool Design();
    // Design with an explicit prototype order instead of the estimate (the test driver's
    // "order" option); an order below 1 means the estimate.
    bool DesignWithOrder(int order);

    std::string Save(const std::string& name, bool state) const override;
    bool Load(const std::string& text, bool state) override;

private:
    bool CheckCodes();
    int EstimateOrder(int approximation, double wp, double ws) const;
    // The largest prototype order of `approximation` for the current filter type.
    int MaxPrototypeOrder(int approximation) const;

    std::string m_errorText;
    TransferFunction m_transferFunction;
};
