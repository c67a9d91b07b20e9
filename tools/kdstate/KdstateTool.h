// kdstate: state-driven reconfiguration of a circuit file, headless
// (docs/kdstate.md). It opens the circuit with its state-driven section, runs
// the same model operations as the pages of KD20's state-driven dialog
// (configdata/StateDrivenEditing.h) with its arguments in place of the
// controls, and saves the circuit again after an edit.
//
//   kdstate list CIRCUIT.kd2                       states, sub-states, transitions, options
//   kdstate add-chip CIRCUIT.kd2 CHIP...           states of chips on the sheet (by name)
//   kdstate add-khf CIRCUIT.kd2 FILE.khf...        states of KHF files
//   kdstate add-sweep CIRCUIT.kd2 NAME CHIP CAM:PARAM=MIN:MAX:STEPS[:log]...
//                                                  a parameter sweep of the chip's CAMs
//   kdstate remove CIRCUIT.kd2 STATE...            states (by name), their transitions go
//   kdstate mode CIRCUIT.kd2 individual|any        the transition mode
//   kdstate transition CIRCUIT.kd2 FROM TO [--primary]   an individual transition
//                                                  between two sub-state labels
//   kdstate primary CIRCUIT.kd2 LABEL on|off       a sub-state's primary mark
//   kdstate options CIRCUIT.kd2 [--c|--khf|--cformat] [--one-file|--separate-files]
//            [--circuit-folder|--folder DIR] [--header NAME] [--source NAME]
//   kdstate generate CIRCUIT.kd2 [--force] [--folder DIR]
//                                                  the output of the saved options,
//                                                  beside the circuit unless --folder
//
// A state joins the address of its chip (the active chip address is set to
// it first); the admission rules and texts are the dialog's. Every message
// the dialog shows goes to standard error; the question before replacing
// output files is answered No unless --force. Exit status: 0 done, 1 a
// command failed (the message says why), 2 usage.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

int RunKdstate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
