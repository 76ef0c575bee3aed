// The start-up update check: what it sends, which answers make it offer an
// update, and that it never holds up the board: it returns at once, the
// event loop runs while it waits, and a server that never answers is
// given up. Then the whole road without the main window: the check finds
// a package, the update window opens with its run started and installs it,
// and the main window's question that leads there.

#include <QSignalSpy>
#include <QtTest>

#include "UpdateTestSupport.h"
#include "app/JanelaPrincipal.h"
#include "board/U_Sonopaine.h"
#include "platform/widgets/Dialogs.h"
#include "update/AbrirAtualizacao.h"
#include "update/VerificacaoInicial.h"

using namespace sono;
using namespace sono::test;
using sono::update::TVerificacaoInicial;

class TstVerificacao : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void answers_data() {
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<QByteArray>("tipo");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("pacote");  // empty: no update offered
    QTest::newRow("package") << QByteArray("Pacote2.ZIP") << QByteArray("text/html") << 200 << "Pacote2.ZIP";
    QTest::newRow("space before NADA is a package") << QByteArray(" NADA") << QByteArray("text/html") << 200 << " NADA";
    QTest::newRow("NADA") << QByteArray("NADA") << QByteArray("text/html") << 200 << "";
    QTest::newRow("nada") << QByteArray("nada") << QByteArray("text/html") << 200 << "";
    QTest::newRow("SEMPERMISSAO") << QByteArray("SemPermissao") << QByteArray("text/html") << 200 << "";
    QTest::newRow("ERRO") << QByteArray("ERRO") << QByteArray("text/html") << 200 << "";
    QTest::newRow("an HTML page") << QByteArray("<html><body>Erro</body></html>") << QByteArray("text/html") << 200
                                  << "";
    QTest::newRow("HTTP error") << QByteArray("Pacote2.ZIP") << QByteArray("text/html") << 503 << "";
    QTest::newRow("too long") << QByteArray(100000, 'a') << QByteArray("text/plain") << 200 << "";
  }
  void answers() {
    QFETCH(QByteArray, resposta);
    QFETCH(QByteArray, tipo);
    QFETCH(int, status);
    QFETCH(QString, pacote);
    TestUpdateServer s;
    Response r = Response::text(resposta, tipo);
    r.status = status;
    s.on("/adm/versao.asp", r);
    InstalacaoTeste inst(s.base(), "1.0", "ABC");
    dialogs::ScopedResponder respostas;
    TVerificacaoInicial v(inst.iniciar());
    QSignalSpy oferta(&v, &TVerificacaoInicial::atualizacaoDisponivel);
    QSignalSpy fim(&v, &TVerificacaoInicial::terminada);
    v.iniciar();
    QVERIFY(fim.wait(10000));
    QCOMPARE(oferta.size(), pacote.isEmpty() ? 0 : 1);
    if (!pacote.isEmpty()) QCOMPARE(oferta.first().first().toString(), pacote);
    QCOMPARE(s.targets(), QByteArrayList{"/adm/versao.asp?versao=1.0&produto=DADIDEZARORUZO&guid=ABC"});
    const Request& q = s.requests().first();
    QCOMPARE(q.header("user-agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QCOMPARE(q.header("accept"), QByteArray("text/html, */*"));
    // Never a message of its own.
    QVERIFY(respostas.asked().isEmpty());
  }

  // A CPF/CNPJ-like identifier with "&" and blanks stays one value.
  void valuesAreEncoded() {
    TestUpdateServer s;
    s.on("/adm/versao.asp", Response::text("NADA"));
    InstalacaoTeste inst(s.base(), "1.0 beta&x=1", "G 1&produto=X");
    TVerificacaoInicial v(inst.iniciar());
    QSignalSpy fim(&v, &TVerificacaoInicial::terminada);
    v.iniciar();
    QVERIFY(fim.wait(10000));
    const Request& q = s.requests().first();
    QCOMPARE(q.queryKeys(), (QList<QByteArray>{"versao", "produto", "guid"}));
    QCOMPARE(q.queryValue("versao"), QByteArray("1.0 beta&x=1"));
    QCOMPARE(q.queryValue("produto"), QByteArray("DADIDEZARORUZO"));
    QCOMPARE(q.queryValue("guid"), QByteArray("G 1&produto=X"));
  }

  void serverThatNeverAnswers() {
    TestUpdateServer s;
    Response hang;
    hang.hang = true;
    s.on("/adm/versao.asp", hang);
    InstalacaoTeste inst(s.base());
    TVerificacaoInicial v(inst.iniciar());
    v.setPrazo(300);
    QSignalSpy oferta(&v, &TVerificacaoInicial::atualizacaoDisponivel);
    QSignalSpy fim(&v, &TVerificacaoInicial::terminada);
    int batidas = 0;
    QTimer relogio;
    connect(&relogio, &QTimer::timeout, &relogio, [&] { ++batidas; });
    relogio.start(10);
    v.iniciar();
    // Back at once: the request is still out, nothing answered.
    QVERIFY(v.emAndamento());
    QCOMPARE(fim.size(), 0);
    QVERIFY(fim.wait(10000));
    QVERIFY(!v.emAndamento());
    QCOMPARE(oferta.size(), 0);
    // The board's own timers kept running meanwhile.
    QVERIFY(batidas > 0);
    QTRY_COMPARE(s.requests().size(), 1);
  }

  void nothingWithoutServerOrConfiguration_data() {
    QTest::addColumn<bool>("semServidor");
    QTest::newRow("no SERVIDOR key") << true;
    QTest::newRow("configuration row not open") << false;
  }
  void nothingWithoutServerOrConfiguration() {
    QFETCH(bool, semServidor);
    TestUpdateServer s;
    s.on("/adm/versao.asp", Response::text("Pacote.zip"));
    InstalacaoTeste inst(semServidor ? QString() : s.base());
    TDM& dm = inst.iniciar();
    if (!semServidor) dm.TB_Configuracao->close();
    TVerificacaoInicial v(dm);
    QSignalSpy oferta(&v, &TVerificacaoInicial::atualizacaoDisponivel);
    QSignalSpy fim(&v, &TVerificacaoInicial::terminada);
    v.iniciar();
    QVERIFY(fim.wait(5000));
    QCOMPARE(oferta.size(), 0);
    QVERIFY(s.requests().isEmpty());
  }

  // From the start-up check to an installed update, as the main window
  // will wire it: the offer, the window opened with its run started, shown
  // modally until the installation closes it.
  void fromTheCheckToTheInstalledUpdate() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base(), "1.0", "G-1");
    inst.write("Ajuda.txt", "velha");
    const QString pacote =
        fazerPacote(dir, {{"Ajuda.txt", "nova"},
                          {"AtualizaSonopaine.sql",
                           "CONNECT '[CAMINHO]kyreldb/SONOPAINEDB.FDB' USER 'SYSDBA' PASSWORD "
                           "'bluefinch';\nUPDATE TB_CONFIGURACAO SET CFG_VERSAO = '2.0';\nCOMMIT;\n"}});
    rotasDeAtualizacao(s, pacote);
    TDM& dm = inst.iniciar();
    dialogs::ScopedResponder respostas;
    TVerificacaoInicial v(dm);
    bool janelaAberta = false;
    connect(&v, &TVerificacaoInicial::atualizacaoDisponivel, &v, [&](const QString&) {
      janelaAberta = true;
      // A stuck run must not hang the test: the window is closed after a while.
      QTimer guarda;
      guarda.setSingleShot(true);
      connect(&guarda, &QTimer::timeout, &guarda, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (qobject_cast<TFrmAtualizacao*>(w)) w->close();
      });
      guarda.start(30000);
      update::abrirJanelaAtualizacao(dm, inst.path(), nullptr, true);
    });
    v.iniciar();
    QTRY_VERIFY_WITH_TIMEOUT(janelaAberta, 10000);
    QCOMPARE(respostas.texts(), QStringList{kSucesso});
    QCOMPARE(inst.read("Ajuda.txt"), QByteArray("nova"));
    QCOMPARE(inst.valor("CFG_VERSAO"), QByteArray("2.0"));
    QTRY_COMPARE(s.requestsTo("/adm/versao_atualiza_cliente.asp").size(), 1);
    QCOMPARE(s.requestsTo("/adm/versao_atualiza_cliente.asp").first().queryValue("versao"), QByteArray("2.0"));
  }

  // The main window asks once it is shown, titled with its caption; No
  // leaves everything as it was, Yes opens the update window with its run
  // already going.
  void offeredByTheMainWindow_data() {
    QTest::addColumn<bool>("sim");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
  }
  void offeredByTheMainWindow() {
    QFETCH(bool, sim);
    TestUpdateServer s;
    s.on("/adm/versao.asp", Response::text("Pacote2.ZIP"));
    InstalacaoTeste inst(s.base(), "1.0", "G-1");
    TDM& dm = inst.iniciar();
    dialogs::ScopedResponder respostas([sim](const dialogs::Request& r) {
      dialogs::Answer a;
      a.button = r.kind == dialogs::Kind::Confirmation && sim ? dialogs::Yes : dialogs::No;
      if (r.kind != dialogs::Kind::Confirmation) a.button = dialogs::Ok;
      return a;
    });
    bool janelaVista = false;
    QTimer fechar;
    connect(&fechar, &QTimer::timeout, &fechar, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TFrmAtualizacao*>(w) && w->isVisible()) {
          janelaVista = true;
          w->close();
        }
    });
    fechar.start(50);
    auto janela = app::criarJanelaPrincipal(dm, inst.path());
    janela->show();
    QTRY_VERIFY_WITH_TIMEOUT(!respostas.asked().isEmpty(), 10000);
    const dialogs::Request pergunta = respostas.asked().first();
    QCOMPARE(pergunta.kind, dialogs::Kind::Confirmation);
    QCOMPARE(pergunta.caption, janela->windowTitle());
    QCOMPARE(pergunta.text, QStringLiteral("Há uma nova atualização disponível. Deseja atualizar o sistema agora?"));
    QCOMPARE(pergunta.buttons, dialogs::Yes | dialogs::No);
    QCOMPARE(pergunta.defaultButton, dialogs::No);
    if (sim) {
      QTRY_VERIFY_WITH_TIMEOUT(janelaVista, 20000);
      // The run went on to the server by itself.
      QTRY_VERIFY(s.requests().size() > 1);
    } else {
      QTest::qWait(300);
      QVERIFY(!janelaVista);
      QCOMPARE(s.requests().size(), 1);
    }
    // Shown again, the window does not ask again.
    janela->hide();
    janela->show();
    QTest::qWait(300);
    QCOMPARE(s.requestsTo("/adm/versao.asp").size(), 1);
    janela->Fechando = true;
    janela.reset();
  }
};

QTEST_MAIN(TstVerificacao)
#include "tst_verificacao.moc"
