#include "simmodels/tests/SimLibrary.h"
#include <gtest/gtest.h>
using namespace simtest;
