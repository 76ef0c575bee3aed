#pragma once
// One HTTP/1.1 request and its answer, over a connection of its own
// (QTcpSocket, or QSslSocket for https with the default SSL
// configuration: the certificate and the host name are verified, and a
// failure is a failed request). Asynchronous: start() returns at once, the
// head and the body's pieces are handed to the callbacks as they come off
// the connection, and finished() ends it, once. The answer is read by
// HttpResponseParser, so a broken answer (a bad chunk, a body past its
// length) is an error, never a shorter success.
//
// The request asks the server to close the connection after the answer;
// nothing is kept between requests.

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkCookieJar>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "platform/net/HttpResponseParser.h"

class QTcpSocket;

namespace sono::net {

using HttpFields = QList<QPair<QByteArray, QByteArray>>;

class HttpExchange : public QObject {
  Q_OBJECT
 public:
  enum class Outcome {
    Running,
    Complete,     // a whole answer, whatever its status
    Cancelled,    // abort()
    TimedOut,     // the time limit or the inactivity bound ran out
    TooLarge,     // the body passed the limit
    Malformed,    // the answer broke the protocol
    ClosedEarly,  // the connection ended before the answer did
    Failed,       // no answer: no connection, a refused certificate, a bad address
  };

  explicit HttpExchange(QObject* parent = nullptr);
  ~HttpExchange() override;

  // Fields sent with the request (besides Host, Connection and Cookie).
  void setFields(HttpFields fields) { fields_ = std::move(fields); }
  // Cookies sent from this jar and stored into it (not owned; may be null).
  void setCookieJar(QNetworkCookieJar* jar) { jar_ = jar; }
  // Longest silence of the server; 0 = none.
  void setInactivityTimeout(int ms) { inactivityMs_ = ms; }
  // Longest the whole exchange may take, 0 = none; with a minimum rate
  // (bytes per second) it grows by the time the larger of the declared and
  // the received size takes at that rate.
  void setTimeLimit(int ms, qint64 minimumRate = 0) {
    limitMs_ = ms;
    minRate_ = minimumRate;
  }
  // Called once the head is known (parser() tells the status and fields);
  // it may set the body's limit through parser() or abort.
  std::function<void()> onHead;
  // Called with each piece of the body, in order. Return false to stop:
  // the exchange then ends as Cancelled.
  std::function<bool(QByteArrayView)> onBody;

  // GET (or another method, with a body) `url`, http or https.
  void start(const QUrl& url, const QByteArray& method = "GET", const QByteArray& body = {});
  // Ends the exchange as Cancelled (finished() is emitted at once).
  void abort();

  Outcome outcome() const { return outcome_; }
  bool running() const { return outcome_ == Outcome::Running; }
  // The server answered: a status line was read.
  bool reached() const { return parser_.status() > 0; }
  const HttpResponseParser& parser() const { return parser_; }
  HttpResponseParser& parser() { return parser_; }
  const QUrl& url() const { return url_; }
  // What went wrong, in English, for the logs (empty when complete).
  const QString& errorText() const { return error_; }

 signals:
  void finished();

 private:
  void connected();
  void readAvailable();
  void closed();
  void socketError();
  void activity();
  void checkTimeLimit();
  void finish(Outcome outcome, const QString& error = {});

  HttpFields fields_;
  QPointer<QNetworkCookieJar> jar_;
  int inactivityMs_ = 0;
  int limitMs_ = 0;
  qint64 minRate_ = 0;
  QUrl url_;
  QByteArray request_;
  QTcpSocket* socket_ = nullptr;
  QByteArray buffer_;
  HttpResponseParser parser_;
  QTimer inactivity_;
  QTimer limit_;
  QElapsedTimer sinceStart_;
  Outcome outcome_ = Outcome::Running;
  QString error_;
  bool started_ = false;
  bool reading_ = false;
  bool endPending_ = false;  // the connection ended while reading_
};

// Whether `url` is an http or https address with a host.
bool isHttpUrl(const QUrl& url);

}  // namespace sono::net
