/* The public header compiled as plain C (C99, pedantic), calling both
 * functions the way a C host does. */
#include <math.h>
#include <stdio.h>

#include "alb.h"

int main(void) {
  double x, y, lat, lon;
  ALB(45.0, 10.0, &x, &y, 40.0, 0.0, 30.0, 50.0, ALB_WGS84);
  ALBinv(x, y, &lat, &lon, 40.0, 0.0, 30.0, 50.0, ALB_WGS84);
  /* Reference: PROJ +proj=aea +lat_0=40 +lon_0=0 +lat_1=30 +lat_2=50
   * +a=6378137 +b=6356752.3142 gives 777236.549324 606472.654495. */
  if (!(fabs(x - 777236.549324) < 2.5e-4 && fabs(y - 606472.654495) < 2.5e-4)) {
    fprintf(stderr, "forward: %.6f %.6f\n", x, y);
    return 1;
  }
  if (!(fabs(lat - 45.0) < 2e-8 && fabs(lon - 10.0) < 2e-8)) {
    fprintf(stderr, "round trip: %.12f %.12f\n", lat, lon);
    return 1;
  }
  printf("C host: x %.3f y %.3f -> lat %.9f lon %.9f\n", x, y, lat, lon);
  return 0;
}
