// Exceptions that leave a slot, a timer or a dataset event reach the
// default error report, a box with the error's own text, and the program
// goes on: the same widgets, timers and datasets keep working afterwards.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "../board/BoardFixture.h"
#include "app/ReportingApplication.h"
#include "platform/firebird/FbError.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/SilentAbort.h"

using namespace sono;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// An exception thrown from a button's slot passes frames of QtWidgets and
// QtGui, which are built without exception tables: their own copy of the
// mouse event is never freed. That is the toolkit's, once per exception
// (the reason commands report their own errors), and is left out here.
struct FugaDoToolkit {
  FugaDoToolkit() { __lsan_disable(); }
  ~FugaDoToolkit() { __lsan_enable(); }
};
#else
struct FugaDoToolkit {};
#endif

// The event loop still runs handlers: a timer set now fires.
bool vivo() {
  bool disparou = false;
  QTimer::singleShot(0, [&] { disparou = true; });
  return QTest::qWaitFor([&] { return disparou; }, 2000);
}

}  // namespace

class TestErrorReport : public QObject {
  Q_OBJECT
 private slots:
  void slotThrowsAndTheRealBoxShowsIt() {
    QPushButton botao(QStringLiteral("Falhar"));
    int cliques = 0;
    connect(&botao, &QPushButton::clicked, [&] {
      ++cliques;
      throw std::runtime_error("Falha no clique");
    });
    botao.show();
    QVERIFY(QTest::qWaitForWindowExposed(&botao));
    // No responder: the real message box comes up, is read and closed.
    QString visto;
    QTimer espia;
    connect(&espia, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        visto = box->text();
        box->accept();
      }
    });
    espia.start(20);
    {
      [[maybe_unused]] const FugaDoToolkit fuga;
      QTest::mouseClick(&botao, Qt::LeftButton);
    }
    QTRY_COMPARE(visto, QStringLiteral("Falha no clique"));
    espia.stop();
    QVERIFY(vivo());
    // The button works again, and fails again the same way.
    dialogs::ScopedResponder r;
    {
      [[maybe_unused]] const FugaDoToolkit fuga;
      QTest::mouseClick(&botao, Qt::LeftButton);
    }
    QTRY_COMPARE(r.texts(), QStringList{QStringLiteral("Falha no clique")});
    QCOMPARE(cliques, 2);
  }

  void timerThrows_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QStringList>("caixas");
    QTest::newRow("database error") << 0 << QStringList{QStringLiteral("Tabela desconhecida")};
    QTest::newRow("silent abort") << 1 << QStringList{};
    QTest::newRow("not a std::exception") << 2 << QStringList{QStringLiteral("Unexpected error (int)")};
  }
  void timerThrows() {
    QFETCH(int, tipo);
    QFETCH(QStringList, caixas);
    dialogs::ScopedResponder r;
    QTimer t;
    int disparos = 0;
    connect(&t, &QTimer::timeout, [&] {
      if (++disparos > 1) return;
      if (tipo == 0) throw fb::FbError(QStringLiteral("Tabela desconhecida"));
      if (tipo == 1) throw EAbort();
      throw 42;
    });
    t.start(10);
    // The timer goes on firing after the first tick failed.
    QTRY_VERIFY(disparos >= 3);
    QVERIFY(vivo());
    QCOMPARE(r.texts(), caixas);
  }

  void repeatedFailureShowsOneBoxAtATime() {
    int mostradas = 0;
    QTimer t;
    connect(&t, &QTimer::timeout, [] { throw std::runtime_error("Sempre"); });
    // The first box stays open while the timer keeps failing under it.
    dialogs::ScopedResponder r([&](const dialogs::Request&) {
      ++mostradas;
      QTest::qWait(200);
      t.stop();
      return dialogs::Answer{dialogs::Ok, {}, -1};
    });
    t.start(10);
    QTRY_VERIFY(!t.isActive());
    QVERIFY(vivo());
    QCOMPARE(mostradas, 1);
  }

  void datasetEventThrows() {
    test::BoardFixture f;
    const int um = f.addProfile("Um", 100, test::botoes(2));
    f.addProfile("Dois", 100, test::botoes(3));
    TDM& dm = f.start();
    dm.Q_Sonopaine->open();
    QCOMPARE(dm.Q_Sonopaine->recordCount(), 2);
    dm.Q_Sonopaine->afterOpen = [](fb::FbDataset&) { throw fb::FbError(QStringLiteral("Sem botões")); };
    dialogs::ScopedResponder r;
    // The profile list moves from a timer; its buttons re-open and their
    // event fails.
    QTimer::singleShot(0, [&] { dm.Q_PerfilBotoes->next(); });
    QTRY_COMPARE(r.texts(), QStringList{QStringLiteral("Sem botões")});
    QVERIFY(vivo());
    // The move was undone, and the buttons follow the profile shown.
    QCOMPARE(dm.Q_PerfilBotoes->fieldByName("PBO_CODIGO").asInteger(), um);
    QCOMPARE(dm.Q_Sonopaine->recordCount(), 2);
    // Both datasets still work.
    dm.Q_Sonopaine->afterOpen = nullptr;
    dm.Q_PerfilBotoes->next();
    QCOMPARE(dm.Q_Sonopaine->recordCount(), 3);
  }
};

int main(int argc, char** argv) {
  app::ReportingApplication a(argc, argv);
  TestErrorReport t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}

#include "tst_errorreport.moc"
