// stdafx.h: the common header of the application; the includes of the
// generated C API and CAM-function headers (found in ..\CCode) follow at the end.
#pragma once

#define VC_EXTRALEAN
#include <afxwin.h>
#include <afxext.h>
#include <afxcmn.h>
