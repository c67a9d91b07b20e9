// The example circuits of the CAM library (examples/): for each family a chip with
// library CAMs between its IO cells, made through the model as the editor makes them
// (the CAMs read from the installed library, their parameters accepted as the dialog
// accepts them, wired through the IO cells), every chip routed, then saved.
//
//   antialias_gain        an anti-aliasing low-pass biquad into an inverting gain
//   rectifier_peak        a full-wave rectifier into a peak detector
//   comparator_hysteresis a comparator with hysteresis
//   sine_oscillator       a sine oscillator
#pragma once

#include <string>
#include <vector>

class SchematicSheet;

namespace camlib {

struct LibraryExample {
    std::string name;     // "zephan_antialias_gain", ...
    std::string fileName; // name + ".kd2"
    std::string description;
};
const std::vector<LibraryExample>& LibraryExamples();

// Builds the example into the sheet (reset first) from the library below
// `libraries`, and routes every chip. Throws KvError when a module does not read,
// a chip cannot take a CAM, a wire is refused or a chip does not route; false for
// an unknown name.
bool BuildLibraryExample(const std::string& name, SchematicSheet& sheet,
                         const std::string& libraries);

// Builds every example and saves it into the folder; returns the number written.
// Throws KvError as BuildLibraryExample, or when a file cannot be written.
int WriteLibraryExamples(SchematicSheet& sheet, const std::string& libraries,
                         const std::string& folder);

} // namespace camlib
