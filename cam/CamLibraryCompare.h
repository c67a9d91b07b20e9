// Code a circuit carries: each CAM of a circuit travels with its whole
// definition, and its C code goes into the generated files and the host
// project as it is, its equations run in the program. A circuit from someone
// else may carry code that the library's module of the same id and version
// does not: this names those CAMs, so that the load notice and the C code
// dialogs can say so before the code is used.
#pragma once

#include <string>
#include <vector>

class CAMg;

// The parts of a CAM's definition that hold code: "C code" (CCODE:), "dialog
// equations" and "simulation equations", in that order, that differ from the
// library's module of the CAM's library, module id and version, compared line
// by line (blank lines and trailing blanks aside). Empty when they are the
// same, and when the library holds no such module (nothing to compare with).
std::vector<std::string> CodeDifferingFromLibrary(const CAMg& cam);

// One line per CAM of the circuit whose code differs: "   <chip>/<name>: <parts>"
// ("<name>" for a CAM on no chip); empty when none differs.
std::vector<std::string> CamsDifferingFromLibrary();

// The text the load notice and the C code dialogs show, ending in a line
// end; empty when no CAM differs.
std::string CamsDifferingFromLibraryText();
