#pragma once
// Sampling profiler of the benchmarks (SIGPROF, 2 kHz of process CPU time): every sample goes to the
// kernel (Open CASCADE libraries), to the platform layer (our libraries) or to the driver (the
// benchmark program), by the innermost frame that belongs to one of them; system libraries count for
// their caller.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/time.h>

namespace QorBench {

enum Owner { kKernel, kPlatform, kDriver, kUnknown, kOwners };

inline std::atomic<long> gSamples[kOwners];
inline std::atomic<bool> gOn{false};
inline const char* gDriverName = "";

inline Owner Classify(void* pc)
{
  Dl_info info;
  if (!dladdr(pc, &info) || !info.dli_fname) return kUnknown;
  const char* base = std::strrchr(info.dli_fname, '/');
  base = base ? base + 1 : info.dli_fname;
  if (std::strncmp(base, "libTK", 5) == 0) return kKernel;
  if (std::strncmp(base, "libQor", 6) == 0 || std::strncmp(base, "libFoldmapops", 13) == 0 ||
      std::strncmp(base, "libKernbase", 11) == 0 || std::strncmp(base, "libSheet", 8) == 0 ||
      std::strncmp(base, "libShm", 6) == 0)
    return kPlatform;
  if (*gDriverName && std::strstr(base, gDriverName)) return kDriver;
  return kUnknown; // system library: its caller decides
}

inline void OnSample(int, siginfo_t*, void*)
{
  if (!gOn.load(std::memory_order_relaxed)) return;
  void* frames[64];
  int n = backtrace(frames, 64);
  // frames[0..1] are the handler and the signal trampoline.
  for (int i = 2; i < n; ++i) {
    Owner o = Classify(frames[i]);
    if (o != kUnknown) {
      gSamples[o]++;
      return;
    }
  }
  gSamples[kUnknown]++;
}

// Starts sampling; iDriver is a part of the benchmark program's file name. QOR_BENCH_NO_SAMPLES leaves the
// timer off: under an instruction counter the samples come fifty times as often and take most of the run.
inline void StartProfiler(const char* iDriver)
{
  gDriverName = iDriver;
  if (std::getenv("QOR_BENCH_NO_SAMPLES")) return;
  void* warm[4];
  backtrace(warm, 4); // loads the unwinder outside the handler
  struct sigaction sa{};
  sa.sa_sigaction = &OnSample;
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sigaction(SIGPROF, &sa, nullptr);
  itimerval t{};
  t.it_interval.tv_usec = 500;
  t.it_value.tv_usec = 500;
  setitimer(ITIMER_PROF, &t, nullptr);
}

// The samples of one measured span.
struct Share {
  long s[kOwners] = {};
  void Begin()
  {
    for (int i = 0; i < kOwners; ++i) gSamples[i] = 0;
    gOn = true;
  }
  void End()
  {
    gOn = false;
    for (int i = 0; i < kOwners; ++i) s[i] = gSamples[i];
  }
  long Total() const { return s[0] + s[1] + s[2] + s[3]; }
  double Fraction(Owner o) const { return Total() ? double(s[o]) / double(Total()) : 0.0; }
};

} // namespace QorBench
