/* A Windows host of the module, as real hosts load it: LoadLibrary by file
 * name, GetProcAddress by the two names, calls through stdcall function
 * pointers (or, built with ALBERS_HOST_LINKED, linked against an import
 * library and bound by the loader).  It checks the export names, the calling convention (stack
 * pointer and callee-saved registers after each call), that nothing but
 * the two outputs is written, and that every result agrees with the native
 * Linux build on the shared table of cases.
 *
 * Then it calls the whole set again in every host floating-point state of
 * MODES_FILE (exceptions unmasked, other rounding and precision, the
 * host's own flags raised) and checks that the bits stay the same and that
 * both units come back as the host left them.
 *
 * Usage: host.exe REFERENCE_FILE MODES_FILE
 *   REFERENCE_FILE  written by write_shared_cases
 *   MODES_FILE      host_fp_modes.txt */
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "alb.h"
#include "load_albers.h"
#include "shared_cases.h"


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

/* Agreement with the native build: both DLLs compute in SSE2 registers with
 * the library's own elementary functions (the C runtime's only outside
 * their ranges), as the native build does, so every result must carry the
 * native bits, NaN included (the library returns one NaN).  How far apart
 * the two are is reported as well, in ulps and in the result's unit, so a
 * failure shows its size. */
static uint64_t worst_ulps = 0;
static double worst_abs_m = 0, worst_abs_deg = 0;

static void CompareWithNative(int row, int inverse, double got, uint64_t ref_bits) {
  const double ref = FromBits(ref_bits);
  if (!isnan(ref) && !isnan(got)) {
    const uint64_t ulps = UlpDistance(got, ref);
    const double abs_diff = fabs(got - ref);
    if (ulps > worst_ulps) worst_ulps = ulps;
    if (inverse && abs_diff > worst_abs_deg) worst_abs_deg = abs_diff;
    if (!inverse && abs_diff > worst_abs_m) worst_abs_m = abs_diff;
  }
  CHECK(Bits(got) == ref_bits, "row %d: native %.17g (%016llx), here %.17g (%016llx)", row, ref,
        (unsigned long long)ref_bits, got, (unsigned long long)Bits(got));
}

/* The host's floating-point state, read and set directly on both units
 * (the C runtime's _controlfp merges and translates them). */
typedef struct {
  unsigned short x87_control, x87_status;
  unsigned int mxcsr;
} FpState;

/* Status-word bits a call must give back: the six flags, stack fault,
 * error summary and the stack top (a balanced x87 stack).  The condition
 * codes are excluded: the host's own argument copies may change them. */
enum { kX87StatusKept = 0x38FF };

static FpState ReadFp(void) {
  FpState s;
  __asm__ volatile("fnstcw %0\n\tfnstsw %1\n\tstmxcsr %2"
                   : "=m"(s.x87_control), "=m"(s.x87_status), "=m"(s.mxcsr));
  return s;
}

/* Sets the x87 control word and raised flags, and MXCSR (with its flags). */
static void WriteFp(unsigned short x87_control, unsigned short x87_flags, unsigned int mxcsr) {
  unsigned char env[28]; /* the protected-mode fnstenv image: status word at 4 */
  unsigned short status;
  __asm__ volatile("fnclex\n\tfnstenv %0" : "=m"(env) : : "memory");
  memcpy(env, &x87_control, sizeof x87_control);
  memcpy(&status, env + 4, sizeof status);
  status = (unsigned short)((status & ~0x3Fu) | (x87_flags & 0x3Fu));
  memcpy(env + 4, &status, sizeof status);
  __asm__ volatile("fldenv %0\n\tldmxcsr %1" : : "m"(env), "m"(mxcsr) : "memory");
}

static int SameFp(FpState a, FpState b) {
  return a.x87_control == b.x87_control &&
         (a.x87_status & kX87StatusKept) == (b.x87_status & kX87StatusKept) && a.mxcsr == b.mxcsr;
}

/* Every host state of MODES_FILE in turn: each call must give the bits of
 * the start-up state's calls (ref, two per row) and leave both units as
 * the host set them.  A trap inside a call ends the program, which fails
 * the test; the mode's name is printed first to tell which. */
static void HostModesPass(AlbFn alb, AlbFn albinv, const SharedCase* cases, const double* ref,
                          const char* modes_file) {
  char line[256];
  int modes = 0;
  FILE* f = fopen(modes_file, "r");
  const FpState startup = ReadFp();
  CHECK(f != NULL, "cannot open %s", modes_file);
  if (!f) return;
  while (fgets(line, sizeof line, f)) {
    char name[64];
    unsigned int cw, flags, mxcsr;
    int row, wrong_bits = 0, wrong_state = 0, first_bad = -1;
    FpState set, after;
    if (line[0] == '#' || sscanf(line, "%63s %x %x %x", name, &cw, &flags, &mxcsr) != 4) continue;
    printf("host mode %s\n", name);
    fflush(stdout);
    WriteFp((unsigned short)cw, (unsigned short)flags, mxcsr);
    set = ReadFp();
    for (row = 0; row < ALBERS_SHARED_CASE_COUNT; ++row) {
      const SharedCase* c = &cases[row];
      double r1 = 0, r2 = 0;
      (c->inverse ? albinv : alb)(c->u, c->v, &r1, &r2, c->lat0, c->lon0, c->lat1, c->lat2,
                                  c->ellipsoid);
      after = ReadFp();
      if (!SameFp(after, set)) {
        if (!wrong_state++) first_bad = row;
        WriteFp((unsigned short)cw, (unsigned short)flags, mxcsr);
      }
      if (Bits(r1) != Bits(ref[2 * row]) || Bits(r2) != Bits(ref[2 * row + 1])) {
        if (!wrong_bits++ && first_bad < 0) first_bad = row;
      }
    }
    WriteFp(startup.x87_control, 0, startup.mxcsr);
    CHECK(wrong_bits == 0 && wrong_state == 0,
          "mode %s: %d rows with other bits, %d rows changed the floating-point state "
          "(first row %d)",
          name, wrong_bits, wrong_state, first_bad);
    ++modes;
  }
  fclose(f);
  CHECK(modes > 0, "no host modes in %s", modes_file);
  printf("%d host modes\n", modes);
}

int main(int argc, char** argv) {
  HMODULE module;
  AlbFn alb, albinv;
  FILE* ref;
  int row;
  SharedCase* cases;
  double* results;
  if (argc < 3) {
    fprintf(stderr, "usage: %s REFERENCE_FILE MODES_FILE\n", argv[0]);
    return 2;
  }
  /* The whole set, formed before any host mode is set, and the results of
   * the start-up state, two per row. */
  cases = (SharedCase*)malloc(sizeof(SharedCase) * ALBERS_SHARED_CASE_COUNT);
  results = (double*)malloc(2 * sizeof(double) * ALBERS_SHARED_CASE_COUNT);
  if (!cases || !results) return 1;
  for (row = 0; row < ALBERS_SHARED_CASE_COUNT; ++row) cases[row] = SharedCaseAt(row);
#if defined(ALBERS_HOST_LINKED)
  /* Linked against an import library: the loader bound the two names. */
  module = GetModuleHandleA("albers.dll");
  CHECK(module != NULL, "albers.dll is not loaded");
  if (!module) return 1;
  alb = ALB;
  albinv = ALBinv;
  CHECK(alb == (AlbFn)(void*)GetProcAddress(module, "ALB") &&
            albinv == (AlbFn)(void*)GetProcAddress(module, "ALBinv"),
        "the import library bound other functions than the export table's");
#else
  module = LoadAlbers(&alb, &albinv);
  CHECK(module != NULL, "albers.dll and its two functions");
  if (!module) return 1;
#endif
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
    const SharedCase* c = &cases[row];
    const AlbFn fn = c->inverse ? albinv : alb;
    /* Outputs between guard values: nothing else may be written. */
    double cells[5] = {-1.25, 7.0, -2.5, 7.0, -5.0};
    int index;
    unsigned long long b1, b2;
    char line[512];
    if (!fgets(line, sizeof line, ref) ||
        sscanf(line, "%d %llx %llx", &index, &b1, &b2) != 3 || index != row) {
      CHECK(0, "reference file: row %d unreadable", row);
      break;
    }
    fn(c->u, c->v, &cells[1], &cells[3], c->lat0, c->lon0, c->lat1, c->lat2, c->ellipsoid);
    CHECK(cells[0] == -1.25 && cells[2] == -2.5 && cells[4] == -5.0, "row %d: a guard was written",
          row);
    CompareWithNative(row, c->inverse, cells[1], b1);
    CompareWithNative(row, c->inverse, cells[3], b2);
    results[2 * row] = cells[1];
    results[2 * row + 1] = cells[3];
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
  HostModesPass(alb, albinv, cases, results, argv[2]);
  printf("%d rows: worst %llu ulps, %.3g m, %.3g deg from the native build\n",
         ALBERS_SHARED_CASE_COUNT, (unsigned long long)worst_ulps, worst_abs_m, worst_abs_deg);
#if !defined(ALBERS_HOST_LINKED)
  FreeLibrary(module);
#endif
  free(cases);
  free(results);
  printf("%s\n", failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}
