// The engine's stream between presses and under load, on the real path
// (PortAudio → ALSA → the test sound server), recorded from the sink's
// monitor: with nothing sounding the stream stops and, after half a minute,
// leaves the sound server; the press that follows is heard whole, from its
// first frame; hundreds of voices at once never leave a voice without data;
// a stream whose device ran dry comes back with a larger buffer, once
// nothing sounds.
#include <time.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/DeviceStream.h"
#include "platform/audio/WaveOut.h"
#include "support/audio/MonitorRecorder.h"
#include "support/audio/TestDevices.h"
#include "support/audio/TestSoundServer.h"
#include "support/audio/TestVoice.h"
#include "support/audio/ToneAnalysis.h"
#include "support/audio/ToneFiles.h"

using namespace sono::test;

namespace {

// Set by a test: the next callback takes this long, as a callback thread
// held up by the machine would.
std::atomic<int> stallMs{0};

}  // namespace

extern "C" void sonoAudioCallbackProbe(int entering) {
  if (!entering) return;
  if (const int ms = stallMs.exchange(0, std::memory_order_relaxed); ms > 0) {
    const timespec pause{0, long(ms) * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

namespace {

constexpr double kBeepLevel = 0.4;
constexpr int kBeepMs = 300;

sono::audio::MixerFigures figuresOf(int device) {
  sono::audio::MixerFigures f;
  sono::audio::mixerFigures(device, f);
  return f;
}

}  // namespace

class TestAudioRest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  int device_ = -2;
  QString path(const QString& name) const { return dir_.filePath(name); }

  // One press of the beep, recorded; checks that it was heard whole: at its
  // level from its very first frames, and for as long as it lasts. (A gap a
  // loaded sound server slips in later on delays the rest; it loses nothing.)
  void pressIsHeardWhole() {
    // Nothing of an earlier test's voices still on its way out.
    QTRY_VERIFY_WITH_TIMEOUT(!figuresOf(device_).running, 5000);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    TestVoice v(device_);
    QVERIFY(v.play(path("beep.wav")));
    QTRY_COMPARE_WITH_TIMEOUT(v.stops, 1, 5000);
    const sono::audio::MixerFigures f = figuresOf(device_);
    QTest::qWait(50);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(0.01);
    QVERIFY2(first >= 0, "not heard");
    const QString figures = QStringLiteral("(device ran dry %1 times at a start, %2 in all; the voice %3; a gap of %4 ms)")
                                .arg(f.startUnderflows)
                                .arg(f.deviceUnderflows)
                                .arg(v.output->underruns())
                                .arg(a.longestGapMs(0.01));
    // A start cut or faded in would begin below the beep's level: four
    // whole cycles of it from the first sample heard.
    const double start = a.onsetLevel(1000, 0.05, 4);
    QVERIFY2(start > 0.9 * kBeepLevel, qPrintable(QStringLiteral("the start at %1 %2").arg(start).arg(figures)));
    const int sounding = a.soundingMs(0.01);
    QVERIFY2(std::abs(sounding - kBeepMs) <= 20,
             qPrintable(QStringLiteral("heard for %1 ms %2").arg(sounding).arg(figures)));
  }

 private slots:
  void initTestCase() {
    const QString problem = useTestSoundServer();
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    device_ = deviceNumberNamed(kDefaultSink);
    QVERIFY(device_ >= 0);
    QVERIFY(dir_.isValid());
    QVERIFY(writeTone(path("beep.wav"), ToneKind::Wav, 1000, kBeepMs / 1000.0, kBeepLevel));
    for (int k = 0; k < 256; ++k)
      QVERIFY(writeTone(path(QStringLiteral("v%1.wav").arg(k)), ToneKind::Wav, 200 + 15 * k, 1.0, 0.002, 48000, 2));
  }

  void streamStopsWhenNothingSounds() {
    pressIsHeardWhole();
    // The stream ends by itself once its buffer holds only silence …
    QTRY_VERIFY_WITH_TIMEOUT(!figuresOf(device_).running, 5000);
    // … and a press starts it again, heard from its first frame.
    const std::int64_t starts = figuresOf(device_).starts;
    pressIsHeardWhole();
    QVERIFY(figuresOf(device_).starts > starts);
  }

  void quietEngineLeavesTheSoundServer() {
    pressIsHeardWhole();
    // Half a minute without a sound: nothing of ours left in the server.
    QTRY_COMPARE_WITH_TIMEOUT(TestDevices::streamsOfThisProcess(), 0, 60000);
    // The first press after that is heard like any other.
    pressIsHeardWhole();
  }

  void manyVoicesNeverRunDry() {
    // 256 voices at a rate other than the device's, looping for two seconds:
    // every one stays in the mix and no voice's ring runs dry. (What the
    // device itself is short of on a loaded machine is for the benchmark to
    // print: it depends on the whole machine, not only on this program.)
    std::vector<std::unique_ptr<TestVoice>> voices;
    for (int k = 0; k < 256; ++k) {
      voices.push_back(std::make_unique<TestVoice>(device_));
      voices.back()->output->setLooping(true);
      QVERIFY(voices.back()->play(path(QStringLiteral("v%1.wav").arg(k))));
    }
    QTest::qWait(300);
    const sono::audio::MixerFigures before = figuresOf(device_);
    int underrunsBefore = 0;
    for (const auto& v : voices) underrunsBefore += v->output->underruns();
    QTest::qWait(2000);
    const sono::audio::MixerFigures after = figuresOf(device_);
    int underruns = -underrunsBefore;
    for (const auto& v : voices) underruns += v->output->underruns();
    QCOMPARE(after.voices, 256);
    QVERIFY(after.callbacks > before.callbacks);
    QCOMPARE(underruns, 0);
    for (const auto& v : voices) QVERIFY(v->output->isPlaying());
  }

  // Last: it leaves the engine one step up for the rest of the process.
  void runningDryGrowsTheBufferAfterTheRun() {
    pressIsHeardWhole();
    QTRY_VERIFY_WITH_TIMEOUT(!figuresOf(device_).running, 5000);
    const sono::audio::MixerFigures small = figuresOf(device_);
    const int step = small.latencyStep;  // one up already if the machine made the device run dry before
    if (step + 1 >= sono::audio::DeviceStream::kLatencyStepCount) QSKIP("the buffer is at its largest already");
    // A press, and a callback held up for longer than the whole buffer, and
    // than what the sound server may hold ahead of it.
    TestVoice v(device_);
    QVERIFY(v.play(path("beep.wav")));
    QTest::qWait(50);
    stallMs = 100;
    QTRY_VERIFY_WITH_TIMEOUT(figuresOf(device_).deviceUnderflows > small.deviceUnderflows, 5000);
    // Once its run has ended the mixer is open one step up, and a press is
    // heard whole on it.
    QTRY_COMPARE_WITH_TIMEOUT(figuresOf(device_).latencyStep, step + 1, 5000);
    QVERIFY(figuresOf(device_).outputLatency > small.outputLatency);
    pressIsHeardWhole();
    QCOMPARE(figuresOf(device_).latencyStep, step + 1);
  }

  void quietDeviceStepsDownAgain() {
    // The stream is a step up (the test before). Once its device has not
    // run dry for the time set (ten minutes on air), it goes one step down
    // between two runs, and a press is heard whole there.
    const int step = figuresOf(device_).latencyStep;
    if (step == 0) QSKIP("the buffer was not stepped up");
    QTRY_VERIFY_WITH_TIMEOUT(!figuresOf(device_).running, 5000);
    sono::audio::setLatencyStepDownAfterMs(1000);
    QTRY_COMPARE_WITH_TIMEOUT(figuresOf(device_).latencyStep, step - 1, 15000);
    sono::audio::setLatencyStepDownAfterMs(10 * 60 * 1000);
    const sono::audio::MixerFigures down = figuresOf(device_);
    pressIsHeardWhole();
    const sono::audio::MixerFigures after = figuresOf(device_);
    QVERIFY2(after.latencyStep == step - 1 || after.deviceUnderflows > down.deviceUnderflows,
             "the step changed without the device running dry");
  }
};

QTEST_GUILESS_MAIN(TestAudioRest)
#include "tst_audio_rest.moc"
