#pragma once
// The kit's hidden window: the main thread's loop registered by the main-loop library. Its three
// kinds of work are queue rounds, descriptor callbacks and socket events.
#include "ThreadKit/QorThrMainLoop.h"

// -1 when there is no window.
int QorThrWindowPost(int kind, void* payload, intptr_t param);
int QorThrWindowWatch(int fd, int events, QorThrLoopFdCallback callback, void* userData);
int QorThrWindowUnwatch(int fd);

// Handlers of the window's work, in the main thread (QorThrWaiter.cpp).
void QorThrWaiterDispatchDescriptor(void* dispatch);
void QorThrWaiterSocketEvent(int socket, intptr_t events);
