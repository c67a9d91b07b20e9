// KV_ASSERT: a broken invariant in model code. Unlike a user's error it is never
// caught: it names the failed expression and where it happened, then aborts.
#pragma once

#include <cstdio>
#include <cstdlib>

#define KV_ASSERT(expr)                                                                            \
    do {                                                                                           \
        if (!(expr)) {                                                                             \
            std::fprintf(stderr, "%s:%d: assertion failed: %s\n", __FILE__, __LINE__, #expr);      \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
