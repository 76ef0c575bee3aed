#pragma once
// An invisible browser used as an asynchronous HTTP client: navigate()
// returns at once and navigateComplete() reports the page later, through
// the event loop. The answer is what a browser shows of the page: the
// inner HTML of the document's body, or the whole text when the page is
// not HTML (PageBody.h). The request carries a browser's headers and its
// own cookies. A redirect is followed (three at most) only on the same
// scheme, host and port; one elsewhere fails the page.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "platform/net/HttpExchange.h"

class QNetworkCookieJar;

namespace sono::net {

struct PageResult {
  bool ok = false;       // a 2xx page, read whole
  bool reached = false;  // the server answered (any status)
  int status = 0;
  QString answer;  // inner HTML of the body, or the whole text
  QString error;   // for a page that is not ok
  bool timedOut = false;  // the time limit ran out
};

class PageFetcher : public QObject {
  Q_OBJECT
 public:
  // Pages longer than this are not pages the update server sends.
  static constexpr qint64 kMaxPageBytes = 1 << 20;
  static constexpr int kMaxRedirects = 3;
  // The longest a page may take, whole; a server that drips it is cut.
  static constexpr int kDefaultTimeLimitMs = 10000;

  explicit PageFetcher(QObject* parent = nullptr);
  ~PageFetcher() override;

  // Starts loading `url`, replacing a navigation still in progress (whose
  // result is then never reported).
  void navigate(const QUrl& url);
  // Drops the navigation in progress, if any; nothing is reported.
  void stop();
  bool busy() const;
  const QUrl& lastUrl() const { return url_; }
  void setTimeLimit(int ms) { limitMs_ = ms; }

 signals:
  // Runs on the thread that owns the fetcher (the UI thread).
  void navigateComplete(const sono::net::PageResult& result);

 private:
  void request(const QUrl& url);
  void finished(HttpExchange* exchange);
  QNetworkCookieJar* cookies_;
  QPointer<HttpExchange> exchange_;
  QByteArray body_;
  QUrl url_;
  int redirects_ = 0;
  QTimer limit_;
  int limitMs_ = kDefaultTimeLimitMs;
  bool timedOut_ = false;
};

}  // namespace sono::net
