// Which packages the update installs: only the maker's (signed with the
// key beside the program, or received over https), unless BaseKyrel.ini
// accepts unsigned ones; a signature binds the package's name, bytes and
// version. Each run, without a window, goes through the update server on
// loopback into a real installation with its embedded database.

#include <QtTest>

#include "UpdateTestSupport.h"
#include "platform/crypto/PackageManifest.h"
#include "platform/crypto/Signature.h"
#include "platform/widgets/Dialogs.h"
#include "tools/sonopack/PackageBuilder.h"

using namespace sono;
using namespace sono::test;

// atualizar runs the update without a window and returns what the run asked and showed. origin
// checks which packages are installed and which are refused.
class TstAutenticacao : public QObject {
  Q_OBJECT

  struct Resultado {
    // Texts of the questions the run raised, in order.
    QStringList mensagens;
    // The icon of each of the seven steps at the end of the run.
    QList<int> lista;
  };

  // The wait ends when the run is closed or has failed. A timeout only warns, so the comparisons
  // that follow report what went wrong.
  Resultado atualizar(InstalacaoTeste& inst, TestUpdateServer& s, const QString& pacote) {
    rotasDeAtualizacao(s, pacote);
    Resultado e;
    auto perguntas = std::make_shared<PerguntasTeste>();
    update::TExecucaoAtualizacao x(inst.iniciar(), inst.path(), perguntas);
    x.iniciar();
    if (!QTest::qWaitFor([&] { return x.encerrada() || x.falhou(); }, 60000)) qWarning("the run did not end");
    e.mensagens = perguntas->textos();
    e.lista = icones(x);
    return e;
  }

 private slots:
  void initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The https rows need the test certificate trusted in order to reach the loopback server.
    trustTestCertificate();
  }

  // "1.10 over 1.9" is accepted, so versions are compared part by part as numbers (10 > 9) and not
  // as text. A package signed as 1.0 over an installation set to 1.0 is refused as not newer.
  void origin_data() {
    QTest::addColumn<bool>("https");
    QTest::addColumn<bool>("optOut");       // BaseKyrel.ini accepts unsigned packages
    QTest::addColumn<QString>("assinatura");  // none, new, old (bytes only)
    QTest::addColumn<QString>("nomeAssinado");
    QTest::addColumn<QString>("versaoAssinada");
    QTest::addColumn<QString>("recusa");      // the refusal's text; empty: installed
    QTest::newRow("unsigned over http") << false << false << "none" << "" << "" << kNaoAutenticado;
    QTest::newRow("unsigned, with the opt-out") << false << true << "none" << "" << "" << QString();
    QTest::newRow("unsigned over https") << true << false << "none" << "" << "" << QString();
    QTest::newRow("signed") << false << false << "new" << "pacote.zip" << "2.0" << QString();
    QTest::newRow("signed 1.10 over 1.9") << false << false << "new" << "pacote.zip" << "1.10" << QString();
    QTest::newRow("older signed package served again")
        << false << false << "new" << "pacote.zip" << "1.0" << kVersaoNaoMaisNova;
    QTest::newRow("signed package renamed")
        << false << false << "new" << "sonopaine-2.0.zip" << "2.0" << kAssinaturaNaoConfere;
    QTest::newRow("old format signature") << false << false << "old" << "" << "" << kAssinaturaNaoConfere;
    QTest::newRow("key beside the program, opt-out, no signature")
        << false << true << "missing" << "" << "" << kAssinaturaNaoConfere;
  }
  void origin() {
    QFETCH(bool, https);
    QFETCH(bool, optOut);
    QFETCH(QString, assinatura);
    QFETCH(QString, nomeAssinado);
    QFETCH(QString, versaoAssinada);
    QFETCH(QString, recusa);
    QTemporaryDir dir;
    TestUpdateServer s(https ? TestUpdateServer::Kind::Https : TestUpdateServer::Kind::Http);
    InstalacaoTeste inst(s.base(), "1.9", "G-1", optOut);
    // For the re-served row the installation is put back to 1.0, the same version the package is
    // signed for.
    if (versaoAssinada == "1.0") inst.definir("1.0", "G-1");
    inst.write("Ajuda.txt", "ajuda 1");
    const QString pacote = fazerPacote(
        dir, {{"Ajuda.txt", "ajuda 2"},
              {"AtualizaSonopaine.sql", "CONNECT '[CAMINHO]kyreldb/SONOPAINEDB.FDB' USER 'SYSDBA' PASSWORD "
                                        "'bluefinch';\nUPDATE TB_CONFIGURACAO SET CFG_SKIN = 'novo';\nCOMMIT;\n"}});
    if (assinatura != "none") {
      QString erro;
      // The public key is written beside the program, so a signature is required from then on. In
      // the "missing" row no .sig is served, and the package is refused even with the opt-out.
      QVERIFY2(pack::generateKeys(inst.file("Atualizacao.pub"), dir.filePath("maker.key"), &erro), qPrintable(erro));
      QByteArray sig;
      if (assinatura == "new") {
        // Signed under the name given, with the same bytes.
        const QString assinado = dir.filePath("assinado/" + nomeAssinado);
        QDir().mkpath(QFileInfo(assinado).path());
        QVERIFY(QFile::copy(pacote, assinado));
        // Signing a copy under nomeAssinado means a name other than pacote.zip yields a signature
        // that does not match the served package.
        QVERIFY2(pack::signPackage(assinado, dir.filePath("maker.key"), versaoAssinada, &erro), qPrintable(erro));
        QFile f(assinado + ".sig");
        QVERIFY(f.open(QIODevice::ReadOnly));
        sig = f.readAll();
      } else if (assinatura == "old") {
        QFile k(dir.filePath("maker.key"));
        QVERIFY(k.open(QIODevice::ReadOnly));
        const auto secreta = crypto::fromText(k.readAll(), crypto::kSecretKeyBytes);
        QVERIFY(secreta);
        // The old format signs the file's bytes only, without its name or version, and it is
        // refused.
        sig = crypto::toText(*crypto::signFile(pacote, *secreta));
      }
      if (!sig.isEmpty()) s.on(QByteArray(kCaminhoPacote) + ".sig", Response::text(sig, "text/plain"));
    }
    // Atualizacoes is added to the snapshot because a refused run may leave that folder behind,
    // but nothing else.
    QStringList antes = inst.tree() << "Atualizacoes";
    antes.sort();
    const Resultado e = atualizar(inst, s, pacote);
    if (recusa.isEmpty()) {
      QCOMPARE(e.mensagens, QStringList{kSucesso});
      QCOMPARE(inst.read("Ajuda.txt"), QByteArray("ajuda 2"));
      QCOMPARE(inst.valor("CFG_SKIN"), QByteArray("novo"));
    } else {
      QCOMPARE(e.mensagens, QStringList{kNaoEfetuou + "\r\r" + recusa});
      QCOMPARE(e.lista, etapas({F, F, X, X, X, X, X}));
      QCOMPARE(inst.tree(), antes);
      QCOMPARE(inst.read("Ajuda.txt"), QByteArray("ajuda 1"));
      QCOMPARE(inst.valor("CFG_SKIN"), QByteArray("Nenhum"));
      // A refused package is not reported to versao_atualiza_cliente.asp.
      QVERIFY(s.requestsTo("/adm/versao_atualiza_cliente.asp").isEmpty());
    }
  }
};

QTEST_MAIN(TstAutenticacao)
#include "tst_autenticacao.moc"
