// What the benchmarks measure with: wall-clock spans and the process's resident memory, one
// definition for every benchmark so that their figures mean the same thing.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace bench {

using Clock = std::chrono::steady_clock;

// Seconds from `start` to now.
inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A span in milliseconds.
inline double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

// Milliseconds from `start` to now.
inline double MillisecondsSince(Clock::time_point start) {
  return Milliseconds(Clock::now() - start);
}

// The memory this process holds resident now, in bytes (/proc/self/statm; 0 when unreadable).
inline long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The most memory this process has held resident so far, in bytes.
inline long PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss * 1024L;
}

}  // namespace bench
