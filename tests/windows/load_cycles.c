/* Loads and unloads albers.dll CYCLES times, as a host that binds the module
 * for one job at a time does, calling ALB once in each cycle, and checks
 * that the process's memory stays flat: whatever a load leaves behind after
 * its FreeLibrary accumulates once per cycle, so after the first cycles (the
 * loader's own first-time allocations) the working set and the private
 * bytes (GetProcessMemoryInfo) may grow by less than kMaxGrowthPerCycle
 * times the cycle count.  A page left resident by each load (4 KiB)
 * exceeds that bound forty times over.
 *
 * Usage: load_cycles.exe [CYCLES]   (default 10000) */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>
#include <psapi.h>

#include "load_albers.h"

/* The cycles before the first measurement: the loader's caches and the
 * heap's first segments are made then, once. */
enum { kWarmUpCycles = 100 };
/* Allowed growth in bytes per cycle: a tenth of what one page a cycle
 * would give, so that a single page left behind by each load fails. */
static const double kMaxGrowthPerCycle = 4096.0 / 40;

typedef struct {
  double working_set, private_bytes;
} Memory;

static Memory Measure(void) {
  PROCESS_MEMORY_COUNTERS counters;
  Memory m = {0, 0};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    m.working_set = (double)counters.WorkingSetSize;
    m.private_bytes = (double)counters.PagefileUsage;
  }
  return m;
}

/* One load, one call, one unload; false when the module did not load or
 * gave no plane point. */
static int Cycle(void) {
  AlbFn alb, albinv;
  double x = 0, y = 0;
  HMODULE module = LoadAlbers(&alb, &albinv);
  if (!module) return 0;
  alb(55.7558, 37.6173, &x, &y, 0, 100, 52, 64, ALB_KRASSOVSKY1940);
  FreeLibrary(module);
  return x == x && y == y && x != 0;
}

int main(int argc, char** argv) {
  const long cycles = argc > 1 ? strtol(argv[1], NULL, 10) : 10000;
  Memory start, end;
  double limit;
  long i;
  if (GetModuleHandleA("albers.dll")) {
    fprintf(stderr, "FAIL: albers.dll is loaded before the first cycle\n");
    return 1;
  }
  for (i = 0; i < kWarmUpCycles; ++i)
    if (!Cycle()) return 1;
  start = Measure();
  if (start.working_set == 0) {
    fprintf(stderr, "FAIL: GetProcessMemoryInfo failed: %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  for (i = 0; i < cycles; ++i)
    if (!Cycle()) return 1;
  end = Measure();
  limit = kMaxGrowthPerCycle * (double)cycles;
  printf("%ld load/unload cycles: working set %.1f -> %.1f MB, private bytes %.1f -> %.1f MB "
         "(allowed growth %.2f MB)\n",
         cycles, start.working_set / 1e6, end.working_set / 1e6, start.private_bytes / 1e6,
         end.private_bytes / 1e6, limit / 1e6);
  if (end.working_set - start.working_set > limit ||
      end.private_bytes - start.private_bytes > limit) {
    fprintf(stderr, "FAIL: memory grows with the load/unload cycles\n");
    return 1;
  }
  printf("passed\n");
  return 0;
}
