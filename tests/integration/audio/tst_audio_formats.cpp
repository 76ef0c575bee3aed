// Files a station keeps that the reader once got wrong: float WAV (read as
// integers they played silent while the gauge moved), MPEG layer II inside
// WAV (silent, with no trace), and FLAC, Ogg Vorbis, Opus and AAC (silent
// buttons with a red corner). Each is opened and heard at its pitch and
// level, and a seek lands where it was asked.
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <vector>
#include <QTest>

#include "platform/audio/AudioFile.h"
#include "platform/audio/Playhead.h"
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
    QVERIFY(writeTone(path("tone.flac"), ToneKind::Flac, 440, 1.0, 0.5));
    QVERIFY(writeTone(path("mono48k.flac"), ToneKind::Flac, 440, 1.0, 0.5, 48000, 1));
    QVERIFY(writeTone(path("tone.ogg"), ToneKind::OggVorbis, 440, 1.0, 0.5));
    QVERIFY(writeTone(path("tone.opus"), ToneKind::Opus, 440, 1.0, 0.5, 48000));
    QVERIFY(writeTone(path("tone.m4a"), ToneKind::M4a, 440, 1.0, 0.5));
    QVERIFY(writeTone(path("mono48k.m4a"), ToneKind::M4a, 440, 1.0, 0.5, 48000, 1));
    // Named as something else: the content decides.
    QVERIFY(QFile::copy(path("tone.flac"), path("flac-named.wav")));
  }

  void opened_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::newRow("32-bit float") << "float32.wav" << 44100 << 2;
    QTest::newRow("64-bit float") << "float64.wav" << 44100 << 2;
    QTest::newRow("MPEG layer II in WAV") << "layer2.wav" << 44100 << 2;
    QTest::newRow("MPEG layer II in WAV, mono 48 kHz") << "layer2-mono48k.wav" << 48000 << 1;
    QTest::newRow("FLAC") << "tone.flac" << 44100 << 2;
    QTest::newRow("FLAC, mono 48 kHz") << "mono48k.flac" << 48000 << 1;
    QTest::newRow("FLAC named .wav") << "flac-named.wav" << 44100 << 2;
    QTest::newRow("Ogg Vorbis") << "tone.ogg" << 44100 << 2;
    QTest::newRow("Opus") << "tone.opus" << 48000 << 2;
    QTest::newRow("AAC in M4A") << "tone.m4a" << 44100 << 2;
    QTest::newRow("AAC in M4A, mono 48 kHz") << "mono48k.m4a" << 48000 << 1;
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

  // Reading from the middle, and from the start again (a loop), gives the
  // samples that are there: the tone's phase at that frame. The lag at
  // which the samples read match the tone best is looked for within half a
  // period of the tone either way.
  void seeksExactly_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("middle");  // the landing inside the file is checked too
    QTest::newRow("FLAC") << "tone.flac" << 44100 << 2 << true;
    QTest::newRow("FLAC, mono 48 kHz") << "mono48k.flac" << 48000 << 1 << true;
    QTest::newRow("Opus") << "tone.opus" << 48000 << 2 << true;
    QTest::newRow("AAC in M4A") << "tone.m4a" << 44100 << 2 << true;
    QTest::newRow("AAC in M4A, mono 48 kHz") << "mono48k.m4a" << 48000 << 1 << true;
    // libsndfile lands only near the asked frame inside a Vorbis stream.
    QTest::newRow("Ogg Vorbis") << "tone.ogg" << 44100 << 2 << false;
  }
  void seeksExactly() {
    QFETCH(QString, file);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(bool, middle);
    QString error;
    auto playhead = TMMAudioFile::openFile(path(file), error);
    QVERIFY2(playhead, qPrintable(error));
    sono::audio::Decoder& d = *playhead->decoder();
    std::vector<float> pcm(size_t(256 * channels));
    // A lossy coder's error stays well under a tenth of the amplitude; a
    // slip of a frame at 440 Hz shows as a bigger one.
    const auto landed = [&](std::int64_t at, double& error) {
      const auto worstAt = [&](int lag) {
        double worst = 0;
        for (int i = 0; i < 256; ++i) {
          const double want = 0.5 * std::sin(2 * M_PI * 440 * double(at + lag + i) / rate);
          worst = std::max(worst, std::abs(double(pcm[size_t(i * channels)]) - want));
        }
        return worst;
      };
      int best = 0;
      for (int lag = -rate / 880; lag <= rate / 880; ++lag)
        if (worstAt(lag) < worstAt(best)) best = lag;
      error = worstAt(best);
      return best;
    };
    double e = 0;
    // Past the start: a coder's first frame, whose samples fade in, is not
    // a fair comparison.
    const std::int64_t second = rate / 10;
    if (middle) {
      const std::int64_t at = rate / 2 + 123;
      QVERIFY(d.seek(at));
      QCOMPARE(d.read(pcm.data(), 256), std::int64_t(256));
      const int lag = landed(at, e);
      QVERIFY2(lag == 0 && e < 0.05, qPrintable(QStringLiteral("%1 frames off, error %2").arg(lag).arg(e)));
    }
    QVERIFY(d.rewind());
    std::vector<float> skip(size_t(second * channels));
    QCOMPARE(d.read(skip.data(), second), second);
    QCOMPARE(d.read(pcm.data(), 256), std::int64_t(256));
    const int lag = landed(second, e);
    QVERIFY2(lag == 0 && e < 0.05, qPrintable(QStringLiteral("after a rewind %1 frames off, error %2").arg(lag).arg(e)));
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
