// TransferFunction: the ordered product of owned first- and second-order sections, with the
// frequency transformations that turn a normalised prototype into the requested filter.
//
// Frequencies are angular (rad/s), gains in dB. A section index outside 0..count-1 raises
// InvalidArgumentError; numeric trouble gives not-a-number coefficients, never an error.
#pragma once

#include "filtertool/Biquad.h"
#include "foundation/KvError.h"

#include <memory>
#include <string>
#include <vector>

// A bad index handed to an indexed accessor of the filter engine. Callers check indexes
// first; when one slips through, the command that started the work shows the text.
class InvalidArgumentError : public KvError {
public:
    explicit InvalidArgumentError(const std::string& text) : KvError(text) {}
};

// Which sections the text form wraps in which markup (rich-text bold by default).
struct TxFuncHighlightInfo {
    int index = 0;
    std::string prefix = "\\b ";
    std::string suffix = "\\b0 ";
};

class TransferFunction : public XmlSerialize {
public:
    TransferFunction(); // one unity section: H(s) = 1
    explicit TransferFunction(std::unique_ptr<Biquad> section);
    explicit TransferFunction(std::vector<std::unique_ptr<Biquad>> sections);
    TransferFunction(const TransferFunction& other);
    TransferFunction& operator=(const TransferFunction& other);
    ~TransferFunction() override = default;

    int GetSectionCount() const { return int(m_sections.size()); }
    int AddSection(std::unique_ptr<Biquad> section);
    int InsertSection(std::unique_ptr<Biquad> section, int index);
    void RemoveSection(int index);
    void DeleteAllSections() { m_sections.clear(); }
    Biquad& GetBiquad(int index);
    const Biquad& GetBiquad(int index) const;
    // Deep copy that keeps each section's class.
    void Assign(const TransferFunction& other);

    Complex Evaluate(double w) const;
    double Magnitude(double w, bool inDecibels) const;
    double Phase(double w, bool inRadians, bool wholeProduct) const;
    double GetPhase(double w, bool inRadians, bool wrapped) const {
        return Phase(w, inRadians, wrapped);
    }
    double GetLowestNaturalFrequency(bool inHertz) const;
    double GetHighestNaturalFrequency(bool inHertz) const;

    std::string ToString(bool normalized, bool poleZero, bool richText,
                         const std::vector<TxFuncHighlightInfo>& highlights, bool html) const;

    // s -> s/wc, s -> wc/s, s -> (s^2 + w0^2)/(B s), s -> B s/(s^2 + w0^2); then every
    // numerator times (10^(G/20))^(1/sections).
    void LowPassTransform(double wc, double gainDb);
    void HighPassTransform(double wc, double gainDb);
    void BandPassTransform(double w0, double bandwidth, double gainDb);
    void BandStopTransform(double w0, double bandwidth, double gainDb);
    // Spreads the gain evenly over the stable sections, keeping their product.
    void BalanceSectionGains();

    std::string Save(const std::string& name, bool state) const override;
    bool Load(const std::string& text, bool state) override;

private:
    void CheckIndex(int index) const;
    void SpreadGain(double gainDb);

    std::vector<std::unique_ptr<Biquad>> m_sections;
};

// "Low Pass", "High Pass", "Band Pass", "Band Stop"; -1 gives "<No Filter>".
std::string FilterTypeName(int index);
// "Butterworth", "Chebyshev", "Inverse Chebyshev", "Elliptic", "Bessel";
// -1 gives "<No Approximation>".
std::string ApproximationName(int index);
