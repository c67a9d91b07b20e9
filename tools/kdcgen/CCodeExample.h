// The C code example circuit (examples/ccode_two_families.kd2), made through
// the model as the editor would make it.
#pragma once

#include <string>

class SchematicSheet;
class chip;
class CAMg;

struct CCodeExample {
    chip* dyn1 = nullptr;  // KV641R4 "Dyn1": first family, dynamic
    chip* dyn2 = nullptr;  // KV672R4 "Dyn2": second family, dynamic
    chip* fixed = nullptr; // KV541R4 "Fixed1": first family, not dynamic
    CAMg* gain1 = nullptr;
    CAMg* gain2 = nullptr;
    CAMg* comp = nullptr;
};

// Two gain stages of one type with C code wired from input cell 1 through
// output cell 1 of Dyn1, a comparator with C code on Dyn2 fed from IO cell 1,
// a gain stage on Fixed1. Clock A of Gain1 runs from chip clock 1 (divisor 8),
// of Comp1 from chip clock 2 (divisor 6, system clock 2); Gain2 does not report
// its sample rate. The sheet is reset first. Throws KvError when a module does
// not read or a chip lacks its IO cells.
CCodeExample BuildCCodeExample(SchematicSheet& sheet);
// The folder of the example's modules (the test modules of cam/tests/data/).
std::string CCodeExampleModulesFolder();
