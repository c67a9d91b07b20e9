/*
 * Checks that a Singleton hands out one shared object until Reset drops it, after which the next
 * Instance call gives a fresh one, and that a KvError keeps its text unchanged.
 */
#include "foundation/KvError.h"
#include "foundation/Singleton.h"

#include <gtest/gtest.h>

namespace {
struct Counter {
    int value = 0;
};
} // namespace

TEST(Singleton, SameInstanceUntilReset) {
    Singleton<Counter>::Instance().value = 5;
    EXPECT_EQ(Singleton<Counter>::Instance().value, 5);
    Singleton<Counter>::Reset();
    EXPECT_FALSE(Singleton<Counter>::Exists());
    EXPECT_EQ(Singleton<Counter>::Instance().value, 0);
}

TEST(KvError, CarriesTheText) {
    try {
        throw KvError("Can't open file x. Is path name correct?\n");
    } catch (const KvError& e) {
        EXPECT_EQ(e.Text(), "Can't open file x. Is path name correct?\n");
    }
}
