// sono-update-server --root <folder> [--port N] [--bind ADDRESS]
//   [--rate KB/s] [--cert FILE --key FILE]
// The maker's update server for trials: serves a folder of packages,
// clients and history pages (layout in HttpServer.h and the README) and
// logs every request.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>

#include "tools/updateserver/HttpServer.h"

namespace {

// Returns 2 for a bad command line; runtime failures return 1.
int usage() {
  std::fputs(
      "usage: sono-update-server --root <folder> [--port N] [--bind ADDRESS] [--rate KB/s]\n"
      "                          [--cert FILE --key FILE]\n"
      "  --port 0 picks a free port; the address is printed on the first line.\n"
      "  --rate sends packages no faster than that, to watch a download.\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QString root, bind = QStringLiteral("127.0.0.1"), cert, key;
  int port = 8080;
  qint64 rate = 0;
  // Options are read in pairs. A word left without a value is caught by the odd-count check below,
  // and an unknown option gets the usage text.
  for (int i = 0; i + 1 < args.size(); i += 2) {
    const QString& k = args[i];
    const QString& v = args[i + 1];
    if (k == u"--root")
      root = v;
    else if (k == u"--port")
      port = v.toInt();
    else if (k == u"--bind")
      bind = v;
    else if (k == u"--rate")
      rate = v.toLongLong() * 1024;
    else if (k == u"--cert")
      cert = v;
    else if (k == u"--key")
      key = v;
    else
      return usage();
  }
  if (root.isEmpty() || args.size() % 2 != 0 || port < 0 || port > 65535) return usage();
  if (!QDir(root).exists()) {
    std::fprintf(stderr, "sono-update-server: %s is not a folder\n", qPrintable(root));
    return 1;
  }
  sono::updateserver::HttpServer server;
  server.setRateLimit(rate);
  // TLS is turned on only by --cert. The key then comes from --key, read below as RSA in QSslKey's
  // default PEM encoding.
  if (!cert.isEmpty()) {
    QFile c(cert), k(key);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) {
      std::fputs("sono-update-server: cannot read the certificate or the key\n", stderr);
      return 1;
    }
    server.setTls(QSslCertificate(c.readAll()), QSslKey(k.readAll(), QSsl::Rsa));
  }
  server.setHandler(sono::updateserver::folderHandler(root, [](const sono::updateserver::Request& r, int status) {
    // What the client sent is escaped: a CR LF in it cannot start a line.
    std::printf("%s %d %s %s\n", qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)), status,
                sono::updateserver::escapeForLog(r.method).constData(),
                sono::updateserver::escapeForLog(r.target).constData());
    // Flushed so that a reader on a pipe sees each request line as it happens.
    std::fflush(stdout);
  }));
  if (!server.listen(QHostAddress(bind), static_cast<quint16>(port))) {
    std::fprintf(stderr, "sono-update-server: %s\n", qPrintable(server.errorString()));
    return 1;
  }
  // Prints the port the server actually listens on, so with --port 0 the chosen port appears on
  // this first line.
  std::printf("Serving %s at %s://%s:%d\n", qPrintable(QDir(root).absolutePath()), cert.isEmpty() ? "http" : "https",
              qPrintable(bind), server.port());
  std::fflush(stdout);
  // SIGTERM and SIGINT both end the event loop, so exec returns and the server is destroyed.
  std::signal(SIGTERM, [](int) { QCoreApplication::quit(); });
  std::signal(SIGINT, [](int) { QCoreApplication::quit(); });
  return app.exec();
}
