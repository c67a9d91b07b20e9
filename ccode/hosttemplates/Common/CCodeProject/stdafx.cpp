// stdafx.cpp: builds the precompiled header of the C code project.
#include "stdafx.h"
