// kd2: the circuit-file driver (docs/kd2.md).
//
//   kd2 unpack FILE.kd2 [OUT.txt]   the text lines of a circuit file
//   kd2 pack IN.txt OUT.kd2         text lines into the stored (deflated, scrambled) form
//   kd2 info FILE.kd2               loads the circuit headless: the load report and notice,
//                                   then the counts of its objects
//   kd2 resave IN.kd2 OUT.kd2       loads and saves again
//   kd2 example NAME OUT.kd2        writes an example circuit made by code:
//                                   zephan, nimb, both, lowpass (or "all FOLDER" for them all)
//   kd2 simulate FILE.kd2 [options] runs the circuit's simulation headless and writes each
//                                   scope probe's trace as CSV
//   kd2 check FILE.kd2              runs the design rules: every issue with its status, then
//                                   each chip's power estimate and resource rows
//   kd2 report FILE.kd2 OUT.htm     writes the HTML design report, its pictures beside it
//   kd2 layout FILE.kd2             every place where objects of the sheet lie on each other
//                                   (tools/kd2/SheetLayout.h)
//
// Exit status: 0 done, 1 the file could not be read, loaded or written, 2 usage, 3 (layout)
// objects lie on each other.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class SchematicSheet;

int RunKd2(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The example circuits, built through the model into the sheet (which is reset first).
// Returns false for an unknown name.
bool BuildExampleCircuit(const std::string& name, SchematicSheet& sheet);
// The names and file names of the examples.
struct ExampleCircuit {
    const char* name;
    const char* fileName;
    const char* description;
};
const std::vector<ExampleCircuit>& ExampleCircuits();

// The plain text of a load report (rich-text control words dropped, paragraph
// marks as line ends).
std::string ReportAsText(const std::string& rtf);
