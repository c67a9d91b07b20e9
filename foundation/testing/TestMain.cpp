// main of the test programs made by kv_add_test: the user's folders of the process its own
// (OwnUserFolders.h), then every test.
#include "foundation/testing/OwnUserFolders.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    kvtest::UseOwnUserFolders();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
