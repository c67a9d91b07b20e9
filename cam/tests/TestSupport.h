// Small helpers of the CAM tests.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cam/CamVariableStore.h"
#include "foundation/testing/DecimalCommaLocale.h"
#include "foundation/cStdioFileArray.h"

// A line reader over a text (named like a file so messages show the name).
inline cStdioFileArray ReaderOver(const std::string& text, const std::string& name = "test.cam") {
    cStdioFileArray reader;
    reader.LoadFromText(name, text);
    return reader;
}

inline std::string Join(const LineArray& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

inline double DoubleVar(const CamVariableStore& store, const std::string& name) {
    double v = -12345.0;
    store.GetDoubleVariable(name, v);
    return v;
}

inline int IntVar(const CamVariableStore& store, const std::string& name) {
    int v = -12345;
    store.GetIntVariable(name, v);
    return v;
}

inline std::string TextVar(const CamVariableStore& store, const std::string& name) {
    std::string v = "<missing>";
    store.GetStringVariable(name, v);
    return v;
}

// A path in a folder of the running test and process (ctest runs the tests in parallel);
// `prefix` names the file of tests.
inline std::string TestTempPath(const std::string& prefix, const std::string& name) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                (prefix + "_" + std::string(test ? test->name() : "none") + "_" +
                                 std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

using kvtest::UseDecimalCommaLocale;
