// Replacing the running executable, with real programs: the one running
// moves to its backup name and keeps running; the next start runs the new
// one, executable although the package recorded no permissions.

#include <QProcess>
#include <QtTest>

#include "UpdateTestSupport.h"
#include "platform/widgets/Dialogs.h"

using namespace sono;
using namespace sono::test;

namespace {

QByteArray executar(const QString& programa) {
  QProcess p;
  p.start(programa, {});
  if (!p.waitForFinished(10000)) return "did not run";
  return p.readAllStandardOutput().trimmed();
}

QByteArray conteudo(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Read by thread-sanitizer builds only: the programs are started from a
// process whose toolkit threads run; the child only execs.
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }

class TstExecutavel : public QObject {
  Q_OBJECT

  void atualizar(InstalacaoTeste& inst, TestUpdateServer& s, const QString& pacote) {
    rotasDeAtualizacao(s, pacote);
    dialogs::ScopedResponder respostas;
    TFrmAtualizacao w(inst.iniciar(), inst.path());
    w.ConnectButtonClick();
    QTRY_VERIFY_WITH_TIMEOUT(w.encerrada(), 30000);
    QCOMPARE(respostas.texts(), QStringList{kSucesso});
  }

 private slots:
  void replacesTheRunningExecutable() {
    QTemporaryDir dir;
    TestUpdateServer s;
    InstalacaoTeste inst(s.base());
    const QString exe = inst.file("Sonopaine");
    QVERIFY(QFile::copy(SONO_PROGRAMA_V1, exe));
    QVERIFY(QFileInfo(exe).isExecutable());

    QProcess rodando;
    rodando.start(exe, {"--esperar"});
    QVERIFY(rodando.waitForReadyRead(10000));
    QCOMPARE(rodando.readAllStandardOutput().trimmed(), QByteArray("versao 1"));

    // Made on a system without Unix permissions: the entry says nothing.
    const QString pacote = dir.filePath("pacote.zip");
    {
      zip::ZipWriter w(pacote);
      QVERIFY(w.addData("Sonopaine", conteudo(SONO_PROGRAMA_V2), -1));
      QVERIFY(w.close());
    }
    atualizar(inst, s, pacote);

    QCOMPARE(rodando.state(), QProcess::Running);
    QVERIFY(QFileInfo(exe).isExecutable());
    QCOMPARE(executar(exe), QByteArray("versao 2"));
    QCOMPARE(executar(inst.file("Sonopaine-old")), QByteArray("versao 1"));
    rodando.closeWriteChannel();
    QVERIFY(rodando.waitForFinished(10000));
    QCOMPARE(rodando.exitCode(), 0);

    // The next update, with version 2 running: the earlier backup goes
    // first, the running program becomes the backup.
    // A program started while this process holds the database would keep
    // its file handles (and lock); the operator starts it with the
    // soundboard closed.
    inst.parar();
    QProcess rodando2;
    rodando2.start(exe, {"--esperar"});
    QVERIFY(rodando2.waitForReadyRead(10000));
    const QString pacote3 = dir.filePath("pacote3.zip");
    {
      zip::ZipWriter w(pacote3);
      QVERIFY(w.addData("Sonopaine", conteudo(SONO_PROGRAMA_V1) + QByteArray(16, '\0'), 0755));
      QVERIFY(w.close());
    }
    atualizar(inst, s, pacote3);
    QCOMPARE(rodando2.state(), QProcess::Running);
    QCOMPARE(executar(exe), QByteArray("versao 1"));
    QCOMPARE(executar(inst.file("Sonopaine-old")), QByteArray("versao 2"));
    QVERIFY(!inst.exists("Sonopaine-old1"));
    rodando2.closeWriteChannel();
    QVERIFY(rodando2.waitForFinished(10000));
  }
};

QTEST_MAIN(TstExecutavel)
#include "tst_executavel.moc"
