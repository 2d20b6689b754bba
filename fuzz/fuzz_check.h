// A failed property ends the harness with a message and abort(), which libFuzzer reports as a
// crash and saves the input for; the replay program fails the test the same way.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace orbcat::fuzz {

[[noreturn]] inline void CheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace orbcat::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::orbcat::fuzz::CheckFailed(#condition, __FILE__, __LINE__))
