// stdafx.h: the common header of the port I/O library.
#pragma once

#define VC_EXTRALEAN
#include <afxwin.h>
#include <afxdlgs.h>
#include <map>
#include <string>
