// An owned PROJ object made from a +proj string, with its own context: the
// independent reference of the tests and the baseline of the benchmarks.
#pragma once

#include <proj.h>

namespace albers::test {

class ProjHandle {
 public:
  explicit ProjHandle(const char* definition)
      : ctx_(proj_context_create()), pj_(proj_create(ctx_, definition)) {}
  ~ProjHandle() {
    proj_destroy(pj_);
    proj_context_destroy(ctx_);
  }
  ProjHandle(const ProjHandle&) = delete;
  ProjHandle& operator=(const ProjHandle&) = delete;

  /// nullptr when PROJ rejected the definition.
  PJ* get() const { return pj_; }

 private:
  PJ_CONTEXT* ctx_;
  PJ* pj_;
};

}  // namespace albers::test
