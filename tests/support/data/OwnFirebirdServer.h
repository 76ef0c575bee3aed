#pragma once
// A Firebird server of a test's own, on a free port of the loopback, run by
// scripts/services/firebird-server (whose path the test's target defines as
// SONO_FIREBIRD_SERVICE), so the test may kill, freeze and restart it
// without touching the server the other tests share. Stopped when it goes.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>

namespace sono::test {

class OwnFirebirdServer {
 public:
  OwnFirebirdServer() : port_(freePort()) {}
  ~OwnFirebirdServer() { command("stop"); }
  OwnFirebirdServer(const OwnFirebirdServer&) = delete;
  OwnFirebirdServer& operator=(const OwnFirebirdServer&) = delete;

  // start, kill, freeze, resume, stop (see the service script): whether the
  // script did it.
  bool command(const char* c) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(SONO_FIREBIRD_SERVICE), {QString::fromLatin1(c), QString::number(port_)});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  // The connection string of `path` on this server.
  QString name(const QString& path) const { return QStringLiteral("localhost/%1:%2").arg(port_).arg(path); }
  // 0 when no free port could be had.
  int port() const { return port_; }

 private:
  static int freePort() {
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
    return s.serverPort();
  }

  int port_;
};

}  // namespace sono::test
