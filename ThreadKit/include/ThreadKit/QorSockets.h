#pragma once
// QorSockets: one TCP/IPv4 connection, opened as a client by Connect or handed out by Accept.
// Blocks (Send/Receive) are prefixed by their 32-bit length in network byte order; typed values go
// through << and >> in the binary protocol (default) or the text protocol.
#pragma GCC visibility push(default)
#include "ThreadKit/QorSocketConnector.h"

enum QorSocketOptions { QorSockNoDelay = 0 };
enum QorSocketProtocol { QorSockBinary = 0, QorSockText = 1 };
// Connection kinds and states.
enum { QorSockAccepted = 1, QorSockClient = 2 };
enum { QorSockConnected = 0, QorSockUnconnected = 12289 };

struct QorSocketsRecord;

// A text buffer of known size for >>: it takes a text of at most size - 1 characters and its
// terminator.
struct QorSocketText {
  char* buffer;
  unsigned size;
};

class QorSockets {
public:
  // A connector makes an accepted connection on the socket; without one, a client not connected.
  QorSockets(unsigned int socket = (unsigned int)-1, QorSocketConnector* connector = nullptr);
  // Copies share the connection.
  QorSockets(const QorSockets& other);
  QorSockets& operator=(const QorSockets& other);
  // Closes the socket when it is open.
  virtual ~QorSockets();

  // Connects to the port on the host (the loop-back address when host is null).
  int Connect(unsigned short port, const char* host);
  int ConnectService(const char* service, const char* host, const char* protocol);
  int Close();
  unsigned short GetPort();
  unsigned int GetHandler();

  int Send(const void* data, unsigned size);
  // Receives one block into buffer; 16393 when it is larger than size (it stays unread, its size in
  // *blockSize).
  int Receive(void* buffer, unsigned size, unsigned* blockSize);
  // 0 readable, 16395 time ran out, 12290 error; -1 waits without limit.
  int Wait(int milliseconds);
  int Peek(void* buffer, int size, unsigned offset, int unused);
  int BasicSend(const void* data, unsigned size);
  int BasicReceive(void* buffer, unsigned size, int peek);
  int SetOptions(QorSocketOptions option);
  // Switches to the text protocol for good.
  int SetProtocol(QorSocketProtocol protocol);

  QorSockets& operator<<(int value);
  QorSockets& operator<<(float value);
  QorSockets& operator<<(double value);
  QorSockets& operator<<(const char* text);
  QorSockets& operator>>(int& value);
  QorSockets& operator>>(float& value);
  QorSockets& operator>>(double& value);
  // A text longer than the buffer (its terminator included) reads as "" with the read state 16393:
  // in the binary protocol its whole block is consumed, so the next value is read from the next
  // block; in the text protocol the connection is closed, as it is for a length that is negative or
  // does not fit an int, and for a text not followed by the separator.
  QorSockets& operator>>(QorSocketText text);
  template <unsigned N>
  QorSockets& operator>>(char (&buffer)[N]) { return *this >> QorSocketText{buffer, N}; }

  // Whether the reading operators got what they were asked: 0 while every >> since the connection
  // was made (or since ClearReadState) read a whole value, else the code of the first that did not:
  // 16388 the peer closed or the read failed, 16393 a text longer than its buffer, 16391 a value or
  // length that does not fit its type or a block of the wrong size. The operators' results are as
  // described above whatever the state.
  int GetReadState();
  void ClearReadState();

private:
  int StringifiedReceive(char* buffer);
  int Skip(unsigned block);
  void ReadFailed(int code);
  void Drop();
  QorSocketsRecord* _record;
};
#pragma GCC visibility pop
