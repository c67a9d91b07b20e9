// The names of the CAMs KorvanePID builds, as the tool knows them and as the
// first family's library (KorvaneZephan) names them.
//
// The tool thinks of its controller in its own terms: a "SumDiff" stage whose
// inputs are "Inverting", "Non-inverting" or "Off", a "GainHalf" stage with
// a gain "G", an "Integrator" with an integration constant "K" in 1/us, a
// "Voltage" reference, a "Hold", output filters with a corner "Fo" (kHz) and
// a gain "G", an output cell in mode "Voltage Output". The library's modules
// are "Sum" (inputs "Subtracted", "Added", "Not used"), "GainHalfCycle"
// ("Gain"), "Integrator" (unity-gain frequency "Fu" in kHz), "VoltageSource",
// "TrackHold", "FilterBilinear" ("Fc", "Gain"), "FilterBiquad" ("F0", "Gain")
// and the IO cells (an input cell's output contact "Vout", an output cell's
// input "Vin", its "Mode" "Voltage"). Every call into KD20 that names a
// CAM type, an option, a choice, a parameter or a contact goes through this table; the
// custom properties the tool writes ("KorvanePID_CamType" and
// "KorvanePID_FilterType") keep the tool's names.
#pragma once

#include <string>
#include <string_view>

// The tool's names of the IO cell kinds (the cells are not added by type).
inline constexpr std::string_view kInputCellKind = "InputCell";
inline constexpr std::string_view kOutputCellKind = "OutputCell";

// The library's module name of a tool CAM type; another name is returned as it is.
std::string LibraryCamType(std::string_view toolType);
// "KorvaneZephan\\" followed by the library's module name (ICams.Add's CamType).
std::string LibraryCamPath(std::string_view toolType);
// The library's name of an option, and of a choice of it, of a CAM of the tool type.
std::string LibraryOption(std::string_view toolType, std::string_view option);
std::string LibraryChoice(std::string_view toolType, std::string_view choice);
// The library's name of a contact ("In", "Out", "Input1" ...).
std::string LibraryContact(std::string_view toolType, std::string_view contact);

// A parameter as the library names it; its value (and limits and realised
// value) is the tool's value times scale.
struct LibraryParameter {
    std::string name;
    double scale = 1.0;
};
LibraryParameter LibraryParameterOf(std::string_view toolType, std::string_view parameter);
