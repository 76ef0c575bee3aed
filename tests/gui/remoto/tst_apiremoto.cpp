// The web remote's HTTP API and WebSocket over the real board: presses by
// place and by description heard as a click's, the as-run log naming the
// web terminal, the refusals (no or wrong code, oversized body, another
// origin, unknown button), wrong codes slowed, the state pushed to a page,
// and a program started with the remote switched on listening at once.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

#include "RemotoFixture.h"
#include "aovivo/RegistroExibicao.h"
#include "editors/AjustesTerminal.h"
#include "support/audio/MonitorRecorder.h"
#include "support/audio/ToneAnalysis.h"
#include "support/audio/ToneFiles.h"

using namespace sono;
using namespace sono::test;

namespace {

// Parses a reply body and takes its top-level object. A body that is not JSON, or whose top level
// is an array, gives an empty object, so a lookup of "erro" in it gives an empty string rather
// than failing.
QJsonObject objeto(const QByteArray& b) { return QJsonDocument::fromJson(b).object(); }

}  // namespace

// All cases share one board of three buttons and one remote. QtTest runs the cases in the order
// they are declared, and that order matters: the last case leaves the loopback address refused, so
// it has to stay last.
class TestApiRemoto : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  // The output device that useRecordedSink picks. Each Estudio built here is handed it, including
  // the second program in aProgramStartedWithTheRemoteOnListensAtOnce.
  int dispositivo_ = -1;
  std::unique_ptr<Estudio> e_;
  // The port the remote took in initTestCase. A 0 means it could not listen, and setup fails on
  // that.
  quint16 porta_ = 0;
  // One manager serves every HTTP request here. Each call to http() spins its own nested event
  // loop on it.
  QNetworkAccessManager rede_;
  QString som(const QString& nome) const { return dir_.filePath(nome); }

 private slots:
  void initTestCase() {
    terminalDoTeste("remoto");
    // Removes any settings left by an earlier run, such as the remote switched on by
    // aProgramStartedWithTheRemoteOnListensAtOnce, so they do not reach this board.
    QFile::remove(editors::ArquivoAjustes());
    const QString problem = useRecordedSink(dispositivo_);
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    QVERIFY(dir_.isValid());
    // This tone is 0.6 s long, so one press ends by itself; the log then shows "fim Vinheta fim"
    // with no second press.
    QVERIFY(writeTone(som("c440.wav"), ToneKind::Wav, 440, 0.6));
    // This tone is 4 s long, so a second press about a second later still finds it sounding, and
    // the log shows it faded ("esmaecido") rather than ended.
    QVERIFY(writeTone(som("longo660.wav"), ToneKind::Wav, 660, 4.0));
    // The third button points at falta.wav, which is never written. The state therefore reports it
    // with "falta" true.
    e_ = std::make_unique<Estudio>(
        QList<BotaoDemo>{botao("Vinheta", som("c440.wav")), botao("Trilha de fundo", som("longo660.wav")),
                         botao("Falta", som("falta.wav"))},
        dispositivo_);
    // Port 0 lets the system pick a free port. ligarRemoto returns the port actually taken.
    porta_ = ligarRemoto(*e_);
    QVERIFY(porta_ != 0);
  }
  void cleanupTestCase() { e_.reset(); }

  void init() {
    // Each case from a silent board.
    e_->w->BPararTudo->click();
    // A press from the previous case may still be sounding or fading. Each row below expects the
    // board to start from idle.
    QTRY_VERIFY_WITH_TIMEOUT(e_->ocioso(), 5000);
  }

  void requests_data() {
    QTest::addColumn<QByteArray>("metodo");
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<QString>("codigo");  // empty: no Authorization
    QTest::addColumn<QByteArray>("origem");
    QTest::addColumn<int>("status");
    // The board index is zero-based. The API's "posicao" starts at 1, so {"posicao": 2} expects
    // tocando(1).
    QTest::addColumn<int>("soando");  // the board index sounding after it; −1 none

    const QByteArray tocar2 = R"({"posicao": 2})";
    QTest::newRow("press by place") << QByteArray("POST") << "/api/tocar" << tocar2 << kCodigoTeste << QByteArray()
                                    << 200 << 1;
    // The description is matched after trimming and ignoring case: " vinheta " finds "Vinheta" at
    // index 0.
    QTest::newRow("press by description, any case")
        << QByteArray("POST") << "/api/tocar" << QByteArray(R"({"descricao": " vinheta "})") << kCodigoTeste
        << QByteArray() << 200 << 0;
    // The board has only three buttons, so place 9 is unknown.
    QTest::newRow("unknown place") << QByteArray("POST") << "/api/tocar" << QByteArray(R"({"posicao": 9})")
                                   << kCodigoTeste << QByteArray() << 404 << -1;
    QTest::newRow("unknown description") << QByteArray("POST") << "/api/tocar"
                                         << QByteArray(R"({"descricao": "Outro"})") << kCodigoTeste << QByteArray()
                                         << 404 << -1;
    QTest::newRow("no code") << QByteArray("POST") << "/api/tocar" << tocar2 << QString() << QByteArray() << 401 << -1;
    QTest::newRow("wrong code") << QByteArray("POST") << "/api/tocar" << tocar2 << QStringLiteral("CODIGOTESTE8")
                                << QByteArray() << 401 << -1;
    // A form-encoded body is refused as not JSON before any button is looked up.
    QTest::newRow("not JSON") << QByteArray("POST") << "/api/tocar" << QByteArray("posicao=2") << kCodigoTeste
                              << QByteArray() << 400 << -1;
    // The body is about 5016 bytes (5000 'x' plus the JSON around them). The expected 413 requires
    // the listener's limit to be below that.
    QTest::newRow("oversized body") << QByteArray("POST") << "/api/tocar"
                                    << QByteArray(R"({"descricao": ")") + QByteArray(5000, 'x') + "\"}"
                                    << kCodigoTeste << QByteArray() << 413 << -1;
    QTest::newRow("another site's page") << QByteArray("POST") << "/api/tocar" << tocar2 << kCodigoTeste
                                         << QByteArray("http://example.com") << 403 << -1;
    QTest::newRow("the page's own origin") << QByteArray("POST") << "/api/tocar" << tocar2 << kCodigoTeste
                                           << QByteArray("http://127.0.0.1:%1") << 200 << 1;
    QTest::newRow("stop all") << QByteArray("POST") << "/api/parar-tudo" << QByteArray("{}") << kCodigoTeste
                              << QByteArray() << 200 << -1;
    QTest::newRow("a press is a POST") << QByteArray("GET") << "/api/tocar" << QByteArray() << kCodigoTeste
                                       << QByteArray() << 405 << -1;
    // An unknown path gives 404 only with the right code. The next row shows that without a code
    // the answer is 401, so the code is checked before the path is resolved.
    QTest::newRow("no such path") << QByteArray("GET") << "/api/opcoes" << QByteArray() << kCodigoTeste
                                  << QByteArray() << 404 << -1;
    QTest::newRow("no such path, no code") << QByteArray("GET") << "/api/opcoes" << QByteArray() << QString()
                                           << QByteArray() << 401 << -1;
  }

  void requests() {
    QFETCH(QByteArray, metodo);
    QFETCH(QString, caminho);
    QFETCH(QByteArray, corpo);
    QFETCH(QString, codigo);
    QFETCH(QByteArray, origem);
    QFETCH(int, status);
    QFETCH(int, soando);
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    // An empty code means no Authorization header at all, not an empty Bearer value.
    if (!codigo.isEmpty()) cabecalhos = comCodigo(codigo);
    // replace() edits the fetched copy in place, filling the port into the "%1" placeholder only.
    if (!origem.isEmpty()) cabecalhos.append({"Origin", origem.replace("%1", QByteArray::number(porta_))});
    const RespostaHttp r = http(rede_, porta_, metodo, caminho, corpo, cabecalhos);
    QVERIFY2(r.status == status, qPrintable(QStringLiteral("%1: %2").arg(r.status).arg(QString::fromUtf8(r.corpo))));
    // Every answer is JSON, refusals included, and each refusal carries a non-empty "erro".
    QVERIFY(r.tipo.startsWith("application/json"));
    if (status != 200) QVERIFY(!objeto(r.corpo).value(QLatin1String("erro")).toString().isEmpty());
    if (soando >= 0) {
      QTRY_VERIFY_WITH_TIMEOUT(e_->tocando(soando), 5000);
    } else {
      // Whatever was asked for arrives at the board from its event loop.
      QTest::qWait(100);
      // The 100 ms wait gives a press that wrongly got through time to reach the board. Without
      // it, ocioso() could pass before that press arrived.
      QTRY_VERIFY_WITH_TIMEOUT(e_->ocioso(), 3000);
    }
  }

  // A request larger than the listener takes is answered 413 and closed as
  // soon as that shows (a declared body, a header block without end),
  // without its body being waited for or read.
  void anOversizedRequestIsRefusedBeforeItIsRead_data() {
    // Raw bytes are sent over a plain socket so the request can declare more than it sends.
    // QNetworkAccessManager would send a whole body.
    QTest::addColumn<QByteArray>("envio");
    // The request declares 100000000 bytes but sends only 13. A 413 therefore proves the refusal
    // came from the header alone.
    QTest::newRow("a declared body of 100 MB")
        << QByteArray("POST /api/tocar HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer ") +
               kCodigoTeste.toUtf8() + "\r\nContent-Length: 100000000\r\n\r\n{\"posicao\": 2";
    // This is 64 KiB of one header line with no blank line after it, so the header block never
    // ends.
    QTest::newRow("a header block without end")
        << QByteArray("GET /api/estado HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Enchimento: ") + QByteArray(64 * 1024, 'a');
  }
  void anOversizedRequestIsRefusedBeforeItIsRead() {
    QFETCH(QByteArray, envio);
    QTcpSocket c;
    c.connectToHost(QHostAddress::LocalHost, porta_);
    QVERIFY(c.waitForConnected(5000));
    c.write(envio);
    QByteArray resposta;
    // The comma expression collects whatever has arrived on each poll. It keeps polling until the
    // server closes the connection, for up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT((resposta += c.readAll(), c.state() == QAbstractSocket::UnconnectedState), 10000);
    // Bytes that arrived together with the close are picked up here.
    resposta += c.readAll();
    QVERIFY2(resposta.startsWith("HTTP/1.1 413 "), resposta.left(200).constData());
    QVERIFY(resposta.contains("pedido grande demais"));
    QTest::qWait(100);
    // The declared body asked for place 2. Index 1 must not sound, because that body was never
    // read.
    QVERIFY(!e_->tocando(1));
  }

  void aPressFromTheWebIsHeardAndLoggedAsTheWebTerminals() {
    // Recording starts before the request, so the onset of the tone falls inside the capture.
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    const RespostaHttp r =
        http(rede_, porta_, "POST", QStringLiteral("/api/tocar"), R"({"posicao": 1})", comCodigo());
    QCOMPARE(r.status, 200);
    // The answer names the button it pressed, by its description.
    QCOMPARE(objeto(r.corpo).value(QLatin1String("descricao")).toString(), QStringLiteral("Vinheta"));
    QTRY_VERIFY_WITH_TIMEOUT(e_->tocando(0), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(e_->ocioso(), 5000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    // The onset is the first moment above level 0.02. The 440 Hz check then covers the 400 ms
    // after it.
    const int inicio = a.firstSoundMs(0.02);
    QVERIFY(inicio >= 0);
    QVERIFY(a.steadyLevel(440, inicio, inicio + 400) > 0.2);
    // A second press fades, as on the board.
    QCOMPARE(http(rede_, porta_, "POST", QStringLiteral("/api/tocar"), R"({"posicao": 2})", comCodigo()).status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(e_->tocando(1), 5000);
    // A second press on a sounding place fades it. Idle must come within 3 s, before the 4 s tone
    // would end by itself.
    QCOMPARE(http(rede_, porta_, "POST", QStringLiteral("/api/tocar"), R"({"posicao": 2})", comCodigo()).status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(e_->ocioso(), 3000);

    aovivo::TAoVivo* v = aoVivo(*e_);
    // Flushes the as-run log writer, waiting up to 5000 ms, so the day's file holds every line
    // before it is read.
    v->registroExibicao()->escritor()->esvaziar(5000);
    QFile f(aovivo::TRegistroExibicao::arquivoDoDia(e_->f.path(), QDate::currentDate()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray log = f.readAll();
    // The access code must never be written to the log.
    QVERIFY(!log.contains(kCodigoTeste.toUtf8()));
    QStringList web;
    for (const QByteArray& linha : log.split('\n')) {
      const QList<QByteArray> c = linha.trimmed().split(';');
      // Fields are split on ';'. Field 2 is the terminal, and the line kept is field 1 + field 4 +
      // field 7. For example, "inicio Vinheta " ends with a space because field 7 is empty on a
      // start line.
      if (c.size() >= 8 && c[2] == "web:127.0.0.1") web << QString::fromUtf8(c[1] + ' ' + c[4] + ' ' + c[7]);
    }
    QVERIFY2(web.contains(QStringLiteral("inicio Vinheta ")) && web.contains(QStringLiteral("fim Vinheta fim")) &&
                 web.contains(QStringLiteral("fim Trilha de fundo esmaecido")),
             qPrintable(web.join(u'|')));
  }

  void theStateNamesTheBoardInItsOrder() {
    e_->w->BPararTudo->click();
    e_->b(1)->click();
    QTRY_VERIFY_WITH_TIMEOUT(e_->tocando(1), 5000);
    // The check for missing files must finish first. Otherwise the third button's "falta" may not
    // be set yet when the state is read.
    QTRY_VERIFY_WITH_TIMEOUT(!e_->q().verificandoArquivos(), 5000);
    QTest::qWait(200);
    const RespostaHttp r = http(rede_, porta_, "GET", QStringLiteral("/api/estado"), {}, comCodigo());
    QCOMPARE(r.status, 200);
    const QJsonObject o = objeto(r.corpo);
    QCOMPARE(o.value(QLatin1String("perfil")).toString(), QStringLiteral("Perfil"));
    const QJsonArray bs = o.value(QLatin1String("botoes")).toArray();
    QCOMPARE(bs.size(), 3);
    QStringList descricoes;
    for (const QJsonValue& b : bs) descricoes << b[QLatin1String("descricao")].toString();
    QCOMPARE(descricoes, (QStringList{"Vinheta", "Trilha de fundo", "Falta"}));
    // "posicao" in the state starts at 1, matching what /api/tocar accepts.
    QCOMPARE(bs[1][QLatin1String("posicao")].toInt(), 2);
    QVERIFY(bs[1][QLatin1String("tocando")].toBool());
    // The remaining time counts down with a U+2212 minus sign. A 4 s file always reads "−0:0…".
    QVERIFY(bs[1][QLatin1String("restante")].toString().startsWith(QStringLiteral("−0:0")));
    QVERIFY(!bs[0][QLatin1String("tocando")].toBool());
    QVERIFY(bs[2][QLatin1String("falta")].toBool());
    const RespostaHttp perfis = http(rede_, porta_, "GET", QStringLiteral("/api/perfis"), {}, comCodigo());
    QCOMPARE(perfis.status, 200);
    QCOMPARE(objeto(perfis.corpo).value(QLatin1String("perfis")).toArray().size(), 1);
    // The page itself holds nothing of the board and needs no code.
    const RespostaHttp pagina = http(rede_, porta_, "GET", QStringLiteral("/"));
    QCOMPARE(pagina.status, 200);
    QVERIFY(pagina.tipo.startsWith("text/html"));
    QVERIFY(!pagina.corpo.contains("Vinheta"));
    // In the program's language from the code's form on.
    QVERIFY(pagina.corpo.contains(R"("PararTudo":"Parar tudo")"));
  }

  void aPageIsToldOfEveryChange() {
    QWebSocket ws;
    QList<QJsonObject> recebidas;
    connect(&ws, &QWebSocket::textMessageReceived, this,
            [&](const QString& m) { recebidas << objeto(m.toUtf8()); });
    ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(porta_)));
    QTRY_VERIFY_WITH_TIMEOUT(ws.state() == QAbstractSocket::ConnectedState, 5000);
    // Nothing before the code.
    QTest::qWait(200);
    QVERIFY(recebidas.isEmpty());
    // A page authenticates with a first text message holding the code. Only after that does the
    // socket push state.
    ws.sendTextMessage(QStringLiteral(R"({"codigo": "%1"})").arg(kCodigoTeste));
    QTRY_VERIFY_WITH_TIMEOUT(!recebidas.isEmpty(), 5000);
    // The first push after the code is the whole board, all three buttons.
    QCOMPARE(recebidas.last().value(QLatin1String("botoes")).toArray().size(), 3);
    e_->b(0)->click();
    // Reads the first button's "tocando" flag from the newest push. An empty list counts as not
    // sounding.
    auto soando = [&] {
      return !recebidas.isEmpty() &&
             recebidas.last().value(QLatin1String("botoes")).toArray()[0][QLatin1String("tocando")].toBool();
    };
    QTRY_VERIFY_WITH_TIMEOUT(soando(), 5000);
    // The 0.6 s tone ends by itself, so both the start and the end must each be pushed.
    QTRY_VERIFY_WITH_TIMEOUT(!soando(), 5000);

    // A wrong code is told so, and the page is closed.
    QWebSocket errado;
    QString resposta;
    connect(&errado, &QWebSocket::textMessageReceived, this, [&](const QString& m) { resposta = m; });
    errado.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(porta_)));
    QTRY_VERIFY_WITH_TIMEOUT(errado.state() == QAbstractSocket::ConnectedState, 5000);
    errado.sendTextMessage(QStringLiteral(R"({"codigo": "ERRADO"})"));
    QTRY_VERIFY_WITH_TIMEOUT(errado.state() == QAbstractSocket::UnconnectedState, 5000);
    // Before closing, the server answers a wrong code with {"erro": "codigo"}.
    QCOMPARE(objeto(resposta.toUtf8()).value(QLatin1String("erro")).toString(), QStringLiteral("codigo"));

    // Another site's page cannot even open one.
    QWebSocket alheio;
    QNetworkRequest pedido(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(porta_)));
    pedido.setRawHeader("Origin", "http://example.com");
    alheio.open(pedido);
    // The waits give the handshake time to be refused. A message sent on a socket that never
    // opened is dropped, so the socket must end up not connected.
    QTest::qWait(500);
    alheio.sendTextMessage(QStringLiteral(R"({"codigo": "%1"})").arg(kCodigoTeste));
    QTest::qWait(300);
    QVERIFY(alheio.state() != QAbstractSocket::ConnectedState);
  }

  void aProgramStartedWithTheRemoteOnListensAtOnce() {
    {
      // The inner scope destroys QSettings, which writes the file before the second program reads
      // it.
      QSettings s(editors::ArquivoAjustes(), QSettings::IniFormat);
      s.beginGroup(QStringLiteral("AoVivo"));
      s.setValue(QStringLiteral("ControleRemoto"), true);
      s.setValue(QStringLiteral("ControleRemotoEndereco"), QStringLiteral("127.0.0.1"));
      s.setValue(QStringLiteral("ControleRemotoPorta"), 0);
      s.setValue(QStringLiteral("ControleRemotoCodigo"), QStringLiteral("OUTROCODIGO9"));
    }
    // The second program gets its own value, which differs per process id, before it is built.
    qputenv("SONO_SERVIDOR_COMANDOS",
            QStringLiteral("sono-teste-remoto-b-%1").arg(QCoreApplication::applicationPid()).toUtf8());
    Estudio outro({botao("Outro", som("c440.wav"))}, dispositivo_);
    aovivo::TAoVivo* v = aoVivo(outro);
    // The remote here was never switched on through aplicar(). It is on from the settings file
    // alone.
    QVERIFY(v && v->controleRemoto()->ligado());
    const quint16 p = v->controleRemoto()->porta();
    // This program answers with its own code from the file, not kCodigoTeste.
    QCOMPARE(http(rede_, p, "GET", QStringLiteral("/api/estado"), {}, comCodigo(QStringLiteral("OUTROCODIGO9"))).status,
             200);
    // Removes the file so the remote settings do not outlive this case.
    QFile::remove(editors::ArquivoAjustes());
  }

  // Last: it leaves the loopback address refused for a while.
  void repeatedWrongCodesAreSlowed() {
    int status = 0;
    // Up to 10 wrong codes are sent, stopping at the first 429.
    for (int i = 0; i < 10 && status != 429; ++i)
      status = http(rede_, porta_, "GET", QStringLiteral("/api/estado"), {}, comCodigo(QStringLiteral("X"))).status;
    QCOMPARE(status, 429);
    // The right code too, until the wait is over.
    const RespostaHttp r = http(rede_, porta_, "GET", QStringLiteral("/api/estado"), {}, comCodigo());
    // While the wait lasts, even the right code is refused with 429, and Retry-After gives at
    // least one second.
    QCOMPARE(r.status, 429);
    QVERIFY(r.esperar.toInt() >= 1);
  }
};

QTEST_MAIN(TestApiRemoto)
#include "tst_apiremoto.moc"
