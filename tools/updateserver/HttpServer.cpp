/*
 * Answers HTTP requests read by Qt's abstract HTTP server. Core turns each parsed request into a
 * Request and hands it to HttpServer together with a per-socket Connection. received records the
 * request and emits requestReceived, and answer runs the handler, which may hang, wait a delay or
 * send. send writes the status line and headers, then pump streams the body in blocks, driven by
 * the socket's bytesWritten and, under a rate limit, by a 20 ms timer. finishAnswer either closes
 * the connection or answers the next queued request, so each connection has at most one answer in
 * progress. Connections are keyed by socket in connections_, and every deferred callback looks its
 * Connection up again before using it.
 */
#include "tools/updateserver/HttpServer.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <optional>

#include "platform/httpserver/GuardedTcpServer.h"
#include "platform/httpserver/MethodName.h"

namespace sono::updateserver {
namespace {

// Used both as the read size and as the write-queue threshold: pump keeps writing while less than
// 256 KiB waits on the socket.
constexpr qint64 kBlock = 256 * 1024;

// The statuses answers use; any other is sent as 500 (the responder
// names only the statuses it knows).
QHttpServerResponder::StatusCode statusCode(int status) {
  switch (status) {
    case 200: case 204: case 206: case 301: case 302: case 303: case 304: case 307: case 308: case 400:
    case 401: case 403: case 404: case 405: case 408: case 410: case 413: case 416: case 429: case 500:
    case 501: case 502: case 503: case 504:
      return static_cast<QHttpServerResponder::StatusCode>(status);
    default:
      return QHttpServerResponder::StatusCode::InternalServerError;
  }
}

QList<QPair<QByteArray, QByteArray>> queryPairs(const QByteArray& query) {
  QList<QPair<QByteArray, QByteArray>> out;
  if (query.isEmpty()) return out;
  for (const QByteArray& item : query.split('&')) {
    const qsizetype eq = item.indexOf('=');
    const QByteArray k = eq < 0 ? item : item.left(eq);
    // A key without '=' gets an empty, non-null value, so "?a" makes queryValue("a") non-null,
    // while an absent key stays null. Decoding happens after splitting, so "%26" and "%3D" do not
    // split pairs, and '+' stays a '+'.
    const QByteArray v = eq < 0 ? QByteArray("") : item.mid(eq + 1);
    out.append({QByteArray::fromPercentEncoding(k), QByteArray::fromPercentEncoding(v)});
  }
  return out;
}

}  // namespace

QByteArray escapeForLog(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Each such byte becomes four characters, so "\r\n" is written as \x0d\x0a. The backslash is
    // escaped as well, so a literal "\x0d" sent by a client still reads differently.
    if (c < 0x20 || c == 0x7f || c == '\\') {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

QByteArray Request::queryValue(const QByteArray& key) const {
  for (const auto& [k, v] : queryPairs(query))
    if (k == key) return v.isNull() ? QByteArray("") : v;
  return {};
}

QList<QByteArray> Request::queryKeys() const {
  QList<QByteArray> keys;
  for (const auto& kv : queryPairs(query)) keys << kv.first;
  return keys;
}

// One connection's answer in progress.
struct HttpServer::Connection {
  QTcpSocket* socket = nullptr;
  const QHttpServerRequest* request = nullptr;  // the HTTP server's, alive as long as the socket
  std::optional<QHttpServerResponder> responder;
  QList<Request> waiting;  // requests that came while an answer was going out
  bool busy = false;       // an answer is being sent (or withheld)
  bool closeAfter = false;
  std::unique_ptr<QFile> file;
  QByteArray body;        // what is left of an in-memory body
  qint64 left = -1;       // body bytes still allowed before the cut (-1: no cut)
  QElapsedTimer started;  // when the body began, for the rate limit
  qint64 sent = 0;
  bool paced = false;  // a paced pump is due
};

// Qt's HTTP server: it reads the requests, this hands them over.
class HttpServer::Core : public QAbstractHttpServer {
 public:
  explicit Core(HttpServer* owner) : QAbstractHttpServer(owner), owner_(owner) {}

 protected:
  bool handleRequest(const QHttpServerRequest& r, QTcpSocket* socket) override {
    http::GuardedTcpServer::requestHandled(socket);
    Request req;
    req.method = http::methodName(r.method(), "UNKNOWN");
    const QUrl& url = r.url();
    // The path keeps its percent escapes. An empty path becomes "/".
    req.path = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (req.path.isEmpty()) req.path = "/";
    req.query = url.query(QUrl::FullyEncoded).toLatin1();
    req.target = url.hasQuery() ? req.path + '?' + req.query : req.path;
    // Names are lower-cased so that header() finds them case-insensitively, and the first of any
    // repeated header is kept.
    for (const auto& [name, value] : r.headers()) {
      // The first of repeated headers, as before.
      const QByteArray key = name.toLower();
      if (!req.headers.contains(key)) req.headers.insert(key, value);
    }
    Connection* c = owner_->connectionOf(socket);
    // Kept for send, which needs the request to make its responder.
    c->request = &r;
    // Returning true keeps missingHandler from running for this request.
    owner_->received(req, c);
    return true;
  }
  void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override { socket->disconnectFromHost(); }

 public:
  // makeResponder is protected, and this static exposes it to HttpServer::send.
  static QHttpServerResponder responderFor(const QHttpServerRequest& r, QTcpSocket* socket) {
    return makeResponder(r, socket);
  }

 private:
  HttpServer* owner_;
};

HttpServer::HttpServer(QObject* parent) : QObject(parent), core_(new Core(this)) {}

// Dropping connections here removes this object's socket connections before its members go away.
HttpServer::~HttpServer() { dropConnections(); }

void HttpServer::setTls(const QSslCertificate& certificate, const QSslKey& key) {
  tls_ = true;
  certificate_ = certificate;
  key_ = key;
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
  // The listener is created here, so setTls must be called first.
  server_ = new http::GuardedTcpServer(this);
  if (tls_) {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(certificate_);
    conf.setPrivateKey(key_);
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_->setTls(conf);
  }
  server_->setLimits(kMaxBuffer, kMaxBuffer);
  // Uses the value last given to setIdleTimeout, or 30000 ms by default.
  server_->setIdleTimeout(idleMs_);
  if (!server_->listen(address, port)) return false;
  // The HTTP server is bound only after listening succeeds.
  core_->bind(server_);
  return true;
}

void HttpServer::setIdleTimeout(int ms) {
  idleMs_ = ms;
  if (server_) server_->setIdleTimeout(ms);
}

quint16 HttpServer::port() const { return server_ ? server_->serverPort() : 0; }

QString HttpServer::errorString() const { return server_ ? server_->errorString() : QString(); }

QString HttpServer::baseUrl() const {
  return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
}

void HttpServer::dropConnections() {
  // The map is copied and cleared first, so forget() called by the aborts below finds nothing to
  // delete.
  const QList<Connection*> all = connections_.values();
  connections_.clear();
  for (Connection* c : all) {
    c->socket->disconnect(this);
    delete c;
  }
  if (!server_) return;
  // Aborts the listener's direct QSslSocket children, including sockets whose answer hangs.
  for (QSslSocket* s : server_->findChildren<QSslSocket*>(Qt::FindDirectChildrenOnly)) s->abort();
}

HttpServer::Connection* HttpServer::connectionOf(QTcpSocket* socket) {
  // One Connection per socket, created on its first request and reused for keep-alive requests.
  if (Connection* c = connections_.value(socket)) return c;
  auto* c = new Connection;
  c->socket = socket;
  connections_.insert(socket, c);
  // Each time the socket drains, pump refills it. The lookup skips a Connection that has already
  // been forgotten.
  connect(socket, &QIODevice::bytesWritten, this, [this, socket] {
    if (Connection* c = connections_.value(socket)) pump(c);
  });
  connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { forget(socket); });
  connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
  return c;
}

// take returns null once the socket is gone, so a second signal (disconnected, then destroyed)
// deletes nothing.
void HttpServer::forget(QTcpSocket* socket) { delete connections_.take(socket); }

void HttpServer::received(const Request& req, Connection* c) {
  requests_.append(req);
  emit requestReceived(req);
  // The handler of requestReceived may have dropped the connection.
  if (!connections_.contains(c->socket) || connections_.value(c->socket) != c) return;
  // Requests that arrive during an answer queue up, and finishAnswer takes them in order.
  if (c->busy) {
    c->waiting.append(req);
    return;
  }
  answer(c, req);
}

void HttpServer::answer(Connection* c, const Request& req) {
  Response r = handler_ ? handler_(req) : Response::notFound();
  // busy is set before the hang check, so a hung answer keeps every later request on the
  // connection queued until it is dropped.
  c->busy = true;
  if (r.hang) return;
  if (r.delayMs > 0) {
    const int delay = r.delayMs;
    r.delayMs = 0;
    QTcpSocket* socket = c->socket;
    QTimer::singleShot(delay, this, [this, socket, c, req, r] {
      // If the socket was closed or got a new Connection during the delay, the delayed answer is
      // dropped.
      if (connections_.value(socket) != c) return;
      send(c, req, r);
    });
    return;
  }
  send(c, req, r);
}

void HttpServer::send(Connection* c, const Request& req, Response r) {
  qint64 size = r.body.size();
  if (!r.file.isEmpty()) {
    auto f = std::make_unique<QFile>(r.file);
    // A file that cannot be opened turns into a 404 with its own body size.
    if (!f->open(QIODevice::ReadOnly)) {
      r = Response::notFound();
      size = r.body.size();
    } else {
      size = f->size();
      c->file = std::move(f);
    }
  }
  if (!c->file) c->body = r.body;
  const bool wantsClose = req.header("connection").toLower() == "close";
  // The connection closes after the answer when the response asks for it, sends no length (the
  // close marks the end), is cut short, or the client sent "Connection: close".
  c->closeAfter = r.close || !r.sendLength || r.cutAfter >= 0 || wantsClose;
  c->left = r.cutAfter;
  c->responder.emplace(Core::responderFor(*c->request, c->socket));
  c->responder->writeStatusLine(statusCode(r.status));
  c->responder->writeHeader("Content-Type", r.contentType);
  // The full size is declared even when cutAfter is set, so the client sees the body end early.
  if (r.sendLength) c->responder->writeHeader("Content-Length", QByteArray::number(size));
  for (const auto& [k, v] : r.headers) c->responder->writeHeader(k, v);
  c->responder->writeHeader("Connection", c->closeAfter ? "close" : "keep-alive");
  // The blank line; the body follows as the connection takes it.
  c->responder->writeBody(QByteArray());
  c->started.start();
  c->sent = 0;
  // For HEAD the headers, Content-Length included, go out, and the emptied body lets pump finish
  // at once.
  if (req.method == "HEAD") {
    c->file.reset();
    c->body.clear();
  }
  pump(c);
}

void HttpServer::pump(Connection* c) {
  if (!c->busy || !c->responder) return;
  // Keep about one block queued: the file is read as the client takes it.
  while (c->socket->bytesToWrite() < kBlock) {
    qint64 size = kBlock;
    if (rate_ > 0) {
      // Allows the rate times the elapsed time, plus a 50 ms head start (rate/20), minus what has
      // already been sent. At 102400 B/s, after 100 ms with nothing sent, that is 10240 + 5120 =
      // 15360 bytes.
      size = qMin(size, rate_ * c->started.elapsed() / 1000 + rate_ / 20 - c->sent);
      if (size <= 0) {
        // paced keeps at most one retry timer pending per connection.
        if (!c->paced) {
          c->paced = true;
          QTcpSocket* socket = c->socket;
          QTimer::singleShot(20, this, [this, socket, c] {
            if (connections_.value(socket) != c) return;
            c->paced = false;
            pump(c);
          });
        }
        return;
      }
    }
    QByteArray block;
    if (c->file) {
      block = c->file->read(size);
      if (block.isEmpty()) c->file.reset();
    } else if (!c->body.isEmpty()) {
      block = c->body.left(size);
      c->body.remove(0, block.size());
    }
    // An empty block means the whole body has been queued, even though bytes may still be waiting
    // in the socket.
    if (block.isEmpty()) {
      finishAnswer(c);
      return;
    }
    if (c->left >= 0) {
      // For example, with cutAfter 1000 and a full block, only 1000 bytes are written. closeAfter
      // is already true for any cut, so the connection then closes.
      if (block.size() >= c->left) {
        c->responder->writeBody(block.left(c->left));
        c->file.reset();
        c->body.clear();
        c->left = 0;
        finishAnswer(c);
        return;
      }
      c->left -= block.size();
    }
    c->sent += block.size();
    c->responder->writeBody(block);
  }
}

void HttpServer::finishAnswer(Connection* c) {
  c->busy = false;
  // Reset so that the next answer gets a fresh responder.
  c->responder.reset();
  if (c->closeAfter) {
    // disconnectFromHost waits until pending writes are flushed before closing.
    c->socket->disconnectFromHost();
    return;
  }
  // The next request queued on this keep-alive connection is answered now.
  if (!c->waiting.isEmpty()) answer(c, c->waiting.takeFirst());
}

}  // namespace sono::updateserver
