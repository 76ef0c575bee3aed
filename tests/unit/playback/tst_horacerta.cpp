// The time text and the recording names of the time announcement, on a
// 24-hour clock whatever the locale says.

#include <QLocale>
#include <QtTest>

#include "playback/HoraCerta.h"

using namespace sono::playback;

// The tests set the default locale per row, to show that the text and the file names ignore it.
class TestHoraCertaNames : public QObject {
  Q_OBJECT
 private slots:
  void names_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("hora");
    QTest::addColumn<QString>("texto");
    // Expected order: the combined hour-and-minute recording, then hour only, then minute only,
    // with .wav before .mp3 each time.
    QTest::addColumn<QStringList>("nomes");  // combined, hour, minute; .wav first
    // Builds the six names under the Horas folder with a backslash separator, from two-digit hour
    // and minute strings.
    const auto nomes = [](const char* hh, const char* mm) {
      const QString h = QLatin1String(hh), m = QLatin1String(mm);
      return QStringList{"Horas\\H" + h + "M" + m + ".wav", "Horas\\H" + h + "M" + m + ".mp3", "Horas\\H" + h + ".wav",
                         "Horas\\H" + h + ".mp3",           "Horas\\M" + m + ".wav",           "Horas\\M" + m + ".mp3"};
    };
    // Seconds appear in the text but never in the recording names.
    QTest::newRow("14:05") << "pt_BR" << QTime(14, 5, 7) << "14:05:07" << nomes("14", "05");
    QTest::newRow("midnight") << "pt_BR" << QTime(0, 0) << "00:00:00" << nomes("00", "00");
    QTest::newRow("one-digit hour") << "pt_BR" << QTime(9, 30) << "09:30:00" << nomes("09", "30");
    // en_US would format a time with AM/PM, but the expected text stays on the 24-hour clock.
    QTest::newRow("12-hour locale, afternoon") << "en_US" << QTime(23, 59, 59) << "23:59:59" << nomes("23", "59");
    QTest::newRow("12-hour locale, morning") << "en_US" << QTime(0, 7) << "00:07:00" << nomes("00", "07");
  }
  void names() {
    QFETCH(QString, locale);
    QFETCH(QTime, hora);
    QFETCH(QString, texto);
    QFETCH(QStringList, nomes);
    // The locale is set before the calls under test and put back to C afterwards, so it does not
    // carry over into later rows.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(TextoHora(hora), texto);
    const TGravacoesHora g = GravacoesHora(hora);
    // The three lists are joined to match the flat expected list in its order.
    QCOMPARE(g.combinada + g.hora + g.minuto, nomes);
    QLocale::setDefault(QLocale::c());
  }
};

QTEST_GUILESS_MAIN(TestHoraCertaNames)
#include "tst_horacerta.moc"
