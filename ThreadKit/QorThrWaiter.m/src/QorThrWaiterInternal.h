#pragma once
// What the queues use of the descriptor waiter and of the hidden window (the main loop).
class QorThrMessageQueue;
class QorSocketConnector;

// Finds the registered main loop (loading its library by name when none is) and installs the
// window's handlers, once; true when it is there.
bool QorThrWindowEnsure();
// The main thread's queue of the main-loop library, or null without it.
QorThrMessageQueue* QorThrWindowMainQueue();
// Posts one round of the queue to the main thread. 0, or -1 without window.
int QorThrWindowPostQueue(QorThrMessageQueue* queue);

// The waiter accepts connections on the connector and puts the messages read from them into the
// queue. 0, or -1 when it cannot watch the connector.
int QorThrWaiterRegisterConnector(QorThrMessageQueue* queue, QorSocketConnector* connector);
// Forgets the queue's connector and closes the connections accepted for it.
void QorThrWaiterUnregisterQueue(QorThrMessageQueue* queue);

// Wakes the waiter: it looks again at the connections it stopped reading.
void QorThrWaiterWake();
// The queue's bound of messages read from connections, and the mark that the waiter stopped reading
// some of them (the queue wakes the waiter when it has room again).
long QorThrQueueLimit(QorThrMessageQueue* queue);
void QorThrQueueReadersPaused(QorThrMessageQueue* queue);

// One main-thread round of a queue that reacts from the main loop (none for a queue destroyed since).
void QorThrServeQueueRound(QorThrMessageQueue* queue);
