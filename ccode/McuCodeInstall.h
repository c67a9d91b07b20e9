// Installs the C code generator into the CAM modules (cam/CamMcuCode.h): every
// CAM made afterwards gets a McuCode, and every CAM type whose C code is read
// registers its functions with the function bank. The program calls it at
// start-up, before any CAM exists; so do the tools and tests that generate C code.
#pragma once

void InstallMcuCodeGenerator();
