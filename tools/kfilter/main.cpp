// kfilter: a test driver of KorvaneFilter's filter design engine.
//
//   kfilter design [options]          design a filter and print it
//   kfilter show FILE.fd2 [--at ...]  print every filter instance of a document
//   kfilter convert IN OUT.fd2        open a document (also the old line formats), save as .fd2
//
// Design options (defaults: the tool's default requirements):
//   --approx butterworth|chebyshev|inverse-chebyshev|elliptic|bessel
//   --type lowpass|highpass|bandpass|bandstop
//   --fc HZ          corner (low/high pass) or centre (band types)
//   --fs HZ          stop-band edge (low/high pass)
//   --pass-width HZ  --stop-width HZ   band widths (band pass and band stop)
//   --ripple DB  --atten DB  --gain DB  --order N
//   --at HZ[,HZ...]  frequencies at which to print the magnitude in dB
//   --save FILE.fd2  write the design as a one-instance document
#include "filtertool/KorvaneFilterDoc.h"
#include "foundation/CFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {
// Radians per turn: the command line takes frequencies in Hz, while the transfer function and its
// sections work in rad/s.
constexpr double kTwoPi = 6.283185307179586;

// Sends every document message to stderr, whatever its icon, so that stdout carries just the
// printed results.
class PrintingUi : public FilterDocUi {
public:
    void ShowMessage(const std::string& text, MessageIcon) override { std::cerr << text << "\n"; }
};

// Returns 2 so that a caller can write "return Usage()". The exit codes used here are 2 for a bad
// command line, 1 for a design, open or save that failed, and 0 for success.
int Usage() {
    std::cerr
        << "usage: kfilter design [--approx A] [--type T] [--fc HZ] [--fs HZ] [--pass-width HZ]\n"
           "                      [--stop-width HZ] [--ripple DB] [--atten DB] [--gain DB]\n"
           "                      [--order N] [--at HZ,...] [--save FILE.fd2]\n"
           "       kfilter show FILE.fd2 [--at HZ,...]\n"
           "       kfilter convert IN OUT.fd2\n";
    return 2;
}

// Accepts the text only when the number takes up all of it: "1000" passes, while "1k" stops at the
// 'k' and fails, as do an empty text and an infinite or NaN result. The value is overwritten even
// when the answer is false, so a caller must check the result before using it.
bool ParseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = CStrtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

// Splits at commas and adds one entry per item, also for an item that does not parse, so the list
// may be used only when ok comes back true. One bad item makes the whole list bad.
std::vector<double> ParseList(const std::string& text, bool& ok) {
    std::vector<double> values;
    size_t start = 0;
    ok = true;
    // With "<=" an empty item after a last comma is still looked at: for "100," the second round
    // starts at 4, the size of the text, gets an empty item and clears ok.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        double v = 0;
        if (!ParseNumber(
                text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                v))
            ok = false;
        values.push_back(v);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return values;
}

// Prints the sections with their poles and zeros, then the CAMs derived from the same transfer
// function, then the magnitude at each requested frequency. Design and Show share it, so a saved
// design reads the same in both.
void PrintFilter(const Filter& filter, const std::vector<double>& at) {
    const TransferFunction& tf = filter.GetTransferFunction();
    std::printf("sections: %d\n", tf.GetSectionCount());
    for (int i = 0; i < tf.GetSectionCount(); ++i) {
        const Biquad& s = tf.GetBiquad(i);
        BiquadStandardForm f = s.GetStandardForm();
        std::printf("section %d (%s order): gain %.10g  w0 %.10g rad/s (%.10g Hz)  Q %.10g\n", i,
                    s.IsSecondOrder()  ? "second"
                    : s.IsFirstOrder() ? "first"
                                       : "zeroth",
                    f.gain, f.naturalFrequency, f.naturalFrequency / kTwoPi, f.quality);
        std::printf("  H(s) = (%s) / (%s)\n", s.Numerator().ToString("s", false).c_str(),
                    s.Denominator().ToString("s", false).c_str());
        std::printf("  standard form: (%s) / (%s)\n", s.NumeratorToString(true, false).c_str(),
                    s.DenominatorToString(true, false).c_str());
        Complex roots[2];
        int n = s.GetPoles(roots, 2);
        for (int k = 0; k < n; ++k)
            std::printf("  pole %.12g %+.12gj rad/s\n", roots[k].real() + 0.0,
                        roots[k].imag() + 0.0); // no "-0"
        n = s.GetZeros(roots, 2);
        for (int k = 0; k < n; ++k)
            std::printf("  zero %.12g %+.12gj rad/s\n", roots[k].real() + 0.0,
                        roots[k].imag() + 0.0); // no "-0"
    }
    // The filter CAMs that would realise the sections in KD20, in chain order.
    CamPtrArray cams;
    // The CAM list is built anew from the transfer function on each call; nothing of it is stored
    // in the filter.
    cams.FromTransferFunction(tf);
    for (int i = 0; i < cams.GetSize(); ++i) {
        const BiquadCAM& cam = cams.GetAt(i);
        std::printf("CAM %d: %s", i, cam.camType.empty() ? "(none)" : cam.camType.c_str());
        for (const auto& [option, choice] : cam.options)
            std::printf("  %s \"%s\"", option.c_str(), choice.c_str());
        for (const auto& [parameter, value] : cam.requested)
            std::printf("  %s %.10g", parameter.c_str(), value);
        std::printf("\n");
    }
    // Magnitude is asked in rad/s and in dB, so 1000 Hz is passed as about 6283.19.
    for (double hz : at)
        std::printf("|H| at %g Hz: %.6f dB\n", hz, tf.Magnitude(kTwoPi * hz, true));
}

// Reads all options first, fills in the defaults that depend on other options, then designs,
// prints and, if asked, saves. An unknown option or a bad value ends with 2 before anything is
// designed.
int Design(const std::map<std::string, std::string>& options) {
    static const std::map<std::string, int> approximations = {
        {"butterworth", kButterworth},
        {"chebyshev", kChebyshev},
        {"inverse-chebyshev", kInverseChebyshev},
        {"elliptic", kElliptic},
        {"bessel", kBessel}};
    static const std::map<std::string, int> types = {{"lowpass", kLowPass},
                                                     {"highpass", kHighPass},
                                                     {"bandpass", kBandPass},
                                                     {"bandstop", kBandStop}};

    Filter filter;
    ApproximationData& a = filter.GetApproximationData();
    // The starting values come from a fresh filter's own requirements, so an option that is not
    // given keeps the engine's default.
    double fc = a.CenterFreq, ripple = a.PassBandRipple, atten = a.StopBandAttenuation, gain = 0;
    // Zero stands for "not given" in the edge and the widths, so an explicit 0 also gets the
    // default below. An order that is not given stays -1 and is passed on like that; a given one
    // must lie between 1 and Filter::kMaxPoles, and int() later drops its fraction.
    double fs = 0, passWidth = 0, stopWidth = 0, order = -1;
    int type = kLowPass, approximation = kButterworth;
    std::vector<double> at;
    // The map runs in key order, not in command-line order, so no branch may depend on an option
    // handled before it. That is why the defaults that need the type or the corner wait until
    // after the loop. The "save" key is only let through here and is looked up again once the
    // design exists.
    for (const auto& [key, value] : options) {
        bool ok = true;
        if (key == "approx") {
            ok = approximations.count(value) > 0;
            if (ok)
                approximation = approximations.at(value);
        } else if (key == "type") {
            ok = types.count(value) > 0;
            if (ok)
                type = types.at(value);
        } else if (key == "fc")
            ok = ParseNumber(value, fc);
        else if (key == "fs")
            ok = ParseNumber(value, fs);
        else if (key == "pass-width")
            ok = ParseNumber(value, passWidth);
        else if (key == "stop-width")
            ok = ParseNumber(value, stopWidth);
        else if (key == "ripple")
            ok = ParseNumber(value, ripple);
        else if (key == "atten")
            ok = ParseNumber(value, atten);
        else if (key == "gain")
            ok = ParseNumber(value, gain);
        else if (key == "order")
            ok = ParseNumber(value, order) && order >= 1 && order <= Filter::kMaxPoles;
        else if (key == "at")
            at = ParseList(value, ok);
        else if (key == "save")
            continue;
        else {
            std::cerr << "kfilter: unknown option --" << key << "\n";
            return 2;
        }
        if (!ok) {
            std::cerr << "kfilter: bad value for --" << key << ": " << value << "\n";
            return 2;
        }
    }
    // The default stop edge lies one octave beyond the corner: for a corner of 1000 Hz it is 2000
    // for a low pass and 500 for a high pass. The band types get a value too but do not use it.
    if (fs == 0)
        fs = type == kHighPass ? fc / 2 : fc * 2;
    // A band pass has its stop width outside its pass width, 1000 around 250; a band stop is the
    // other way round, so the two defaults swap. Low and high pass ignore both.
    if (passWidth == 0)
        passWidth = type == kBandStop ? 1000 : 250;
    if (stopWidth == 0)
        stopWidth = type == kBandStop ? 250 : 1000;

    filter.SetApproximationType(approximation);
    filter.SetPassBandGain(gain);
    bool ok = type == kLowPass    ? filter.SetLowPass(fc, ripple, fs, atten)
              : type == kHighPass ? filter.SetHighPass(fc, ripple, fs, atten)
              : type == kBandPass ? filter.SetBandPass(fc, passWidth, ripple, stopWidth, atten)
                                  : filter.SetBandStop(fc, passWidth, ripple, stopWidth, atten);
    // The design runs only if the requirements were accepted; either failure leaves its reason in
    // the filter's error text.
    if (!ok || !filter.DesignWithOrder(int(order))) {
        std::cerr << "kfilter: " << filter.GetErrorText() << "\n";
        return 1;
    }
    // Counts the poles that the sections really have, to set beside the estimate for the
    // approximation. The max with 0 keeps a negative count from lowering the sum.
    int designed = 0;
    for (int i = 0; i < filter.GetTransferFunction().GetSectionCount(); ++i) {
        Complex poles[2];
        designed += std::max(0, filter.GetTransferFunction().GetBiquad(i).GetPoles(poles, 2));
    }
    std::printf("%s %s, estimated poles: %d, designed poles: %d\n",
                ApproximationName(approximation).c_str(), FilterTypeName(type).c_str(),
                filter.GetPoleCount(approximation), designed);
    PrintFilter(filter, at);
    auto save = options.find("save");
    if (save != options.end()) {
        // The ui is declared before the document and so is destroyed after it, which keeps the
        // address given to SetUi valid for the document's whole life. Show and the convert command
        // keep the same order.
        PrintingUi ui;
        CKorvaneFilterDoc doc;
        doc.SetUi(&ui);
        doc.OnNewDocument();
        // A new document supplies the instance, and the finished filter then replaces its content;
        // doing it before OnNewDocument would leave the filter open to being reset.
        doc.GetFilter() = filter;
        if (!doc.OnSaveDocument(save->second))
            return 1;
    }
    return 0;
}

int Show(const std::string& path, const std::vector<double>& at) {
    PrintingUi ui;
    CKorvaneFilterDoc doc;
    doc.SetUi(&ui);
    doc.OnNewDocument();
    if (!doc.OnOpenDocument(path))
        return 1;
    std::printf("written by version %s, %d instance(s), active %d\n",
                doc.GetWriterVersion().c_str(), doc.GetInstanceCount(), doc.GetActiveIndex());
    for (int i = 0; i < doc.GetInstanceCount(); ++i) {
        Filter& f = doc.GetFilter(i);
        const ApproximationData& a = f.GetApproximationData();
        // A custom filter has no approximation or type to name, so it prints as "Custom" followed
        // by an empty type.
        std::printf("\ninstance %d \"%s\": %s %s\n", i, doc.GetInstanceName(i).c_str(),
                    a.FilterType == kCustom ? "Custom"
                                            : ApproximationName(a.FilterApproximationType).c_str(),
                    a.FilterType == kCustom ? "" : FilterTypeName(a.FilterType).c_str());
        PrintFilter(f, at);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    std::string command = argv[1];
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // A single dash followed by a digit, as in "-5", counts as positional, and so does a lone
        // "-". Everything else that starts with a dash is an option name.
        if (arg.rfind("--", 0) == 0 ||
            (arg.size() > 1 && arg[0] == '-' && !std::isdigit((unsigned char)arg[1]))) {
            // One or two dashes are dropped, so "-fc" and "--fc" both give the key "fc".
            std::string key = arg.substr(arg[1] == '-' ? 2 : 1);
            if (i + 1 >= argc) {
                std::cerr << "kfilter: --" << key << " needs a value\n";
                return 2;
            }
            // The next argument is taken as the value whatever it looks like, which lets "--gain
            // -3" through. A repeated option keeps its last value.
            options[key] = argv[++i];
        } else {
            positional.push_back(arg);
        }
    }
    try {
        if (command == "design" && positional.empty())
            return Design(options);
        // The show and convert commands look at no option except "at", and an invalid list there
        // ends in the usage text for both.
        std::vector<double> at;
        if (options.count("at")) {
            bool ok = true;
            at = ParseList(options["at"], ok);
            if (!ok)
                return Usage();
        }
        if (command == "show" && positional.size() == 1)
            return Show(positional[0], at);
        if (command == "convert" && positional.size() == 2) {
            PrintingUi ui;
            CKorvaneFilterDoc doc;
            doc.SetUi(&ui);
            doc.OnNewDocument();
            // The save is attempted only after a successful open, and the exit code is 0 only when
            // both worked.
            return doc.OnOpenDocument(positional[0]) && doc.OnSaveDocument(positional[1]) ? 0 : 1;
        }
    } catch (const KvError& e) {
        std::cerr << "kfilter: " << e.what() << "\n";
        return 1;
    }
    // Reached for an unknown command and for a known one with the wrong number of file names.
    return Usage();
}
