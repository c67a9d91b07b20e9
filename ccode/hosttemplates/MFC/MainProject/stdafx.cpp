// stdafx.cpp: builds the precompiled header of the application.
#include "stdafx.h"
