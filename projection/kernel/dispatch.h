// Load-time choice between the baseline code and AVX2 code of a function.
//
// Where the loader resolves indirect functions (ELF on x86-64), a function
// marked ALBERS_AVX2_CLONE also exists as AVX2 code, chosen once at load
// time: its four-lane vectors (elementary::Vec4) take one register instead
// of two, and the batch loops' vectors hold four points instead of two.
// AVX2 brings no fused multiply-add, and every operation rounds as the
// baseline code's does, so the bits are the same on either path.
// ThreadSanitizer's run time is not yet up when the loader runs the
// resolver, so its builds keep the one baseline path; so do clang's builds
// (the fuzz targets), whose clones of the exported entry points left the
// shared library without ALB and ALBinv in its version script's table.
// Internal to the library.
#pragma once

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ALBERS_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ALBERS_UNDER_TSAN 1
#endif

#if defined(__x86_64__) && defined(__ELF__) && !defined(ALBERS_UNDER_TSAN) && !defined(__clang__)
#define ALBERS_AVX2_CLONE __attribute__((target_clones("avx2", "default")))
#else
#define ALBERS_AVX2_CLONE
#endif
