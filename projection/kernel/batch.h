// What the forward and inverse batches share: blocks on the stack, and
// the choice of vector width at load time.  Internal to the library.
#pragma once

#include <algorithm>
#include <cstddef>

#include "dispatch.h"  // ALBERS_AVX2_CLONE, for the block functions

namespace albers::batch {

// Points go through a batch in blocks copied to the stack: the copies
// cannot alias each other or the caller's spans (which may be the same
// arrays, for in-place use), so the block's loop compiles to vector code
// with no run-time overlap test.
inline constexpr std::size_t kBlock = 64;

/// A point's two results, and whether the single-point path must redo it.
struct Result {
  double first;
  double second;
  bool redo;
};

/// One block of at most kBlock points: the inputs u, v copied to the
/// stack, every point by `fast(u, v)` (branch-free, so that the loop is
/// vector code), then every point it marks again by `checked(u, v)`, the
/// results copied out to first and second.
template <class Fast, class Checked>
[[gnu::always_inline]] inline void RunBlock(const double* u, const double* v, double* first,
                                            double* second, std::size_t count, Fast fast,
                                            Checked checked) {
  double us[kBlock], vs[kBlock], firsts[kBlock], seconds[kBlock];
  bool redo[kBlock];
  std::copy_n(u, count, us);
  std::copy_n(v, count, vs);
  for (std::size_t i = 0; i < count; ++i) {
    const Result r = fast(us[i], vs[i]);
    firsts[i] = r.first;
    seconds[i] = r.second;
    redo[i] = r.redo;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!redo[i]) continue;
    const Result r = checked(us[i], vs[i]);
    firsts[i] = r.first;
    seconds[i] = r.second;
  }
  std::copy_n(firsts, count, first);
  std::copy_n(seconds, count, second);
}

/// block(offset, length) over count points, kBlock at a time.
template <class Block>
inline void ForEachBlock(std::size_t count, Block block) {
  for (std::size_t start = 0; start < count; start += kBlock) {
    block(start, std::min(kBlock, count - start));
  }
}

}  // namespace albers::batch
