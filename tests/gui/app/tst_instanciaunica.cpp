#include <atomic>
#include <thread>
// One running program per user: a second start of the real executable
// finds the first on its socket, brings its window to the front, says so
// and ends; the first keeps its socket, so the remote trigger still
// reaches it. The first program here is the trigger's real server.

#include <QProcess>
#include <QtTest>

#include "aovivo/ComandoRemoto.h"
#include "aovivo/PedidoTocar.h"

using namespace sono;

class TstInstanciaUnica : public QObject {
  Q_OBJECT
 private slots:
  void secondStartBringsTheFirstToTheFront() {
    const QString nome = QStringLiteral("sono-teste-instancia-%1").arg(QCoreApplication::applicationPid());
    int mostrado = 0;
    QStringList tocados;
    aovivo::TServidorComandos servidor([&](const QString& a) {
      tocados << a;
      return QString();
    });
    servidor.setMostrar([&] {
      ++mostrado;
      return QStringLiteral("Sonopaine is already open; its window was brought to the front.");
    });
    QVERIFY(servidor.escutar(nome));

    const QString programa = qEnvironmentVariable("SONO_PROGRAMA");
    QVERIFY2(QFileInfo(programa).isExecutable(), qPrintable(programa));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SONO_SERVIDOR_COMANDOS"), nome);
    // Started by hand from a terminal-less place without a display: the
    // message goes to stderr, never to a box nobody can close.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(programa, {});
    QVERIFY(p.waitForStarted(5000));
    // This process answers from its event loop meanwhile.
    QDeadlineTimer prazo(20000);
    while (p.state() != QProcess::NotRunning && !prazo.hasExpired()) QTest::qWait(10);
    QCOMPARE(p.state(), QProcess::NotRunning);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(mostrado, 1);
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()).trimmed(),
             QStringLiteral("Sonopaine is already open; its window was brought to the front."));

    // The first still holds its socket: a press still reaches it.
    QString mensagem;
    int codigo = -1;
    std::atomic<bool> feito = false;
    // Sent from a thread of its own while this one's event loop answers.
    std::thread cliente([&] {
      codigo = aovivo::enviarTocar(nome, QStringLiteral("1"), mensagem);
      feito = true;
    });
    QDeadlineTimer limite(10000);
    while (!feito && !limite.hasExpired()) QTest::qWait(10);
    cliente.join();
    QCOMPARE(codigo, 0);
    QCOMPARE(tocados, QStringList{QStringLiteral("1")});
  }

  // The request line of a second start is answered, and any other line
  // still goes through the press's reader.
  void showRequestAndPressShareOneReader() {
    QString argumento, erro;
    QVERIFY(!aovivo::LerPedido(aovivo::kPedidoMostrar, argumento, erro));
    QVERIFY(aovivo::LerPedido(aovivo::MontarPedido(QStringLiteral("Vinheta")), argumento, erro));
    QCOMPARE(argumento, QStringLiteral("Vinheta"));
  }
};

QTEST_MAIN(TstInstanciaUnica)
#include "tst_instanciaunica.moc"
