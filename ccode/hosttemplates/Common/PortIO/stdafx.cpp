// stdafx.cpp: builds the precompiled header of the port I/O library.
#include "stdafx.h"
