// The gain under a loudness target, the ceiling of the true peak, and the
// stored form of the terminal's target.
#include <QTest>

#include "playback/GanhoLoudness.h"

using namespace sono;
using sono::playback::GanhoLoudnessDb;

// Runs without any application object. It checks the gain that takes a measured loudness to a
// target, held back by a true-peak ceiling, and the text form of the target.
class TestGanhoLoudness : public QObject {
  Q_OBJECT
 private slots:
  void gain_data() {
    // QTest columns hold plain doubles, so NaN stands in for an empty optional here and in the
    // expected gain.
    QTest::addColumn<double>("alvo");  // NaN: off
    QTest::addColumn<double>("lufs");
    QTest::addColumn<double>("pico");
    QTest::addColumn<bool>("silencio");
    QTest::addColumn<double>("ganho");  // NaN: none (unity)
    const double nan = qQNaN();
    // Gain is target minus measured loudness: -23 - (-8) = -15 dB. Lowering never pushes the peak
    // up, so the peak plays no part.
    QTest::newRow("loud jingle brought down") << -23.0 << -8.0 << -0.2 << false << -15.0;
    // Here -23 - (-30) = +7 dB. The peak moves from -12 to -5, still under the ceiling, so the
    // full rise is kept.
    QTest::newRow("quiet drop brought up") << -23.0 << -30.0 << -12.0 << false << 7.0;
    // The full rise would be +7 dB, but the gain is cut to +3 so the peak lands at -4 + 3 = -1.
    // This row and the next put the ceiling at -1 dB.
    QTest::newRow("up, but the peak allows less") << -23.0 << -30.0 << -4.0 << false << 3.0;
    // The loudness already meets the target, yet a 0.5 peak still needs -1.5 dB to reach the -1 dB
    // ceiling.
    QTest::newRow("a peak over the ceiling: down anyway") << -16.0 << -16.0 << 0.5 << false << -1.5;
    QTest::newRow("at the target") << -16.0 << -16.0 << -3.0 << false << 0.0;
    QTest::newRow("no target") << nan << -8.0 << -0.2 << false << nan;
    // A measurement flagged as silence gets no gain even when a target is set.
    QTest::newRow("silence") << -23.0 << -70.0 << -144.0 << true << nan;
  }
  void gain() {
    QFETCH(double, alvo);
    QFETCH(double, lufs);
    QFETCH(double, pico);
    QFETCH(bool, silencio);
    QFETCH(double, ganho);
    const std::optional<double> a = qIsNaN(alvo) ? std::nullopt : std::optional<double>(alvo);
    const std::optional<double> g = GanhoLoudnessDb(a, audio::Loudness{lufs, pico, silencio});
    QCOMPARE(g.has_value(), !qIsNaN(ganho));
    // The comparison uses a tolerance because the gain comes from double arithmetic. On failure
    // the message prints the gain actually returned.
    if (g) QVERIFY2(qAbs(*g - ganho) < 1e-9, qPrintable(QString::number(*g)));
    // Without a measurement the result is always unity, whatever the target.
    QCOMPARE(GanhoLoudnessDb(a, std::nullopt).has_value(), false);  // not measured yet: unity
  }

  void storedTarget_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("alvo");  // NaN: off
    QTest::newRow("absent or empty") << QString() << qQNaN();
    QTest::newRow("blank") << "  " << qQNaN();
    QTest::newRow("EBU R 128") << "-23" << -23.0;
    QTest::newRow("decimal") << "-16.5" << -16.5;
    // The reader accepts U+2212 as the minus sign and a comma as the decimal mark.
    QTest::newRow("decimal comma, true minus") << QStringLiteral("\u221218,5") << -18.5;
    QTest::newRow("not a number") << "alto" << qQNaN();
    // Targets above 0 LUFS and, in the next row, down at -90 are refused as out of range.
    QTest::newRow("above 0 LUFS") << "3" << qQNaN();
    QTest::newRow("below the gate") << "-90" << qQNaN();
  }
  void storedTarget() {
    QFETCH(QString, texto);
    QFETCH(double, alvo);
    const std::optional<double> a = playback::LerAlvoLoudness(texto);
    QCOMPARE(a.has_value(), !qIsNaN(alvo));
    if (a) {
      QCOMPARE(*a, alvo);
      // A round trip through the stored text must give back the same target.
      QCOMPARE(playback::LerAlvoLoudness(playback::TextoAlvoLoudness(a)), a);
    } else {
      // A target that is off is stored as an empty string.
      QCOMPARE(playback::TextoAlvoLoudness(a), QString());
    }
  }

  void operatorFigures() {
    // The text has one decimal, a comma and a true minus: -14.24 gives −14,2.
    QCOMPARE(playback::TextoDecibeis(-14.24, "LUFS"), QStringLiteral("\u221214,2 LUFS"));
    // The third argument adds an explicit plus sign, and 3.06 rounds to 3,1.
    QCOMPARE(playback::TextoDecibeis(3.06, "dB", true), QStringLiteral("+3,1 dB"));
    // -0.04 rounds to zero and is shown with no sign at all.
    QCOMPARE(playback::TextoDecibeis(-0.04, "dB", true), QStringLiteral("0,0 dB"));
  }
};

QTEST_APPLESS_MAIN(TestGanhoLoudness)
#include "tst_ganholoudness.moc"
