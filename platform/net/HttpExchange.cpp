#include "platform/net/HttpExchange.h"

#include <QMetaObject>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSslSocket>
#include <QTcpSocket>
#include <utility>

namespace sono::net {
namespace {

// What is read off the connection at a time; the socket holds no more
// than this either, so a fast server never piles up in memory.
constexpr qint64 kReadBlock = 256 * 1024;
constexpr qint64 kSocketBuffer = 1 << 20;

QByteArray requestTarget(const QUrl& url) {
  QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  return target;
}

QByteArray hostField(const QUrl& url, int defaultPort) {
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':')) host = '[' + host + ']';
  const int port = url.port(defaultPort);
  if (port != defaultPort) host += ':' + QByteArray::number(port);
  return host;
}

}  // namespace

bool isHttpUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

HttpExchange::HttpExchange(QObject* parent) : QObject(parent), buffer_(kReadBlock, Qt::Uninitialized) {
  inactivity_.setSingleShot(true);
  connect(&inactivity_, &QTimer::timeout, this,
          [this] { finish(Outcome::TimedOut, QStringLiteral("The server did not answer in time")); });
  limit_.setSingleShot(true);
  connect(&limit_, &QTimer::timeout, this, &HttpExchange::checkTimeLimit);
}

HttpExchange::~HttpExchange() {
  if (socket_) {
    socket_->disconnect(this);
    socket_->abort();
  }
}

void HttpExchange::start(const QUrl& url, const QByteArray& method, const QByteArray& body) {
  if (started_) return;
  started_ = true;
  url_ = url;
  sinceStart_.start();
  if (!isHttpUrl(url)) {
    // Told later, through the event loop, as every other end is.
    QMetaObject::invokeMethod(
        this,
        [this] { finish(Outcome::Failed, QStringLiteral("Not an http or https address: %1").arg(url_.toString())); },
        Qt::QueuedConnection);
    return;
  }
  const bool https = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
  const int defaultPort = https ? 443 : 80;

  request_ = method + ' ' + requestTarget(url) + " HTTP/1.1\r\n";
  request_ += "Host: " + hostField(url, defaultPort) + "\r\n";
  for (const auto& [name, value] : fields_) request_ += name + ": " + value + "\r\n";
  if (jar_) {
    QByteArray cookies;
    for (const QNetworkCookie& c : jar_->cookiesForUrl(url)) {
      if (!cookies.isEmpty()) cookies += "; ";
      cookies += c.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    if (!cookies.isEmpty()) request_ += "Cookie: " + cookies + "\r\n";
  }
  if (!body.isEmpty() || method != "GET") request_ += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  request_ += "Connection: close\r\n\r\n";
  request_ += body;

  if (https) {
    auto* s = new QSslSocket(this);
    socket_ = s;
    // The default configuration: the system's certificates (or what the
    // program set as default); an untrusted certificate fails the
    // handshake, and nothing is sent.
    connect(s, &QSslSocket::encrypted, this, &HttpExchange::connected);
  } else {
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, &HttpExchange::connected);
  }
  socket_->setReadBufferSize(kSocketBuffer);
  connect(socket_, &QTcpSocket::readyRead, this, &HttpExchange::readAvailable);
  connect(socket_, &QTcpSocket::bytesWritten, this, &HttpExchange::activity);
  connect(socket_, &QTcpSocket::disconnected, this, &HttpExchange::closed);
  connect(socket_, &QTcpSocket::errorOccurred, this, &HttpExchange::socketError);

  activity();
  if (limitMs_ > 0) checkTimeLimit();
  const quint16 port = static_cast<quint16>(url.port(defaultPort));
  if (https)
    static_cast<QSslSocket*>(socket_)->connectToHostEncrypted(url.host(), port);
  else
    socket_->connectToHost(url.host(), port);
}

void HttpExchange::abort() { finish(Outcome::Cancelled, QStringLiteral("Transfer cancelled")); }

void HttpExchange::activity() {
  if (inactivityMs_ > 0 && running()) inactivity_.start(inactivityMs_);
}

void HttpExchange::checkTimeLimit() {
  if (!running() || limitMs_ <= 0) return;
  qint64 allowed = limitMs_;
  // A download that keeps moving at the minimum rate is never cut.
  if (minRate_ > 0) allowed += qMax(parser_.contentLength(), parser_.bodyReceived()) * 1000 / minRate_;
  const qint64 left = allowed - sinceStart_.elapsed();
  if (left <= 0) {
    finish(Outcome::TimedOut, QStringLiteral("The server did not answer in time"));
    return;
  }
  // With a rate the limit moves as the body comes: looked at again often.
  limit_.start(static_cast<int>(minRate_ > 0 ? qMin<qint64>(left, 250) : left));
}

void HttpExchange::connected() {
  activity();
  socket_->write(request_);
}

void HttpExchange::readAvailable() {
  // A callback that runs the event loop may bring this back while the
  // pieces of a read are still being handed out: the outer call reads on.
  if (!running() || reading_) return;
  reading_ = true;
  activity();
  while (running() && socket_->bytesAvailable() > 0) {
    const qint64 n = socket_->read(buffer_.data(), buffer_.size());
    if (n <= 0) break;
    QByteArrayView in(buffer_.constData(), n);
    while (running()) {
      const HttpResponseParser::Step s = parser_.next(in);
      in = in.sliced(s.used);
      if (s.event == HttpResponseParser::Event::NeedMore) break;
      if (s.event == HttpResponseParser::Event::Head) {
        if (jar_) {
          for (const QByteArray& v : parser_.fieldValues("set-cookie"))
            jar_->setCookiesFromUrl(QNetworkCookie::parseCookies(v), url_);
        }
        if (onHead) onHead();
        // A declared length past the limit set there.
        if (running() && parser_.failed()) finish(Outcome::TooLarge, QString::fromLatin1(parser_.errorText()));
      } else if (s.event == HttpResponseParser::Event::Body) {
        if (onBody && !onBody(s.body)) finish(Outcome::Cancelled, QStringLiteral("Transfer cancelled"));
      } else if (s.event == HttpResponseParser::Event::Done) {
        // A byte after the end is an error, told by the next step.
        if (!in.isEmpty()) continue;
        finish(Outcome::Complete);
      } else {
        const HttpResponseParser::Error e = parser_.error();
        finish(e == HttpResponseParser::Error::TooLarge ? Outcome::TooLarge : Outcome::Malformed,
               QStringLiteral("The server sent a malformed answer: %1").arg(QString::fromLatin1(parser_.errorText())));
      }
    }
  }
  reading_ = false;
  // An end of the connection seen meanwhile, once everything before it is read.
  if (std::exchange(endPending_, false) && running()) {
    if (socket_->error() == QAbstractSocket::RemoteHostClosedError ||
        socket_->error() == QAbstractSocket::UnknownSocketError)
      closed();
    else
      socketError();
  }
}

void HttpExchange::closed() {
  if (!running()) return;
  if (reading_) {
    endPending_ = true;
    return;
  }
  // What came before the close is read first.
  readAvailable();
  if (!running()) return;
  const HttpResponseParser::Step s = parser_.end();
  if (s.event == HttpResponseParser::Event::Done) {
    finish(Outcome::Complete);
  } else if (parser_.error() == HttpResponseParser::Error::ClosedEarly) {
    QString why = QStringLiteral("Connection closed");
    if (parser_.headKnown() && parser_.contentLength() >= 0)
      why = QStringLiteral("Connection closed after %1 of %2 bytes")
                .arg(parser_.bodyReceived())
                .arg(parser_.contentLength());
    else if (parser_.headKnown())
      why = QStringLiteral("Connection closed after %1 bytes, before the end of the answer").arg(parser_.bodyReceived());
    finish(Outcome::ClosedEarly, why);
  } else {
    finish(Outcome::Malformed,
           QStringLiteral("The server sent a malformed answer: %1").arg(QString::fromLatin1(parser_.errorText())));
  }
}

void HttpExchange::socketError() {
  if (!running() || !socket_) return;
  if (reading_) {
    endPending_ = true;
    return;
  }
  if (socket_->error() == QAbstractSocket::RemoteHostClosedError) {
    closed();
    return;
  }
  readAvailable();
  if (!running()) return;
  // A connection broken in the middle of the answer is one cut short.
  finish(reached() ? Outcome::ClosedEarly : Outcome::Failed, socket_->errorString());
}

void HttpExchange::finish(Outcome outcome, const QString& error) {
  if (!running()) return;
  outcome_ = outcome;
  error_ = error;
  inactivity_.stop();
  limit_.stop();
  if (socket_) {
    QTcpSocket* s = std::exchange(socket_, nullptr);
    s->disconnect(this);
    s->abort();
    s->deleteLater();
  }
  emit finished();
}

}  // namespace sono::net
