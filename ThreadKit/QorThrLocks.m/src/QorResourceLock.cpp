#include "ThreadKit/QorResourceLock.h"
#include "QorThrTrace.h"

QorResourceLock::QorResourceLock() : _mutex(0), _point(-1, -1), _readers(0) {}

QorResourceLock::QorResourceLock(const QorResourceLock& other)
    : _mutex(other._mutex), _point(other._point), _readers(other._readers.load())
{
}

QorResourceLock& QorResourceLock::operator=(const QorResourceLock& other)
{
  _mutex = other._mutex;
  _point = other._point;
  _readers = other._readers.load();
  return *this;
}

namespace {
bool NoReaders(void* readers) { return static_cast<std::atomic<int>*>(readers)->load() == 0; }
}

QorResourceLock::~QorResourceLock()
{
  _mutex.Unlock(); // destroyed while write-locked by its owner
  _point.Broadcast();
}

void QorResourceLock::ReadLock()
{
  if (QorThrTracing()) QorThrTraceEvent("evt=readW | m=0x%lx \n", QOR_THR_ADDR(this));
  _mutex.Lock();
  ++_readers;
  _mutex.Unlock();
  if (QorThrTracing()) QorThrTraceEvent("evt=readS | m=0x%lx \n", QOR_THR_ADDR(this));
}

void QorResourceLock::ReadUnlock()
{
  _mutex.Lock();
  if (--_readers == 0) _point.Broadcast();
  if (QorThrTracing()) QorThrTraceEvent("evt=readU | m=0x%lx \n", QOR_THR_ADDR(this));
  _mutex.Unlock();
}

void QorResourceLock::WriteLock()
{
  if (QorThrTracing()) QorThrTraceEvent("evt=writW | m=0x%lx \n", QOR_THR_ADDR(this));
  for (;;) {
    _mutex.Lock();
    if (_readers == 0) break;
    _mutex.Unlock();
    // The last reader may leave between the unlock and the wait: the wait passes as soon as the
    // count is 0, and the last reader's broadcast reaches it once it waits.
    _point.WaitUnless(&NoReaders, &_readers, -1);
  }
  if (QorThrTracing()) QorThrTraceEvent("evt=writS | m=0x%lx \n", QOR_THR_ADDR(this));
}

void QorResourceLock::WriteUnlock()
{
  _mutex.Unlock();
  _point.Broadcast();
}
