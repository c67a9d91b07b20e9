// main of the UI test programs: one QApplication for every test, offscreen
// unless the environment names another platform.
#include "foundation/ui/HtmlDlgBase.h"

#include "foundation/ui/GuardedApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PrepareWebEngine();
    GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
