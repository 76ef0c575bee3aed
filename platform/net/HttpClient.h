#pragma once
// A blocking HTTP client: get() returns when the answer is complete, and
// while it waits a local event loop keeps the windows painting (the
// "anti-freeze"); with the anti-freeze off, input to the windows waits too.
// Every request carries the fixed user agent and accept headers the update
// server knows, and cookies are kept for the client's lifetime. An https
// address is verified against the system's certificates; a failure is a
// failed request, never a fallback to plain http. A redirect is an answer
// like any other failure: nothing is fetched in its place. Each request
// goes over a connection of its own (HttpExchange).
//
// Progress is told by workBegin (expected size, 0 when the server sends no
// length), work (bytes received so far, at most every 50 ms and once at the
// end) and workEnd.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "platform/net/HttpExchange.h"

class QIODevice;
class QNetworkCookieJar;

namespace sono::net {

inline constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
inline constexpr char kAccept[] = "text/html, */*";

// The client's fixed request fields (user agent, accepted types).
HttpFields clientFields();

struct HttpResult {
  bool ok = false;           // a 2xx answer, received whole
  bool reached = false;      // the server answered (any status)
  int status = 0;            // HTTP status, 0 without an answer
  bool cancelled = false;    // abort() was called
  bool tooLarge = false;     // larger than the bound given
  bool closedEarly = false;  // the server closed the connection before the end
  bool timedOut = false;     // the total time limit or the inactivity bound ran out
  bool malformed = false;    // the answer broke the protocol (a bad chunk, a bad length)
  bool sinkFailed = false;   // the sink refused the data (see the sink's own error)
  QString error;             // what went wrong, for the operator
  QByteArray contentType;
};

class HttpClient : public QObject {
  Q_OBJECT
 public:
  explicit HttpClient(QObject* parent = nullptr);
  ~HttpClient() override;

  // With the anti-freeze on, the wait processes every window event; off,
  // it paints but leaves input for later.
  void setAntiFreeze(bool on) { antiFreeze_ = on; }
  bool antiFreeze() const { return antiFreeze_; }
  // Longest silence of the server before the transfer fails; 0 = none.
  void setInactivityTimeout(int ms) { inactivityMs_ = ms; }
  // Longest a whole request may take, answer included; 0 = none. A server
  // that drips its answer a byte at a time is stopped by this one. With a
  // minimum rate (bytes per second) the limit grows by the time the larger
  // of the declared and the received size takes at that rate, so a large
  // download that keeps moving is never cut.
  void setTotalTimeout(int ms) { totalMs_ = ms; }
  void setMinimumRate(qint64 bytesPerSecond) { minRate_ = bytesPerSecond; }

  // GET `url`, the body streamed into `sink` (may be null: the body is
  // read and dropped). A body larger than `maxBytes` (declared or
  // received) is refused and the transfer stopped; an error page's body
  // counts against the same bound, and is dropped.
  HttpResult get(const QUrl& url, QIODevice* sink, qint64 maxBytes);
  // GET into memory.
  HttpResult get(const QUrl& url, QByteArray* body, qint64 maxBytes);

  // Stops the transfer in progress (from an event handled during the
  // wait); get() then returns with `cancelled`.
  void abort();
  bool busy() const;
  // Whether the last transfer reached the server.
  bool connected() const { return connected_; }
  // Forgets the connection state (the next request opens a new one).
  void disconnectFromServer();

 signals:
  void workBegin(qint64 expected);
  void work(qint64 received);
  void workEnd();

 private:
  QNetworkCookieJar* cookies_;
  QPointer<HttpExchange> exchange_;
  bool antiFreeze_ = true;
  bool connected_ = false;
  bool abortRequested_ = false;
  int inactivityMs_ = 0;
  int totalMs_ = 0;
  qint64 minRate_ = 0;
};

}  // namespace sono::net
