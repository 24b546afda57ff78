#pragma once
// QorWaitingPoint: an event threads wait on until another thread broadcasts it.
//
// Latching mode: Broadcast opens the point, every present and later waiter passes until Reset.
// Pulse mode: Broadcast releases the threads waiting at that moment and leaves the point closed.
#pragma GCC visibility push(default)

struct QorWaitingPointRecord;

class QorWaitingPoint {
public:
  QorWaitingPoint(int pulse = 0, int closed = -1);
  // Copies share the point.
  QorWaitingPoint(const QorWaitingPoint& other);
  QorWaitingPoint& operator=(const QorWaitingPoint& other);
  ~QorWaitingPoint();

  // -1 waits without limit (returns 0); otherwise -1 when the time ran out, 0 when the point was open
  // or opened (pulsed) in time.
  long Wait(int milliseconds);
  void Broadcast();
  void Reset();

  // Waits as Wait does, but passes (0) as soon as ready(context) holds. ready is asked again once
  // this thread counts as a waiter, so the broadcast of a thread that made ready hold (before it
  // broadcast) is never missed, however close the two come.
  long WaitUnless(bool (*ready)(void* context), void* context, int milliseconds);

private:
  void Drop();
  QorWaitingPointRecord* _record;
};
#pragma GCC visibility pop
