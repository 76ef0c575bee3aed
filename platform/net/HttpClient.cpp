#include "platform/net/HttpClient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
#include <QNetworkCookieJar>

namespace sono::net {
namespace {

// An error page is read only this far, whatever the bound of the answer
// asked for: a server that answers 500 with an endless body is cut.
constexpr qint64 kMaxErrorBody = 64 * 1024;

}  // namespace

HttpFields clientFields() {
  return {{"User-Agent", kUserAgent}, {"Accept", kAccept}};
}

HttpClient::HttpClient(QObject* parent) : QObject(parent), cookies_(new QNetworkCookieJar(this)) {}

HttpClient::~HttpClient() {
  if (exchange_) exchange_->abort();
}

void HttpClient::abort() {
  if (!exchange_) return;
  abortRequested_ = true;
  exchange_->abort();
}

void HttpClient::disconnectFromServer() {
  // Every request has a connection of its own, closed with its answer.
  connected_ = false;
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
  if (exchange_) {
    r.error = QStringLiteral("Another transfer is in progress");
    return r;
  }
  connected_ = false;
  abortRequested_ = false;
  if (!isHttpUrl(url)) {
    r.error = QStringLiteral("Not an http or https address: %1").arg(url.toString());
    return r;
  }
  HttpExchange x;
  x.setFields(clientFields());
  x.setCookieJar(cookies_);
  x.setInactivityTimeout(inactivityMs_);
  x.setTimeLimit(totalMs_, minRate_);

  bool begun = false;
  bool success = false;
  QString writeError;
  qint64 expected = 0;
  qint64 received = 0;
  QElapsedTimer sinceWork;
  x.onHead = [&] {
    begun = true;
    const int status = x.parser().status();
    success = status >= 200 && status < 300;
    expected = qMax<qint64>(0, x.parser().contentLength());
    // An error page is held to a bound of its own; a declared length past
    // the bound ends the transfer here.
    x.parser().setBodyLimit(success ? maxBytes : qMin(maxBytes, kMaxErrorBody));
    if (x.parser().failed()) return;
    sinceWork.start();
    emit workBegin(success ? expected : 0);
  };
  x.onBody = [&](QByteArrayView piece) {
    received += piece.size();
    // An error page's body is not the file asked for.
    if (!success) return true;
    if (sink && sink->write(piece.data(), piece.size()) != piece.size()) {
      writeError = sink->errorString();
      if (writeError.isEmpty()) writeError = QStringLiteral("The data could not be written");
      return false;
    }
    if (sinceWork.elapsed() >= 50) {
      sinceWork.restart();
      emit work(received);
    }
    return true;
  };

  QEventLoop loop;
  connect(&x, &HttpExchange::finished, &loop, &QEventLoop::quit);
  exchange_ = &x;
  x.start(url);
  if (x.running()) loop.exec(antiFreeze_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  exchange_ = nullptr;

  r.status = x.parser().status();
  r.reached = r.status > 0;
  r.contentType = x.parser().field("Content-Type");
  const HttpExchange::Outcome outcome = x.outcome();
  if (abortRequested_) {
    r.cancelled = true;
    r.error = QStringLiteral("Transfer cancelled");
  } else if (outcome == HttpExchange::Outcome::TimedOut) {
    r.timedOut = true;
    r.error = x.errorText();
  } else if (outcome == HttpExchange::Outcome::TooLarge) {
    r.tooLarge = true;
    r.error = QStringLiteral("The answer is larger than %1 bytes").arg(maxBytes);
  } else if (!writeError.isEmpty()) {
    r.sinkFailed = true;
    r.error = writeError;
  } else if (outcome == HttpExchange::Outcome::Malformed) {
    // A chunk size that is not a number, a body past its length: never a
    // shorter successful answer.
    r.malformed = true;
    r.error = x.errorText();
  } else if (r.reached && !success) {
    r.error = QStringLiteral("HTTP/1.1 %1 %2").arg(r.status).arg(QString::fromLatin1(x.parser().reason()));
  } else if (outcome != HttpExchange::Outcome::Complete) {
    r.closedEarly = outcome == HttpExchange::Outcome::ClosedEarly;
    r.error = x.errorText();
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
  return r;
}

bool HttpClient::busy() const { return !exchange_.isNull(); }

}  // namespace sono::net
