// main of the UI test programs: one QApplication for every test, offscreen
// unless the environment names another platform. The programs of kv_add_ui_test
// (KV_OWN_USER_FOLDERS) run with user folders of their own (OwnUserFolders.h); the
// bus tests keep the folders their ctest entry gives them, which their session bus
// and the KD20s it starts share.
#include "foundation/testing/OwnUserFolders.h"
#include "foundation/ui/HtmlDlgBase.h"

#include "foundation/ui/GuardedApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
#ifdef KV_OWN_USER_FOLDERS
    kvtest::UseOwnUserFolders();
#endif
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PrepareWebEngine();
    GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
