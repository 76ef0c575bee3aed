#pragma once
// The update server of the tests: a real HTTP server on loopback whose
// answers come from a table of routes set by each test (path, without the
// query, to an answer or a function), and which records every request it
// received, so a test asserts exactly what the client sent.

#include <QMap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>

#include "support/update/Fixtures.h"
#include "tools/updateserver/HttpServer.h"

namespace sono::test {

using updateserver::Request;
using updateserver::Response;

// The test certificate, trusted by this process from now on (the https
// server then passes the client's check, as a real server's would).
inline void trustTestCertificate() {
  QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
  conf.addCaCertificates(QSslCertificate::fromData(readFixture(QStringLiteral("servidor-teste.crt"))));
  QSslConfiguration::setDefaultConfiguration(conf);
}

class TestUpdateServer {
 public:
  enum class Kind { Http, Https };

  explicit TestUpdateServer(Kind kind = Kind::Http) {
    if (kind == Kind::Https)
      server.setTls(QSslCertificate(readFixture(QStringLiteral("servidor-teste.crt"))),
                    QSslKey(readFixture(QStringLiteral("servidor-teste.key")), QSsl::Rsa));
    server.setHandler([this](const Request& r) {
      auto it = routes_.constFind(QByteArray::fromPercentEncoding(r.path));
      if (it == routes_.constEnd()) return Response::notFound();
      return it.value()(r);
    });
    if (!server.listen()) qFatal("test update server: %s", qPrintable(server.errorString()));
  }

  void on(const QByteArray& path, const Response& r) {
    routes_.insert(path, [r](const Request&) { return r; });
  }
  void on(const QByteArray& path, updateserver::Handler h) { routes_.insert(path, std::move(h)); }
  void off(const QByteArray& path) { routes_.remove(path); }

  QString base() const { return server.baseUrl(); }
  const QList<Request>& requests() const { return server.requests(); }
  // The requests to one path, in order.
  QList<Request> requestsTo(const QByteArray& path) const {
    QList<Request> out;
    for (const Request& r : server.requests())
      if (QByteArray::fromPercentEncoding(r.path) == path) out << r;
    return out;
  }
  QByteArrayList targets() const {
    QByteArrayList out;
    for (const Request& r : server.requests()) out << r.target;
    return out;
  }

  updateserver::HttpServer server;

 private:
  QMap<QByteArray, updateserver::Handler> routes_;
};

}  // namespace sono::test
