// Installs the C code generator into the lower subsystems, which reach it only
// through interfaces:
//   - the CAM modules (cam/CamMcuCode.h): every CAM made afterwards gets a
//     McuCode, and every CAM type whose C code is read registers its functions
//     with the function bank;
//   - the configuration streams (configdata/): the clock-enable bits are forced
//     on when the C code option ForceChipClocksOn is set;
//   - the circuit file (app/CircuitBlocks.h): a new or opened circuit empties
//     the function bank and resets the C code options before any CAM is read.
//     The C code settings block itself (BEGIN_MCUSAVE:) is kept as read and
//     written back unchanged.
// The program calls it at start-up, before any CAM exists; so do the tools and
// tests that generate C code.
#pragma once

void InstallMcuCodeGenerator();
