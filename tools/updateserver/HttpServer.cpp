#include "tools/updateserver/HttpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace sono::updateserver {
namespace {

constexpr qint64 kBlock = 256 * 1024;
constexpr qint64 kMaxHeader = 64 * 1024;

QByteArray reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

QList<QPair<QByteArray, QByteArray>> queryPairs(const QByteArray& query) {
  QList<QPair<QByteArray, QByteArray>> out;
  if (query.isEmpty()) return out;
  for (const QByteArray& item : query.split('&')) {
    const qsizetype eq = item.indexOf('=');
    const QByteArray k = eq < 0 ? item : item.left(eq);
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

struct HttpServer::Connection {
  QTcpSocket* socket = nullptr;
  QByteArray buffer;
  bool busy = false;  // an answer is being sent
  bool closeAfter = false;
  std::unique_ptr<QFile> file;
  QByteArray body;        // what is left of an in-memory body
  qint64 left = -1;       // body bytes still allowed before the cut (-1: no cut)
  QElapsedTimer started;  // when the body began, for the rate limit
  qint64 sent = 0;
  bool waiting = false;  // a paced pump is due
  QTimer* idle = nullptr;  // closes a connection that does nothing
};

HttpServer::HttpServer(QObject* parent) : QObject(parent) {}

HttpServer::~HttpServer() { dropConnections(); }

void HttpServer::setTls(const QSslCertificate& certificate, const QSslKey& key) {
  tls_ = true;
  certificate_ = certificate;
  key_ = key;
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
  if (tls_) {
    auto* s = new QSslServer(this);
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(certificate_);
    conf.setPrivateKey(key_);
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    s->setSslConfiguration(conf);
    // A client that refuses the certificate just goes away.
    connect(s, &QSslServer::errorOccurred, this,
            [](QSslSocket* socket, QAbstractSocket::SocketError) { socket->deleteLater(); });
    connect(s, &QSslServer::peerVerifyError, this, [](QSslSocket*, const QSslError&) {});
    server_ = s;
  } else {
    server_ = new QTcpServer(this);
  }
  connect(server_, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::accept);
  return server_->listen(address, port);
}

quint16 HttpServer::port() const { return server_ ? server_->serverPort() : 0; }

QString HttpServer::errorString() const { return server_ ? server_->errorString() : QString(); }

QString HttpServer::baseUrl() const {
  return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
}

void HttpServer::dropConnections() {
  const QList<Connection*> all = connections_;
  connections_.clear();
  for (Connection* c : all) {
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
    delete c;
  }
}

void HttpServer::accept() {
  while (server_->hasPendingConnections()) {
    QTcpSocket* s = server_->nextPendingConnection();
    auto* c = new Connection;
    c->socket = s;
    connections_.append(c);
    if (idleMs_ > 0) {
      // Runs on the server's thread, as every handler here does.
      c->idle = new QTimer(s);
      c->idle->setSingleShot(true);
      c->idle->setInterval(idleMs_);
      connect(c->idle, &QTimer::timeout, s, [s] { s->abort(); });
      c->idle->start();
    }
    connect(s, &QTcpSocket::readyRead, this, [this, c] {
      if (c->idle) c->idle->start();
      readFrom(c);
    });
    connect(s, &QTcpSocket::bytesWritten, this, [this, c] {
      if (c->idle) c->idle->start();
      pump(c);
    });
    connect(s, &QTcpSocket::disconnected, this, [this, c] {
      if (!connections_.removeOne(c)) return;
      c->socket->deleteLater();
      delete c;
    });
    if (s->bytesAvailable() > 0) readFrom(c);
  }
}

void HttpServer::readFrom(Connection* c) {
  // Never more than the bound is held, whatever the client sends while an
  // answer is going out.
  c->buffer += c->socket->read(kMaxBuffer + 1 - c->buffer.size());
  if (c->buffer.size() > kMaxBuffer) {
    c->socket->abort();
    return;
  }
  while (!c->busy) {
    const qsizetype end = c->buffer.indexOf("\r\n\r\n");
    if (end < 0) {
      if (c->buffer.size() > kMaxHeader) c->socket->abort();
      return;
    }
    const QByteArray head = c->buffer.left(end);
    c->buffer.remove(0, end + 4);
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request req;
    req.method = first.value(0);
    req.target = first.value(1);
    const qsizetype q = req.target.indexOf('?');
    req.path = q < 0 ? req.target : req.target.left(q);
    req.query = q < 0 ? QByteArray() : req.target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon > 0) req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // A request body (none is expected) is skipped.
    const qint64 length = req.header("content-length").toLongLong();
    if (length < 0 || length > kMaxBuffer) {
      c->socket->abort();
      return;
    }
    if (length > 0) {
      if (c->buffer.size() < length) return;
      c->buffer.remove(0, length);
    }
    requests_.append(req);
    emit requestReceived(req);
    answer(c, req);
  }
}

void HttpServer::answer(Connection* c, const Request& req) {
  Response r = handler_ ? handler_(req) : Response::notFound();
  c->busy = true;
  if (r.hang) return;
  if (r.delayMs > 0) {
    const int delay = r.delayMs;
    r.delayMs = 0;
    QTimer::singleShot(delay, this, [this, c, req, r] {
      if (!connections_.contains(c)) return;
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
  c->closeAfter = r.close || !r.sendLength || r.cutAfter >= 0 || wantsClose;
  c->left = r.cutAfter;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonOf(r.status) + "\r\n";
  head += "Content-Type: " + r.contentType + "\r\n";
  if (r.sendLength) head += "Content-Length: " + QByteArray::number(size) + "\r\n";
  for (const auto& [k, v] : r.headers) head += k + ": " + v + "\r\n";
  head += c->closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
  head += "\r\n";
  c->socket->write(head);
  c->started.start();
  c->sent = 0;
  if (req.method == "HEAD") {
    c->file.reset();
    c->body.clear();
  }
  pump(c);
}

void HttpServer::pump(Connection* c) {
  if (!c->busy || !connections_.contains(c)) return;
  // Keep about one block queued: the file is read as the client takes it.
  while (c->socket->bytesToWrite() < kBlock) {
    qint64 size = kBlock;
    if (rate_ > 0) {
      size = qMin(size, rate_ * c->started.elapsed() / 1000 + rate_ / 20 - c->sent);
      if (size <= 0) {
        if (!c->waiting) {
          c->waiting = true;
          QTimer::singleShot(20, this, [this, c] {
            if (!connections_.contains(c)) return;
            c->waiting = false;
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
    if (block.isEmpty()) {
      finishAnswer(c);
      return;
    }
    if (c->left >= 0) {
      if (block.size() >= c->left) {
        c->socket->write(block.left(c->left));
        c->file.reset();
        c->body.clear();
        c->left = 0;
        finishAnswer(c);
        return;
      }
      c->left -= block.size();
    }
    c->sent += block.size();
    c->socket->write(block);
  }
}

void HttpServer::finishAnswer(Connection* c) {
  c->busy = false;
  if (c->closeAfter) {
    c->socket->disconnectFromHost();
    return;
  }
  if (!c->buffer.isEmpty()) readFrom(c);
}

}  // namespace sono::updateserver
