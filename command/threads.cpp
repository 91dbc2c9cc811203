#include "threads.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace albers::cli {

namespace {

#if defined(__linux__)
// The CPU quota of one control group directory as a number of processors,
// or 0 for none.  cgroup v2 writes "QUOTA PERIOD" or "max PERIOD" in
// cpu.max; v1 has cpu.cfs_quota_us (-1 for none) and cpu.cfs_period_us.
unsigned QuotaOf(const std::string& dir) {
  double quota = 0, period = 0;
  if (std::ifstream v2(dir + "/cpu.max"); v2) {
    std::string q;
    if (!(v2 >> q >> period) || q == "max") return 0;
    if (std::from_chars(q.data(), q.data() + q.size(), quota).ec != std::errc()) return 0;
  } else {
    std::ifstream q1(dir + "/cpu.cfs_quota_us"), p1(dir + "/cpu.cfs_period_us");
    if (!(q1 >> quota) || !(p1 >> period)) return 0;
  }
  if (!(quota > 0 && period > 0)) return 0;
  return static_cast<unsigned>(std::max(1.0, std::ceil(quota / period)));
}

// The smallest quota along this process's control group and its parents.
unsigned CgroupQuota() {
  unsigned best = 0;
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  while (std::getline(groups, line)) {
    // "ID:CONTROLLERS:PATH"; v2 has ID 0 and no controllers, v1 names "cpu".
    const std::size_t a = line.find(':'), b = line.find(':', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    const std::string controllers = line.substr(a + 1, b - a - 1);
    std::string root;
    if (controllers.empty()) {
      root = "/sys/fs/cgroup";
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      root = "/sys/fs/cgroup/" + controllers;
    } else {
      continue;
    }
    std::string path = line.substr(b + 1);
    while (true) {
      if (const unsigned q = QuotaOf(root + path); q != 0) best = best == 0 ? q : std::min(best, q);
      if (path.empty() || path == "/") break;
      path.erase(path.rfind('/'));
    }
  }
  return best;
}
#endif

}  // namespace

unsigned AvailableProcessors() {
  unsigned n = 0;
#if defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process != 0; process &= process - 1) ++n;
#elif defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
  if (const unsigned quota = CgroupQuota(); quota != 0) n = n == 0 ? quota : std::min(n, quota);
#endif
  if (n == 0) n = std::thread::hardware_concurrency();
  return std::max(1u, n);
}

}  // namespace albers::cli
