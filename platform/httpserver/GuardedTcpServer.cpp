#include "platform/httpserver/GuardedTcpServer.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <limits>

namespace sono::http {

namespace {

// How long a refused client is given to read its answer: what it still
// sends meanwhile is read and dropped, so that the close does not reset
// the connection before the answer has arrived.
constexpr int kRefusalGraceMs = 1000;

// Where the header block in `head` ends (the index just past its blank
// line), or -1 while it has not.
qsizetype headEnd(const QByteArray& head) {
  const qsizetype crlf = head.indexOf("\r\n\r\n");
  const qsizetype lf = head.indexOf("\n\n");
  if (crlf < 0 && lf < 0) return -1;
  if (lf < 0 || (crlf >= 0 && crlf < lf)) return crlf + 4;
  return lf + 2;
}

// The body length a header block declares: -1 for none; chunked bodies
// declare none and are counted as they come.
qint64 declaredBody(const QByteArray& head) {
  qint64 length = -1;
  const QList<QByteArray> lines = head.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    if (name != "content-length") continue;
    bool ok = false;
    const qint64 value = line.mid(colon + 1).trimmed().toLongLong(&ok);
    // An unreadable or negative length is the HTTP server's to refuse;
    // an absurd one is refused here.
    if (!ok) return line.mid(colon + 1).trimmed().size() > 18 ? std::numeric_limits<qint64>::max() : -1;
    length = qMax(length, value);
  }
  return length;
}

// The bounds of one connection; lives as its socket's child.
class Guard : public QObject {
 public:
  Guard(QSslSocket* socket, qint64 maxRequest, qint64 maxBody, int idleMs, QByteArray refusal)
      : QObject(socket), socket_(socket), maxRequest_(maxRequest), maxBody_(maxBody), refusal_(std::move(refusal)) {
    setObjectName(QStringLiteral("sono::http::Guard"));
    // Never more than one request's worth waits in the socket: past it the
    // connection is refused anyway.
    socket->setReadBufferSize(maxRequest + 4096);
    connect(socket, &QIODevice::readyRead, this, &Guard::arrived);
    if (idleMs > 0) {
      idle_ = new QTimer(this);
      idle_->setSingleShot(true);
      idle_->setInterval(idleMs);
      connect(idle_, &QTimer::timeout, socket, &QAbstractSocket::abort);
      connect(socket, &QIODevice::bytesWritten, idle_, qOverload<>(&QTimer::start));
      idle_->start();
    }
  }

  // After the HTTP server's own reading of the socket (connected after it).
  void followServer() { connect(socket_, &QIODevice::readyRead, this, [this] { unread_ = socket_->bytesAvailable(); }); }

  void handled() {
    // What is left in the socket is the start of the next request.
    unread_ = socket_->bytesAvailable();
    seen_ = unread_;
    head_ = socket_->peek(unread_);
    inBody_ = false;
  }

 private:
  void arrived() {
    if (idle_) idle_->start();
    if (refused_) return;
    const qint64 available = socket_->bytesAvailable();
    const qint64 fresh = available - unread_;
    unread_ = available;
    if (fresh <= 0) return;
    seen_ += fresh;
    if (seen_ > maxRequest_) return refuse();
    if (inBody_) return;
    head_ += socket_->peek(available).right(fresh);
    const qsizetype end = headEnd(head_);
    if (end < 0) return;
    const qint64 body = declaredBody(head_.left(end));
    if (body > maxBody_ || end + qMax<qint64>(body, 0) > maxRequest_) return refuse();
    inBody_ = true;
    head_.clear();
  }

  void refuse() {
    refused_ = true;
    // Nothing more of this connection reaches the HTTP server.
    QObject::disconnect(socket_, &QIODevice::readyRead, nullptr, nullptr);
    if (socket_->isTransactionStarted()) socket_->commitTransaction();
    socket_->readAll();
    if (refusal_.isEmpty()) {
      socket_->abort();
      return;
    }
    QSslSocket* s = socket_;
    connect(s, &QIODevice::readyRead, this, [s] { s->readAll(); });
    s->write(refusal_);
    QTimer::singleShot(kRefusalGraceMs, s, [s] { s->disconnectFromHost(); });
  }

  QSslSocket* socket_;
  const qint64 maxRequest_;
  const qint64 maxBody_;
  const QByteArray refusal_;
  QTimer* idle_ = nullptr;
  qint64 seen_ = 0;    // bytes of the current request so far
  qint64 unread_ = 0;  // bytes in the socket the HTTP server has not read
  QByteArray head_;    // the current request's header block, while it lasts
  bool inBody_ = false;
  bool refused_ = false;
};

}  // namespace

GuardedTcpServer::GuardedTcpServer(QObject* parent) : QTcpServer(parent) {}

void GuardedTcpServer::setTls(const QSslConfiguration& configuration) {
  tls_ = true;
  tlsConfiguration_ = configuration;
}

void GuardedTcpServer::setLimits(qint64 maxRequest, qint64 maxBody) {
  maxRequest_ = maxRequest;
  maxBody_ = maxBody;
}

void GuardedTcpServer::requestHandled(QTcpSocket* socket) {
  if (auto* g = socket->findChild<Guard*>(QStringLiteral("sono::http::Guard"), Qt::FindDirectChildrenOnly))
    g->handled();
}

void GuardedTcpServer::incomingConnection(qintptr descriptor) {
  // A QSslSocket, encrypted or not, so that both kinds of connection are
  // made and guarded alike.
  auto* s = new QSslSocket(this);
  if (!s->setSocketDescriptor(descriptor)) {
    delete s;
    return;
  }
  auto* guard = new Guard(s, maxRequest_, maxBody_, idleMs_, refusal_);
  // Until the HTTP server has it, the connection is this listener's to
  // clean up.
  const QPointer<QSslSocket> socket(s);
  auto handOver = [this, socket, guard] {
    if (!socket || socket->property("sono_handed").toBool()) return;
    socket->setProperty("sono_handed", true);
    addPendingConnection(socket);
    guard->followServer();
  };
  connect(s, &QAbstractSocket::disconnected, s, [s] {
    if (!s->property("sono_handed").toBool()) s->deleteLater();
  });
  if (!tls_) {
    handOver();
    return;
  }
  s->setSslConfiguration(tlsConfiguration_);
  connect(s, &QSslSocket::encrypted, this, handOver);
  // A client that refuses the certificate just goes away.
  connect(s, &QAbstractSocket::errorOccurred, s, [s] {
    if (!s->property("sono_handed").toBool()) s->abort();
  });
  s->startServerEncryption();
}

}  // namespace sono::http
