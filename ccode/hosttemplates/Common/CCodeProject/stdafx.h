// stdafx.h: the common header of the C code project. It builds with the
// platform's compiler and with any C++ compiler (the chip and CAM classes, the
// chip RAM helper and the generated C code are portable); the includes of the
// generated C API and CAM-function headers follow at the end.
#pragma once

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
typedef unsigned char BYTE;
#endif

#include <stdlib.h>
#include <string.h>
