// Files a station keeps that the reader once got wrong: float WAV (read as
// integers they played silent while the gauge moved) and MPEG layer II
// inside WAV (silent, with no trace). Each is opened and heard at its level.
#include <QTemporaryDir>
#include <QTest>

#include "platform/audio/AudioFile.h"
#include "platform/audio/PortAudioHost.h"
#include "platform/audio/WaveOut.h"
#include "support/audio/MonitorRecorder.h"
#include "support/audio/TestSoundServer.h"
#include "support/audio/ToneAnalysis.h"
#include "support/audio/ToneFiles.h"

using namespace sono::test;

class TestAudioFormats : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  QString path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void initTestCase() {
    const QString problem = useTestSoundServer();
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    QVERIFY(dir_.isValid());
    QVERIFY(writeTone(path("float32.wav"), ToneKind::WavFloat, 440, 1.0, 0.5));
    QVERIFY(writeTone(path("float64.wav"), ToneKind::WavDouble, 440, 1.0, 0.5));
    QVERIFY(writeTone(path("layer2.wav"), ToneKind::Mp2Wav, 440, 1.0, 0.5));
    QVERIFY(writeTone(path("layer2-mono48k.wav"), ToneKind::Mp2Wav, 440, 1.0, 0.5, 48000, 1));
  }

  void opened_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("32-bit float") << "float32.wav" << 44100 << 2;
    QTest::newRow("64-bit float") << "float64.wav" << 44100 << 2;
    QTest::newRow("MPEG layer II in WAV") << "layer2.wav" << 44100 << 2;
    QTest::newRow("MPEG layer II in WAV, mono 48 kHz") << "layer2-mono48k.wav" << 48000 << 1;
  }
  void opened() {
    QFETCH(QString, file);
    QFETCH(int, rate);
    QFETCH(int, channels);
    TMMAudioFile reader;
    reader.setFileName(path(file));
    QVERIFY(reader.isOpen());
    QCOMPARE(reader.format().sampleRate, rate);
    QCOMPARE(reader.format().channels, channels);
    QTRY_VERIFY(reader.lengthIsExact());
    // A layer II frame is 24 ms; the encoder pads the last one.
    QVERIFY2(qAbs(reader.length() - 1000) <= 60, qPrintable(QString::number(reader.length())));
  }

  void heardAtItsLevel_data() { opened_data(); }
  void heardAtItsLevel() {
    QFETCH(QString, file);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    QObject owner;
    auto* reader = new TMMAudioFile(&owner);
    auto* output = new TMMWaveOut(&owner);
    int stops = 0;
    output->setDeviceID(-1);
    output->setOnStop([&](QObject*) { ++stops; });
    reader->setOutput(output);
    reader->setFileName(path(file));
    output->start();
    QTRY_COMPARE_WITH_TIMEOUT(stops, 1, 5000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(0.02), last = a.lastSoundMs(0.02);
    QVERIFY2(first >= 0, "nothing was heard");
    const double level = a.steadyLevel(440, first + 100, last - 100);
    QVERIFY2(qAbs(level - 0.5) < 0.05, qPrintable(QString::number(level)));
    const int heard = a.soundingMs(0.02);
    QVERIFY2(qAbs(heard - 1000) <= 80, qPrintable(QStringLiteral("%1 ms heard over %2 ms").arg(heard).arg(last - first)));
  }
};

QTEST_GUILESS_MAIN(TestAudioFormats)
#include "tst_audio_formats.moc"
