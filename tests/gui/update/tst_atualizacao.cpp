// The update window's run against a real update server on loopback and a
// real embedded database: probe, version check, identity, download with
// its progress display, the step list, and the failures of each step.

#include <QApplication>
#include <QTcpServer>
#include <QtTest>

#include "UpdateTestSupport.h"
#include "i18n/LcUnit.h"
#include "platform/widgets/Dialogs.h"
#include "update/AbrirAtualizacao.h"
#include "update/Pastas.h"
#include "platform/net/HttpClient.h"

using namespace sono;
using namespace sono::test;

namespace {

// Listens on loopback on a port the system picks and returns that port. The QTcpServer is
// destroyed on return, which closes the listener, so a connection to the port is then refused. If
// listen fails, serverPort() gives 0.
quint16 portaFechada() {
  QTcpServer t;
  t.listen(QHostAddress::LocalHost);
  return t.serverPort();
}

}  // namespace

// Each slot builds its own installation and, where it needs one, its own update server. Only the
// default locale from initTestCase and the language that translated loads and then releases reach
// beyond a single slot.
class TstAtualizacao : public QObject {
  Q_OBJECT
 private slots:
  // The KB figures compared in downloadWithoutLength use comma grouping and a dot decimal, which
  // is the English (US) form set here.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void windowAsDesigned() {
    // An empty server address is enough here, because this test never clicks and so nothing is
    // contacted.
    InstalacaoTeste inst({});
    TFrmAtualizacao w(inst.iniciar(), inst.path());
    QCOMPARE(w.windowTitle(), u8("Verificar atualizações"));
    QCOMPARE(w.size(), QSize(602, 354));
    QCOMPARE(w.TreeView1->count(), 7);
    QCOMPARE(w.TreeView1->item(2)->text(), QString("Baixando atualizações"));
    QCOMPARE(icones(w), etapas({P, P, P, P, P, P, P}));
    QVERIFY(w.ConnectButton->isEnabled());
    QCOMPARE(w.ConnectButton->text(), u8("Iniciar Atualização"));
    QCOMPARE(w.BDetalhes->text(), u8("Histórico de Atualizações"));
    QVERIFY(!w.PanelIdioma->isVisibleTo(&w));
    QVERIFY(!w.PanelEtapas->isEnabled());
    // The designed twenty, and the reasons a run may now be refused or undone.
    QCOMPARE(w.PanelIdioma->findChildren<QLabel*>().size(), 29);
    QCOMPARE(w.lblNecessarioFecharSistemaDadidEzaroruzoTodosTerminais->text(), kFecharTerminais);
    QVERIFY(!w.Timer1->isActive());
    QCOMPARE(w.Timer1->interval(), 3000);
  }

  // The shipped language file translates the window, its step list and
  // its messages.
  void translated_data() {
    // Each row pairs a language id with the five texts expected under it. The last two are the
    // failed probe's messages, in the order they are shown.
    QTest::addColumn<int>("idioma");
    QTest::addColumn<QStringList>("textos");  // caption, step 2, start button, the two probe messages
    QTest::newRow("English") << 1033
                             << QStringList{"Check for updates", "Downloading updates", "Start Update",
                                            "Error, the update could not be carried out",
                                            "There is no Internet connection"};
    QTest::newRow("Spanish") << 3082
                             << QStringList{"Buscar actualizaciones", "Descargando actualizaciones",
                                            u8("Iniciar actualización"),
                                            u8("Error, no fue posible realizar la actualización"),
                                            u8("No hay conexión a Internet")};
    QTest::newRow("Portuguese") << 1046
                                << QStringList{u8("Verificar atualizações"), u8("Baixando atualizações"),
                                               u8("Iniciar Atualização"), kErroEfetuar, kSemInternet};
  }
  // The server points at a closed port, so the click's probe fails. The window lives in its own
  // scope and is destroyed before LcReleaseLanguage. The messages are checked only after the
  // release, so they must have been recorded in the loaded language during the run.
  void translated() {
    QFETCH(int, idioma);
    QFETCH(QStringList, textos);
    const QString arquivo = qEnvironmentVariable("SONO_BUILD_DIR") + QStringLiteral("/Sonopaine.lcf");
    // A result of 1 is taken as the language file having loaded.
    QCOMPARE(i18n::LcSetLanguage(arquivo, idioma), 1);
    InstalacaoTeste inst(QStringLiteral("http://127.0.0.1:%1").arg(portaFechada()));
    dialogs::ScopedResponder respostas;
    {
      TFrmAtualizacao w(inst.iniciar(), inst.path());
      QCOMPARE(w.windowTitle(), textos[0]);
      QCOMPARE(w.TreeView1->item(2)->text(), textos[1]);
      QCOMPARE(w.ConnectButton->text(), textos[2]);
      // Nothing waits after the click, so both probe messages must come out within this call.
      w.ConnectButtonClick();
    }
    i18n::LcReleaseLanguage();
    QCOMPARE(respostas.texts(), textos.mid(3));
  }

  // Lowercase and in-page "Nada" are treated like "NADA": the message is kNada and every step is
  // left as P. All other rows fail step 1 and mark the rest X. Every row leaves the start button
  // enabled.
  void versionAnswers_data() {
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<QByteArray>("tipo");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QList<int>>("lista");
    QTest::addColumn<bool>("inicioHabilitado");
    const QList<int> tudoPendente = etapas({P, P, P, P, P, P, P});
    const QList<int> falhouEm1 = etapas({F, X, X, X, X, X, X});
    QTest::newRow("NADA") << QByteArray("NADA") << QByteArray("text/html") << 200 << kNada << tudoPendente << true;
    QTest::newRow("nada") << QByteArray("nada") << QByteArray("text/html") << 200 << kNada << tudoPendente << true;
    QTest::newRow("Nada in a page") << QByteArray("<html><body>Nada</body></html>") << QByteArray("text/html") << 200
                                    << kNada << tudoPendente << true;
    QTest::newRow("SEMPERMISSAO") << QByteArray("SEMPERMISSAO") << QByteArray("text/html") << 200 << kSemPermissao
                                  << falhouEm1 << true;
    QTest::newRow("ERRO") << QByteArray("ERRO") << QByteArray("text/html") << 200 << kNaoBaixou << falhouEm1 << true;
    QTest::newRow("an HTML error page") << QByteArray("<h1>Erro no servidor</h1>") << QByteArray("text/html") << 200
                                        << kNaoBaixou << falhouEm1 << true;
    // The body looks like a package name, but the 500 status alone makes the check fail.
    QTest::newRow("HTTP 500") << QByteArray("pacote.zip") << QByteArray("text/html") << 500 << kNaoBaixou << falhouEm1
                              << true;
    // A body with two names separated by CRLF is refused, not read as a package.
    QTest::newRow("two lines") << QByteArray("a.zip\r\nb.zip") << QByteArray("text/plain") << 200 << kNaoBaixou
                               << falhouEm1 << true;
  }
  // The probe at "/" answers "ok" and the version query gets the row's body and status. The checks
  // right after the click run before any wait. At that point the probe has already finished
  // ("Conectado") and the version answer is still outstanding, with step 2 at A and start
  // disabled.
  void versionAnswers() {
    QFETCH(QByteArray, resposta);
    QFETCH(QByteArray, tipo);
    QFETCH(int, status);
    QFETCH(QString, mensagem);
    QFETCH(QList<int>, lista);
    QFETCH(bool, inicioHabilitado);
    TestUpdateServer s;
    s.on("/", Response::text("ok"));
    Response r = Response::text(resposta, tipo);
    r.status = status;
    s.on("/adm/versao.asp", r);
    InstalacaoTeste inst(s.base());
    dialogs::ScopedResponder respostas;
    TFrmAtualizacao w(inst.iniciar(), inst.path());
    w.ConnectButtonClick();
    QCOMPARE(icones(w), etapas({F, A, P, P, P, P, P}));
    QVERIFY(!w.ConnectButton->isEnabled());
    QCOMPARE(w.LStatus->text(), QString("Conectado"));
    QTRY_COMPARE(respostas.texts(), QStringList{mensagem});
    QCOMPARE(icones(w), lista);
    QCOMPARE(w.ConnectButton->isEnabled(), inicioHabilitado);
    // The query carries the installation's defaults: version 1.0 and guid ABC, along with the
    // product and alias. The probe always comes first.
    QCOMPARE(s.targets(),
             (QByteArrayList{"/", "/adm/versao.asp?versao=1.0&produto=DADIDEZARORUZO&alias=KYSP&guid=ABC"}));
    // No row fetches the package, not even the 500 one whose body is a package name.
    QVERIFY(s.requestsTo(kCaminhoPacote).isEmpty());
    QVERIFY(!w.encerrada());
  }

  // When the host cannot be reached (closed port, no server configured, address without a scheme),
  // both the generic error and the no-internet message appear. A reachable server that fails, or
  // an unreadable database, gives only the generic error.
  void probeFailures_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("mensagens");
    QTest::newRow("nobody listening") << "fechado" << QStringList{kErroEfetuar, kSemInternet};
    QTest::newRow("no server in BaseKyrel.ini") << "sem-servidor" << QStringList{kErroEfetuar, kSemInternet};
    QTest::newRow("not an address") << "invalido" << QStringList{kErroEfetuar, kSemInternet};
    QTest::newRow("server error") << "500" << QStringList{kErroEfetuar};
    QTest::newRow("database unreadable") << "banco" << QStringList{kErroEfetuar};
  }
  // Every check runs right after the click without waiting. So the probe, its failure and the
  // reset of all steps to X happen inside ConnectButtonClick.
  void probeFailures() {
    QFETCH(QString, caso);
    QFETCH(QStringList, mensagens);
    TestUpdateServer s;
    Response r = Response::text("erro");
    r.status = 500;
    s.on("/", caso == "500" ? r : Response::text("ok"));
    QString servidor = s.base();
    if (caso == "fechado") servidor = QStringLiteral("http://127.0.0.1:%1").arg(portaFechada());
    if (caso == "sem-servidor") servidor = QString();
    if (caso == "invalido") servidor = QStringLiteral("updates.example:80");
    InstalacaoTeste inst(servidor);
    TDM& dm = inst.iniciar();
    // The comma operator keeps both calls under the if. The audio database is pointed at a file
    // that does not exist and closed, so the run cannot read it.
    if (caso == "banco") dm.DB_Audio->setDatabaseName(inst.file("nenhum.fdb")), dm.DB_Audio->close();
    dialogs::ScopedResponder respostas;
    TFrmAtualizacao w(dm, inst.path());
    w.ConnectButtonClick();
    QCOMPARE(respostas.texts(), mensagens);
    QCOMPARE(icones(w), etapas({X, X, X, X, X, X, X}));
    QVERIFY(w.ConnectButton->isEnabled());
    QVERIFY(w.LStatus->text().isEmpty());
    QVERIFY(w.execucao().falhou());
    // This gives the event loop time, so a version request sent late would still have reached the
    // server before the count.
    QTest::qWait(50);
    QCOMPARE(s.requestsTo("/adm/versao.asp").size(), 0);
  }

  // Started before the window is shown (the start-up question's Yes): a
  // probe that fails shows both messages first, then the window opens
  // with every step failed and the start button enabled.
  void startedRunWhoseProbeFails() {
    InstalacaoTeste inst(QStringLiteral("http://127.0.0.1:%1").arg(portaFechada()));
    TDM& dm = inst.iniciar();
    QStringList vistas;
    // Each message is recorded together with whether any TFrmAtualizacao top-level widget is
    // visible at that moment, and every message is answered with Ok.
    dialogs::ScopedResponder respostas([&](const dialogs::Request& r) {
      bool janelaVisivel = false;
      for (QWidget* t : QApplication::topLevelWidgets())
        if (qobject_cast<TFrmAtualizacao*>(t) && t->isVisible()) janelaVisivel = true;
      vistas << QString("%1:%2").arg(r.text, janelaVisivel ? "visible" : "hidden");
      return dialogs::Answer{dialogs::Ok, {}};
    });
    // By the time this returns, both messages have been recorded with the window hidden. The
    // returned window is still not visible, not closed, and shows every step as X.
    std::unique_ptr<TFrmAtualizacao> w = update::criarJanelaAtualizacao(dm, inst.path(), nullptr, true);
    QCOMPARE(vistas, (QStringList{kErroEfetuar + ":hidden", kSemInternet + ":hidden"}));
    QVERIFY(!w->isVisible());
    QVERIFY(!w->encerrada());
    QCOMPARE(icones(*w), etapas({X, X, X, X, X, X, X}));
    QVERIFY(w->ConnectButton->isEnabled());
  }

  // A null or blank guidSalvo means no stored identifier, so the run prompts. idEnviado is what
  // the identity request must carry. A null guidFinal means nothing new is stored.
  void identity_data() {
    QTest::addColumn<QByteArray>("guidSalvo");
    QTest::addColumn<bool>("cancelar");
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<QByteArray>("idEnviado");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QByteArray>("guidFinal");
    QTest::newRow("identifier stored") << QByteArray() << false << QByteArray("G-NOVO")
                                       << QByteArray("123.456/0001-00 & x") << QStringList{} << QByteArray("G-NOVO");
    // A stored value of only blanks still prompts, yet it is stored and later sent unchanged.
    QTest::newRow("blanks count as none") << QByteArray("   ") << false << QByteArray("G-2")
                                          << QByteArray("123.456/0001-00 & x") << QStringList{} << QByteArray("G-2");
    // Cancelling the prompt does not stop the identity request; it goes out with an empty id.
    QTest::newRow("cancel still asks, with no id")
        << QByteArray() << true << QByteArray("G-3") << QByteArray("") << QStringList{} << QByteArray("G-3");
    QTest::newRow("empty answer") << QByteArray() << false << QByteArray("") << QByteArray("123.456/0001-00 & x")
                                  << QStringList{kErroEfetuar} << QByteArray();
    // An answer starting "0:" gives the not-found message and stores nothing.
    QTest::newRow("not found") << QByteArray() << false << QByteArray("0:Cliente n\xc3\xa3o encontrado")
                               << QByteArray("123.456/0001-00 & x") << QStringList{kNaoEncontrado} << QByteArray();
    QTest::newRow("no permission") << QByteArray() << false << QByteArray("9") << QByteArray("123.456/0001-00 & x")
                                   << QStringList{kSemPermissao} << QByteArray();
    // "9" alone means no permission. "9 " with a trailing space is stored as it is, so the answer
    // is compared exactly, without trimming.
    QTest::newRow("9 and a space is an identifier")
        << QByteArray() << false << QByteArray("9 ") << QByteArray("123.456/0001-00 & x") << QStringList{}
        << QByteArray("9 ");
    // A quote in the identifier reaches the database and is stored unchanged.
    QTest::newRow("a quote in the identifier")
        << QByteArray() << false << QByteArray("O'Neil") << QByteArray("123.456/0001-00 & x") << QStringList{}
        << QByteArray("O'Neil");
  }
  // Input requests get the fixed id, or Cancel when cancelar is set; every other request gets Ok.
  // The first request must be the prompt, with an empty starting value.
  void identity() {
    QFETCH(QByteArray, guidSalvo);
    QFETCH(bool, cancelar);
    QFETCH(QByteArray, resposta);
    QFETCH(QByteArray, idEnviado);
    QFETCH(QStringList, mensagens);
    QFETCH(QByteArray, guidFinal);
    TestUpdateServer s;
    s.on("/", Response::text("ok"));
    // The two answers may come in either order; the identity's messages
    // are compared without the version answer's.
    s.on("/adm/versao.asp", Response::text("NADA"));
    s.on("/seguro/getguid.asp", Response::text(resposta, "text/html; charset=utf-8"));
    InstalacaoTeste inst(s.base(), "1.0", guidSalvo);
    QList<dialogs::Request> pedidos;
    dialogs::ScopedResponder respostas([&](const dialogs::Request& r) {
      pedidos << r;
      if (r.kind == dialogs::Kind::Input)
        return cancelar ? dialogs::Answer{dialogs::Cancel, {}}
                        : dialogs::Answer{dialogs::Ok, QStringLiteral("123.456/0001-00 & x")};
      return dialogs::Answer{dialogs::Ok, {}};
    });
    TDM& dm = inst.iniciar();
    TFrmAtualizacao w(dm, inst.path());
    w.ConnectButtonClick();
    QVERIFY(!pedidos.isEmpty());
    QCOMPARE(pedidos.first().kind, dialogs::Kind::Input);
    QCOMPARE(pedidos.first().caption, QString("Kyrel Ressonia"));
    QCOMPARE(pedidos.first().text, kInformeCpf);
    QCOMPARE(pedidos.first().value, QString());
    // The texts are the prompt's own text, the version answer's kNada, and the identity's
    // messages. Only the first is dropped, and kNada is removed from the rest, because the two
    // answers can arrive in either order.
    QTRY_COMPARE(respostas.texts().size(), 2 + mensagens.size());
    QStringList vistas = respostas.texts().mid(1);
    vistas.removeAll(kNada);
    QCOMPARE(vistas, mensagens);
    const auto ids = s.requestsTo("/seguro/getguid.asp");
    QCOMPARE(ids.size(), 1);
    QCOMPARE(ids.first().queryKeys(), (QList<QByteArray>{"id", "Produto"}));
    // The typed id contains "/", "&" and spaces, and the server decodes it whole. So the '&' did
    // not split the query, and the only keys are id and Produto, in that order.
    QCOMPARE(ids.first().queryValue("id"), idEnviado);
    QCOMPARE(ids.first().queryValue("Produto"), QByteArray("KYSP"));
    // The version query went out with the identifier read before the prompt.
    QCOMPARE(s.requestsTo("/adm/versao.asp").first().queryValue("guid"),
             guidSalvo.isNull() ? QByteArray("") : guidSalvo);
    // The stored value is replaced only when an identifier was accepted; otherwise it stays as it
    // was.
    QCOMPARE(inst.valor("CFG_GUID"), guidFinal.isNull() ? guidSalvo : guidFinal);
    if (!guidFinal.isNull()) {
      QCOMPARE(w.execucao().guid(), QString::fromLatin1(guidFinal));
      // The next run knows its identifier: no prompt, no identity request.
      respostas.clear();
      pedidos.clear();
      // A second click on the same window reuses the identifier stored by the first run.
      w.ConnectButtonClick();
      QTRY_COMPARE(respostas.texts(), QStringList{kNada});
      QCOMPARE(s.requestsTo("/seguro/getguid.asp").size(), 1);
      QCOMPARE(s.requestsTo("/adm/versao.asp").last().queryValue("guid"), guidFinal);
    }
  }

  // An identifier longer than the column: the database refuses it,
  // nothing is stored, and its error is reported.
  void identityTooLong() {
    TestUpdateServer s;
    s.on("/", Response::text("ok"));
    s.on("/adm/versao.asp", Response::text("NADA"));
    // 129 characters, which is more than the column can hold.
    s.on("/seguro/getguid.asp", Response::text(QByteArray(129, 'g')));
    InstalacaoTeste inst(s.base(), "1.0", QByteArray());
    QList<dialogs::Request> pedidos;
    dialogs::ScopedResponder respostas([&](const dialogs::Request& r) {
      pedidos << r;
      // Every request is answered Ok with "1", so the prompt receives "1" as the id.
      return dialogs::Answer{dialogs::Ok, QStringLiteral("1")};
    });
    TFrmAtualizacao w(inst.iniciar(), inst.path());
    w.ConnectButtonClick();
    // Three requests come: the prompt, the version answer's message and the database error. The
    // last two are in no fixed order, so the error is searched for rather than indexed.
    QTRY_COMPARE(pedidos.size(), 3);
    QVERIFY(std::any_of(pedidos.begin(), pedidos.end(),
                        [](const dialogs::Request& r) { return r.kind == dialogs::Kind::Error && !r.text.isEmpty(); }));
    QCOMPARE(inst.valor("CFG_GUID"), QByteArray());
  }

  // The progress display of a download whose server sends no length, and
  // a broken download that leaves nothing behind.
  void downloadWithoutLength() {
    QTemporaryDir dir;
    // 12800 bytes is 12.5 KB at 1024 bytes per KB, which is the figure in the remaining label
    // below.
    QByteArray grande(12800, 'x');
    TestUpdateServer s;
    s.on("/", Response::text("ok"));
    s.on("/adm/versao.asp", Response::text("pacote.zip"));
    Response r = Response::text(grande, "application/zip");
    r.sendLength = false;
    s.on(kCaminhoPacote, r);
    InstalacaoTeste inst(s.base());
    dialogs::ScopedResponder respostas;
    TFrmAtualizacao w(inst.iniciar(), inst.path());
    QStringList tamanhos, restantes;
    int maximo = -1;
    // The labels are read only at the work signal whose byte count equals the full body, that is,
    // the final progress report.
    connect(w.execucao().http(), &net::HttpClient::work, &w, [&](qint64 recebidos) {
      if (recebidos == grande.size()) {
        tamanhos << w.LTamanho->text();
        restantes << w.LRestante->text();
        maximo = w.Gauge1->maxValue();
      }
    });
    w.ConnectButtonClick();
    QTRY_VERIFY(w.encerrada());
    // With no length sent, the total counts as 0. The remaining amount is 0 − 12.5 = −12.5 KB,
    // shown with four integer digits and two decimals, and the gauge maximum stays 0.
    QCOMPARE(tamanhos, QStringList{"0,000.00 KB"});
    QCOMPARE(restantes, QStringList{"-0,012.50 KB"});
    QCOMPARE(maximo, 0);
    // Not a zip archive: the installation says so.
    QCOMPARE(respostas.texts(), QStringList{kNaoEfetuou + "\r\r" + kErroDescompactar});
  }

  void brokenDownload_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("cut short") << "cut";
    QTest::newRow("not found") << "404";
    QTest::newRow("past the size bound") << "large";
    QTest::newRow("endless error page") << "500";
  }
  // The package is 300000 bytes. "cut" stops after 100000 bytes. "large" lowers the run's package
  // limit to 200000, below the body's size. "500" sends a 4 MiB (4 << 20 bytes) error body with no
  // length.
  void brokenDownload() {
    QFETCH(QString, caso);
    TestUpdateServer s;
    s.on("/", Response::text("ok"));
    s.on("/adm/versao.asp", Response::text("pacote.zip"));
    Response r = Response::text(QByteArray(300000, 'z'), "application/zip");
    if (caso == "cut") r.cutAfter = 100000;
    if (caso == "404") r = Response::notFound();
    if (caso == "500") {
      r = Response::text(QByteArray(4 << 20, 'e'));
      r.status = 500;
      r.sendLength = false;
    }
    s.on(kCaminhoPacote, r);
    InstalacaoTeste inst(s.base());
    // This leftover from an earlier run must be gone at the end, which the empty tree below
    // checks.
    inst.write("Atualizacoes/velho.txt", "do último run");
    QList<dialogs::Request> pedidos;
    dialogs::ScopedResponder respostas([&](const dialogs::Request& q) {
      pedidos << q;
      return dialogs::Answer{dialogs::Ok, {}};
    });
    TFrmAtualizacao w(inst.iniciar(), inst.path());
    if (caso == "large") w.execucao().LimitePacote = 200000;
    w.ConnectButtonClick();
    // After the first message, a further 50 ms shows that no second message follows.
    QTRY_COMPARE(pedidos.size(), 1);
    QTest::qWait(50);
    QCOMPARE(pedidos.size(), 1);
    // The version check and the download both end as F, and every later step is X.
    QCOMPARE(icones(w), etapas({F, F, X, X, X, X, X}));
    // Told in the window's language, never as the network layer's words.
    if (caso == "large" || caso == "500")
      QCOMPARE(pedidos.first().text, kNaoBaixou);
    else if (caso == "cut")
      QCOMPARE(pedidos.first().text, kNaoCompletou + "\r\r" + kConexaoInterrompida);
    else
      QCOMPARE(pedidos.first().text, kNaoCompletou + "\r\r" + kServidorRecusou + " (HTTP 404)");
    QVERIFY(w.LStatus->text().isEmpty());
    QVERIFY(w.ConnectButton->isEnabled());
    QVERIFY(!w.encerrada());
    // Nothing of the package, not even a partial file; the earlier run's
    // leftovers went at the start.
    QCOMPARE(inst.tree("Atualizacoes"), QStringList{});
    // Asked once: a transfer cut short is not tried again behind the run's back.
    QCOMPARE(s.requestsTo(kCaminhoPacote).size(), 1);
    // The package request carries this fixed User-Agent header.
    QCOMPARE(s.requestsTo(kCaminhoPacote).first().header("user-agent"),
             QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
  }

  // Closing the window during the download drops it without a word.
  void closedDuringDownload() {
    // The package route never answers. Once any request under /adm/atualiza/ arrives, the window's
    // close is clicked 20 ms later, in the middle of the transfer.
    TestUpdateServer s;
    s.on("/", Response::text("ok"));
    s.on("/adm/versao.asp", Response::text("pacote.zip"));
    Response hang;
    hang.hang = true;
    s.on(kCaminhoPacote, hang);
    InstalacaoTeste inst(s.base());
    dialogs::ScopedResponder respostas;
    TFrmAtualizacao w(inst.iniciar(), inst.path());
    // The window is shown so that the later isVisible() check shows the close actually hid it.
    w.show();
    connect(&s.server, &updateserver::HttpServer::requestReceived, &w, [&](const Request& r) {
      if (r.path.startsWith("/adm/atualiza/")) QTimer::singleShot(20, &w, [&] { w.BFecharClick(); });
    });
    w.ConnectButtonClick();
    QTRY_VERIFY(w.encerrada());
    // The hanging transfer is dropped; the HTTP client stops being busy even though the server
    // never answered.
    QTRY_VERIFY(!w.execucao().http()->busy());
    QVERIFY(!w.isVisible());
    QCOMPARE(respostas.texts(), QStringList{});
    QCOMPARE(inst.tree("Atualizacoes"), QStringList{});
  }

  // Files sit up to four folders deep, together with a hidden file and a link to a folder outside
  // Atualizacoes.
  void cleanUpTwoLevelsDeep() {
    InstalacaoTeste inst({});
    inst.write("Atualizacoes/a.txt", "a");
    inst.write("Atualizacoes/.oculto", "o");
    inst.write("Atualizacoes/Um/b.txt", "b");
    inst.write("Atualizacoes/Um/Dois/c.txt", "c");
    inst.write("Atualizacoes/Um/Dois/Tres/d.txt", "d");
    inst.write("Fora/importante.txt", "fica");
    QVERIFY(QFile::link(inst.file("Fora"), inst.file("Atualizacoes/Um/link")));
    QStringList pastas;
    update::listarPastas(inst.file("Atualizacoes/Um/"), pastas);
    // The listing includes "." and "..", while plain files and the link are left out.
    QCOMPARE(pastas, (QStringList{".", "..", "Dois"}));
    // After the call, Atualizacoes itself still exists but everything in it is gone, including the
    // hidden file, the deepest folders and the link.
    update::limparPasta(inst.file("Atualizacoes/"));
    QVERIFY(QFileInfo(inst.file("Atualizacoes")).isDir());
    QCOMPARE(inst.tree("Atualizacoes"), QStringList{});
    // A link is removed as a link; what it pointed to stays.
    QCOMPARE(inst.read("Fora/importante.txt"), QByteArray("fica"));
  }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot.
QTEST_MAIN(TstAtualizacao)
#include "tst_atualizacao.moc"
