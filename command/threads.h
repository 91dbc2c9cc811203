// How many threads the command may usefully run.
#pragma once

namespace albers::cli {

/// AvailableProcessors: the processors this process may run on -- its CPU
/// affinity mask and, on Linux, the CPU quota of its control group
/// (cgroup v2 cpu.max or v1 cfs_quota_us, rounded up) -- and at least 1.
/// Falls back to std::thread::hardware_concurrency() where neither can be
/// read.
unsigned AvailableProcessors();

}  // namespace albers::cli
