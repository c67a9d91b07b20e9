// Installs the C code generator into the lower subsystems, which reach it only
// through interfaces:
//   - the CAM modules (cam/CamMcuCode.h): every CAM made afterwards gets a
//     McuCode, and every CAM type whose C code is read registers its functions
//     with the function bank;
//   - the configuration streams (configdata/): the clock-enable bits are forced
//     on when the C code option ForceChipClocksOn is set;
//   - state-driven reconfiguration (configdata/StateDrivenOptions.h): its C
//     output is written by StateDrivenCCodeWriter;
//   - the circuit file (document/CircuitBlocks.h): McuGlobalPersist writes and reads
//     the C code settings block (BEGIN_MCUSAVE:); a new or opened circuit
//     empties the function bank and resets the C code options and the display
//     flags before any CAM is read.
// The program calls it at start-up, before any CAM exists; so do the tools and
// tests that generate C code.
#pragma once

void InstallMcuCodeGenerator();
