/* A tiny C program built against the installed module. */
#include <alb.h>
#include <math.h>
#include <stdio.h>

int main(void) {
  double x, y, lat, lon;
  ALB(55.7558, 37.6173, &x, &y, 0.0, 100.0, 52.0, 64.0, ALB_KRASSOVSKY1940);
  ALBinv(x, y, &lat, &lon, 0.0, 100.0, 52.0, 64.0, ALB_KRASSOVSKY1940);
  /* PROJ: -3374132.708697 7295224.758861 for the same axes. */
  if (fabs(x + 3374132.708697) > 2.5e-4 || fabs(y - 7295224.758861) > 2.5e-4 ||
      fabs(lat - 55.7558) > 2e-8 || fabs(lon - 37.6173) > 1e-10) {
    fprintf(stderr, "unexpected: %.6f %.6f %.9f %.9f\n", x, y, lat, lon);
    return 1;
  }
  printf("C consumer: %.3f %.3f\n", x, y);
  return 0;
}
