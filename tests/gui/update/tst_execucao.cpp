// The update run as an object, with no window: its waits on the update
// server end within their limits, it follows no redirect to another host,
// and it tells its steps and its end by its signals. Each run goes through
// the update server on loopback into a real installation with its embedded
// database.

#include <QSignalSpy>
#include <QtTest>

#include "UpdateTestSupport.h"

using namespace sono;
using namespace sono::test;

class TstExecucao : public QObject {
  Q_OBJECT

  struct Resultado {
    QStringList mensagens;
    QList<int> lista;
  };

  static Resultado executar(InstalacaoTeste& inst) {
    Resultado e;
    auto perguntas = std::make_shared<PerguntasTeste>();
    update::TExecucaoAtualizacao x(inst.iniciar(), inst.path(), perguntas);
    x.iniciar();
    // Generous: the run itself ends at its own limits, a few seconds.
    if (!QTest::qWaitFor([&] { return x.encerrada() || (x.falhou() && !x.emExecucao()); }, 60000))
      qWarning("the run did not end");
    e.mensagens = perguntas->textos();
    e.lista = icones(x);
    return e;
  }

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  // Each answer the server drags out or sends elsewhere ends the run at
  // the step it belongs to, told in the run's language.
  void boundedAndOnTheHost_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QList<int>>("lista");
    const QList<int> naSonda = etapas({X, X, X, X, X, X, X});
    const QList<int> naVerificacao = etapas({F, X, X, X, X, X, X});
    const QList<int> noDownload = etapas({F, F, X, X, X, X, X});
    // Ended by the size bound of an error body and by the probe's total
    // time limit.
    QTest::newRow("endless 500 body, probe") << "sonda-500" << QStringList{kErroEfetuar} << naSonda;
    QTest::newRow("a byte a second, probe") << "sonda-gotejando" << QStringList{kErroEfetuar} << naSonda;
    QTest::newRow("endless 500 body, package") << "pacote-500" << QStringList{kNaoBaixou} << noDownload;
    QTest::newRow("a byte a second, version answer")
        << "versao-gotejando" << QStringList{kNaoBaixou} << naVerificacao;
    QTest::newRow("redirect to another host, version answer")
        << "versao-redireciona" << QStringList{kNaoBaixou} << naVerificacao;
    QTest::newRow("redirect to another host, package")
        << "pacote-redireciona" << QStringList{kNaoCompletou + "\r\r" + kServidorRecusou + " (HTTP 302)"} << noDownload;
  }
  void boundedAndOnTheHost() {
    QFETCH(QString, caso);
    QFETCH(QStringList, mensagens);
    QFETCH(QList<int>, lista);
    QTemporaryDir dir;
    TestUpdateServer outro;
    outro.on("/", Response::text("ok"));
    outro.on("/adm/versao.asp", Response::text("pacote.zip"));
    outro.on(kCaminhoPacote, Response::text(QByteArray(1000, 'z'), "application/zip"));
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    inst.write("Ajuda.txt", "ajuda 1");
    rotasDeAtualizacao(s, fazerPacote(dir, {{"Ajuda.txt", "ajuda 2"}}));
    Response semFim = Response::text(QByteArray(8 << 20, 'e'));
    semFim.status = 500;
    semFim.sendLength = false;
    Response redireciona;
    redireciona.status = 302;
    auto para = [&](const char* caminho) {
      // The same loopback under another name is another host.
      return QStringLiteral("http://localhost:%1%2").arg(outro.server.port()).arg(QLatin1String(caminho)).toLatin1();
    };
    if (caso == "sonda-500") s.on("/", semFim);
    if (caso == "sonda-gotejando") {
      s.on("/", Response::text(QByteArray(600, 'g')));
      s.server.setRateLimit(1);
    }
    if (caso == "pacote-500") s.on(kCaminhoPacote, semFim);
    if (caso == "versao-gotejando") {
      // The probe is answered at once; the version answer then drips.
      s.on("/", Response::text(""));
      s.on("/adm/versao.asp", Response::text(QByteArray(600, 'p')));
      connect(&s.server, &updateserver::HttpServer::requestReceived, this, [&](const Request& r) {
        if (r.path.startsWith("/adm/versao")) s.server.setRateLimit(1);
      });
    }
    if (caso == "versao-redireciona") {
      redireciona.headers << qMakePair(QByteArray("Location"), para("/adm/versao.asp"));
      s.on("/adm/versao.asp", redireciona);
    }
    if (caso == "pacote-redireciona") {
      redireciona.headers << qMakePair(QByteArray("Location"), para(kCaminhoPacote));
      s.on(kCaminhoPacote, redireciona);
    }
    const Resultado e = executar(inst);
    QCOMPARE(e.mensagens, mensagens);
    QCOMPARE(e.lista, lista);
    QCOMPARE(inst.read("Ajuda.txt"), QByteArray("ajuda 1"));
    QCOMPARE(inst.tree("Atualizacoes"), QStringList{});
    QVERIFY(outro.requests().isEmpty());
  }

  // A run that installs tells every step as it comes, in order, and its
  // end once.
  void signalsOfAnInstallation() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    inst.write("Ajuda.txt", "ajuda 1");
    rotasDeAtualizacao(s, fazerPacote(dir, {{"Ajuda.txt", "ajuda 2"}}));
    auto perguntas = std::make_shared<PerguntasTeste>();
    update::TExecucaoAtualizacao x(inst.iniciar(), inst.path(), perguntas);
    QList<QPair<int, int>> vistas;
    connect(&x, &update::TExecucaoAtualizacao::etapa, this,
            [&](update::Etapa e, update::IconeEtapa i) { vistas << qMakePair(update::indice(e), int(i)); });
    QSignalSpy fim(&x, &update::TExecucaoAtualizacao::terminada);
    x.iniciar();
    QVERIFY(fim.wait(30000));
    QCOMPARE(fim.size(), 1);
    QCOMPARE(fim.first().first().toBool(), true);
    QCOMPARE(perguntas->textos(), QStringList{kSucesso});
    QCOMPARE(inst.read("Ajuda.txt"), QByteArray("ajuda 2"));
    // After the reset to pending, each step under way and then done.
    QList<QPair<int, int>> esperadas;
    for (int i = 0; i < update::kEtapas; ++i) esperadas << qMakePair(i, int(P));
    for (int i = 0; i < update::kEtapas; ++i) {
      esperadas << qMakePair(i, int(A));
      if (i > 0) esperadas << qMakePair(i - 1, int(F));
    }
    esperadas << qMakePair(update::kEtapas - 1, int(F));
    QCOMPARE(vistas, esperadas);
    QVERIFY(x.encerrada());
    QVERIFY(!x.falhou());
  }
};

QTEST_MAIN(TstExecucao)
#include "tst_execucao.moc"
