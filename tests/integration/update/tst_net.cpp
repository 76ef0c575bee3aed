// The network layer against a real HTTP server on loopback: the blocking
// client's headers, cookies, progress, streaming, bounds, failures and
// certificate check; the page fetcher's answers.

#include <QBuffer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/net/HttpClient.h"
#include "platform/net/PageFetcher.h"
#include "support/update/TestUpdateServer.h"

using namespace sono;
using sono::test::Request;
using sono::test::Response;
using sono::test::TestUpdateServer;

// Declared so QSignalSpy can store the navigateComplete argument and value<>() can read it back;
// initTestCase registers it at run time as well.
Q_DECLARE_METATYPE(sono::net::PageResult)

namespace {

// A deterministic pattern that does not repeat every 256 bytes: i*7 alone would, and the i/251
// term shifts it. For i = 251, 1757 + 1 = 1758, and 1758 & 0xff = 222.
QByteArray bytes(qint64 n) {
  QByteArray b(n, Qt::Uninitialized);
  for (qint64 i = 0; i < n; ++i) b[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return b;
}

// The path is appended as it stands, so it must begin with '/'.
QUrl at(const TestUpdateServer& s, const char* path) { return QUrl(s.base() + QLatin1String(path)); }

// An answer that never comes.
Response semResposta() {
  Response r;
  r.hang = true;
  return r;
}

// A port nothing listens on.
quint16 closedPort() {
  // The server listens on a free loopback port and is destroyed on return, so the returned port
  // has no listener.
  QTcpServer t;
  t.listen(QHostAddress::LocalHost);
  return t.serverPort();
}

// A server that answers the first request of each connection with
// `resposta` and then, given a `bloco`, sends that every `intervaloMs` for
// ever; without one it closes the connection.
class ServidorCru : public QObject {
 public:
  // Speaks raw bytes with no HTTP parsing. Each socket is parented to this object and dies with
  // it, and each answers once: the "respondido" property stops later readyRead signals from
  // sending the reply again.
  explicit ServidorCru(QByteArray resposta, QByteArray bloco = {}, int intervaloMs = 0)
      : resposta_(std::move(resposta)), bloco_(std::move(bloco)), intervalo_(intervaloMs) {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* c = server_.nextPendingConnection()) {
        c->setParent(this);
        connect(c, &QTcpSocket::readyRead, c, [this, c] {
          // Drains the request so unread bytes do not pile up in the socket buffer; the request
          // itself is never inspected.
          c->readAll();
          if (c->property("respondido").toBool()) return;
          c->setProperty("respondido", true);
          c->write(resposta_);
          // With no block to repeat, closing the connection is the only end of the body the client
          // gets.
          if (bloco_.isEmpty()) {
            c->disconnectFromHost();
            return;
          }
          // Parented to the socket, so the repeating writes stop when that socket is deleted.
          auto* t = new QTimer(c);
          connect(t, &QTimer::timeout, c, [this, c] { c->write(bloco_); });
          t->start(intervalo_);
        });
      }
    });
  }
  // listen() was given no port, so the port is whichever one the system chose.
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort())); }

 private:
  QTcpServer server_;
  QByteArray resposta_;
  QByteArray bloco_;
  int intervalo_;
};

}  // namespace

class TstNet : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { qRegisterMetaType<net::PageResult>(); }

  // The cookie goes back on the second request with its Path attribute dropped. The nullptr is
  // cast to pick the QIODevice* overload of get, since a bare nullptr would also match the
  // QByteArray* one.
  void headersAndCookies() {
    TestUpdateServer s;
    Response first = Response::text("ok");
    first.headers << qMakePair(QByteArray("Set-Cookie"), QByteArray("ASPSESSIONID=abc; Path=/"));
    s.on("/", first);
    s.on("/depois", Response::text("ok"));
    net::HttpClient c;
    QVERIFY(c.get(at(s, "/"), static_cast<QIODevice*>(nullptr), 1024).ok);
    QVERIFY(c.get(at(s, "/depois"), static_cast<QIODevice*>(nullptr), 1024).ok);
    QCOMPARE(s.requests().size(), 2);
    for (const Request& r : s.requests()) {
      QCOMPARE(r.method, QByteArray("GET"));
      QCOMPARE(r.header("user-agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
      QCOMPARE(r.header("accept"), QByteArray("text/html, */*"));
    }
    QCOMPARE(s.requests()[1].header("cookie"), QByteArray("ASPSESSIONID=abc"));
    QVERIFY(c.connected());
  }

  // fromEncoded keeps the escapes as written, so the server must see the target byte for byte; %26
  // reaches the query as a literal '&' inside versao, not as a separator.
  void urlGoesOutAsBuilt() {
    TestUpdateServer s;
    s.on("/adm/versao.asp", Response::text("NADA"));
    net::HttpClient c;
    QByteArray body;
    const QUrl u = QUrl::fromEncoded(
        (s.base() + QStringLiteral("/adm/versao.asp?versao=1%262&produto=DADIDEZARORUZO&guid=%E9%20x")).toLatin1());
    QVERIFY(c.get(u, &body, 1024).ok);
    QCOMPARE(body, QByteArray("NADA"));
    QCOMPARE(s.requests().first().target,
             QByteArray("/adm/versao.asp?versao=1%262&produto=DADIDEZARORUZO&guid=%E9%20x"));
    QCOMPARE(s.requests().first().queryValue("versao"), QByteArray("1&2"));
  }

  void streamsWithProgress_data() {
    QTest::addColumn<bool>("comTamanho");
    QTest::newRow("with a length") << true;
    QTest::newRow("without a length") << false;
  }
  // The size is 5 MiB plus 17 bytes, so it is not a whole number of any power-of-two buffer.
  // workBegin carries the declared length, or 0 without one; work carries running totals,
  // non-decreasing and ending at the full size; workEnd fires once. The 1 GiB bound never comes
  // into play.
  void streamsWithProgress() {
    QFETCH(bool, comTamanho);
    const QByteArray data = bytes(5 * 1024 * 1024 + 17);
    QTemporaryDir dir;
    QFile src(dir.filePath("p.zip"));
    QVERIFY(src.open(QIODevice::WriteOnly));
    src.write(data);
    src.close();
    TestUpdateServer s;
    Response r;
    r.file = src.fileName();
    r.contentType = "application/zip";
    r.sendLength = comTamanho;
    s.on("/p.zip", r);
    net::HttpClient c;
    QList<qint64> begins, works;
    int ends = 0;
    connect(&c, &net::HttpClient::workBegin, &c, [&](qint64 n) { begins << n; });
    connect(&c, &net::HttpClient::work, &c, [&](qint64 n) { works << n; });
    connect(&c, &net::HttpClient::workEnd, &c, [&] { ++ends; });
    QFile out(dir.filePath("out"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    const net::HttpResult res = c.get(at(s, "/p.zip"), &out, qint64(1) << 30);
    out.close();
    QVERIFY2(res.ok, qPrintable(res.error));
    QCOMPARE(begins, QList<qint64>{comTamanho ? data.size() : 0});
    QVERIFY(!works.isEmpty());
    QCOMPARE(works.last(), qint64(data.size()));
    QVERIFY(std::is_sorted(works.begin(), works.end()));
    QCOMPARE(ends, 1);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QVERIFY(out.readAll() == data);
  }

  void failures_data() {
    QTest::addColumn<QByteArray>("caso");
    QTest::addColumn<bool>("alcancado");
    QTest::addColumn<int>("status");
    QTest::newRow("not found") << QByteArray("404") << true << 404;
    QTest::newRow("server error") << QByteArray("500") << true << 500;
    QTest::newRow("redirect is not followed") << QByteArray("302") << true << 302;
    QTest::newRow("cut short") << QByteArray("cut") << true << 200;
    QTest::newRow("declared too large") << QByteArray("large") << true << 200;
    QTest::newRow("too large without a length") << QByteArray("large-nolength") << true << 200;
    QTest::newRow("nobody listening") << QByteArray("refused") << false << 0;
    QTest::newRow("not an address") << QByteArray("invalid") << false << 0;
  }
  // Every body is 300000 bytes. The "large" cases use a 200000 bound, which that body exceeds; the
  // others use 1 MiB. The 302 is not followed, so /outro never sees a request.
  void failures() {
    QFETCH(QByteArray, caso);
    QFETCH(bool, alcancado);
    QFETCH(int, status);
    TestUpdateServer s;
    Response r = Response::text(bytes(300000), "application/zip");
    if (caso == "404") r = Response::notFound();
    if (caso == "500") r.status = 500;
    if (caso == "302") {
      r.status = 302;
      r.headers << qMakePair(QByteArray("Location"), QByteArray("/outro"));
    }
    // Sends 100000 of the 300000 bytes and then stops, which the client reports as closedEarly and
    // as a dropped connection.
    if (caso == "cut") r.cutAfter = 100000;
    if (caso == "large-nolength") r.sendLength = false;
    s.on("/x", r);
    s.on("/outro", Response::text("redirected"));
    QUrl u = at(s, "/x");
    if (caso == "refused") u = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()));
    // An ftp scheme never reaches a server, so reached is false and status stays 0.
    if (caso == "invalid") u = QUrl(QStringLiteral("ftp://127.0.0.1/x"));
    const qint64 bound = caso.startsWith("large") ? 200000 : 1 << 20;
    net::HttpClient c;
    QByteArray body;
    const net::HttpResult res = c.get(u, &body, bound);
    QVERIFY(!res.ok);
    QVERIFY(!res.error.isEmpty());
    QCOMPARE(res.reached, alcancado);
    QCOMPARE(res.status, status);
    // The connection counts as kept only when the server answered and the body arrived in full.
    QCOMPARE(c.connected(), alcancado && caso != "cut");
    // An error page is held to its own, smaller bound.
    QCOMPARE(res.tooLarge, caso.startsWith("large") || caso == "500" || caso == "302");
    QCOMPARE(res.closedEarly, caso == "cut");
    // An error page never passes for the file asked for.
    if (status != 200) QVERIFY(body.isEmpty());
    QVERIFY(body.size() <= bound);
    QVERIFY(s.requestsTo("/outro").isEmpty());
  }

  // While the client waits the event loop runs (timers fire, windows
  // paint); an abort from an event handled meanwhile ends the wait.
  void waitsWithTheEventLoopRunning() {
    // The timer fires every 10 ms and aborts on the fifth tick. ticks is read right after get
    // returns, before any event loop can run, so 5 shows that the wait ended at the abort.
    TestUpdateServer s;
    s.on("/", semResposta());
    net::HttpClient c;
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, &tick, [&] {
      if (++ticks == 5) c.abort();
    });
    tick.start(10);
    const net::HttpResult res = c.get(at(s, "/"), static_cast<QIODevice*>(nullptr), 1024);
    QVERIFY(res.cancelled);
    QVERIFY(!res.ok);
    QCOMPARE(ticks, 5);
  }

  // A server that never ends its answer is cut by the size bound (an error
  // page counts against it too) or by the total time limit.
  void boundedWaits_data() {
    QTest::addColumn<QByteArray>("caso");
    QTest::newRow("endless 500 body") << QByteArray("500");
    QTest::newRow("endless 200 body") << QByteArray("200");
    QTest::newRow("drip") << QByteArray("drip");
    QTest::newRow("drip, declared small, with a minimum rate") << QByteArray("drip-rate");
  }
  // For 200 and 500, 64 KiB every 5 ms reaches the 1 MiB bound after 16 blocks, roughly 80 ms,
  // well inside the 1500 ms total, so tooLarge is set. A drip sends one byte every 200 ms, always
  // within the 5000 ms of inactivity allowed, so only the total limit ends it, after about seven
  // bytes.
  void boundedWaits() {
    QFETCH(QByteArray, caso);
    const bool drip = caso.startsWith("drip");
    const QByteArray status = caso == "500" ? "500 Internal Server Error" : "200 OK";
    const QByteArray length = caso == "drip-rate" ? "Content-Length: 2000\r\n" : "";
    ServidorCru srv("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\n" + length + "\r\n",
                    drip ? QByteArray("x") : QByteArray(64 * 1024, 'e'), drip ? 200 : 5);
    net::HttpClient c;
    c.setInactivityTimeout(5000);  // never silent long enough for this one
    c.setTotalTimeout(1500);
    if (caso == "drip-rate") c.setMinimumRate(1000);
    QByteArray body;
    const net::HttpResult res = c.get(srv.url(), &body, 1 << 20);
    QVERIFY(!res.ok);
    QVERIFY(res.reached);
    QCOMPARE(res.tooLarge, !drip);
    QCOMPARE(res.timedOut, drip);
    if (caso == "500") QVERIFY(body.isEmpty());
  }

  // A chunked answer that breaks the coding (a size that is not a number,
  // before or after a good chunk, one past 63 bits, a chunk longer than its
  // size) is a broken answer, never an empty or shortened successful one,
  // for the client and for the page fetcher alike.
  void malformedChunk_data() {
    // Each body is run twice, once through the blocking client and once through the page fetcher.
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<bool>("pagina");
    const QList<QPair<const char*, QByteArray>> corpos = {
        {"letters", "zz\r\nhello\r\n0\r\n\r\n"},
        {"negative", "-5\r\nhello\r\n0\r\n\r\n"},
        {"letters after a good chunk", "5\r\nhello\r\nzz\r\nworld\r\n0\r\n\r\n"},
        {"size past 63 bits", "5\r\nhello\r\n8000000000000000\r\nworld\r\n0\r\n\r\n"},
        {"chunk longer than its size", "5\r\nhello world\r\n0\r\n\r\n"},
    };
    for (const auto& [nome, corpo] : corpos) {
      QTest::newRow(qPrintable(QStringLiteral("%1, client").arg(QLatin1String(nome)))) << corpo << false;
      QTest::newRow(qPrintable(QStringLiteral("%1, page").arg(QLatin1String(nome)))) << corpo << true;
    }
  }
  // The server closes right after sending the body, so without a malformed verdict the client
  // would see a clean end. The client must also drop the connection rather than keep it for reuse.
  void malformedChunk() {
    QFETCH(QByteArray, corpo);
    QFETCH(bool, pagina);
    ServidorCru srv("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n" + corpo);
    if (pagina) {
      net::PageFetcher f;
      f.setTimeLimit(10000);
      QSignalSpy spy(&f, &net::PageFetcher::navigateComplete);
      f.navigate(srv.url());
      QVERIFY(spy.wait(20000));
      // Each wait runs well past the fetcher's 10 s limit, so a broken chunk that was only waited
      // out would show up as timedOut.
      const auto res = spy.first().first().value<net::PageResult>();
      QVERIFY(!res.ok);
      QVERIFY(!res.timedOut);
      QVERIFY(!res.error.isEmpty());
      return;
    }
    net::HttpClient c;
    c.setTotalTimeout(10000);
    QByteArray body;
    const net::HttpResult res = c.get(srv.url(), &body, 1 << 20);
    QVERIFY(!res.ok);
    QVERIFY2(res.malformed, qPrintable(res.error));
    QVERIFY(!res.error.isEmpty());
    QVERIFY(!c.connected());
  }

  // An answer page is read only from the host it was asked of.
  void pageRedirectStaysOnTheHost() {
    // Two servers: the redirect on s points at the other, whose request list must stay empty.
    TestUpdateServer outro;
    outro.on("/x", Response::text("NADA"));
    TestUpdateServer s;
    Response r;
    r.status = 302;
    // The same loopback under another name is another host.
    r.headers << qMakePair(QByteArray("Location"),
                           QStringLiteral("http://localhost:%1/x").arg(outro.server.port()).toLatin1());
    s.on("/versao", r);
    net::PageFetcher f;
    QSignalSpy spy(&f, &net::PageFetcher::navigateComplete);
    f.navigate(at(s, "/versao"));
    QVERIFY(spy.wait(10000));
    const auto res = spy.first().first().value<net::PageResult>();
    QVERIFY(!res.ok);
    QVERIFY(outro.requests().isEmpty());
  }

  // A page that drips is cut at the fetcher's time limit.
  void pageTimeLimit() {
    // One byte every 200 ms never ends the body, so the 1000 ms limit is what has to stop it; the
    // spy allows 20 s.
    ServidorCru srv("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", "x", 200);
    net::PageFetcher f;
    f.setTimeLimit(1000);
    QSignalSpy spy(&f, &net::PageFetcher::navigateComplete);
    f.navigate(srv.url());
    QVERIFY(spy.wait(20000));
    const auto res = spy.first().first().value<net::PageResult>();
    QVERIFY(!res.ok);
    QVERIFY(res.timedOut);
  }

  // The tool's server: a connection is dropped when it holds too much of
  // what its client sent, or does nothing for too long; what a client sent
  // goes to the logs escaped.
  void serverProtectsItself_data() {
    QTest::addColumn<QByteArray>("envio");
    QTest::newRow("idle") << QByteArray();
    QTest::newRow("huge request body") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 100000000\r\n\r\n");
    QTest::newRow("flood while answering")
        << QByteArray("GET /pendurado HTTP/1.1\r\n\r\n") + QByteArray(200 * 1024, 'x');
  }
  // The idle case gets a 300 ms idle timeout and sends nothing. The other two get 60000 ms, so a
  // drop inside the 20 s wait can only come from what they sent: a declared 100 MB body, or 200
  // KiB sent after a request the server never answers.
  void serverProtectsItself() {
    QFETCH(QByteArray, envio);
    TestUpdateServer s;
    s.on("/pendurado", semResposta());
    s.server.setIdleTimeout(envio.isEmpty() ? 300 : 60000);
    // A connection made after the setting.
    QTcpSocket c;
    c.connectToHost(QHostAddress::LocalHost, s.server.port());
    QVERIFY(c.waitForConnected(5000));
    if (!envio.isEmpty()) c.write(envio);
    QTRY_COMPARE_WITH_TIMEOUT(c.state(), QAbstractSocket::UnconnectedState, 20000);
  }
  // CR, LF, backslash, DEL and tab become \x with two lowercase hex digits, so "\r\n" turns into
  // \x0d\x0a and a client cannot start a forged log line. The UTF-8 bytes of "ã" pass through
  // unchanged.
  void logsAreEscaped() {
    QCOMPARE(updateserver::escapeForLog("GET /x?versao=1\r\n2026 200 GET /forjada\\"),
             QByteArray("GET /x?versao=1\\x0d\\x0a2026 200 GET /forjada\\x5c"));
    QCOMPARE(updateserver::escapeForLog("vers\xc3\xa3o\x7f\t"), QByteArray("vers\xc3\xa3o\\x7f\\x09"));
  }

  // Silence for 200 ms fails the transfer; cancelled stays false, which tells this case apart from
  // an abort.
  void silenceEndsTheTransfer() {
    TestUpdateServer s;
    s.on("/", semResposta());
    net::HttpClient c;
    c.setInactivityTimeout(200);
    const net::HttpResult res = c.get(at(s, "/"), static_cast<QIODevice*>(nullptr), 1024);
    QVERIFY(!res.ok);
    QVERIFY(!res.cancelled);
  }

  // A certificate the system does not trust fails the request: no
  // silent fall back to http.
  void httpsVerifiesTheCertificate() {
    // The first client is scoped so that nothing from the failed attempt carries over. Before
    // trust is given, the handshake fails before any request, so the server logs none.
    TestUpdateServer s(TestUpdateServer::Kind::Https);
    s.on("/", Response::text("ok"));
    {
      net::HttpClient c;
      const net::HttpResult res = c.get(at(s, "/"), static_cast<QIODevice*>(nullptr), 1024);
      QVERIFY(!res.ok);
      QVERIFY(!res.reached);
      QVERIFY(!c.connected());
      QVERIFY(s.requests().isEmpty());
    }
    sono::test::trustTestCertificate();
    net::HttpClient c;
    const net::HttpResult res = c.get(at(s, "/"), static_cast<QIODevice*>(nullptr), 1024);
    QVERIFY2(res.ok, qPrintable(res.error));
    QCOMPARE(s.requests().size(), 1);
  }

  void pageAnswers_data() {
    QTest::addColumn<QByteArray>("caso");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("resposta");
    QTest::newRow("word") << QByteArray("word") << true << QString("Pacote2.ZIP");
    QTest::newRow("html body") << QByteArray("html") << true << QString("NADA");
    QTest::newRow("redirect on the same host") << QByteArray("movida") << true << QString("Pacote2.ZIP");
    QTest::newRow("error page") << QByteArray("404") << false << QString("<h1>Not Found</h1>");
    QTest::newRow("too large") << QByteArray("large") << false << QString();
    QTest::newRow("nobody listening") << QByteArray("refused") << false << QString();
    QTest::newRow("no server configured") << QByteArray("invalid") << false << QString();
  }
  // The path is the case name, so each row reaches its own handler. "html" must yield the text of
  // the body, "NADA", not the markup. The 404 row still carries the error page's text in answer.
  // "large" is 2 << 20, 2 MiB.
  void pageAnswers() {
    QFETCH(QByteArray, caso);
    QFETCH(bool, ok);
    QFETCH(QString, resposta);
    TestUpdateServer s;
    s.on("/word", Response::text("Pacote2.ZIP", "text/plain"));
    s.on("/html", Response::text("<html><body>NADA</body></html>"));
    s.on("/large", Response::text(QByteArray(2 << 20, 'a'), "text/plain"));
    Response movida;
    movida.status = 302;
    movida.headers << qMakePair(QByteArray("Location"), QByteArray("/word"));
    s.on("/movida", movida);
    QUrl u = QUrl(s.base() + '/' + QString::fromLatin1(caso));
    if (caso == "refused") u = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    // An empty QUrl stands for a fetcher with no server configured.
    if (caso == "invalid") u = QUrl();
    net::PageFetcher f;
    QSignalSpy spy(&f, &net::PageFetcher::navigateComplete);
    f.navigate(u);
    // Always later, through the event loop.
    QCOMPARE(spy.size(), 0);
    QVERIFY(spy.wait(10000));
    const auto r = spy.first().first().value<net::PageResult>();
    QCOMPARE(r.ok, ok);
    if (ok || caso == "404") QCOMPARE(r.answer, resposta);
    if (!ok) QVERIFY(!r.error.isEmpty());
  }

  // After navigate and an immediate stop, the 100 ms wait gives the event loop time to deliver any
  // late signal; the count must stay at the single "B" result.
  void stoppedNavigationTellsNothing() {
    TestUpdateServer s;
    s.on("/", semResposta());
    s.on("/b", Response::text("B"));
    net::PageFetcher f;
    QSignalSpy spy(&f, &net::PageFetcher::navigateComplete);
    f.navigate(QUrl(s.base() + "/"));
    QVERIFY(f.busy());
    // A new navigation replaces the one in progress.
    f.navigate(QUrl(s.base() + "/b"));
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().value<net::PageResult>().answer, QString("B"));
    f.navigate(QUrl(s.base() + "/"));
    f.stop();
    QVERIFY(!f.busy());
    QTest::qWait(100);
    QCOMPARE(spy.size(), 1);
  }
};

// A QCoreApplication is enough here: neither the client nor the fetcher needs a GUI.
QTEST_GUILESS_MAIN(TstNet)
#include "tst_net.moc"
