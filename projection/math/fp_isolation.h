// Isolation of the caller's floating-point environment for the two entry
// points.
//
// Hosts load this module into processes whose floating-point state is their
// own business: many Windows hosts unmask exceptions (an invalid operation
// or a division by zero then traps inside the library), some set the x87
// precision control to 24 bits or change the rounding mode.  The
// computation must neither trap nor lose digits, and must leave no trace
// in the caller's state.  For the duration of one call, FpIsolation:
//   - saves the caller's environment, status flags included;
//   - masks every exception, selects round-to-nearest and turns off
//     flush-to-zero and denormals-are-zero;
//   - restores all of it exactly on destruction, so flags that the
//     computation raised (inexact on nearly every call) are discarded and
//     the caller's own flags come back as they were.
// On x86, 32-bit included, the library's arithmetic is SSE2 code and it
// calls none of the C runtime's elementary functions (projection/math/ has
// its own for every argument), so the SSE control register MXCSR is the
// whole of it: one store of it and two loads.  (Reading it again on exit
// to skip the second load when nothing changed costs more: the read waits
// for every floating-point operation before it.)  The x87 unit, the
// host's, is never touched.  Other targets use <cfenv>.
#pragma once

#if !defined(__x86_64__) && !defined(__i386__)
#include <cfenv>
#endif

#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "the 32-bit x86 build computes in SSE2 registers: compile with -msse2 -mfpmath=sse"
#endif

namespace albers::exports {

class FpIsolation {
 public:
  [[gnu::always_inline]] FpIsolation() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("stmxcsr %0\n\tldmxcsr %1" : "=m"(mxcsr_) : "m"(kMxcsrIsolated) : "memory");
#else
    std::feholdexcept(&env_);
    std::fesetround(FE_TONEAREST);
#endif
  }

  [[gnu::always_inline]] ~FpIsolation() {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr_) : "memory");
#else
    std::fesetenv(&env_);
#endif
  }

  FpIsolation(const FpIsolation&) = delete;
  FpIsolation& operator=(const FpIsolation&) = delete;

 private:
#if defined(__x86_64__) || defined(__i386__)
  // All six exceptions masked (bits 7-12), round to nearest, no
  // flush-to-zero (bit 15) or denormals-are-zero (bit 6), flags clear.
  // A constant in memory, read by ldmxcsr where it lies (a local copy was
  // stored to the stack on every call).
  static constexpr unsigned kMxcsrIsolated = 0x1F80;
  unsigned mxcsr_;
#else
  std::fenv_t env_;
#endif
};

}  // namespace albers::exports
