#include "platform/net/PageFetcher.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "platform/net/HttpClient.h"
#include "platform/net/PageBody.h"

namespace sono::net {

PageFetcher::PageFetcher(QObject* parent) : QObject(parent), nam_(new QNetworkAccessManager(this)) {}

PageFetcher::~PageFetcher() { stop(); }

void PageFetcher::stop() {
  if (!reply_) return;
  QNetworkReply* r = reply_;
  reply_ = nullptr;
  r->disconnect(this);
  r->abort();
  r->deleteLater();
}

void PageFetcher::navigate(const QUrl& url) {
  stop();
  url_ = url;
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
    // Reported later, as a browser reports a page it cannot open.
    PageResult r;
    r.error = QStringLiteral("Not an http or https address: %1").arg(url.toString());
    QMetaObject::invokeMethod(
        this, [this, r] { emit navigateComplete(r); }, Qt::QueuedConnection);
    return;
  }
  QNetworkRequest req(url);
  req.setRawHeader("Accept", "text/html,application/xhtml+xml,*/*");
  // An answer comes from the server asked: a redirect to another host (or
  // scheme, or port) is not followed, so it fails as the page it is.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  req.setMaximumRedirectsAllowed(3);
  QNetworkReply* reply = nam_->get(req);
  reply_ = reply;
  timedOut_ = false;
  connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
    if (received > kMaxPageBytes) reply->abort();
  });
  if (limitMs_ > 0) {
    // Runs on the UI thread, as the reply's signals do.
    QTimer::singleShot(limitMs_, reply, [this, reply] {
      if (reply != reply_ || reply->isFinished()) return;
      timedOut_ = true;
      reply->abort();
    });
  }
  connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void PageFetcher::finished(QNetworkReply* reply) {
  if (reply != reply_) return;
  reply_ = nullptr;
  reply->deleteLater();
  PageResult r;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  r.status = status.isValid() ? status.toInt() : 0;
  r.reached = r.status > 0;
  const QByteArray body = reply->read(kMaxPageBytes + 1);
  if (timedOut_) {
    r.timedOut = true;
    r.error = QStringLiteral("The server did not answer in time");
  } else if (body.size() > kMaxPageBytes || reply->bytesAvailable() > 0) {
    r.error = QStringLiteral("The page is larger than %1 bytes").arg(kMaxPageBytes);
  } else if (r.reached && (r.status < 200 || r.status >= 300)) {
    r.error = QStringLiteral("HTTP/1.1 %1 %2")
                  .arg(r.status)
                  .arg(QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
  } else if (reply->error() != QNetworkReply::NoError) {
    r.error = reply->errorString();
  } else if (body.isEmpty() && isChunked(*reply)) {
    // A chunk size that is not a number reads as the end of the body: an
    // empty chunked page is that broken answer, not an empty one.
    r.error = QStringLiteral("The server sent a malformed chunked answer");
  } else {
    r.ok = true;
  }
  r.answer = pageAnswer(body, reply->rawHeader("Content-Type"));
  emit navigateComplete(r);
}

bool PageFetcher::busy() const { return !reply_.isNull(); }

}  // namespace sono::net
