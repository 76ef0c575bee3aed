// The installation of a downloaded package, end to end through the update
// server on loopback and a real embedded database: the mirror with its
// backups and the Retry/Cancel question, the database script, the report,
// and every unsafe or broken package refused with the installation left
// as it was.

#include <QtTest>

#include "UpdateTestSupport.h"
#include "platform/widgets/Dialogs.h"
#include "tools/sonopack/PackageBuilder.h"

using namespace sono;
using namespace sono::test;

namespace {

// The script that brings the installation to `versao`, connecting through
// the placeholder.
QByteArray scriptVersao(const QByteArray& versao) {
  return "SET SQL DIALECT 1;\n"
         "CONNECT '[CAMINHO]kyreldb/SONOPAINEDB.FDB' USER 'SYSDBA' PASSWORD 'bluefinch';\n"
         "UPDATE TB_CONFIGURACAO SET CFG_VERSAO = '" +
         versao + "';\nCOMMIT;\n";
}

struct Execucao {
  QStringList mensagens;
  QList<dialogs::Request> pedidos;
  QList<int> lista;
};

}  // namespace

class TstInstalacao : public QObject {
  Q_OBJECT

  // One update run of `pacote` over `inst`, answered by `responder` (the
  // default answers OK, and Cancel at the question); returns what the
  // operator saw. The window closes itself at the end.
  Execucao atualizar(InstalacaoTeste& inst, TestUpdateServer& s, const QString& pacote,
                     dialogs::Responder responder = {}) {
    rotasDeAtualizacao(s, pacote);
    Execucao e;
    dialogs::ScopedResponder respostas([&](const dialogs::Request& r) {
      e.pedidos << r;
      if (responder) return responder(r);
      return dialogs::Answer{r.buttons & dialogs::Ok ? dialogs::Ok : dialogs::Cancel, {}};
    });
    TDM& dm = inst.iniciar();
    TFrmAtualizacao w(dm, inst.path());
    w.ConnectButtonClick();
    if (!QTest::qWaitFor([&] { return w.encerrada(); }, 30000)) qWarning("the installation did not end");
    e.lista = icones(w);
    for (const auto& r : e.pedidos) e.mensagens << r.text;
    return e;
  }

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void mirrorWithBackups() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    inst.write("Ajuda.txt", "ajuda 1");
    inst.write("LEIAME", "leia 1");
    inst.write("foto.jpeg", "foto 1");
    inst.write("Horas/HRS01.wav", "hora 1");
    const QString p1 = fazerPacote(dir, {{"Ajuda.txt", "ajuda 2"},
                                         {"LEIAME", "leia 2"},
                                         {"foto.jpeg", "foto 2"},
                                         {"Novo.txt", "novo"},
                                         {"interno.zip", "zip"},
                                         {"OUTRO.ZIP", "zip"},
                                         {"horas/HRS01.wav", "hora 2"},
                                         {"horas/MIN05.wav", "minuto"},
                                         {"Extras/", {}},
                                         {"Extras/naoinstala.txt", "x"}});
    Execucao e = atualizar(inst, s, p1);
    QCOMPARE(e.mensagens, QStringList{kSucesso});
    QCOMPARE(e.lista, etapas({F, F, F, F, F, F, F}));
    QCOMPARE(inst.read("Ajuda.txt"), QByteArray("ajuda 2"));
    QCOMPARE(inst.read("Ajuda-old.txt"), QByteArray("ajuda 1"));
    QCOMPARE(inst.read("LEIAME-old"), QByteArray("leia 1"));
    QCOMPARE(inst.read("foto-old.jpeg"), QByteArray("foto 1"));
    QCOMPARE(inst.read("Novo.txt"), QByteArray("novo"));
    QCOMPARE(inst.read("Horas/HRS01.wav"), QByteArray("hora 2"));
    QCOMPARE(inst.read("Horas/HRS01-old.wav"), QByteArray("hora 1"));
    QCOMPARE(inst.read("Horas/MIN05.wav"), QByteArray("minuto"));
    QCOMPARE(inst.tree(), (QStringList{"Ajuda-old.txt", "Ajuda.txt", "Atualizacoes", "BaseKyrel.ini", "Horas",
                                       "Horas/HRS01-old.wav", "Horas/HRS01.wav", "Horas/MIN05.wav", "LEIAME",
                                       "LEIAME-old", "Novo.txt", "foto-old.jpeg", "foto.jpeg"}));
    QCOMPARE(inst.tree("Atualizacoes"), QStringList{});

    // The next update deletes the earlier backup first.
    const QString p2 = fazerPacote(dir, {{"Ajuda.txt", "ajuda 3"}}, "p2.zip");
    e = atualizar(inst, s, p2);
    QCOMPARE(e.mensagens, QStringList{kSucesso});
    QCOMPARE(inst.read("Ajuda.txt"), QByteArray("ajuda 3"));
    QCOMPARE(inst.read("Ajuda-old.txt"), QByteArray("ajuda 2"));
    QVERIFY(!inst.exists("Ajuda-old1.txt"));
  }

  // Both backup names held and the file in use: the question, until the
  // operator retries with a name freed or cancels.
  void heldBackupNames_data() {
    QTest::addColumn<bool>("cancelar");
    QTest::newRow("retry") << false;
    QTest::newRow("cancel") << true;
  }
  void heldBackupNames() {
    QFETCH(bool, cancelar);
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    inst.write("A.txt", "a 1");
    inst.write("Ajuda.txt", "ajuda 1");
    // Names that cannot be deleted nor renamed over: folders with files.
    inst.write("Ajuda-old.txt/preso", "");
    inst.write("Ajuda-old1.txt/preso", "");
    const QString p = fazerPacote(dir, {{"A.txt", "a 2"}, {"Ajuda.txt", "ajuda 2"}, {"Z.txt", "z"}});
    int perguntas = 0;
    Execucao e = atualizar(inst, s, p, [&](const dialogs::Request& r) {
      if (r.buttons != (dialogs::Retry | dialogs::Cancel)) return dialogs::Answer{dialogs::Ok, {}};
      ++perguntas;
      if (cancelar || perguntas < 2)
        return dialogs::Answer{perguntas < 2 && !cancelar ? dialogs::Retry : dialogs::Cancel, {}};
      QDir(inst.file("Ajuda-old1.txt")).removeRecursively();
      return dialogs::Answer{dialogs::Retry, {}};
    });
    const dialogs::Request& q = e.pedidos.first();
    QCOMPARE(q.kind, dialogs::Kind::Confirmation);
    QCOMPARE(q.caption, u8("Verificar atualizações"));
    QCOMPARE(q.text, kFecharTerminais);
    QCOMPARE(q.defaultButton, dialogs::Cancel);
    QCOMPARE(inst.read("A.txt"), QByteArray("a 2"));
    if (cancelar) {
      QCOMPARE(perguntas, 1);
      QCOMPARE(e.mensagens.mid(1), (QStringList{kCancelada, kNaoEfetuou}));
      QCOMPARE(e.lista, etapas({F, F, F, F, X, X, X}));
      QCOMPARE(inst.read("Ajuda.txt"), QByteArray("ajuda 1"));
      QVERIFY(!inst.exists("Z.txt"));
    } else {
      QCOMPARE(perguntas, 2);
      QCOMPARE(e.mensagens.mid(2), QStringList{kSucesso});
      QCOMPARE(inst.read("Ajuda.txt"), QByteArray("ajuda 2"));
      QCOMPARE(inst.read("Ajuda-old1.txt"), QByteArray("ajuda 1"));
      QCOMPARE(inst.read("Z.txt"), QByteArray("z"));
    }
    QCOMPARE(inst.tree("Atualizacoes"), QStringList{});
  }

  // The script sets the version; the report carries it; the script that
  // came at the package's top is mirrored, then run and deleted.
  void scriptAndReport_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("versao");  // CFG_VERSAO afterwards
    QTest::addColumn<bool>("copiaFica");     // AtualizaSonopaine.sql left in the installation
    QTest::addColumn<QByteArray>("skin");    // CFG_SKIN afterwards ({DIR}: the folder)
    QTest::newRow("sets the version") << scriptVersao("2.0") << QByteArray("2.0") << false << QByteArray("Nenhum");
    QTest::newRow("no script") << QByteArray() << QByteArray("1.0") << false << QByteArray("Nenhum");
    QTest::newRow("empty script is not run") << QByteArray("") << QByteArray("1.0") << true << QByteArray("Nenhum");
    QTest::newRow("lower-case placeholder is not replaced")
        << scriptVersao("2.0").replace("[CAMINHO]", "[caminho]") << QByteArray("1.0") << false << QByteArray("Nenhum");
    QTest::newRow("two placeholders") << scriptVersao("2.1") +
                                             "UPDATE TB_CONFIGURACAO SET CFG_SKIN = '[CAMINHO]|[CAMINHO]';\nCOMMIT;\n"
                                      << QByteArray("2.1") << false << QByteArray("{DIR}/|{DIR}/");
    QTest::newRow("a failing statement is skipped") << scriptVersao("2.2") +
                                                           "ALTER TABLE NAO_EXISTE ADD X INTEGER;\n"
                                                           "UPDATE TB_CONFIGURACAO SET CFG_SKIN = 'depois';\nCOMMIT;\n"
                                                    << QByteArray("2.2") << false << QByteArray("depois");
    QTest::newRow("work before a failing statement stays")
        << QByteArray(
               "CONNECT '[CAMINHO]kyreldb/SONOPAINEDB.FDB' USER 'SYSDBA' PASSWORD 'bluefinch';\n"
               "UPDATE TB_CONFIGURACAO SET CFG_VERSAO = '2.3';\n"
               "ALTER TABLE TB_CONFIGURACAO ADD CFG_SKIN INTEGER;\n"
               "INSERT INTO NAO_EXISTE VALUES (1);\nCOMMIT;\n")
        << QByteArray("2.3") << false << QByteArray("Nenhum");
    QTest::newRow("a missing database")
        << QByteArray(
               "CONNECT '[CAMINHO]kyreldb/OUTRO.FDB' USER 'SYSDBA' PASSWORD 'bluefinch';\n"
               "UPDATE TB_CONFIGURACAO SET CFG_VERSAO = '9';\n")
        << QByteArray("1.0") << false << QByteArray("Nenhum");
  }
  void scriptAndReport() {
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, versao);
    QFETCH(bool, copiaFica);
    QFETCH(QByteArray, skin);
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base(), "1.0", "G-1");
    QList<QPair<QString, QByteArray>> entradas{{"Ajuda.txt", "ajuda"}};
    if (!script.isNull()) entradas << qMakePair(QStringLiteral("AtualizaSonopaine.sql"), script);
    Execucao e = atualizar(inst, s, fazerPacote(dir, entradas));
    QCOMPARE(e.mensagens, QStringList{kSucesso});
    QCOMPARE(inst.valor("CFG_VERSAO"), versao);
    QCOMPARE(inst.valor("CFG_SKIN"), skin.replace("{DIR}", QFile::encodeName(inst.path())));
    QCOMPARE(inst.exists("AtualizaSonopaine.sql"), copiaFica);
    QTRY_COMPARE(s.requestsTo("/adm/versao_atualiza_cliente.asp").size(), 1);
    const Request r = s.requestsTo("/adm/versao_atualiza_cliente.asp").first();
    QCOMPARE(r.target, "/adm/versao_atualiza_cliente.asp?versao=" + versao + "&produto=DADIDEZARORUZO&guid=G-1");
  }

  // A script that leaves the installation unidentified: the re-read asks
  // for the CPF/CNPJ again, the report goes out with the blank identifier,
  // and the identifier that comes after the window has closed is stored.
  void identityAskedAgainAfterTheScript() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base(), "1.0", "G-1");
    Response novo = Response::text("G-NOVO");
    novo.delayMs = 300;
    s.on("/seguro/getguid.asp", novo);
    const QString pacote = fazerPacote(
        dir, {{"AtualizaSonopaine.sql", scriptVersao("2.0") + "UPDATE TB_CONFIGURACAO SET CFG_GUID = NULL;\n"
                                                              "COMMIT;\n"}});
    Execucao e = atualizar(inst, s, pacote, [](const dialogs::Request& r) {
      return dialogs::Answer{dialogs::Ok, r.kind == dialogs::Kind::Input ? QStringLiteral("999") : QString()};
    });
    QCOMPARE(e.pedidos.size(), 2);
    QCOMPARE(e.pedidos[0].kind, dialogs::Kind::Input);
    QCOMPARE(e.pedidos[0].caption, QString("Kyrel Ressonia"));
    QCOMPARE(e.mensagens[1], kSucesso);
    QTRY_COMPARE(s.requestsTo("/adm/versao_atualiza_cliente.asp").size(), 1);
    QCOMPARE(s.requestsTo("/adm/versao_atualiza_cliente.asp").first().queryValue("guid"), QByteArray(""));
    QCOMPARE(s.requestsTo("/seguro/getguid.asp").first().queryValue("id"), QByteArray("999"));
    QTRY_COMPARE(inst.valor("CFG_GUID"), QByteArray("G-NOVO"));
  }

  // Each unsafe or broken package: the extraction message, steps 3 to 6
  // failed, and the installation exactly as it was.
  void refusedPackages_data() {
    QTest::addColumn<QString>("caso");
    QTest::newRow("../../etc/x") << "slip1";
    QTest::newRow("/abs") << "slip2";
    QTest::newRow("a/../../b") << "slip3";
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("corrupt entry") << "crc";
    QTest::newRow("zip bomb") << "bomb";
    QTest::newRow("unsigned, with a key") << "unsigned";
    QTest::newRow("tampered, with a key") << "tampered";
    QTest::newRow("signed by another key") << "otherkey";
  }
  void refusedPackages() {
    QFETCH(QString, caso);
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    inst.write("Ajuda.txt", "ajuda 1");
    const QString pacote = dir.filePath("pacote.zip");
    {
      zip::ZipWriter w(pacote);
      w.addData("Ajuda.txt", "ajuda 2");
      w.addData("AtualizaSonopaine.sql", scriptVersao("6.6"));
      if (caso == "slip1") w.addData("../../etc/x", "fora");
      if (caso == "slip2") w.addData(dir.filePath("abs.txt"), "fora");
      if (caso == "slip3") w.addData("a/../../b", "fora");
      if (caso == "link") w.addSymlink("Horas", "/etc");
      if (caso == "truncated" || caso == "crc")
        w.addData("marcado.bin", "MARCA-" + QByteArray(100000, 'm'), 0644, zip::ZipWriter::Method::Store);
      QVERIFY(w.close());
    }
    if (caso == "truncated") {
      QFile f(pacote);
      QVERIFY(f.resize(f.size() / 2));
    }
    if (caso == "crc") {
      QFile f(pacote);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QByteArray b = f.readAll();
      b[b.indexOf("MARCA-") + 2] = '!';
      f.seek(0);
      f.write(b);
    }
    if (caso == "bomb") {
      QFile::remove(pacote);
      QVERIFY(QFile::copy(fixture("bomba-1gib.zip"), pacote));
    }
    if (caso == "unsigned" || caso == "tampered" || caso == "otherkey") {
      QString erro;
      QVERIFY(pack::generateKeys(inst.file("Atualizacao.pub"), dir.filePath("chave.key"), &erro));
      QVERIFY(pack::generateKeys(dir.filePath("outra.pub"), dir.filePath("outra.key"), &erro));
      if (caso == "tampered") {
        QVERIFY(pack::signPackage(pacote, dir.filePath("chave.key"), &erro));
        QFile f(pacote);
        QVERIFY(f.open(QIODevice::Append));
        f.write("x");
      }
      if (caso == "otherkey") QVERIFY(pack::signPackage(pacote, dir.filePath("outra.key"), &erro));
      Response sig;
      sig.file = pacote + ".sig";
      if (caso != "unsigned") s.on(QByteArray(kCaminhoPacote) + ".sig", sig);
    }
    // The package folder is made for the download, and left empty.
    QStringList antes = inst.tree() << "Atualizacoes";
    antes.sort();
    Execucao e = atualizar(inst, s, pacote);
    QCOMPARE(e.mensagens, QStringList{kNaoEfetuou + "\r\r" + kErroDescompactar});
    QCOMPARE(e.lista, etapas({F, F, F, X, X, X, X}));
    QCOMPARE(inst.tree(), antes);
    QCOMPARE(inst.read("Ajuda.txt"), QByteArray("ajuda 1"));
    QCOMPARE(inst.valor("CFG_VERSAO"), QByteArray("1.0"));
    QVERIFY(!QFile::exists(QDir(inst.path()).absoluteFilePath("../../etc/x")));
    QVERIFY(!QFile::exists(dir.filePath("abs.txt")));
    QVERIFY(s.requestsTo("/adm/versao_atualiza_cliente.asp").isEmpty());
    if (caso != "unsigned" && caso.endsWith("key") == false && caso != "tampered")
      QVERIFY(s.requestsTo(QByteArray(kCaminhoPacote) + ".sig").isEmpty());
  }

  // With the key file, a package signed by its holder is installed.
  void signedPackage() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    QString erro;
    QVERIFY(pack::generateKeys(inst.file("Atualizacao.pub"), dir.filePath("chave.key"), &erro));
    const QString pacote = fazerPacote(dir, {{"Ajuda.txt", "assinada"}});
    QVERIFY(pack::signPackage(pacote, dir.filePath("chave.key"), &erro));
    Response sig;
    sig.file = pacote + ".sig";
    s.on(QByteArray(kCaminhoPacote) + ".sig", sig);
    Execucao e = atualizar(inst, s, pacote);
    QCOMPARE(e.mensagens, QStringList{kSucesso});
    QCOMPARE(inst.read("Ajuda.txt"), QByteArray("assinada"));
    QCOMPARE(s.requestsTo(QByteArray(kCaminhoPacote) + ".sig").size(), 1);
    // The signature file is not part of the installation.
    QVERIFY(!inst.exists("pacote.zip.sig"));
    QVERIFY(!inst.exists("atualizacao.zip.sig"));
  }
};

QTEST_MAIN(TstInstalacao)
#include "tst_instalacao.moc"
