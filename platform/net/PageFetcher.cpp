/*
 * Drives one navigation at a time. navigate() resets the redirect count and the timeout flag and
 * starts the time limit. request() makes an HttpExchange that appends the body to body_ and calls
 * finished(), which either requests a same-origin redirect target or builds and emits the
 * PageResult. exchange_ names the one live exchange; stop() detaches and aborts it.
 */
#include "platform/net/PageFetcher.h"

#include <QMetaObject>
#include <QNetworkCookieJar>

#include "platform/net/HttpExchange.h"
#include "platform/net/PageBody.h"

namespace sono::net {
namespace {

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int defaultPort(const QUrl& url) { return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80; }

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

}  // namespace

PageFetcher::PageFetcher(QObject* parent) : QObject(parent), cookies_(new QNetworkCookieJar(this)) {
  limit_.setSingleShot(true);
  // Runs on the UI thread, as the exchange's signals do.
  connect(&limit_, &QTimer::timeout, this, [this] {
    if (!exchange_) return;
    timedOut_ = true;
    exchange_->abort();
  });
}

PageFetcher::~PageFetcher() { stop(); }

void PageFetcher::stop() {
  limit_.stop();
  if (!exchange_) return;
  HttpExchange* x = exchange_;
  exchange_ = nullptr;
  // Disconnecting before the abort keeps this exchange's finished signal from reaching finished(),
  // so a dropped navigation reports nothing.
  x->disconnect(this);
  x->abort();
  x->deleteLater();
}

void PageFetcher::navigate(const QUrl& url) {
  stop();
  url_ = url;
  if (!isHttpUrl(url)) {
    // Reported later, as a browser reports a page it cannot open.
    PageResult r;
    r.error = QStringLiteral("Not an http or https address: %1").arg(url.toString());
    // The call is queued, so the result never arrives inside navigate() itself, even for an
    // address rejected at once.
    QMetaObject::invokeMethod(
        this, [this, r] { emit navigateComplete(r); }, Qt::QueuedConnection);
    return;
  }
  redirects_ = 0;
  timedOut_ = false;
  // The timer starts once per navigation, not once per request, so all redirects share one time
  // limit; a limit of 0 or less means no limit.
  if (limitMs_ > 0) limit_.start(limitMs_);
  request(url);
}

void PageFetcher::request(const QUrl& url) {
  // Cleared so that a redirect answer's body is not kept in front of the next page's body.
  body_.clear();
  auto* x = new HttpExchange(this);
  x->setFields({{"User-Agent", "Mozilla/5.0"}, {"Accept", "text/html,application/xhtml+xml,*/*"}});
  x->setCookieJar(cookies_);
  // Set once the head is known, so a declared length over kMaxPageBytes fails at once rather than
  // after the body is read.
  x->onHead = [x] { x->parser().setBodyLimit(kMaxPageBytes); };
  x->onBody = [this](QByteArrayView piece) {
    body_.append(piece.data(), piece.size());
    return true;
  };
  connect(x, &HttpExchange::finished, this, [this, x] { finished(x); });
  exchange_ = x;
  x->start(url);
}

void PageFetcher::finished(HttpExchange* x) {
  if (x != exchange_) return;
  exchange_ = nullptr;
  x->deleteLater();
  const HttpResponseParser& answer = x->parser();
  const bool complete = x->outcome() == HttpExchange::Outcome::Complete;
  QString redirectError;
  // A redirect status without a Location, or an incomplete answer, is not followed; it fails
  // below, either as a non-2xx status or through the exchange's error.
  if (complete && isRedirect(answer.status()) && !answer.field("Location").isEmpty()) {
    // An answer comes from the server asked: a redirect to another host (or
    // scheme, or port) is not followed, so it fails as the page it is.
    const QUrl target = x->url().resolved(QUrl::fromEncoded(answer.field("Location")));
    if (!target.isValid() || !sameOrigin(target, x->url()))
      redirectError = QStringLiteral("A redirect to another server was not followed: %1").arg(target.toString());
    else if (redirects_ >= kMaxRedirects)
      redirectError = QStringLiteral("Too many redirects");
    // Only a same-origin target within the count is requested. redirects_ counts from navigate(),
    // so with kMaxRedirects at 3 the fourth redirect fails.
    if (redirectError.isEmpty()) {
      ++redirects_;
      request(target);
      return;
    }
  }
  limit_.stop();
  PageResult r;
  r.status = answer.status();
  r.reached = r.status > 0;
  if (timedOut_) {
    r.timedOut = true;
    r.error = QStringLiteral("The server did not answer in time");
  } else if (x->outcome() == HttpExchange::Outcome::TooLarge) {
    r.error = QStringLiteral("The page is larger than %1 bytes").arg(kMaxPageBytes);
  } else if (!redirectError.isEmpty()) {
    r.error = redirectError;
  } else if (!complete) {
    r.error = x->errorText();
  } else if (r.status < 200 || r.status >= 300) {
    r.error = QStringLiteral("HTTP/1.1 %1 %2").arg(r.status).arg(QString::fromLatin1(answer.reason()));
  } else {
    r.ok = true;
  }
  // The answer is built for failed pages too, from whatever body was read.
  r.answer = pageAnswer(body_, answer.field("Content-Type"));
  body_.clear();
  emit navigateComplete(r);
}

bool PageFetcher::busy() const { return !exchange_.isNull(); }

}  // namespace sono::net
