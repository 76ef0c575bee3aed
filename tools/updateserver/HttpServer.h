#pragma once
// The update server's HTTP side, on Qt's HTTP server (the module the web
// remote listens with too), over a guarded listener (http or https) that
// bounds what each connection may send. Each request is answered by a
// handler and recorded (method, path, query, headers); files are streamed
// in blocks as the connection takes them, so packages of any size are
// served without holding them in memory. Answers can also misbehave on
// purpose, for tests: no length, a connection cut short, no answer at all.
//
// Runs on the thread that owns it (the UI thread in tests).

#include <QByteArray>
#include <QHostAddress>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <functional>

class QTcpSocket;
namespace sono::http {
class GuardedTcpServer;
}

namespace sono::updateserver {

struct Request {
  QByteArray method;
  QByteArray target;                     // path and query, still encoded (escapes as the URL keeps them: %0d is %0D)
  QByteArray path;                       // before '?', still encoded
  QByteArray query;                      // after '?', still encoded
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  // A query value, percent-decoded to bytes; null when the key is absent.
  QByteArray queryValue(const QByteArray& key) const;
  // The keys in the order sent.
  QList<QByteArray> queryKeys() const;
};

struct Response {
  int status = 200;
  QByteArray contentType = "text/html";
  QList<QPair<QByteArray, QByteArray>> headers;  // more headers
  QByteArray body;
  QString file;            // when set, the body is this file's contents
  bool sendLength = true;  // false: no Content-Length, the end is the connection's close
  qint64 cutAfter = -1;    // close the connection after this many body bytes
  int delayMs = 0;         // answer this much later
  bool hang = false;       // accept, read, never answer
  bool close = false;      // close the connection after the answer

  static Response text(const QByteArray& body, const QByteArray& type = "text/html") {
    Response r;
    r.body = body;
    r.contentType = type;
    return r;
  }
  static Response notFound() {
    Response r;
    r.status = 404;
    r.body = "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>";
    return r;
  }
};

using Handler = std::function<Response(const Request&)>;

class HttpServer : public QObject {
  Q_OBJECT
 public:
  explicit HttpServer(QObject* parent = nullptr);
  ~HttpServer() override;

  // https with this certificate and key; call before listen().
  void setTls(const QSslCertificate& certificate, const QSslKey& key);
  void setHandler(Handler h) { handler_ = std::move(h); }
  bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
  quint16 port() const;
  QString errorString() const;
  // "http://127.0.0.1:port" (or https).
  QString baseUrl() const;

  // Bodies are sent at most this fast (bytes per second; 0: as fast as
  // the connection takes them), to watch a download's progress.
  void setRateLimit(qint64 bytesPerSecond) { rate_ = bytesPerSecond; }
  // A connection that neither sends nor takes a byte for this long is
  // closed (0: never).
  void setIdleTimeout(int ms);
  static constexpr int kDefaultIdleMs = 30000;
  // What one request (its headers and body) may be, and so what one
  // connection may hold of what its client sent and the server has not
  // yet handled: a request that declares or sends more is dropped with
  // its connection, before the HTTP server has read it.
  static constexpr qint64 kMaxBuffer = 64 * 1024;

  const QList<Request>& requests() const { return requests_; }
  void clearRequests() { requests_.clear(); }
  // Every open connection dropped (a hung answer included).
  void dropConnections();

 signals:
  void requestReceived(const sono::updateserver::Request& request);

 private:
  class Core;
  struct Connection;
  friend class Core;
  void received(const Request& req, Connection* c);
  void answer(Connection* c, const Request& req);
  void send(Connection* c, const Request& req, Response r);
  void pump(Connection* c);
  void finishAnswer(Connection* c);
  Connection* connectionOf(QTcpSocket* socket);
  void forget(QTcpSocket* socket);

  Core* core_ = nullptr;
  http::GuardedTcpServer* server_ = nullptr;
  bool tls_ = false;
  QSslCertificate certificate_;
  QSslKey key_;
  Handler handler_;
  QList<Request> requests_;
  QHash<QTcpSocket*, Connection*> connections_;
  qint64 rate_ = 0;
  int idleMs_ = kDefaultIdleMs;
};

// `text` for a log line: control characters (a request's CR LF among them),
// DEL and the backslash written as \xNN, so a client cannot forge lines.
QByteArray escapeForLog(const QByteArray& text);

// Serves a folder as the maker's update server does (see the README):
//   versoes.txt        lines "<version> <package>": the package for clients
//                      of that version; other versions get NADA
//   clientes.txt       lines "<CPF/CNPJ> <identifier>" for the identity
//                      request ("9" as identifier: no permission); when it
//                      exists, a version query from an identifier not in it
//                      gets SEMPERMISSAO
//   pacotes/           the packages (and their .sig signatures)
//   historico/<V>.html the history page of version V (else one is made)
//   relatorios.log     each installation report appended (time, version,
//                      identifier)
// Every request is logged through `log`.
Handler folderHandler(const QString& root, std::function<void(const Request&, int status)> log = {});

}  // namespace sono::updateserver
