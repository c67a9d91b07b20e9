// The names of the filter CAMs in KD20's library modules.
//
// A BiquadCAM speaks of its CAM in the filter tool's own terms: the types "FilterBiquad",
// "FilterBilinear" and "Hold", the option "filt" with the choices "Low Pass", "High Pass",
// "Band Pass", "Band Stop", the parameters "Fo" (kHz), "G", "Glow", "Ghigh", "Q". The modules
// of the library name some of them otherwise (the biquad's "F0" and "Gain", its notch "Notch",
// the first-order filter's corner "Fc", the hold CAM "TrackHold"); this table turns the one into
// the other. A name without an entry is the same on both sides.
#pragma once

#include "filtertool/BiquadCAM.h"

#include <string>

// The library module of a CAM type, and back.
std::string LibraryModuleName(const std::string& camType);
std::string CamTypeOfModule(const std::string& moduleName);
// A parameter or option choice of the CAM type in the module's terms, and back.
std::string LibraryParameterName(const std::string& camType, const std::string& parameter);
std::string ParameterOfLibrary(const BiquadCAM& cam, const std::string& libraryName);
std::string LibraryChoiceName(const std::string& camType, const std::string& option,
                              const std::string& choice);
std::string ChoiceOfLibrary(const std::string& camType, const std::string& option,
                            const std::string& libraryChoice);
// Turns a CAM read back from KD20 in the module's terms (camType the module name, options and
// parameters as the module names them) into the filter tool's terms, keeping only the options
// and parameters that the tool sets for the CAM's kind: "pol" of a low pass, "isp" of a low
// pass, band pass or hold, the gains of its "filt" choice.
void FromLibraryNames(BiquadCAM& cam);
