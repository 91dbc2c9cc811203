/* A Windows host of the module, as real hosts load it: LoadLibrary by file
 * name, GetProcAddress by the two names, calls through stdcall function
 * pointers.  It checks the export names, the calling convention (stack
 * pointer and callee-saved registers after each call), that nothing but
 * the two outputs is written, and that every result agrees with the native
 * Linux build on the shared table of cases.
 *
 * Usage: host.exe REFERENCE_FILE     (written by write_shared_cases) */
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "alb.h"
#include "shared_cases.h"

typedef void(ALB_CALL* AlbFn)(double, double, double*, double*, double, double, double, double,
                              int);

static int failures = 0;
#define CHECK(cond, ...)                                   \
  do {                                                     \
    if (!(cond)) {                                         \
      ++failures;                                          \
      fprintf(stderr, "FAIL %s:%d: ", __FILE__, __LINE__); \
      fprintf(stderr, __VA_ARGS__);                        \
      fputc('\n', stderr);                                 \
    }                                                      \
  } while (0)

#if defined(__i386__)
/* The argument block exactly as a stdcall caller pushes it: 60 bytes. */
#pragma pack(push, 4)
typedef struct {
  double u, v;
  double *r1, *r2;
  double lat0, lon0, lat1, lat2;
  int ellipsoid;
} ArgBlock;
#pragma pack(pop)
typedef char ArgBlockIs60Bytes[sizeof(ArgBlock) == 60 ? 1 : -1];

/* Calls fn with a copy of the 60-byte block and returns how far the stack
 * pointer after the call is from where a stdcall callee must leave it (0:
 * it removed exactly 60 bytes).  *regs_bad is set when the callee did not
 * preserve EBX or ESI. */
int albers_call_checked(void* fn, const ArgBlock* args, int* regs_bad);
__asm__(
    ".text\n"
    ".globl _albers_call_checked\n"
    "_albers_call_checked:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 12(%ebp), %esi\n"
    "  subl $60, %esp\n"
    "  movl %esp, %edi\n"
    "  movl $15, %ecx\n"
    "  cld\n"
    "  rep movsl\n"
    "  movl %esp, %edi\n"
    "  movl $0x5a5a5a5a, %ebx\n"
    "  movl $0x3c3c3c3c, %esi\n"
    "  call *8(%ebp)\n"
    "  leal 60(%edi), %eax\n"
    "  subl %esp, %eax\n"
    "  xorl %ecx, %ecx\n"
    "  cmpl $0x5a5a5a5a, %ebx\n"
    "  setne %cl\n"
    "  cmpl $0x3c3c3c3c, %esi\n"
    "  setne %dl\n"
    "  orb %dl, %cl\n"
    "  movl 16(%ebp), %edx\n"
    "  movl %ecx, (%edx)\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n");
#endif

static uint64_t Bits(double v) {
  uint64_t b;
  memcpy(&b, &v, sizeof b);
  return b;
}

static double FromBits(uint64_t b) {
  double v;
  memcpy(&v, &b, sizeof v);
  return v;
}

static uint64_t UlpDistance(double a, double b) {
  int64_t ia = (int64_t)Bits(a), ib = (int64_t)Bits(b);
  if (ia < 0) ia = INT64_MIN - ia;
  if (ib < 0) ib = INT64_MIN - ib;
  return ia > ib ? (uint64_t)(ia - ib) : (uint64_t)(ib - ia);
}

/* Agreement with the native build.  The 32-bit module runs on the x87 unit
 * (sub-expressions at extended precision, named quantities rounded to
 * binary64) with mingw-w64's elementary functions, the native one on SSE2
 * with glibc's, so results agree to a few ulps rather than bit for bit:
 * kMaxUlps, or kMaxAbs in the result's own unit where cancellation leaves a
 * small result (a northing near the origin) with a large ulp count.
 * Measured over the whole set: 1.9e-9 m and 2.8e-14 degrees at most. */
enum { kMaxUlps = 16 };                     /* measured: 4 (i686), 3 (x86-64) over the whole set */
static const double kMaxAbsMetres = 1e-8;   /* 10 nanometres */
static const double kMaxAbsDegrees = 1e-13; /* about 10 nanometres on the ground */

static uint64_t worst_ulps = 0;
static double worst_abs_m = 0, worst_abs_deg = 0;

static void CompareWithNative(int row, int inverse, double got, uint64_t ref_bits) {
  const double ref = FromBits(ref_bits);
  if (isnan(ref)) {
    CHECK(isnan(got), "row %d: native NaN, here %.17g", row, got);
    return;
  }
  CHECK(!isnan(got), "row %d: native %.17g, here NaN", row, ref);
  if (isnan(got)) return;
  {
    const uint64_t ulps = UlpDistance(got, ref);
    const double abs_diff = fabs(got - ref);
    const double max_abs = inverse ? kMaxAbsDegrees : kMaxAbsMetres;
    if (ulps > worst_ulps) worst_ulps = ulps;
    if (inverse && abs_diff > worst_abs_deg) worst_abs_deg = abs_diff;
    if (!inverse && abs_diff > worst_abs_m) worst_abs_m = abs_diff;
    CHECK(ulps <= kMaxUlps || abs_diff <= max_abs, "row %d: native %.17g, here %.17g (%llu ulps)",
          row, ref, got, (unsigned long long)ulps);
  }
}

/* A host that unmasks invalid, division by zero and overflow and sets the
 * x87 precision to 24 bits before calling: every result must equal the
 * default host's, and the control and status words must come back as the
 * host left them. */
static void HostileHostPass(AlbFn alb, AlbFn albinv) {
  int row;
  unsigned int control_before, status_before;
  double* plain = (double*)malloc(2 * sizeof(double) * ALBERS_SHARED_CASE_COUNT);
  if (!plain) return;
  for (row = 0; row < ALBERS_SHARED_CASE_COUNT; ++row) {
    const SharedCase sc = SharedCaseAt(row);
    (sc.inverse ? albinv : alb)(sc.u, sc.v, &plain[2 * row], &plain[2 * row + 1], sc.lat0, sc.lon0,
                                sc.lat1, sc.lat2, sc.ellipsoid);
  }
  _clearfp();
  _controlfp(_EM_INEXACT | _EM_UNDERFLOW | _EM_DENORMAL, _MCW_EM);
#if defined(__i386__)
  _controlfp(_PC_24, _MCW_PC);
#endif
  control_before = _controlfp(0, 0);
  status_before = _statusfp();
  for (row = 0; row < ALBERS_SHARED_CASE_COUNT; ++row) {
    const SharedCase sc = SharedCaseAt(row);
    double r1 = 0, r2 = 0;
    (sc.inverse ? albinv : alb)(sc.u, sc.v, &r1, &r2, sc.lat0, sc.lon0, sc.lat1, sc.lat2,
                                sc.ellipsoid);
    CHECK(_controlfp(0, 0) == control_before, "row %d: control word changed to %#x", row,
          _controlfp(0, 0));
    CHECK(_statusfp() == status_before, "row %d: status word changed", row);
    CHECK(Bits(r1) == Bits(plain[2 * row]) && Bits(r2) == Bits(plain[2 * row + 1]),
          "row %d: hostile host got other bits", row);
  }
  _controlfp(_CW_DEFAULT, 0xfffff);
  free(plain);
}

int main(int argc, char** argv) {
  HMODULE module;
  AlbFn alb, albinv;
  FILE* ref;
  int row;
  if (argc < 2) {
    fprintf(stderr, "usage: %s REFERENCE_FILE\n", argv[0]);
    return 2;
  }
  module = LoadLibraryA("albers.dll");
  if (!module) {
    fprintf(stderr, "LoadLibrary(albers.dll) failed: %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  alb = (AlbFn)(void*)GetProcAddress(module, "ALB");
  albinv = (AlbFn)(void*)GetProcAddress(module, "ALBinv");
  CHECK(alb && albinv, "GetProcAddress of ALB / ALBinv");
  if (!alb || !albinv) return 1;
  /* The decorated forms of a stdcall export must not be in the table. */
  CHECK(!GetProcAddress(module, "_ALB@60") && !GetProcAddress(module, "ALB@60") &&
            !GetProcAddress(module, "_ALBinv@60") && !GetProcAddress(module, "ALBinv@60"),
        "a decorated name is exported");

  ref = fopen(argv[1], "r");
  if (!ref) {
    perror(argv[1]);
    return 1;
  }
  for (row = 0; row < ALBERS_SHARED_CASE_COUNT; ++row) {
    const SharedCase sc = SharedCaseAt(row);
    const SharedCase* c = &sc;
    const AlbFn fn = c->inverse ? albinv : alb;
    /* Outputs between guard values: nothing else may be written. */
    double cells[5] = {-1.25, 7.0, -2.5, 7.0, -5.0};
    int index;
    unsigned long long b1, b2;
    if (fscanf(ref, "%d %llx %llx", &index, &b1, &b2) != 3 || index != row) {
      CHECK(0, "reference file: row %d unreadable", row);
      break;
    }
    fn(c->u, c->v, &cells[1], &cells[3], c->lat0, c->lon0, c->lat1, c->lat2, c->ellipsoid);
    CHECK(cells[0] == -1.25 && cells[2] == -2.5 && cells[4] == -5.0, "row %d: a guard was written",
          row);
    CompareWithNative(row, c->inverse, cells[1], b1);
    CompareWithNative(row, c->inverse, cells[3], b2);
#if defined(__i386__)
    {
      /* The same call through the checked thunk: the same results, the
       * stack pointer where stdcall puts it, callee-saved registers kept. */
      double r1 = 0, r2 = 0;
      int regs_bad = 0, sp_error;
      ArgBlock args;
      args.u = c->u;
      args.v = c->v;
      args.r1 = &r1;
      args.r2 = &r2;
      args.lat0 = c->lat0;
      args.lon0 = c->lon0;
      args.lat1 = c->lat1;
      args.lat2 = c->lat2;
      args.ellipsoid = c->ellipsoid;
      sp_error = albers_call_checked((void*)fn, &args, &regs_bad);
      CHECK(sp_error == 0, "row %d: the callee left the stack pointer %d bytes off", row, sp_error);
      CHECK(!regs_bad, "row %d: a callee-saved register changed", row);
      CHECK(Bits(r1) == Bits(cells[1]) && Bits(r2) == Bits(cells[3]),
            "row %d: checked call gave other bits", row);
    }
#endif
  }
  fclose(ref);
  HostileHostPass(alb, albinv);
  printf("%d rows: worst %llu ulps, %.3g m, %.3g deg from the native build\n",
         ALBERS_SHARED_CASE_COUNT, (unsigned long long)worst_ulps, worst_abs_m, worst_abs_deg);
  FreeLibrary(module);
  printf("%s\n", failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}
