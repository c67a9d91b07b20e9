/*
 * Turns the tool's names for CAM types, options, choices, contacts and parameters into the
 * library's names. The public functions look for a row in one constant table through Find and fall
 * back to the name they were given, so only names that differ need a row. A parameter lookup also
 * returns the factor for its value.
 */
#include "pidtool/CamDialect.h"

#include <array>

namespace {

// Part of the lookup key, so one word can be an option, a choice and a contact of the same CAM
// without a clash.
enum class Kind { Type, Option, Choice, Parameter, Contact };

struct Row {
    std::string_view toolType;
    Kind kind;
    std::string_view toolName; // empty for a Type row
    std::string_view libraryName;
    double scale = 1.0;
};

// An integration constant K in 1/us is a unity-gain frequency of K / (2 pi)
// MHz: Fu (kHz) = K x 1000 / (2 pi).
constexpr double kFuPerK = 159.15494309189535;

// A choice is keyed by its CAM type, not by its option, so a choice word has one translation
// within a type. "Integrator" has no Type row because its name stays the same.
constexpr std::array kRows{
    Row{"SumDiff", Kind::Type, {}, "Sum"},
    Row{"SumDiff", Kind::Choice, "Inverting", "Subtracted"},
    Row{"SumDiff", Kind::Choice, "Non-inverting", "Added"},
    Row{"SumDiff", Kind::Choice, "Off", "Not used"},
    Row{"GainHalf", Kind::Type, {}, "GainHalfCycle"},
    Row{"GainHalf", Kind::Parameter, "G", "Gain"},
    Row{"Integrator", Kind::Parameter, "K", "Fu", kFuPerK},
    Row{"Voltage", Kind::Type, {}, "VoltageSource"},
    Row{"Hold", Kind::Type, {}, "TrackHold"},
    Row{"FilterBilinear", Kind::Parameter, "Fo", "Fc"},
    Row{"FilterBilinear", Kind::Parameter, "G", "Gain"},
    Row{"FilterBiquad", Kind::Parameter, "Fo", "F0"},
    Row{"FilterBiquad", Kind::Parameter, "G", "Gain"},
    Row{kInputCellKind, Kind::Contact, "Out", "Vout"},
    Row{kOutputCellKind, Kind::Contact, "In", "Vin"},
    Row{kOutputCellKind, Kind::Option, "mode", "Mode"},
    Row{kOutputCellKind, Kind::Choice, "Voltage Output", "Voltage"},
};

// The three parts must match exactly, case included; "Fo" gives "Fc" for one filter and "F0" for
// the other. Null means the name has no row.
const Row* Find(std::string_view type, Kind kind, std::string_view name) {
    for (const Row& r : kRows)
        if (r.toolType == type && r.kind == kind && r.toolName == name)
            return &r;
    return nullptr;
}

std::string Translate(std::string_view type, Kind kind, std::string_view name) {
    const Row* r = Find(type, kind, name);
    return std::string(r ? r->libraryName : name);
}

} // namespace

std::string LibraryCamType(std::string_view toolType) {
    const Row* r = Find(toolType, Kind::Type, {});
    return std::string(r ? r->libraryName : toolType);
}

std::string LibraryCamPath(std::string_view toolType) {
    return "KorvaneZephan\\" + LibraryCamType(toolType);
}

std::string LibraryOption(std::string_view toolType, std::string_view option) {
    return Translate(toolType, Kind::Option, option);
}

std::string LibraryChoice(std::string_view toolType, std::string_view choice) {
    return Translate(toolType, Kind::Choice, choice);
}

std::string LibraryContact(std::string_view toolType, std::string_view contact) {
    return Translate(toolType, Kind::Contact, contact);
}

LibraryParameter LibraryParameterOf(std::string_view toolType, std::string_view parameter) {
    // An integration constant of 0.1 finds "Fu" with a scale of 159.15, so the library's value is
    // about 15.9 kHz.
    if (const Row* r = Find(toolType, Kind::Parameter, parameter))
        return {std::string(r->libraryName), r->scale};
    return {std::string(parameter), 1.0};
}
