#pragma once
// Starts the socket layer once per process (and with it the kit's trace).
void QorThrStartSockets();
