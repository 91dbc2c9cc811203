/* albers.dll as a host loads it: LoadLibrary by file name, GetProcAddress
 * by the two export names, stdcall function pointers. */
#ifndef ALBERS_LOAD_ALBERS_H
#define ALBERS_LOAD_ALBERS_H

#include <stdio.h>
#include <windows.h>

#include "alb.h"

typedef void(ALB_CALL* AlbFn)(double, double, double*, double*, double, double, double, double,
                              int);

/* The module with *alb and *albinv set, or NULL after saying on standard
 * error what failed. */
static inline HMODULE LoadAlbers(AlbFn* alb, AlbFn* albinv) {
  HMODULE module = LoadLibraryA("albers.dll");
  if (!module) {
    fprintf(stderr, "LoadLibrary(albers.dll) failed: %lu\n", (unsigned long)GetLastError());
    return NULL;
  }
  *alb = (AlbFn)(void*)GetProcAddress(module, "ALB");
  *albinv = (AlbFn)(void*)GetProcAddress(module, "ALBinv");
  if (!*alb || !*albinv) {
    fprintf(stderr, "GetProcAddress of ALB / ALBinv failed\n");
    FreeLibrary(module);
    return NULL;
  }
  return module;
}

#endif
