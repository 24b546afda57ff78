#pragma once
// The thread kit's own trace: "evt=" lines gated by "QorThrDebug", unconditional error lines, written
// to standard output, standard error or a trace listener, each prefixed with the calling thread.
#include <atomic>

extern std::atomic<int> QorThrTraceThreadSwitch;

// Once per process; 1 when thread tracing is on.
int QorThrTraceInit();
inline bool QorThrTracing() { return QorThrTraceThreadSwitch.load(std::memory_order_relaxed) != 0; }
// An event line, formatted only when thread tracing is on.
void QorThrTraceEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An error line, formatted always (written only when a destination is set).
void QorThrTraceAlways(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Addresses in trace lines.
#define QOR_THR_ADDR(p) ((unsigned long)(uintptr_t)(const void*)(p))
#include <cstdint>
