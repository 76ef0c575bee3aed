// The start sequence and the shutdown as the executable runs them.

#include <QApplication>
#include <QtTest>

#include "app/Application.h"
#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"
#include "platform/text/CodePage.h"
#include "platform/widgets/Dialogs.h"
#include "support/data/TestDatabase.h"

using namespace sono;

// Each test makes its own folder and database, so no two applications share an installation or a
// connection.
class TstStartSequence : public QObject {
  Q_OBJECT
 private slots:
  // The braces below destroy the application before the database is read from outside; the check
  // on CFG_SKIN depends on that order, since the post alone leaves the change uncommitted until
  // the connection closes.
  void startsAndCommitsAtShutdown() {
    test::TestFolder folder;
    const QString db = folder.newDatabase();
    folder.writeIni("[BANCO]\nCAMINHO=" + text::toAnsi(db) + "\n");
    // Any dialog the application raises is recorded here; an empty asked() means the start and the
    // shutdown put no question to the operator.
    dialogs::ScopedResponder answers;
    {
      app::Application application(folder.path());
      TDM& dm = application.dataModule();
      // The main window works on the start sequence's own data module.
      QCOMPARE(&application.mainWindow().dm(), &dm);
      QVERIFY(dm.Q_PerfilBotoes->active());
      application.show();
      QVERIFY(application.mainWindow().isVisible());
      QCOMPARE(application.mainWindow().windowTitle(), QStringLiteral("Kyrel Sonopaine 2015"));
      dm.TB_Configuracao->edit();
      dm.TB_Configuracao->fieldByName("CFG_SKIN").setString("Noite");
      dm.TB_Configuracao->post();
    }
    QVERIFY(answers.asked().isEmpty());
    // The posted configuration was committed when the connection closed.
    test::Peer peer(db, test::kEmbeddedOnly);
    QCOMPARE(peer.scalar("SELECT CFG_SKIN FROM TB_CONFIGURACAO").toBytes(), QByteArray("Noite"));
  }

  // With no INI file the application still builds and shows, asks nothing, and leaves the profile
  // query closed.
  void startsWithoutIni() {
    test::TestFolder folder;
    dialogs::ScopedResponder answers;
    app::Application application(folder.path());
    application.show();
    QVERIFY(answers.asked().isEmpty());
    QVERIFY(!application.dataModule().Q_PerfilBotoes->active());
  }
};

QTEST_MAIN(TstStartSequence)
#include "tst_startsequence.moc"
