// Isolation of the caller's floating-point environment for the two entry
// points.
//
// Hosts load this module into processes whose floating-point state is their
// own business: many Windows hosts unmask exceptions (an invalid operation
// or a division by zero then traps inside the library), some set the x87
// precision control to 24 bits or change the rounding mode.  The
// computation must neither trap nor lose digits, and must leave no trace
// in the caller's state.  For the duration of one call, FpIsolation:
//   - saves the caller's environment, status flags included, and errno;
//   - masks every exception, selects round-to-nearest, turns off
//     flush-to-zero and denormals-are-zero, and on x87 selects a 53-bit
//     mantissa (the precision a default Windows host runs with);
//   - restores all of it exactly on destruction, so flags that the
//     computation raised (inexact on nearly every call) are discarded and
//     the caller's own flags come back as they were.
// x86-64 needs only the SSE control register (two stmxcsr/ldmxcsr pairs:
// a few cycles).  32-bit x86 saves the x87 environment with fnstenv, which
// also masks its exceptions, and the SSE register where the processor has
// one (the C runtime's elementary functions may use either unit).  Other
// targets use <cfenv>.
#pragma once

#include <cerrno>

#if !defined(__x86_64__) && !defined(__i386__)
#include <cfenv>
#endif

namespace albers::exports {

class FpIsolation {
 public:
  FpIsolation() noexcept : saved_errno_(errno) {
#if defined(__x86_64__)
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr_));
    const unsigned isolated = kMxcsrIsolated;
    __asm__ volatile("ldmxcsr %0" : : "m"(isolated) : "memory");
#elif defined(__i386__)
    // fnstenv stores the whole x87 environment and then masks all x87
    // exceptions; fldcw then fixes precision and rounding.
    const unsigned short control = kX87Isolated;
    __asm__ volatile("fnstenv %0\n\tfldcw %1" : "=m"(x87_env_) : "m"(control) : "memory");
    has_sse_ = __builtin_cpu_supports("sse");
    if (has_sse_) {
      const unsigned isolated = kMxcsrIsolated;
      __asm__ volatile("stmxcsr %0\n\tldmxcsr %1" : "=m"(mxcsr_) : "m"(isolated) : "memory");
    }
#else
    std::feholdexcept(&env_);
    std::fesetround(FE_TONEAREST);
#endif
  }

  ~FpIsolation() {
#if defined(__x86_64__)
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr_) : "memory");
#elif defined(__i386__)
    if (has_sse_) __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr_) : "memory");
    // fldenv also restores the register tags: no value may live in an x87
    // register across it, which the clobbers tell the compiler.
    __asm__ volatile("fldenv %0"
                     :
                     : "m"(x87_env_)
                     : "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)",
                       "st(7)");
#else
    std::fesetenv(&env_);
#endif
    errno = saved_errno_;
  }

  FpIsolation(const FpIsolation&) = delete;
  FpIsolation& operator=(const FpIsolation&) = delete;

 private:
  // All six exceptions masked (bits 7-12), round to nearest, no
  // flush-to-zero (bit 15) or denormals-are-zero (bit 6), flags clear.
  static constexpr unsigned kMxcsrIsolated = 0x1F80;
  // All six exceptions masked, 53-bit precision control, round to nearest.
  static constexpr unsigned short kX87Isolated = 0x027F;

  int saved_errno_;
#if defined(__x86_64__)
  unsigned mxcsr_;
#elif defined(__i386__)
  unsigned char x87_env_[28];  // the 32-bit protected-mode fnstenv image
  unsigned mxcsr_ = 0;
  bool has_sse_ = false;
#else
  std::fenv_t env_;
#endif
};

}  // namespace albers::exports
