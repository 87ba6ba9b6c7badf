// FUZZ_CHECK: a property a fuzz target asserts about what a reader gave
// back (a round trip, a bound). It holds in every build, asserts or not,
// and a broken one aborts with the condition's text, which both libFuzzer
// and the replay test report as a failure.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                              \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "%s:%d: FUZZ_CHECK failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)
