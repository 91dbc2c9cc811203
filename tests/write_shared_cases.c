/* Writes the native results of the shared table, one row a line, as the
 * bit patterns of the two outputs in hexadecimal (exact, and readable by
 * any C runtime): the reference the Windows hosts compare against.  The
 * call follows on the same line (direction, then the seven arguments, the
 * doubles as bit patterns too), so that hosts in other languages read the
 * whole set from this file:
 *   row r1 r2 inverse u v lat0 lon0 lat1 lat2 ellipsoid */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "alb.h"
#include "shared_cases.h"

static unsigned long long Bits(double v) {
  uint64_t b;
  memcpy(&b, &v, sizeof b);
  return (unsigned long long)b;
}

int main(int argc, char** argv) {
  FILE* out = argc > 1 ? fopen(argv[1], "w") : stdout;
  int i;
  if (!out) {
    perror(argv[1]);
    return 1;
  }
  for (i = 0; i < ALBERS_SHARED_CASE_COUNT; ++i) {
    const SharedCase sc = SharedCaseAt(i);
    const SharedCase* c = &sc;
    double r1, r2;
    if (c->inverse) {
      ALBinv(c->u, c->v, &r1, &r2, c->lat0, c->lon0, c->lat1, c->lat2, c->ellipsoid);
    } else {
      ALB(c->u, c->v, &r1, &r2, c->lat0, c->lon0, c->lat1, c->lat2, c->ellipsoid);
    }
    fprintf(out, "%d %016llx %016llx %d %016llx %016llx %016llx %016llx %016llx %016llx %d\n", i,
            Bits(r1), Bits(r2), c->inverse, Bits(c->u), Bits(c->v), Bits(c->lat0), Bits(c->lon0),
            Bits(c->lat1), Bits(c->lat2), c->ellipsoid);
  }
  return out == stdout || fclose(out) == 0 ? 0 : 1;
}
