#pragma once
// A failed expectation inside a fuzz target: say which, then abort so that libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

#define GYVAR_FUZZ_CHECK(cond)                                                                     \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);        \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
