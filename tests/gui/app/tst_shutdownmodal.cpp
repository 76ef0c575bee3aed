// A termination signal while a modal box is open: the box closes as if
// cancelled, the event loops end, and the data module commits as the
// windows and it are closed in order.

#include <unistd.h>

#include <QMessageBox>
#include <QtTest>
#include <csignal>

#include "../board/BoardFixture.h"
#include "app/Application.h"
#include "app/ReportingApplication.h"
#include "app/ShutdownGuard.h"
#include "board/U_Sonopaine.h"

using namespace sono;

class TestShutdownModal : public QObject {
  Q_OBJECT
 private slots:
  void signalClosesTheOpenBoxAndCommits() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(2));
    QString pergunta;
    bool respondida = false;
    {
      app::Application application(f.path());
      app::ShutdownGuard guard([] {});
      application.show();
      TDM& dm = application.dataModule();
      // Posted, committed only when the connection closes.
      dm.TB_Configuracao->edit();
      dm.TB_Configuracao->fieldByName("CFG_SKIN").setString(QStringLiteral("Noite"));
      dm.TB_Configuracao->post();
      TFrmSonopaine& w = application.mainWindow();
      QCOMPARE(w.quadro()->Botoes.size(), 2);
      // The real confirmation box of "Excluir Botão", left open.
      QTimer::singleShot(0, [&] {
        w.PopupMenu1Popup(w.quadro()->Botoes[0]);
        w.ExcluirBoto1->trigger();
        respondida = true;
      });
      QTimer::singleShot(500, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) pergunta = box->text();
        ::kill(::getpid(), SIGTERM);
      });
      QCOMPARE(QApplication::exec(), 0);
      QVERIFY(guard.terminationRequested());
      QCOMPARE(pergunta, QStringLiteral("Deseja realmente excluir este botão?"));
      QVERIFY(respondida);
      QVERIFY(!QApplication::activeModalWidget());
      // Closed as cancelled: nothing was deleted.
      QCOMPARE(w.quadro()->Botoes.size(), 2);
    }
    test::Peer peer(f.databasePath(), test::kEmbeddedOnly);
    QCOMPARE(peer.scalar("SELECT CFG_SKIN FROM TB_CONFIGURACAO").toBytes(), QByteArray("Noite"));
    QCOMPARE(peer.scalar("SELECT COUNT(*) FROM TB_SONOPAINE").toInteger(), 2);
  }
};

int main(int argc, char** argv) {
  // As the program does: before any thread exists.
  app::ShutdownGuard::blockTerminationSignals();
  app::ReportingApplication a(argc, argv);
  TestShutdownModal t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}

#include "tst_shutdownmodal.moc"
