#include "platform/net/HttpClient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace sono::net {
namespace {

constexpr qint64 kReadBuffer = 1 << 20;
// An error page is read only this far, whatever the bound of the answer
// asked for: a server that answers 500 with an endless body is cut.
constexpr qint64 kMaxErrorBody = 64 * 1024;

bool isHttpUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

}  // namespace

bool isChunked(const QNetworkReply& reply) {
  return reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
}

QNetworkRequest httpRequest(const QUrl& url) {
  QNetworkRequest req(url);
  req.setRawHeader("User-Agent", kUserAgent);
  req.setRawHeader("Accept", kAccept);
  // A redirect is an answer like any other failure: the address goes out
  // as built and nothing else is fetched in its place.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  return req;
}

HttpClient::HttpClient(QObject* parent) : QObject(parent), nam_(new QNetworkAccessManager(this)) {}

HttpClient::~HttpClient() {
  if (reply_) reply_->abort();
}

void HttpClient::abort() {
  if (!reply_) return;
  abortRequested_ = true;
  reply_->abort();
}

void HttpClient::disconnectFromServer() {
  connected_ = false;
  if (!reply_) nam_->clearConnectionCache();
}

HttpResult HttpClient::get(const QUrl& url, QByteArray* body, qint64 maxBytes) {
  struct Sink : QIODevice {
    explicit Sink(QByteArray* b) : buffer(b) { open(QIODevice::WriteOnly); }
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
      if (buffer) buffer->append(data, len);
      return len;
    }
    QByteArray* buffer;
  } sink(body);
  if (body) body->clear();
  return get(url, &sink, maxBytes);
}

HttpResult HttpClient::get(const QUrl& url, QIODevice* sink, qint64 maxBytes) {
  HttpResult r;
  if (reply_) {
    r.error = QStringLiteral("Another transfer is in progress");
    return r;
  }
  connected_ = false;
  abortRequested_ = false;
  if (!isHttpUrl(url)) {
    r.error = QStringLiteral("Not an http or https address: %1").arg(url.toString());
    return r;
  }
  QNetworkRequest req = httpRequest(url);
  if (inactivityMs_ > 0) req.setTransferTimeout(inactivityMs_);
  QNetworkReply* reply = nam_->get(req);
  // The network is read only as fast as the sink takes the data, so a
  // large download never piles up in memory.
  reply->setReadBufferSize(kReadBuffer);
  reply_ = reply;

  QEventLoop loop;
  bool begun = false;
  bool success = false;
  bool tooLarge = false;
  QString writeError;
  qint64 expected = 0;
  qint64 received = 0;
  QElapsedTimer sinceWork;

  bool timedOut = false;
  auto stop = [&] { reply->abort(); };
  auto begin = [&] {
    if (begun || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull()) return;
    begun = true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    success = status >= 200 && status < 300;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    expected = length.isValid() ? qMax<qint64>(0, length.toLongLong()) : 0;
    // An error page is held to a bound of its own.
    if (expected > (success ? maxBytes : qMin(maxBytes, kMaxErrorBody))) {
      tooLarge = true;
      stop();
      return;
    }
    sinceWork.start();
    emit workBegin(success ? expected : 0);
  };
  QElapsedTimer sinceStart;
  sinceStart.start();
  // Checked four times a second: the limit moves with the size.
  QTimer limit;
  if (totalMs_ > 0) {
    connect(&limit, &QTimer::timeout, &loop, [&] {
      qint64 allowed = totalMs_;
      if (minRate_ > 0) allowed += qMax(expected, received) * 1000 / minRate_;
      if (sinceStart.elapsed() <= allowed) return;
      timedOut = true;
      stop();
    });
    limit.start(250);
  }
  connect(reply, &QNetworkReply::metaDataChanged, &loop, begin);
  connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    begin();
    if (tooLarge || !writeError.isEmpty()) return;
    const QByteArray chunk = reply->readAll();
    received += chunk.size();
    if (received > (success ? maxBytes : qMin(maxBytes, kMaxErrorBody))) {
      tooLarge = true;
      stop();
      return;
    }
    // An error page's body is not the file asked for.
    if (!success) return;
    if (sink && sink->write(chunk) != chunk.size()) {
      writeError = sink->errorString();
      stop();
      return;
    }
    if (sinceWork.elapsed() >= 50) {
      sinceWork.restart();
      emit work(received);
    }
  });
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec(antiFreeze_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  begin();
  limit.stop();
  if (!tooLarge && writeError.isEmpty()) {
    const qint64 bound = success ? maxBytes : qMin(maxBytes, kMaxErrorBody);
    const QByteArray rest = reply->read(qMax<qint64>(0, bound - received) + 1);
    received += rest.size();
    if (received > bound) {
      tooLarge = true;
    } else if (success && sink && !rest.isEmpty() && sink->write(rest) != rest.size()) {
      writeError = sink->errorString();
    }
  }
  reply_ = nullptr;

  const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  r.status = statusAttr.isValid() ? statusAttr.toInt() : 0;
  r.reached = r.status > 0;
  r.contentType = reply->rawHeader("Content-Type");
  const QNetworkReply::NetworkError netError = reply->error();
  if (abortRequested_) {
    r.cancelled = true;
    r.error = QStringLiteral("Transfer cancelled");
  } else if (timedOut || netError == QNetworkReply::TimeoutError ||
             (netError == QNetworkReply::OperationCanceledError && inactivityMs_ > 0 && !tooLarge && writeError.isEmpty())) {
    // A transfer timeout of the access manager ends as "cancelled" too.
    r.timedOut = true;
    r.error = QStringLiteral("The server did not answer in time");
  } else if (tooLarge) {
    r.tooLarge = true;
    r.error = QStringLiteral("The answer is larger than %1 bytes").arg(maxBytes);
  } else if (!writeError.isEmpty()) {
    r.sinkFailed = true;
    r.error = writeError;
  } else if (netError == QNetworkReply::ProtocolFailure || netError == QNetworkReply::ProtocolUnknownError) {
    // A chunk size that is not a number, a body longer than declared:
    // never an empty successful answer.
    r.malformed = true;
    r.error = reply->errorString();
  } else if (r.reached && !success) {
    r.error = QStringLiteral("HTTP/1.1 %1 %2")
                  .arg(r.status)
                  .arg(QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
  } else if (netError != QNetworkReply::NoError) {
    r.error = reply->errorString();
    r.closedEarly = netError == QNetworkReply::RemoteHostClosedError;
  } else if (expected > 0 && received != expected) {
    r.closedEarly = true;
    r.error = QStringLiteral("Connection closed after %1 of %2 bytes").arg(received).arg(expected);
  } else if (received == 0 && isChunked(*reply)) {
    // The network layer reads a chunk size that is not a number as 0, the
    // end of the body: a chunked answer with nothing in it is that broken
    // answer (none of the files asked for is empty), never an empty file.
    r.malformed = true;
    r.error = QStringLiteral("The server sent a malformed chunked answer");
  } else {
    r.ok = true;
  }
  // A connection the server cut short, or that broke the protocol, is not
  // one to go on with.
  connected_ = r.reached && !r.closedEarly && !r.malformed;
  if (begun) {
    emit work(success ? received : 0);
    emit workEnd();
  }
  reply->deleteLater();
  return r;
}

bool HttpClient::busy() const { return !reply_.isNull(); }

}  // namespace sono::net
