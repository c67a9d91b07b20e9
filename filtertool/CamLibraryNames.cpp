/*
 * Translates module, parameter and choice names between the tool's terms and the module library's.
 * Three tables drive both directions: each lookup scans from the top, takes the first match and
 * returns an unknown name unchanged. FromLibraryNames converts a whole BiquadCAM in place with the
 * reverse lookups and drops the options and values that its type and filter shape do not use.
 */
#include "filtertool/CamLibraryNames.h"

#include <algorithm>
#include <set>

namespace {

// One name in the tool's terms and in the module's; camType empty: every type; `option`
// names the option of a choice.
struct NameEntry {
    const char* camType;
    const char* option;
    const char* ours;
    const char* library;
};

const NameEntry kModules[] = {
    {"", "", "Hold", "TrackHold"},
};

// "G" and "Ghigh" share the library name "Gain". The reverse scan meets "G" first, so
// ParameterOfLibrary has to recognise the notch before it searches.
const NameEntry kParameters[] = {
    {"FilterBiquad", "", "Fo", "F0"},      {"FilterBiquad", "", "G", "Gain"},
    {"FilterBiquad", "", "Ghigh", "Gain"}, // the notch's gain above the notch
    {"FilterBilinear", "", "Fo", "Fc"},    {"FilterBilinear", "", "G", "Gain"},
};

const NameEntry kChoices[] = {
    {"", "filt", "Low Pass", "Low pass"},
    {"", "filt", "High Pass", "High pass"},
    {"", "filt", "Band Pass", "Band pass"},
    {"FilterBiquad", "filt", "Band Stop", "Notch"},
    {"Hold", "isp", "Phase 2", "Track in phase 2, hold in phase 1"},
    {"Hold", "isp", "Phase 1", "Track in phase 1, hold in phase 2"},
};

// Expects the tool's type name, since that is what the tables hold.
bool TypeMatches(const NameEntry& e, const std::string& camType) {
    return e.camType[0] == '\0' || camType == e.camType;
}

} // namespace

std::string LibraryModuleName(const std::string& camType) {
    for (const NameEntry& e : kModules)
        if (camType == e.ours)
            return e.library;
    return camType;
}

std::string CamTypeOfModule(const std::string& moduleName) {
    for (const NameEntry& e : kModules)
        if (moduleName == e.library)
            return e.ours;
    return moduleName;
}

std::string LibraryParameterName(const std::string& camType, const std::string& parameter) {
    for (const NameEntry& e : kParameters)
        if (TypeMatches(e, camType) && parameter == e.ours)
            return e.library;
    return parameter;
}

// Needs cam.camType and the "filt" choice already in the tool's terms: with "Notch" instead of
// "Band Stop", "Gain" would become "G".
std::string ParameterOfLibrary(const BiquadCAM& cam, const std::string& libraryName) {
    // The biquad's one "Gain" is the notch's gain above the notch.
    if (cam.camType == "FilterBiquad" && libraryName == "Gain" &&
        cam.GetOption("filt") == "Band Stop")
        return "Ghigh";
    for (const NameEntry& e : kParameters)
        if (TypeMatches(e, cam.camType) && libraryName == e.library)
            return e.ours;
    return libraryName;
}

std::string LibraryChoiceName(const std::string& camType, const std::string& option,
                              const std::string& choice) {
    for (const NameEntry& e : kChoices)
        if (TypeMatches(e, camType) && option == e.option && choice == e.ours)
            return e.library;
    return choice;
}

std::string ChoiceOfLibrary(const std::string& camType, const std::string& option,
                            const std::string& libraryChoice) {
    for (const NameEntry& e : kChoices)
        if (TypeMatches(e, camType) && option == e.option && libraryChoice == e.library)
            return e.ours;
    return libraryChoice;
}

void FromLibraryNames(BiquadCAM& cam) {
    // The type comes first, because the choice and parameter lookups below are keyed by the tool's
    // type name.
    cam.camType = CamTypeOfModule(cam.camType);
    std::map<std::string, std::string> options;
    for (const auto& [option, choice] : cam.options)
        options[option] = ChoiceOfLibrary(cam.camType, option, choice);
    cam.options = options;
    const std::string filt = cam.GetOption("filt");

    // Both sets stay empty for other types, which therefore lose all options and values; a "Hold"
    // keeps just "isp".
    std::set<std::string> keepOptions, keepParameters;
    if (cam.camType == "Hold") {
        keepOptions = {"isp"};
    } else if (cam.camType == "FilterBiquad" || cam.camType == "FilterBilinear") {
        keepOptions = {"filt"};
        if (filt == "Low Pass")
            keepOptions.insert("pol");
        if (filt == "Low Pass" || filt == "Band Pass")
            keepOptions.insert("isp");
        keepParameters = {"Fo"};
        if (cam.camType == "FilterBiquad")
            keepParameters.insert("Q");
        // The notch has a gain on each side in place of the single "G".
        if (cam.camType == "FilterBiquad" && filt == "Band Stop") {
            keepParameters.insert("Glow");
            keepParameters.insert("Ghigh");
        } else {
            keepParameters.insert("G");
        }
    }
    // "filt" is among the kept options of both filter types, so ParameterOfLibrary can still read
    // it below.
    std::erase_if(cam.options, [&](const auto& entry) { return !keepOptions.count(entry.first); });
    for (std::map<std::string, double>* values :
         {&cam.requested, &cam.realised, &cam.lowerLimit, &cam.upperLimit}) {
        // Keys cannot be changed inside a map, so a new one is built. If two names meet in one,
        // the later key wins: with "F0" and "Fo" both present, the value of "Fo" stays.
        std::map<std::string, double> renamed;
        for (const auto& [name, value] : *values) {
            const std::string ours = ParameterOfLibrary(cam, name);
            if (keepParameters.count(ours))
                renamed[ours] = value;
        }
        *values = renamed;
    }
}
