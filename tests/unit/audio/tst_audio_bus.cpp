// The mix bus without a device: voices fed by an in-memory decoder are
// mixed period by period, and what comes out is compared with golden
// buffers kept in tests/golden (raw little-endian float32, interleaved
// stereo at 48 kHz). On a mismatch the output is written as
// <name>.actual beside this test's executable, and the failure says where.
// To regenerate the goldens on purpose (after a deliberate change of the
// sound), run the test with SONO_REGENERATE_GOLDEN=1 and commit the files.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/MixBus.h"
#include "support/audio/MemoryDecoder.h"

using namespace sono::audio;
using sono::test::MemoryDecoder;

namespace {

constexpr MixFormat kMix{48000, 2};
constexpr unsigned long kPeriod = 128;
constexpr std::int64_t kPeriodNs = std::int64_t(kPeriod) * 1000000000 / kMix.sampleRate;
// How far a sample may stray from its golden: far below anything heard,
// far above the rounding of another build of the resampler.
constexpr float kTolerance = 1e-4f;

enum class Action { None, Fade, Stop };

struct Mixed {
  std::vector<float> out;
  std::vector<std::shared_ptr<Voice>> voices;
  int endedAtPeriod = -1;  // the period in which the last voice left the mix
};

std::shared_ptr<Voice> makeVoice(int rate, int channels, double hz, double amplitude, std::int64_t frames,
                                 bool looping, std::size_t ringFrames) {
  const PcmFormat format{rate, channels};
  auto decoder = std::make_shared<MemoryDecoder>(format, MemoryDecoder::sine(format, hz, amplitude, frames));
  auto voice = std::make_shared<Voice>(decoder, kMix, ringFrames, looping);
  if (!voice->init()) return nullptr;
  // The whole stretch the test mixes is decoded ahead, so no feeder is
  // needed and every run mixes the same frames.
  voice->prime(ringFrames);
  return voice;
}

QString goldenPath(const QString& name) { return QStringLiteral(SONO_GOLDEN_DIR "/%1.f32").arg(name); }

QByteArray bytesOf(const std::vector<float>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size() * sizeof(float)));
}

}  // namespace

class TestAudioBus : public QObject {
  Q_OBJECT
 private slots:
  void mixMatchesGolden_data() {
    QTest::addColumn<int>("fileRate");
    QTest::addColumn<int>("fileChannels");
    QTest::addColumn<double>("hz");  // voice i plays hz + 10·i
    QTest::addColumn<int>("fileFrames");
    QTest::addColumn<int>("voices");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("gain");
    QTest::addColumn<bool>("looping");
    QTest::addColumn<int>("actionPeriod");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("fadeMs");
    QTest::addColumn<int>("periods");
    QTest::addColumn<double>("maxStep");  // largest sample-to-sample jump allowed (0: not checked)

    // A 1 kHz sine at 0.5 moves at most 0.065 from one frame to the next at
    // 48 kHz (a stop's 64-frame ramp adds 0.008): a jump beyond is a click.
    QTest::newRow("fade") << 48000 << 2 << 1000.0 << 48000 << 1 << 0.5 << 1.0 << false << 4 << int(Action::Fade)
                          << 20 << 16 << 0.07;
    QTest::newRow("stop") << 48000 << 2 << 1000.0 << 48000 << 1 << 0.5 << 1.0 << false << 4 << int(Action::Stop)
                          << 0 << 8 << 0.08;
    // Ten whole cycles: the file ends where it begins, so a seam the mix
    // got right is inaudible.
    QTest::newRow("loop-seam") << 48000 << 2 << 1000.0 << 480 << 1 << 0.5 << 1.0 << true << -1 << int(Action::None)
                               << 0 << 12 << 0.07;
    QTest::newRow("limiter-64-voices") << 48000 << 2 << 440.0 << 48000 << 64 << 0.5 << 1.0 << false << -1
                                       << int(Action::None) << 0 << 16 << 0.0;
    // The resampler rings a little where the sine sets in (0.075 once).
    QTest::newRow("resample-22050") << 22050 << 1 << 1000.0 << 22050 << 1 << 0.5 << 1.0 << false << -1
                                    << int(Action::None) << 0 << 16 << 0.08;
    QTest::newRow("resample-96000") << 96000 << 2 << 1000.0 << 96000 << 1 << 0.5 << 1.0 << false << -1
                                    << int(Action::None) << 0 << 16 << 0.07;
    QTest::newRow("gain") << 48000 << 2 << 1000.0 << 48000 << 1 << 0.5 << 0.25 << false << -1 << int(Action::None)
                          << 0 << 8 << 0.02;
  }
  void mixMatchesGolden() {
    QFETCH(int, fileRate);
    QFETCH(int, fileChannels);
    QFETCH(double, hz);
    QFETCH(int, fileFrames);
    QFETCH(int, voices);
    QFETCH(double, amplitude);
    QFETCH(double, gain);
    QFETCH(bool, looping);
    QFETCH(int, actionPeriod);
    QFETCH(int, action);
    QFETCH(int, fadeMs);
    QFETCH(int, periods);
    QFETCH(double, maxStep);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    MixBus bus(kMix);
    bus.setTailPeriods(2);
    const std::size_t ringFrames = std::size_t(periods) * kPeriod + 1024;
    Mixed m;
    for (int i = 0; i < voices; ++i) {
      auto v = makeVoice(fileRate, fileChannels, hz + 10.0 * i, amplitude, fileFrames, looping, ringFrames);
      QVERIFY(v);
      v->setGain(float(gain));
      m.voices.push_back(v);
      if (bus.submit(v.get())) bus.beginRun();
    }
    std::vector<float> period(kPeriod * std::size_t(kMix.channels));
    for (int p = 0; p < periods; ++p) {
      if (p == actionPeriod) {
        for (const auto& v : m.voices) {
          if (Action(action) == Action::Fade) v->requestFade(fadeMs);
          if (Action(action) == Action::Stop) v->requestStop();
        }
      }
      const MixStep step = bus.process(period.data(), kPeriod, {p * kPeriodNs, p * kPeriodNs + 5000000});
      if (step.retired && bus.voices() == 0 && m.endedAtPeriod < 0) m.endedAtPeriod = p;
      m.out.insert(m.out.end(), period.begin(), period.end());
    }

    // What any mix must be, golden or not.
    float peak = 0.0f, jump = 0.0f;
    for (std::size_t i = 0; i < m.out.size(); ++i) {
      QVERIFY2(std::isfinite(m.out[i]), "not a number in the mix");
      peak = std::max(peak, std::fabs(m.out[i]));
      if (i >= std::size_t(kMix.channels))
        jump = std::max(jump, std::fabs(m.out[i] - m.out[i - std::size_t(kMix.channels)]));
    }
    QVERIFY2(peak <= 1.0f, qPrintable(QStringLiteral("peak %1 beyond full scale").arg(peak)));
    if (maxStep > 0)
      QVERIFY2(jump <= float(maxStep), qPrintable(QStringLiteral("a jump of %1 from one frame to the next").arg(jump)));
    if (Action(action) != Action::None) {
      // Faded or stopped: gone within the fade (or the short stop ramp), and
      // silent after.
      QVERIFY(m.endedAtPeriod >= actionPeriod);
      const int within = Action(action) == Action::Fade ? fadeMs * kMix.sampleRate / 1000 : 64;
      QVERIFY2(std::int64_t(m.endedAtPeriod - actionPeriod) * std::int64_t(kPeriod) <= within,
               qPrintable(QStringLiteral("ended in period %1").arg(m.endedAtPeriod)));
      for (std::size_t i = std::size_t(m.endedAtPeriod + 1) * kPeriod * 2; i < m.out.size(); ++i)
        QCOMPARE(m.out[i], 0.0f);
      for (const auto& v : m.voices)
        QCOMPARE(v->end(), Action(action) == Action::Fade ? VoiceEnd::Finished : VoiceEnd::Stopped);
    } else {
      QCOMPARE(m.endedAtPeriod, -1);  // still sounding
    }

    if (qEnvironmentVariableIntValue("SONO_REGENERATE_GOLDEN") == 1) {
      QFile f(goldenPath(name));
      QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(f.fileName()));
      f.write(bytesOf(m.out));
      qInfo("wrote %s", qPrintable(f.fileName()));
      return;
    }
    QFile golden(goldenPath(name));
    QVERIFY2(golden.open(QIODevice::ReadOnly),
             qPrintable(QStringLiteral("no golden %1 (SONO_REGENERATE_GOLDEN=1 writes it)").arg(golden.fileName())));
    const QByteArray want = golden.readAll();
    QString mismatch;
    if (want.size() != qsizetype(m.out.size() * sizeof(float))) {
      mismatch = QStringLiteral("%1 samples, the golden has %2").arg(m.out.size()).arg(want.size() / 4);
    } else {
      const auto* w = reinterpret_cast<const float*>(want.constData());
      for (std::size_t i = 0; i < m.out.size() && mismatch.isEmpty(); ++i)
        if (!(std::fabs(w[i] - m.out[i]) <= kTolerance))
          mismatch = QStringLiteral("frame %1 channel %2: %3, the golden has %4")
                         .arg(i / 2)
                         .arg(i % 2)
                         .arg(double(m.out[i]))
                         .arg(double(w[i]));
    }
    if (!mismatch.isEmpty()) {
      const QString actual = QDir(QCoreApplication::applicationDirPath()).filePath(name + QStringLiteral(".actual"));
      QFile f(actual);
      if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytesOf(m.out));
      QFAIL(qPrintable(QStringLiteral("%1 differs from %2 at %3; what was mixed is in %4")
                           .arg(name, golden.fileName(), mismatch, actual)));
    }
  }

  // A run ends once the last voice has gone and the tail has been mixed; a
  // voice handed over then asks for a new run, one handed over while it
  // runs does not; what the bus still holds when it is shut comes back.
  void runEndsAndStartsAgain() {
    MixBus bus(kMix);
    const int tail = 3;
    bus.setTailPeriods(tail);
    auto first = makeVoice(48000, 2, 1000.0, 0.5, 200, false, 4096);
    QVERIFY(bus.submit(first.get()));
    bus.beginRun();
    QVERIFY(bus.running());
    std::vector<float> period(kPeriod * 2);
    QVERIFY(!bus.process(period.data(), kPeriod, {}).retired);
    const MixStep gone = bus.process(period.data(), kPeriod, {});
    QVERIFY(gone.retired && !gone.end);
    QCOMPARE(bus.takeRetired(), first.get());
    QCOMPARE(first->end(), VoiceEnd::Finished);
    for (int quiet = 1; quiet <= tail; ++quiet) QVERIFY(!bus.process(period.data(), kPeriod, {}).end);
    QVERIFY(bus.process(period.data(), kPeriod, {}).end);
    QVERIFY(!bus.running());
    QVERIFY(bus.endedForWantOfVoices());

    auto second = makeVoice(48000, 2, 1000.0, 0.5, 48000, false, 4096);
    QVERIFY(bus.submit(second.get()));  // claims the ended run
    QVERIFY(bus.endedForWantOfVoices());
    bus.beginRun();
    QVERIFY(bus.running());
    auto third = makeVoice(48000, 2, 500.0, 0.5, 48000, false, 4096);
    QVERIFY(!bus.submit(third.get()));  // joins the run
    QVERIFY(!bus.process(period.data(), kPeriod, {}).end);
    QCOMPARE(bus.voices(), 2);
    auto fourth = makeVoice(48000, 2, 250.0, 0.5, 48000, false, 4096);
    QVERIFY(!bus.submit(fourth.get()));

    int handed = 0;
    for (Voice* v = bus.releaseAll(VoiceEnd::DeviceLost); v; v = v->queueNext) {
      QCOMPARE(v->end(), VoiceEnd::DeviceLost);
      ++handed;
    }
    QCOMPARE(handed, 3);  // the two mixed and the one still on its way in
    QVERIFY(!bus.running());
    QVERIFY(!bus.endedForWantOfVoices());
  }
};

QTEST_GUILESS_MAIN(TestAudioBus)
#include "tst_audio_bus.moc"
