/*
 * Adds up process CPU time and monotonic wall time over Start/Stop pairs, in nanoseconds. Starting
 * a running timer or stopping a halted one changes nothing. The millisecond getters truncate.
 */
#include "Kernbase/QorTimer.h"

#include <ctime>

namespace
{
long long Now(clockid_t clock)
{
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
} // namespace

void QorTimer::Reset()
{
  _cpu = _elapsed = 0;
  _running = false;
}

void QorTimer::Start()
{
  if (_running)
    return;
  _cpuStart = Now(CLOCK_PROCESS_CPUTIME_ID);
  _elapsedStart = Now(CLOCK_MONOTONIC);
  _running = true;
}

void QorTimer::Stop()
{
  if (!_running)
    return;
  _cpu += Now(CLOCK_PROCESS_CPUTIME_ID) - _cpuStart;
  _elapsed += Now(CLOCK_MONOTONIC) - _elapsedStart;
  _running = false;
}

long long QorTimer::GetCPUTimeNs() const
{
  // While running, the open interval is added to the sum without being stored, so reading does not
  // disturb the measurement.
  return _running ? _cpu + Now(CLOCK_PROCESS_CPUTIME_ID) - _cpuStart : _cpu;
}

long long QorTimer::GetElapsedTimeNs() const
{
  return _running ? _elapsed + Now(CLOCK_MONOTONIC) - _elapsedStart : _elapsed;
}

long QorTimer::GetCPUTime() const { return static_cast<long>(GetCPUTimeNs() / 1000000); }

long QorTimer::GetElapsedTime() const { return static_cast<long>(GetElapsedTimeNs() / 1000000); }
