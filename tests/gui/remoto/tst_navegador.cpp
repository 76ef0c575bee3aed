// The web board in a real browser (see navegador.py): it shows the board's
// captions, a wrong code is refused, a touch on a button is heard as a
// click on the board is, a press on the board shows on the page as
// sounding, and "Parar tudo" on the page stops everything.

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "RemotoFixture.h"
#include "support/audio/MonitorRecorder.h"
#include "support/audio/ToneAnalysis.h"
#include "support/audio/ToneFiles.h"

using namespace sono;
using namespace sono::test;

namespace {

// The browser script, answering line by line while this thread's event
// loop (the program's) keeps running.
class Navegador {
 public:
  bool iniciar(quint16 porta) {
    p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p_.start(QStringLiteral("/usr/bin/python3"),
             {qEnvironmentVariable("SONO_NAVEGADOR"), QStringLiteral("http://127.0.0.1:%1").arg(porta), kCodigoTeste});
    return p_.waitForStarted(10000);
  }
  ~Navegador() {
    if (p_.state() == QProcess::NotRunning) return;
    p_.write("fim\n");
    if (!p_.waitForFinished(15000)) p_.kill();
    p_.waitForFinished(5000);
  }
  void enviar(const QByteArray& linha) { p_.write(linha + '\n'); }
  // What follows `palavra` on the next line that starts with it; null when
  // none came.
  std::optional<QString> esperar(const QString& palavra, int ms = 60000) {
    QDeadlineTimer prazo(ms);
    while (!prazo.hasExpired()) {
      while (p_.canReadLine()) {
        const QString l = QString::fromUtf8(p_.readLine()).trimmed();
        if (l.startsWith(palavra)) return l.mid(palavra.size()).trimmed();
      }
      if (p_.state() == QProcess::NotRunning) return std::nullopt;
      QTest::qWait(5);
    }
    return std::nullopt;
  }

 private:
  QProcess p_;
};

}  // namespace

class TestNavegador : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  int dispositivo_ = -1;
  QString som(const QString& nome) const { return dir_.filePath(nome); }

 private slots:
  void initTestCase() {
    terminalDoTeste("navegador");
    QFile::remove(editors::ArquivoAjustes());
    const QString problem = useRecordedSink(dispositivo_);
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    QVERIFY(dir_.isValid());
    QVERIFY(writeTone(som("longo440.wav"), ToneKind::Wav, 440, 4.0));
    QVERIFY(writeTone(som("longo660.wav"), ToneKind::Wav, 660, 4.0));
  }

  void theWebBoardPlaysAsTheBoard() {
    Estudio e({botao("Vinheta", som("longo440.wav")), botao("Trilha de fundo", som("longo660.wav"))}, dispositivo_);
    const quint16 porta = ligarRemoto(e);
    QVERIFY(porta != 0);
    Navegador n;
    QVERIFY(n.iniciar(porta));
    QCOMPARE(n.esperar(QStringLiteral("recusado")).value_or(QString()), QStringLiteral("Código de acesso recusado."));
    // The captions as the board shows them.
    QJsonArray legendas;
    for (int i = 0; i < 2; ++i) legendas.append(e.b(i)->captionLines().join(u'\n'));
    QCOMPARE(n.esperar(QStringLiteral("legendas")).value_or(QString()),
             QString::fromUtf8(QJsonDocument(legendas).toJson(QJsonDocument::Compact)));

    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    n.enviar("tocar 1");
    QCOMPARE(n.esperar(QStringLiteral("tocou")).value_or(QString()), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(e.tocando(0), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(e.arquivo(0) && e.arquivo(0)->position() >= 600, 5000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int inicio = a.firstSoundMs(0.02);
    QVERIFY(inicio >= 0);
    QVERIFY(a.steadyLevel(440, inicio, a.durationMs()) > 0.2);

    // A click on the board shows on the page.
    QTest::mouseClick(e.b(1), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(e.tocando(1));
    n.enviar("ver 2");
    const std::optional<QString> ms = n.esperar(QStringLiteral("tocando 2"));
    QVERIFY(ms);
    qInfo("board press shown on the page after %s ms (as the driver saw it)", qPrintable(*ms));

    const QString foto = qEnvironmentVariable("SONO_FOTO_NAVEGADOR");
    if (!foto.isEmpty()) {
      n.enviar("foto " + foto.toUtf8());
      QVERIFY(n.esperar(QStringLiteral("foto")));
      e.w->grab().save(foto + QStringLiteral(".quadro.png"));
    }

    n.enviar("parar");
    QVERIFY(n.esperar(QStringLiteral("parou")));
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 5000);
  }
};

QTEST_MAIN(TestNavegador)
#include "tst_navegador.moc"
