#pragma once
// A TCP listener (TLS when configured) for Qt's HTTP server, bound with
// QAbstractHttpServer::bind(), that keeps each connection within bounds
// before the HTTP server reads from it: Qt's server holds whatever a
// request brings (a header block without end, a body of any declared
// length) until the request is complete, so the bounds are kept here, on
// the bytes as they arrive:
//  - one request's header block and body at most `maxRequest` bytes, its
//    body at most `maxBody`: a request that declares more is refused as
//    soon as its headers are in, one that sends more when it has;
//  - a connection that neither sends nor takes a byte for the idle time
//    is closed.
// A refused connection gets the refusal answer (if any) and is closed
// without anything more of it reaching the HTTP server.
//
// The HTTP server calls requestHandled() for every request it is given,
// so that the count starts again for the next one. A connection the
// server hands to a WebSocket (which has bounds of its own) leaves the
// request bounds; the idle time, when set, then counts only what is sent
// to the client.

#include <QByteArray>
#include <QSslConfiguration>
#include <QTcpServer>

class QTcpSocket;

namespace sono::http {

class GuardedTcpServer : public QTcpServer {
  Q_OBJECT
 public:
  explicit GuardedTcpServer(QObject* parent = nullptr);

  // https: every connection makes its TLS handshake before it is handed
  // to the HTTP server. Call before listen().
  void setTls(const QSslConfiguration& configuration);
  bool tls() const { return tls_; }
  void setLimits(qint64 maxRequest, qint64 maxBody);
  // Connections accepted from now on are closed after this long without
  // traffic (0: never).
  void setIdleTimeout(int ms) { idleMs_ = ms; }
  // The bytes sent to a refused connection before it is closed (a whole
  // HTTP answer); empty: it is just dropped.
  void setRefusal(const QByteArray& answer) { refusal_ = answer; }

  // What the client of `socket` sent so far belongs to a request the HTTP
  // server has been given.
  static void requestHandled(QTcpSocket* socket);

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  bool tls_ = false;
  QSslConfiguration tlsConfiguration_;
  qint64 maxRequest_ = 64 * 1024;
  qint64 maxBody_ = 64 * 1024;
  int idleMs_ = 0;
  QByteArray refusal_;
};

}  // namespace sono::http
