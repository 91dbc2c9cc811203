// The exported functions under hostile floating-point environments: traps
// enabled, every rounding mode, flush-to-zero, the caller's own status
// flags and errno.  Each call must neither trap nor change its results, and
// must leave the caller's environment exactly as it found it.
#include <fenv.h>
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <limits>
#include <vector>

#include "projection/albers.h"
#include "support.h"

namespace albers {
namespace {

using test::Definition;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTiny = 4.9e-324;  // the smallest subnormal

struct Call {
  bool inverse;
  double u, v;
  Definition d;
};

// Ordinary calls, and every kind of input that makes a naive computation
// divide by zero, take the logarithm or arcsine out of range, or overflow.
const Call kCalls[] = {
    {false, 55.7558, 37.6173, {0, 100, 52, 64, 1}},
    {true, -3374132.7, 7295224.8, {0, 100, 52, 64, 1}},
    {false, 40.0, -74.0, {23, -96, 29.5, 45.5, 3}},
    {true, 1e6, 5e5, {23, -96, 29.5, 45.5, 3}},
    {false, 90.0, 10.0, {0, 100, 52, 64, 2}},
    {false, -90.0, 10.0, {0, 100, 52, 64, 3}},
    {true, 0.0, 0.0, {40, 10, 30, 30, 2}},
    {false, 45.0, 10.0, {10, 0, 20, -20, 1}},  // symmetric parallels: n = 0
    {true, 10.0, 10.0, {10, 0, 20, -20, 1}},
    {false, 45.0, 10.0, {10, 0, 0, 0, 1}},     // both on the equator
    {false, 45.0, 10.0, {10, 0, 30, 150, 3}},  // equal sines: 0 / 0
    {true, 0.0, 0.0, {10, 0, 30, 150, 3}},
    {false, kNaN, 10.0, {0, 100, 52, 64, 1}},
    {false, 10.0, kInf, {0, 100, 52, 64, 1}},
    {false, kInf, 10.0, {0, 100, 52, 64, 1}},
    {false, 10.0, 20.0, {kNaN, 100, 52, 64, 1}},
    {false, 10.0, 20.0, {0, 100, kInf, 64, 1}},
    {true, kInf, -kInf, {0, 100, 52, 64, 1}},
    {true, kNaN, 0.0, {0, 100, 52, 64, 1}},
    {true, 1e300, 1e300, {0, 100, 52, 64, 1}},  // far outside the image
    {true, 0.0, 2e7, {0, 100, 52, 64, 1}},      // beyond the north pole
    {false, 1e300, -1e300, {0, 100, 52, 64, 1}},
    {false, kTiny, kTiny, {kTiny, kTiny, 1e-300, 1e-300, 1}},  // n subnormal: overflow
    {true, kTiny, -kTiny, {0, 0, kTiny, 2 * kTiny, 1}},
    {true, kTiny, 0.0, {40, 10, 30, 50, 1}},  // denormals-are-zero would take the origin path
};

struct Result {
  std::uint64_t a, b;
  bool operator==(const Result&) const = default;
};

// The three paths that promise isolation: the exported functions, and
// albers::Projection's construction with its batch and parallel forms.
enum class Path { Exported, Batch, Parallel };

Result Invoke(const Call& c, Path path = Path::Exported) {
  double r1 = 0, r2 = 0;
  if (path == Path::Exported) {
    if (c.inverse) {
      ALBinv(c.u, c.v, &r1, &r2, c.d.lat0, c.d.lon0, c.d.lat1, c.d.lat2, c.d.ellipsoid);
    } else {
      ALB(c.u, c.v, &r1, &r2, c.d.lat0, c.d.lon0, c.d.lat1, c.d.lat2, c.d.ellipsoid);
    }
    return {std::bit_cast<std::uint64_t>(r1), std::bit_cast<std::uint64_t>(r2)};
  }
  // A batch of copies: more than a vector block with a remainder, or for
  // the parallel form enough for several threads.
  const std::size_t count = path == Path::Batch ? 67 : 3 * 4096;
  const std::vector<double> u(count, c.u), v(count, c.v);
  std::vector<double> o1(count), o2(count);
  const Projection p(c.d.lat0, c.d.lon0, c.d.lat1, c.d.lat2, c.d.ellipsoid);
  if (path == Path::Batch) {
    c.inverse ? p.inverse(u, v, o1, o2) : p.forward(u, v, o1, o2);
  } else {
    c.inverse ? p.inverse_parallel(u, v, o1, o2, 3) : p.forward_parallel(u, v, o1, o2, 3);
  }
  for (std::size_t i = 1; i < count; ++i) {
    if (std::bit_cast<std::uint64_t>(o1[i]) != std::bit_cast<std::uint64_t>(o1[0]) ||
        std::bit_cast<std::uint64_t>(o2[i]) != std::bit_cast<std::uint64_t>(o2[0])) {
      return {~0u, ~0u};  // copies of one point must give one result
    }
  }
  return {std::bit_cast<std::uint64_t>(o1[0]), std::bit_cast<std::uint64_t>(o2[0])};
}

std::vector<Result> ReferenceResults() {
  std::vector<Result> r;
  for (const Call& c : kCalls) r.push_back(Invoke(c));
  return r;
}

// The caller-visible state that a call must leave untouched.
struct FpState {
  unsigned mxcsr = 0;
  unsigned short x87_control = 0, x87_status = 0;
  int enabled_traps = 0, flags = 0, rounding = 0;
  bool operator==(const FpState&) const = default;
};

FpState Capture() {
  FpState s;
#if defined(__x86_64__)
  __asm__ volatile("stmxcsr %0" : "=m"(s.mxcsr));
  __asm__ volatile("fnstcw %0" : "=m"(s.x87_control));
  __asm__ volatile("fnstsw %0" : "=m"(s.x87_status));
#endif
  s.enabled_traps = fegetexcept();
  s.flags = fetestexcept(FE_ALL_EXCEPT);
  s.rounding = fegetround();
  return s;
}

sigjmp_buf g_trap_return;
void OnSigfpe(int) { siglongjmp(g_trap_return, 1); }

// Invoke, returning false instead of dying if the call traps.
bool InvokeUntrapped(const Call& c, Path path, Result* out) {
  if (sigsetjmp(g_trap_return, 1) != 0) return false;
  *out = Invoke(c, path);
  return true;
}

class FpIsolationTest : public testing::Test {
 protected:
  void SetUp() override {
    reference_ = ReferenceResults();
    previous_handler_ = std::signal(SIGFPE, OnSigfpe);
  }
  void TearDown() override {
    fedisableexcept(FE_ALL_EXCEPT);
    fesetround(FE_TONEAREST);
    feclearexcept(FE_ALL_EXCEPT);
    std::signal(SIGFPE, previous_handler_);
  }

  // Runs every call on every path in the current environment: no trap,
  // the exported functions' bits in the default environment, and the
  // environment as it was before each call.
  void ExpectIsolated(const char* what) {
    for (const Path path : {Path::Exported, Path::Batch, Path::Parallel}) {
      const int p = static_cast<int>(path);
      for (std::size_t i = 0; i < std::size(kCalls); ++i) {
        const FpState before = Capture();
        Result got{};
        if (!InvokeUntrapped(kCalls[i], path, &got)) {
          ADD_FAILURE() << what << ": path " << p << " call " << i << " trapped (SIGFPE)";
          continue;
        }
        const FpState after = Capture();
        EXPECT_TRUE(after == before) << what << ": path " << p << " call " << i
                                     << " changed the environment";
        EXPECT_TRUE(got == reference_[i]) << what << ": path " << p << " call " << i
                                          << " gave other bits";
      }
    }
  }

  std::vector<Result> reference_;
  void (*previous_handler_)(int) = nullptr;
};

TEST_F(FpIsolationTest, NoTrapWithInvalidDivByZeroAndOverflowUnmasked) {
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  ExpectIsolated("traps enabled");
}

TEST_F(FpIsolationTest, EveryRoundingModeGivesTheSameBits) {
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
    fesetround(mode);
    ExpectIsolated("rounding mode");
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    ExpectIsolated("rounding mode with traps");
    fedisableexcept(FE_ALL_EXCEPT);
  }
}

// The call raises inexact on nearly every path; the caller must see only
// the flags it had before, whatever they were.
TEST_F(FpIsolationTest, CallerStatusFlagsComeBackExactly) {
  for (int flags : {0, FE_UNDERFLOW, FE_INEXACT | FE_INVALID, FE_ALL_EXCEPT}) {
    feclearexcept(FE_ALL_EXCEPT);
    feraiseexcept(flags);
    ExpectIsolated("status flags");
    EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), flags);
  }
}

#if defined(__x86_64__)
// Flush-to-zero and denormals-are-zero change subnormal arithmetic; the
// library turns them off for its call and gives the caller's bits back.
TEST_F(FpIsolationTest, FlushToZeroAndDenormalsAreZeroAreSetAside) {
  unsigned mxcsr;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  const unsigned ftz_daz = mxcsr | 0x8040u;
  __asm__ volatile("ldmxcsr %0" : : "m"(ftz_daz));
  ExpectIsolated("FTZ and DAZ");
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}
#endif

// The elementary functions set errno on domain and range errors (the sine
// of an infinity, for one); the caller's errno is its own.
TEST_F(FpIsolationTest, ErrnoIsUntouched) {
  for (const Call& c : kCalls) {
    errno = 12345;
    Invoke(c);
    EXPECT_EQ(errno, 12345);
  }
}

}  // namespace
}  // namespace albers
