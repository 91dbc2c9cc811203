// The platform's elementary functions, for the arguments the library's own
// (elementary.h) leave to them, each call isolated from the caller's
// floating-point state on the units the platform computes on.
//
// The library's own arithmetic is SSE2 code on every x86 build (the 32-bit
// module too, compiled with -msse2 -mfpmath=sse), and the entry points
// isolate the SSE control register (projection/math/fp_isolation.h).  The C
// runtime's functions are another matter: mingw-w64's sin, cos, log, asin
// and atan2, on 32-bit and on 64-bit Windows alike, compute on the x87
// unit, whose precision control, rounding mode and exception masks are the
// host's.  A host at 24-bit precision would get other bits, one that
// unmasks the inexact exception would trap inside the call, and the flags
// the functions raise would reach it.  So each such call saves the x87
// environment (fnstenv, which also masks its exceptions), selects 53-bit
// precision and round-to-nearest, and puts the caller's environment back
// with fldenv afterwards, discarding the flags raised.  The cost falls on
// these calls alone: a call whose arguments stay on the library's own
// paths never touches the x87 unit.  glibc's functions are SSE code, so
// other targets guard only errno, which every target's functions may set
// (a domain or range error) and which the library leaves as it found it.
//
// The wrappers are always inlined: on 32-bit x86 a double returned from a
// function travels in an x87 register, and the value must be stored while
// the isolated environment is still in force.
#pragma once

#include <cerrno>
#include <cmath>

#if defined(__i386__) || (defined(__x86_64__) && defined(_WIN32))
#define ALBERS_PLATFORM_MATH_ON_X87 1
#endif

namespace albers::platform {

class CallGuard {
 public:
  [[gnu::always_inline]] CallGuard() noexcept : saved_errno_(errno) {
#if defined(ALBERS_PLATFORM_MATH_ON_X87)
    const unsigned short control = kX87Isolated;
    __asm__ volatile("fnstenv %0\n\tfldcw %1" : "=m"(x87_env_) : "m"(control) : "memory");
#endif
  }
  // fldenv also restores the register tags: no value may live in an x87
  // register across it, which the clobbers tell the compiler (the
  // function's result has been stored by then).
  [[gnu::always_inline]] ~CallGuard() {
#if defined(ALBERS_PLATFORM_MATH_ON_X87)
    __asm__ volatile("fldenv %0"
                     :
                     : "m"(x87_env_)
                     : "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)",
                       "st(7)");
#endif
    errno = saved_errno_;
  }
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;

 private:
#if defined(ALBERS_PLATFORM_MATH_ON_X87)
  // All six exceptions masked, 53-bit precision control, round to nearest:
  // the state of a default Windows process, in which these functions give
  // binary64 results.
  static constexpr unsigned short kX87Isolated = 0x027F;
  unsigned char x87_env_[28];  // the 32-bit protected-mode fnstenv image
#endif
  int saved_errno_;
};

// f(args...) inside a CallGuard.  The build has -fno-math-errno, under
// which the compiler takes these functions for pure arithmetic that may be
// moved freely; the empty statements pin the call between the guard's two
// halves: the arguments pass through one after the guard is in place, the
// result through another (which may touch any memory, errno included)
// before the guard comes down.
[[gnu::always_inline]] inline void Pin(double& v) { __asm__ volatile("" : "+m"(v) : : "memory"); }

template <class F, class... Args>
[[gnu::always_inline]] inline double Guarded(F f, Args... args) {
  const CallGuard guard;
  (Pin(args), ...);
  double r = f(args...);
  Pin(r);
  return r;
}

/// Sin, Cos, Log, Asin, Atan2: the C runtime's functions, guarded.
///   range, special, accuracy  the platform's own (correctly or nearly
///            correctly rounded on glibc and mingw-w64); NaN propagates
[[gnu::always_inline]] inline double Sin(double x) {
  return Guarded([](double v) { return std::sin(v); }, x);
}
[[gnu::always_inline]] inline double Cos(double x) {
  return Guarded([](double v) { return std::cos(v); }, x);
}
[[gnu::always_inline]] inline double Log(double x) {
  return Guarded([](double v) { return std::log(v); }, x);
}
[[gnu::always_inline]] inline double Asin(double x) {
  return Guarded([](double v) { return std::asin(v); }, x);
}
[[gnu::always_inline]] inline double Atan2(double y, double x) {
  return Guarded([](double u, double v) { return std::atan2(u, v); }, y, x);
}

}  // namespace albers::platform
