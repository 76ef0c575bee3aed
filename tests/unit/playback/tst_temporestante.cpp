// The time left a sounding button's gauge shows, and when its last seconds
// are signalled.

#include <QtTest>

#include "playback/TempoRestante.h"

using namespace sono::playback;

// Checks the countdown text and the final-seconds alert of a sounding button.
class TestTempoRestante : public QObject {
  Q_OBJECT
 private slots:
  // Remaining time rounds up to whole seconds and shows as a minus sign with m:ss. For example,
  // 1001 ms gives 2 s, and 59500 ms gives 60 s, shown as 1:00.
  void texto_data() {
    QTest::addColumn<qint64>("restanteMs");
    QTest::addColumn<QString>("texto");
    QTest::newRow("nothing left") << qint64(0) << QStringLiteral("\u22120:00");
    // Negative remainders clamp to zero rather than showing a positive time.
    QTest::newRow("past the end") << qint64(-250) << QStringLiteral("\u22120:00");
    QTest::newRow("1 ms rounds up") << qint64(1) << QStringLiteral("\u22120:01");
    QTest::newRow("a whole second") << qint64(1000) << QStringLiteral("\u22120:01");
    QTest::newRow("just over") << qint64(1001) << QStringLiteral("\u22120:02");
    QTest::newRow("59.5 s") << qint64(59500) << QStringLiteral("\u22121:00");
    // 184200 ms rounds up to 185 s, which is 3:05.
    QTest::newRow("three minutes and a bit") << qint64(3 * 60000 + 4200) << QStringLiteral("\u22123:05");
    // Minutes do not roll over into hours, so 61 minutes is shown as 61:00.
    QTest::newRow("over an hour in minutes") << qint64(61 * 60000) << QStringLiteral("\u221261:00");
  }
  void texto() {
    QFETCH(qint64, restanteMs);
    QFETCH(QString, texto);
    QCOMPARE(TextoRestante(restanteMs), texto);
  }

  // The alert is on once the remainder is at or below the setting times 1000 ms (5000 yes, 5001
  // no). The frame blinks within each second: 4600 is lit and 4400 is dark.
  void ultimosSegundos_data() {
    QTest::addColumn<qint64>("restanteMs");
    QTest::addColumn<int>("segundos");
    QTest::addColumn<bool>("alerta");
    QTest::addColumn<bool>("moldura");
    QTest::newRow("before the last 5") << qint64(5001) << 5 << false << false;
    QTest::newRow("5.000 left: red, frame lit") << qint64(5000) << 5 << true << true;
    QTest::newRow("4.600: first half of the second") << qint64(4600) << 5 << true << true;
    QTest::newRow("4.400: second half, frame off") << qint64(4400) << 5 << true << false;
    QTest::newRow("4.001: just before the step") << qint64(4001) << 5 << true << false;
    // At zero, both the alert and the frame are on.
    QTest::newRow("at the end") << qint64(0) << 5 << true << true;
    // A setting of 0 turns off both signals.
    QTest::newRow("signalling off") << qint64(1000) << 0 << false << false;
    // With a 3-second setting, 4000 ms is still above 3000, so nothing is signalled.
    QTest::newRow("a shorter setting") << qint64(4000) << 3 << false << false;
  }
  void ultimosSegundos() {
    QFETCH(qint64, restanteMs);
    QFETCH(int, segundos);
    QFETCH(bool, alerta);
    QFETCH(bool, moldura);
    const TEstadoFinal e = EstadoFinal(restanteMs, segundos);
    QCOMPARE(e.alerta, alerta);
    QCOMPARE(e.moldura, moldura);
  }
};

QTEST_GUILESS_MAIN(TestTempoRestante)
#include "tst_temporestante.moc"
