// The installation of a downloaded package, end to end through the update
// server on loopback and a real embedded database, by the update run
// without a window: the mirror with its backups and the Retry/Cancel
// question, the database script, the report, and every unsafe or broken
// package refused with the installation left as it was.

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include "UpdateTestSupport.h"
#include "platform/firebird/FbStatement.h"
#include "platform/widgets/Dialogs.h"
#include "update/InstalacaoPacote.h"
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
  // operator saw.
  Execucao atualizar(InstalacaoTeste& inst, TestUpdateServer& s, const QString& pacote,
                     dialogs::Responder responder = {}) {
    rotasDeAtualizacao(s, pacote);
    Execucao e;
    // Nothing of the run may open a message box of its own.
    dialogs::ScopedResponder caixas;
    auto perguntas = std::make_shared<PerguntasTeste>(std::move(responder));
    TDM& dm = inst.iniciar();
    update::TExecucaoAtualizacao x(dm, inst.path(), perguntas);
    x.iniciar();
    if (!QTest::qWaitFor([&] { return x.encerrada() || x.falhou(); }, 30000)) qWarning("the installation did not end");
    e.lista = icones(x);
    e.pedidos = perguntas->pedidos;
    e.mensagens = perguntas->textos();
    if (!caixas.asked().isEmpty()) qWarning("the run opened a message box");
    e.mensagens << caixas.texts();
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
    QCOMPARE(q.text, kFecharTerminais);
    QCOMPARE(q.defaultButton, dialogs::Cancel);
    if (cancelar) {
      // All or nothing: the file replaced before the question is back.
      QCOMPARE(perguntas, 1);
      QCOMPARE(e.mensagens.mid(1), (QStringList{kCancelada, kNaoEfetuou + "\r\r" + kRestaurados}));
      QCOMPARE(e.lista, etapas({F, F, F, F, X, X, X}));
      QCOMPARE(inst.read("A.txt"), QByteArray("a 1"));
      QVERIFY(!inst.exists("A-old.txt"));
      QCOMPARE(inst.read("Ajuda.txt"), QByteArray("ajuda 1"));
      QVERIFY(!inst.exists("Z.txt"));
    } else {
      QCOMPARE(inst.read("A.txt"), QByteArray("a 2"));
      QCOMPARE(perguntas, 2);
      QCOMPARE(e.mensagens.mid(2), QStringList{kSucesso});
      QCOMPARE(inst.read("Ajuda.txt"), QByteArray("ajuda 2"));
      QCOMPARE(inst.read("Ajuda-old1.txt"), QByteArray("ajuda 1"));
      QCOMPARE(inst.read("Z.txt"), QByteArray("z"));
    }
    QCOMPARE(inst.tree("Atualizacoes"), QStringList{});
  }

  // A failure at the third of five files puts back the two replaced
  // before it (and their earlier backups), runs no script and reports
  // nothing: the installation is byte for byte as before.
  void failureAtTheThirdOfFive() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    for (const char* n : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) inst.write(n, QByteArray("antigo ") + n);
    inst.write("1-old.txt", "backup de antes");
    // The third file's backup names are held and the operator cancels.
    inst.write("3-old.txt/preso", "");
    inst.write("3-old1.txt/preso", "");
    QList<QPair<QString, QByteArray>> entradas{{"AtualizaSonopaine.sql", scriptVersao("2.0")}};
    for (const char* n : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
      entradas << qMakePair(QString::fromLatin1(n), QByteArray("novo ") + n);
    auto conteudo = [&] {
      QMap<QString, QByteArray> m;
      for (const QString& f : inst.tree())
        if (QFileInfo(inst.file(f)).isFile())
          m.insert(f, inst.read(f) + " " + QByteArray::number(int(QFileInfo(inst.file(f)).permissions())));
      m.remove(QStringLiteral("Atualizacoes"));
      return m;
    };
    const auto antes = conteudo();
    QStringList arvore = inst.tree() << "Atualizacoes";
    arvore.sort();
    Execucao e = atualizar(inst, s, fazerPacote(dir, entradas));
    QCOMPARE(e.mensagens, (QStringList{kFecharTerminais, kCancelada, kNaoEfetuou + "\r\r" + kRestaurados}));
    QCOMPARE(e.lista, etapas({F, F, F, F, X, X, X}));
    QCOMPARE(conteudo(), antes);
    QCOMPARE(inst.tree(), arvore);
    QCOMPARE(inst.valor("CFG_VERSAO"), QByteArray("1.0"));
    QVERIFY(s.requestsTo("/adm/versao_atualiza_cliente.asp").isEmpty());
  }

  // Files arrive 0644, or 0755 when executable (in the archive or in the
  // installation); a link at a target is replaced, never written through.
  void modesAndLinks() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    inst.write("Programa", "v1");
    QFile::setPermissions(inst.file("Programa"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString fora = dir.filePath("fora.txt");
    {
      QFile f(fora);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("intocado");
    }
    QVERIFY(QFile::link(fora, inst.file("Ligado.txt")));
    const QString p = dir.filePath("pacote.zip");
    {
      zip::ZipWriter w(p);
      w.addData("Aberto.txt", "todos escrevem", 0666);
      w.addData("Tudo.sh", "#!/bin/sh", 0777);
      w.addData("Script.sh", "#!/bin/sh", 0700);
      w.addData("Programa", "v2", 0600);
      w.addData("Ligado.txt", "novo");
      QVERIFY(w.close());
    }
    Execucao e = atualizar(inst, s, p);
    QCOMPARE(e.mensagens, QStringList{kSucesso});
    auto modo = [&](const char* n) { return int(QFileInfo(inst.file(n)).permissions() & 0x0777); };
    QCOMPARE(modo("Aberto.txt"), 0x0644);
    QCOMPARE(modo("Tudo.sh"), 0x0755);
    QCOMPARE(modo("Script.sh"), 0x0755);
    QCOMPARE(modo("Programa"), 0x0755);
    QCOMPARE(inst.read("Programa"), QByteArray("v2"));
    QVERIFY(!QFileInfo(inst.file("Ligado.txt")).isSymLink());
    QCOMPARE(inst.read("Ligado.txt"), QByteArray("novo"));
    QVERIFY(QFileInfo(inst.file("Ligado-old.txt")).isSymLink());
    QFile f(fora);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("intocado"));
  }

  // A package folder that is a link is not used, nor emptied.
  void packageFolderIsALink() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    const QString alheia = dir.filePath("alheia");
    QDir().mkpath(alheia);
    QFile f(alheia + "/precioso.txt");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QVERIFY(QFile::link(alheia, inst.file("Atualizacoes")));
    Execucao e = atualizar(inst, s, fazerPacote(dir, {{"Ajuda.txt", "ajuda"}}));
    QCOMPARE(e.mensagens, QStringList{kNaoEfetuou});
    QVERIFY(QFile::exists(alheia + "/precioso.txt"));
    QVERIFY(!inst.exists("Ajuda.txt"));
  }

  // An apostrophe in the installation folder: the script still connects.
  void apostropheInTheFolder() {
    QTemporaryDir base;
    const QString comApostrofo = base.filePath("d'Avila");
    QDir().mkpath(comApostrofo);
    const QByteArray tmpAntes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(comApostrofo));
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    qputenv("TMPDIR", tmpAntes);
    QVERIFY(inst.path().contains(u'\''));
    Execucao e = atualizar(inst, s, fazerPacote(dir, {{"AtualizaSonopaine.sql", scriptVersao("2.0")}}));
    QCOMPARE(e.mensagens, QStringList{kSucesso});
    QCOMPARE(inst.valor("CFG_VERSAO"), QByteArray("2.0"));
  }

  // A statement the script skips is written to the failure log.
  void skippedStatementsAreLogged() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    QStringList registro;
    update::TInstalacaoPacote::RegistroFalhasScript = [&](const QString& arquivo, const QString& motivo) {
      registro << arquivo + " " + motivo;
    };
    Execucao e = atualizar(
        inst, s, fazerPacote(dir, {{"AtualizaSonopaine.sql", scriptVersao("2.0") + "INSERT INTO NAO_EXISTE VALUES (1);\n"}}));
    update::TInstalacaoPacote::RegistroFalhasScript = nullptr;
    QCOMPARE(e.mensagens, QStringList{kSucesso});
    QCOMPARE(registro.size(), 1);
    QVERIFY2(registro[0].startsWith("AtualizaSonopaine.sql:5 INSERT INTO NAO_EXISTE"), qPrintable(registro[0]));
  }

  // A script that waits on a row another connection holds ends at the data
  // module's bound with a message; the program never freezes.
  void scriptWaitingOnALock() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    Peer outro(inst.databasePath(), kEmbeddedOnly);
    {
      fb::FbStatement st(outro.db, outro.tra, "UPDATE TB_CONFIGURACAO SET CFG_SKIN = 'preso'");
      st.execute();
    }
    Execucao e = atualizar(inst, s, fazerPacote(dir, {{"AtualizaSonopaine.sql", scriptVersao("2.0")}}));
    outro.tra.rollback();
    QCOMPARE(e.mensagens, QStringList{kNaoEfetuou + "\r\r" + kBancoNaoRespondeu});
    QCOMPARE(e.lista, etapas({F, F, F, F, X, X, X}));
    QCOMPARE(inst.valor("CFG_VERSAO"), QByteArray("1.0"));
  }

  // A download that fills the disk says so in the window's language, and
  // the run is marked failed at the download (never "Transferência
  // completa"). The package folder is a tiny file system of its own.
  void downloadOnAFullDisk() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    const QString pasta = inst.file("Atualizacoes");
    QDir().mkpath(pasta);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", pasta}) != 0)
      QSKIP("a small file system cannot be mounted here (not root?)");
    struct Desmontar {
      QString p;
      ~Desmontar() { QProcess::execute("umount", {p}); }
    } desmontar{pasta};
    // Random bytes: the package is as large as what it holds.
    QByteArray grande(2 << 20, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(grande.data()), grande.size() / 4);
    const QString pacote = fazerPacote(dir, {{"Grande.bin", grande}});
    Execucao e = atualizar(inst, s, pacote);
    QCOMPARE(e.mensagens, QStringList{kNaoCompletou + "\r\r" + kSemEspaco});
    QCOMPARE(e.lista, etapas({F, F, X, X, X, X, X}));
    QVERIFY(!inst.exists("Grande.bin"));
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
  // and the identifier that comes after the run has gone is stored.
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
    QCOMPARE(e.mensagens[1], kSucesso);
    QTRY_COMPARE(s.requestsTo("/adm/versao_atualiza_cliente.asp").size(), 1);
    QCOMPARE(s.requestsTo("/adm/versao_atualiza_cliente.asp").first().queryValue("guid"), QByteArray(""));
    QTRY_VERIFY(!s.requestsTo("/seguro/getguid.asp").isEmpty());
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
    QTest::newRow("names differing only in case") << "case";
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
      if (caso == "case") w.addData("AJUDA.TXT", "ajuda 3");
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
        QVERIFY(pack::signPackage(pacote, dir.filePath("chave.key"), "2.0", &erro));
        QFile f(pacote);
        QVERIFY(f.open(QIODevice::Append));
        f.write("x");
      }
      if (caso == "otherkey") QVERIFY(pack::signPackage(pacote, dir.filePath("outra.key"), "2.0", &erro));
      Response sig;
      sig.file = pacote + ".sig";
      if (caso != "unsigned") s.on(QByteArray(kCaminhoPacote) + ".sig", sig);
    }
    // The package folder is made for the download, and left empty.
    QStringList antes = inst.tree() << "Atualizacoes";
    antes.sort();
    Execucao e = atualizar(inst, s, pacote);
    // A package that is not the maker's is refused as soon as it is
    // downloaded; one that is unsafe, at its check.
    if (caso == "unsigned" || caso == "tampered" || caso == "otherkey") {
      QCOMPARE(e.mensagens, QStringList{kNaoEfetuou + "\r\r" + kAssinaturaNaoConfere});
      QCOMPARE(e.lista, etapas({F, F, X, X, X, X, X}));
    } else {
      QCOMPARE(e.mensagens, QStringList{kNaoEfetuou + "\r\r" + kErroDescompactar});
      QCOMPARE(e.lista, etapas({F, F, F, X, X, X, X}));
    }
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
    QVERIFY(pack::signPackage(pacote, dir.filePath("chave.key"), "2.0", &erro));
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
