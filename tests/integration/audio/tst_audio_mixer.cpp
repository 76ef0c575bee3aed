// The mixing engine underneath the outputs, on the real path (PortAudio →
// ALSA → the test sound server), recorded from the sinks' monitors: fades
// heard at once whatever the buffer count, many voices on one stream, two
// devices, one stream for every voice of a device, files at other rates, the
// limiter, real-time feeders, a device that vanishes, a device plugged in.
#include <sched.h>
#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/PortAudioHost.h"
#include "platform/audio/WaveOut.h"
#include "support/audio/MonitorRecorder.h"
#include "support/audio/TestDevices.h"
#include "support/audio/TestSoundServer.h"
#include "support/audio/TestVoice.h"
#include "support/audio/ToneAnalysis.h"
#include "support/audio/ToneFiles.h"

using namespace sono::test;

namespace {

constexpr double kSound = 0.02;

using Voice = sono::test::TestVoice;

// The policy the feeder threads of this process run under.
QList<int> feederPolicies() {
  QList<int> policies;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "sono-feeder")
      policies << (sched_getscheduler(tid.toInt()) & ~SCHED_RESET_ON_FORK);
  }
  return policies;
}

QStringList audioLog;
QtMessageHandler defaultHandler = nullptr;

void keepAudioLog(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (QByteArray(context.category) == "sono.audio") audioLog << text;
  if (defaultHandler) defaultHandler(type, context, text);
}

// Where a linear fade of a steady tone begins (its ramp extended back to
// the steady level from where it last stays under 90 % and 50 %) and where
// it is silent (−60 dB), in ms of the recording. The steady level is the
// median of the windows over [fromMs, toMs), and the crossings are found
// from the end: a window the sound server spoiled before the fade (a dip
// on a machine without real-time priority) moves neither.
struct FadeMoments {
  int startMs = -1;
  int silentMs = -1;
};
FadeMoments fadeMoments(const ToneAnalysis& a, int steadyFromMs, int steadyToMs) {
  const auto& w = a.windows();
  const size_t from = size_t(steadyFromMs / ToneAnalysis::kWindowMs);
  const size_t to = std::min(w.size(), size_t(steadyToMs / ToneAnalysis::kWindowMs));
  FadeMoments m;
  if (to <= from) return m;
  std::vector<double> steadyPart(w.begin() + long(from), w.begin() + long(to));
  std::nth_element(steadyPart.begin(), steadyPart.begin() + long(steadyPart.size() / 2), steadyPart.end());
  const double steady = steadyPart[steadyPart.size() / 2];
  int i90 = -1, i50 = -1;
  for (size_t i = w.size(); i-- > from;) {
    if (i50 < 0 && w[i] >= 0.5 * steady) i50 = int(i) + 1;
    if (w[i] >= 0.9 * steady) {
      i90 = int(i) + 1;
      break;
    }
  }
  if (i90 < 0 || i50 <= i90 || size_t(i50) >= w.size()) return m;
  // Window i holds the level of its middle; the ramp is straight.
  const double t90 = (i90 + 0.5) * ToneAnalysis::kWindowMs, t50 = (i50 + 0.5) * ToneAnalysis::kWindowMs;
  const double level90 = w[size_t(i90)] / steady, level50 = w[size_t(i50)] / steady;
  const double slope = (level90 - level50) / (t50 - t90);
  if (slope <= 0) return m;
  m.startMs = int(t90 - (1.0 - level90) / slope);
  m.silentMs = a.lastSoundMs(steady * 0.001) + ToneAnalysis::kWindowMs;
  return m;
}

bool realtimeAllowed() {
  sched_param p{};
  p.sched_priority = 5;  // the feeders' own
  // Probing on a thread of our own: root without the capability is refused too.
  std::atomic<bool> ok{false};
  std::thread([&] { ok = sched_setscheduler(0, SCHED_RR, &p) == 0; }).join();
  return ok;
}

}  // namespace

class TestAudioMixer : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  TestDevices devices_;
  int deviceA_ = -2, deviceB_ = -2;
  QString path(const QString& name) const { return dir_.filePath(name); }
  QList<QtMsgType> logged_;
  QStringList messages_;

 private slots:
  void initTestCase() {
    // What the engine logs, from the first voice on.
    defaultHandler = qInstallMessageHandler(keepAudioLog);
    const QString problem = useTestSoundServer();
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    const QString more = devices_.setUp();
    if (!more.isEmpty()) QFAIL(qPrintable(more));
    deviceA_ = deviceNumberNamed(kDefaultSink);
    deviceB_ = deviceNumberNamed(kSecondSink);
    QVERIFY(deviceA_ >= 0 && deviceB_ >= 0);
    QVERIFY2(deviceNumberNamed(kVanishingDevice) >= 0, "the second server's device is not listed");
    QVERIFY(dir_.isValid());
    QVERIFY(writeTone(path("long440.wav"), ToneKind::Wav, 440, 4.0));
    QVERIFY(writeTone(path("a440.wav"), ToneKind::Wav, 440, 1.5, 0.4));
    QVERIFY(writeTone(path("e660.mp3"), ToneKind::Mp3Cbr, 660, 1.5, 0.4));
    QVERIFY(writeTone(path("a440-22k.wav"), ToneKind::Wav, 440, 1.5, 0.4, 22050, 1));
    QVERIFY(writeTone(path("e660-48k.wav"), ToneKind::Wav, 660, 1.5, 0.4, 48000, 2));
    QVERIFY(writeTone(path("loud440.wav"), ToneKind::Wav, 440, 1.0, 0.9));
    for (int k = 0; k < 100; ++k)
      QVERIFY(writeTone(path(QStringLiteral("t%1.wav").arg(k)), ToneKind::Wav, 400 + 30 * k, 2.0, 0.004));
  }

  void fadeIsHeardOnePeriodAfterThePress_data() {
    QTest::addColumn<int>("buffers");
    QTest::newRow("10 buffers") << 10;
    QTest::newRow("100 buffers") << 100;
    QTest::newRow("200 buffers") << 200;
  }
  void fadeIsHeardOnePeriodAfterThePress() {
    // The start is the reference: the fade asked for one second after it
    // must be heard one second after the sound began, plus at most one
    // period, and silence (−60 dB) 500 ms later, whatever is queued.
    QFETCH(int, buffers);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    Voice v(deviceA_, buffers);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(v.play(path("long440.wav")));
    QTest::qWait(1000);
    const qint64 pressMs = clock.elapsed();
    v.reader->fadeOut(500);
    QTRY_COMPARE_WITH_TIMEOUT(v.stops, 1, 5000);
    QTest::qWait(100);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(kSound);
    QVERIFY(first >= 0);
    const int heardPress = first + int(pressMs);
    sono::audio::MixerFigures fig;
    QVERIFY(sono::audio::mixerFigures(deviceA_, fig));
    const int periodMs = (fig.periodFrames * 1000 + fig.sampleRate - 1) / fig.sampleRate;
    // The recording's 10 ms windows (one at each end) and the scheduling of
    // this thread blur each moment by some milliseconds.
    constexpr int kSlack = 40;
    const FadeMoments fade = fadeMoments(a, first + 100, first + 900);
    QVERIFY2(fade.startMs >= 0, "no fade");
    // Silence the sound server slipped in (it ran the stream dry: a machine
    // without real-time priority) moved what followed it later; the engine
    // is judged on when it sent the fade, so that time comes off.
    const int slippedBefore = a.slippedMs(first, fade.startMs);
    const int slippedDuring = a.slippedMs(fade.startMs, fade.silentMs);
    const QString figures = QStringLiteral(" (period %1 ms; the server slipped in %2 ms of silence before the fade, %3 ms during it)")
                                .arg(periodMs)
                                .arg(slippedBefore)
                                .arg(slippedDuring);
    const int fadeLate = fade.startMs - slippedBefore - heardPress;
    QVERIFY2(fadeLate <= periodMs + kSlack, qPrintable(QStringLiteral("fade heard %1 ms after the press").arg(fadeLate) + figures));
    const int fadeLength = fade.silentMs - slippedDuring - fade.startMs;
    QVERIFY2(fadeLength <= 500 + kSlack, qPrintable(QStringLiteral("silent %1 ms after the fade began").arg(fadeLength) + figures));
    QVERIFY2(fadeLength >= 400, qPrintable(QStringLiteral("the fade was cut short: %1 ms").arg(fadeLength) + figures));
  }

  void hundredVoicesSoundTogether() {
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    std::vector<std::unique_ptr<Voice>> voices;
    for (int k = 0; k < 100; ++k) {
      voices.push_back(std::make_unique<Voice>(deviceA_));
      QVERIFY(voices.back()->play(path(QStringLiteral("t%1.wav").arg(k))));
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(voices.begin(), voices.end(), [](const auto& v) { return v->stops == 1; }),
                             10000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(0.001);
    QVERIFY(first >= 0);
    // In one stretch of the recording every tone is there, at its level.
    for (int k = 0; k < 100; ++k) {
      const double level = a.steadyLevel(400 + 30 * k, first + 300, first + 1300);
      QVERIFY2(level > 0.003 && level < 0.005, qPrintable(QStringLiteral("tone %1: %2").arg(k).arg(level)));
    }
    QVERIFY(a.toneLevel(415, first + 300, first + 1300) < 0.001);  // and nothing between them
  }

  void twoDevicesAtOnce() {
    MonitorRecorder recA(kDefaultSink), recB(kSecondSink);
    QVERIFY(recA.start());
    QVERIFY(recB.start());
    Voice a(deviceA_), b(deviceB_);
    QVERIFY(a.play(path("a440.wav")));
    QVERIFY(b.play(path("e660.mp3")));
    QTRY_VERIFY_WITH_TIMEOUT(a.stops == 1 && b.stops == 1, 5000);
    const ToneAnalysis ha(recA.stop(), MonitorRecorder::kRate), hb(recB.stop(), MonitorRecorder::kRate);
    const int fa = ha.firstSoundMs(kSound), fb = hb.firstSoundMs(kSound);
    QVERIFY(fa >= 0 && fb >= 0);
    // Each tone at its level on its own device (50 ms blocks: a slip the
    // sound server makes spoils less), and not on the other.
    const double a440 = ha.steadyLevel(440, fa + 200, fa + 1200, 50);
    const double b660 = hb.steadyLevel(660, fb + 200, fb + 1200, 50);
    const QString heard = QStringLiteral("440 Hz at %1 on the first (%2 ms slipped in), 660 Hz at %3 on the second (%4 ms)")
                              .arg(a440)
                              .arg(ha.slippedMs(fa, fa + 1200))
                              .arg(b660)
                              .arg(hb.slippedMs(fb, fb + 1200));
    QVERIFY2(a440 > 0.35, qPrintable(heard));
    QVERIFY2(b660 > 0.35, qPrintable(heard));
    QVERIFY(ha.toneLevel(660, fa + 200, fa + 1200) < 0.01);
    QVERIFY(hb.toneLevel(440, fb + 200, fb + 1200) < 0.01);
    sono::audio::MixerFigures fig;
    QVERIFY(sono::audio::mixerFigures(deviceA_, fig));
    QVERIFY(sono::audio::mixerFigures(deviceB_, fig));
  }

  void otherRatesKeepTheirPitch() {
    // 22.05 kHz mono and 48 kHz stereo, mixed together at the device's rate.
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    Voice low(deviceA_), high(deviceA_);
    QVERIFY(low.play(path("a440-22k.wav")));
    QVERIFY(high.play(path("e660-48k.wav")));
    QTRY_VERIFY_WITH_TIMEOUT(low.stops == 1 && high.stops == 1, 5000);
    sono::audio::MixerFigures fig;
    QVERIFY(sono::audio::mixerFigures(deviceA_, fig));
    QCOMPARE(fig.sampleRate, 44100);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(kSound);
    QVERIFY(first >= 0);
    const int from = first + 200, to = first + 1200;
    QVERIFY2(a.steadyLevel(440, from, to) > 0.35, qPrintable(QString::number(a.steadyLevel(440, from, to))));
    QVERIFY2(a.steadyLevel(660, from, to) > 0.35, qPrintable(QString::number(a.steadyLevel(660, from, to))));
    // Played at the wrong rate they would be here instead.
    for (double wrong : {220.0, 880.0, 440 * 48000.0 / 44100, 660 * 44100.0 / 48000})
      QVERIFY2(a.toneLevel(wrong, from, to) < 0.02, qPrintable(QString::number(wrong)));
  }

  void oneStreamCarriesEveryVoice() {
    // However many voices sound, the device sees one stream: a device that
    // takes a single stream, or a server with a limit on streams, still
    // lets every button sound.
    const int before = TestDevices::streamsOn(kSecondSink);
    QVERIFY(before >= 0);
    MonitorRecorder rec(kSecondSink);
    QVERIFY(rec.start());
    std::vector<std::unique_ptr<Voice>> voices;
    voices.push_back(std::make_unique<Voice>(deviceB_));
    QVERIFY(voices.back()->play(path("a440.wav")));
    QTest::qWait(300);
    for (int i = 0; i < 40; ++i) {
      voices.push_back(std::make_unique<Voice>(deviceB_));
      QVERIFY(voices.back()->play(path(QStringLiteral("t%1.wav").arg(i))));
    }
    voices.push_back(std::make_unique<Voice>(deviceB_));
    QVERIFY(voices.back()->play(path("e660.mp3")));
    // The mixer's stream (kept from the earlier tests, or opened now), and
    // the recorder's own is on the monitor, not the sink.
    const int during = TestDevices::streamsOn(kSecondSink);
    QVERIFY2(during - before <= 1, qPrintable(QStringLiteral("%1 streams more").arg(during - before)));
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(voices.begin(), voices.end(), [](const auto& v) { return v->stops == 1; }),
                             10000);
    const ToneAnalysis an(rec.stop(), MonitorRecorder::kRate);
    const int first = an.firstSoundMs(kSound);
    QVERIFY(first >= 0);
    // Overlapping: the first and the last sound in the same stretch.
    QVERIFY(an.steadyLevel(440, first + 400, first + 1400) > 0.35);
    QVERIFY(an.steadyLevel(660, first + 400, first + 1400) > 0.35);
  }

  void loudVoicesAreLimitedNotWrapped() {
    // Four voices at 90 % in phase sum to 3.6 times full scale.
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    std::vector<std::unique_ptr<Voice>> voices;
    for (int i = 0; i < 4; ++i) voices.push_back(std::make_unique<Voice>(deviceA_));
    for (auto& v : voices) v->reader->setFileName(path("loud440.wav"));
    for (auto& v : voices) v->output->start();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(voices.begin(), voices.end(), [](const auto& v) { return v->stops == 1; }),
                             5000);
    const std::vector<std::int16_t> samples = rec.stop();
    const ToneAnalysis a(samples, MonitorRecorder::kRate);
    const int first = a.firstSoundMs(kSound);
    QVERIFY(first >= 0);
    const double level = a.steadyLevel(440, first + 200, first + 800);
    QVERIFY2(level > 0.8 && level <= 1.02, qPrintable(QString::number(level)));
    // Wrapped or clipped, the sine would grow strong odd harmonics.
    QVERIFY2(a.toneLevel(1320, first + 200, first + 800) < 0.02,
             qPrintable(QString::number(a.toneLevel(1320, first + 200, first + 800))));
  }

  void readerClosedWhilePlayingEndsWithoutNotification() {
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    Voice v(deviceA_);
    QVERIFY(v.play(path("long440.wav")));
    QTRY_VERIFY(v.reader->position() >= 300);
    v.reader->setFileName(QString());
    QVERIFY(!v.output->isPlaying());
    QTest::qWait(500);
    QCOMPARE(v.stops, 0);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    const int first = a.firstSoundMs(kSound), last = a.lastSoundMs(kSound);
    QVERIFY(first >= 0);
    QVERIFY2(last - first < 1000, qPrintable(QString::number(last - first)));
  }

  void feedersRunRealtimeWhereGranted() {
    const bool allowed = realtimeAllowed();
    std::vector<std::unique_ptr<Voice>> voices;
    for (int i = 0; i < 3; ++i) {
      voices.push_back(std::make_unique<Voice>(deviceA_));
      QVERIFY(voices.back()->play(path("long440.wav")));
    }
    QTest::qWait(300);
    const QList<int> policies = feederPolicies();
    voices.clear();
    QCOMPARE(policies.size(), 3);
    const QString log = audioLog.join(QLatin1Char('\n'));
    if (allowed) {
      for (int p : policies) QCOMPARE(p, SCHED_RR);
      QVERIFY(log.isEmpty());
    } else {
      // Without the right, ordinary threads, and one line that says so,
      // however many voices have started by now.
      for (int p : policies) QCOMPARE(p, SCHED_OTHER);
      QCOMPARE(log.count("No real-time scheduling granted"), 1);
    }
  }

  void vanishingDeviceEndsItsVoices() {
    const int gone = deviceNumberNamed(kVanishingDevice);
    QVERIFY(gone >= 0);
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    Voice lost(gone), kept(deviceA_);
    QVERIFY(lost.play(path("long440.wav")));
    QVERIFY(kept.play(path("long440.wav")));
    QTest::qWait(500);
    devices_.killVanishingServer();
    QTRY_COMPARE_WITH_TIMEOUT(lost.stops, 1, 5000);
    QVERIFY(!lost.output->isPlaying());
    QVERIFY(kept.output->isPlaying());  // the other device goes on
    QCOMPARE(kept.stops, 0);
    // A further start on it fails, silently.
    Voice again(gone);
    QVERIFY(!again.play(path("a440.wav")));
    QTRY_COMPARE_WITH_TIMEOUT(kept.stops, 1, 6000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    QVERIFY(a.firstSoundMs(kSound) >= 0);
  }

  void deviceListIsReadAgain() {
    QVERIFY(devices_.addDevice(QStringLiteral("sono_late")));
    auto named = [](const std::vector<sono::audio::OutputDevice>& list, const QString& name) {
      return std::any_of(list.begin(), list.end(), [&](const auto& d) { return d.name == name; });
    };
    {
      // While a voice sounds, the list stays as it was (reading it again
      // would cut the sound).
      Voice v(deviceA_);
      QVERIFY(v.play(path("a440.wav")));
      const auto list = sono::audio::rescanOutputDevices();
      QCOMPARE(list.front().id, -1);
      QVERIFY(!named(list, QStringLiteral("sono_late")));
      QVERIFY(v.output->isPlaying());
      QTRY_COMPARE_WITH_TIMEOUT(v.stops, 1, 5000);
    }
    QTest::qWait(200);
    const auto list = sono::audio::rescanOutputDevices();
    QCOMPARE(list.front().id, -1);
    QVERIFY(!list.front().name.isEmpty());
    QVERIFY(named(list, QStringLiteral("sono_late")));
    QVERIFY(!named(list, QString(kVanishingDevice)));  // its server is gone
    for (size_t i = 1; i < list.size(); ++i) QCOMPARE(list[i].id, int(i) - 1);
    // And what it lists plays.
    Voice v(deviceNumberNamed(QStringLiteral("sono_late")));
    MonitorRecorder rec(kDefaultSink);
    QVERIFY(rec.start());
    QVERIFY(v.play(path("a440.wav")));
    QTRY_COMPARE_WITH_TIMEOUT(v.stops, 1, 5000);
    const ToneAnalysis a(rec.stop(), MonitorRecorder::kRate);
    QVERIFY(a.firstSoundMs(kSound) >= 0);
  }
};

QTEST_GUILESS_MAIN(TestAudioMixer)
#include "tst_audio_mixer.moc"
