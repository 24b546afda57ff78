#pragma once
// QorSocketConnector: a TCP/IPv4 listening endpoint.
#pragma GCC visibility push(default)
class QorSockets;
struct QorSocketConnectorRecord;

// Result codes shared with QorSockets.
enum {
  QorSockNoRecord = 4099,          // 0x1003
  QorSockDeclareSocket = 8194,     // 0x2002
  QorSockDeclareOption = 8195,     // 0x2003
  QorSockDeclareBind = 8196,       // 0x2004
  QorSockDeclareListen = 8197,     // 0x2005
  QorSockDeclareName = 8198,       // 0x2006
  QorSockAcceptFailed = 8199,      // 0x2007
  QorSockNotDeclared = 8200,       // 0x2008
  QorSockNoResultPlace = 8201,     // 0x2009
  QorSockUnknownService = 8202,    // 0x200A
  QorSockNotConnected = 12290,     // 0x3002
  QorSockConnectSocket = 16385,    // 0x4001
  QorSockUnknownHost = 16386,      // 0x4002
  QorSockConnectRefused = 16387,   // 0x4003
  QorSockReceiveFailed = 16388,    // 0x4004
  QorSockSendFailed = 16389,       // 0x4005
  QorSockSendIncomplete = 16390,   // 0x4006
  QorSockReceiveIncomplete = 16391,// 0x4007
  QorSockAlreadyOpen = 16392,      // 0x4008
  QorSockBlockTooLarge = 16393,    // 0x4009
  QorSockNotOpen = 16394,          // 0x400A
  QorSockTimedOut = 16395          // 0x400B
};

// Connector states.
enum { QorSockConnectorCreated = 4097, QorSockConnectorDeclaring = 4098, QorSockConnectorDeclared = 0 };

class QorSocketConnector {
public:
  // port 0 lets the system choose at Declare.
  QorSocketConnector(unsigned short port = 0, int backlog = 10);
  // Copies share the endpoint.
  QorSocketConnector(const QorSocketConnector& other);
  QorSocketConnector& operator=(const QorSocketConnector& other);
  ~QorSocketConnector();

  // Local address to listen on before Declare; the loop-back address 127.0.0.1 unless named here
  // ("0.0.0.0" for every interface). 0, or -1 for a text that is no IPv4 address.
  int SetAddress(const char* address);
  int Declare();
  // Port of a service of the system's table; declares at once when declareNow is non-zero.
  int DeclareAs(const char* service, unsigned short* port, int declareNow, const char* protocol);
  // Host byte order; 0xFFFF when not declared.
  unsigned short GetPort();
  // The listening socket; -1 (0xFFFFFFFF) when not declared.
  unsigned int GetHandler();
  // A new connection object (the caller owns it) in *result.
  int Accept(QorSockets** result);

private:
  void Drop();
  QorSocketConnectorRecord* _record;
};
#pragma GCC visibility pop
