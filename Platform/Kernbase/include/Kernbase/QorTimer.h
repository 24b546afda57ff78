#pragma once
// QorTimer: measures process CPU time and elapsed (monotonic) time between Start and Stop, in
// milliseconds. Successive Start/Stop periods add up until Reset; a reading taken while the timer runs
// includes the running period.
#pragma GCC visibility push(default)

class QorTimer
{
public:
  QorTimer() = default;

  // Stops the timer and sets both times to 0.
  void Reset();
  // Starts a period (no effect when already running).
  void Start();
  // Ends the running period (no effect when stopped).
  void Stop();
  int IsRunning() const { return _running ? 1 : 0; }

  // Accumulated process CPU time, in milliseconds.
  long GetCPUTime() const;
  // Accumulated elapsed time, in milliseconds.
  long GetElapsedTime() const;
  // The same in nanoseconds.
  long long GetCPUTimeNs() const;
  long long GetElapsedTimeNs() const;

private:
  long long _cpu = 0;      // accumulated, ns
  long long _elapsed = 0;  // accumulated, ns
  long long _cpuStart = 0;
  long long _elapsedStart = 0;
  bool _running = false;
};
#pragma GCC visibility pop
