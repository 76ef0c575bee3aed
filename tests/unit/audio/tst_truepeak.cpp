// The true-peak meter against libebur128's own (the reference the loudness
// figures were first taken with), on signals whose peak falls between
// samples, at the sample rates stations have, fed whole and in ragged
// pieces.
#include <ebur128.h>

#include <QTest>
#include <cmath>
#include <random>
#include <vector>

#include "platform/audio/TruePeakMeter.h"

using sono::audio::TruePeakMeter;

namespace {

double dB(double linear) { return 20.0 * std::log10(linear); }

double reference(const std::vector<float>& pcm, int channels, int rate) {
  ebur128_state* s = ebur128_init(unsigned(channels), static_cast<unsigned long>(rate), EBUR128_MODE_TRUE_PEAK);
  ebur128_add_frames_float(s, pcm.data(), pcm.size() / std::size_t(channels));
  double peak = 0.0;
  for (int c = 0; c < channels; ++c) {
    double p = 0.0;
    ebur128_true_peak(s, unsigned(c), &p);
    peak = std::max(peak, p);
  }
  ebur128_destroy(&s);
  return peak;
}

double measured(const std::vector<float>& pcm, int channels, int rate, int piece) {
  TruePeakMeter m(channels, rate);
  const std::int64_t frames = std::int64_t(pcm.size()) / channels;
  for (std::int64_t at = 0; at < frames; at += piece)
    m.add(pcm.data() + at * channels, std::min<std::int64_t>(piece, frames - at));
  return m.finish();
}

enum class Signal { QuarterRateSine, Sine1k, Noise, HighSine, Edge };

std::vector<float> make(Signal kind, int channels, int rate, double seconds) {
  const std::size_t frames = std::size_t(rate * seconds);
  std::vector<float> pcm(frames * std::size_t(channels), 0.0f);
  std::mt19937 random(7);
  std::normal_distribution<float> gauss(0.0f, 0.25f);
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      float v = 0.0f;
      switch (kind) {
        // A quarter of the rate, 45° off: every sample at 0.707, the wave at 1.
        case Signal::QuarterRateSine: v = float(std::sin(M_PI / 2 * double(i) + M_PI / 4)); break;
        case Signal::Sine1k: v = float(0.5 * std::sin(2 * M_PI * 1000.0 * double(i) / rate)); break;
        case Signal::Noise: v = std::clamp(gauss(random), -1.0f, 1.0f); break;
        case Signal::HighSine: v = float(0.8 * std::sin(2 * M_PI * 17000.0 * double(i) / rate + 0.3)); break;
        // Silence, then two samples at 0.7 at the very end: the peak (0.89)
        // sits between the last samples of the file.
        case Signal::Edge: v = i + 2 >= frames ? 0.7f : 0.0f; break;
      }
      pcm[i * std::size_t(channels) + std::size_t(c)] = v;
    }
  return pcm;
}

}  // namespace

class TestTruePeak : public QObject {
  Q_OBJECT
 private slots:
  void matchesTheReference_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("expectedDb");  // NAN: only against the reference
    QTest::addColumn<double>("toleranceDb");
    QTest::addColumn<bool>("againstReference");
    QTest::newRow("quarter-rate sine 44.1k stereo") << int(Signal::QuarterRateSine) << 2 << 44100 << 0.0 << 0.2 << true;
    QTest::newRow("quarter-rate sine 48k mono") << int(Signal::QuarterRateSine) << 1 << 48000 << 0.0 << 0.2 << true;
    QTest::newRow("1 kHz at half scale 48k") << int(Signal::Sine1k) << 2 << 48000 << dB(0.5) << 0.05 << true;
    QTest::newRow("noise 44.1k stereo") << int(Signal::Noise) << 2 << 44100 << double(NAN) << 0.3 << true;
    QTest::newRow("17 kHz 44.1k") << int(Signal::HighSine) << 1 << 44100 << dB(0.8) << 0.3 << true;
    QTest::newRow("17 kHz 96k (twice)") << int(Signal::HighSine) << 2 << 96000 << dB(0.8) << 0.3 << true;
    QTest::newRow("noise 192k (the samples)") << int(Signal::Noise) << 1 << 192000 << double(NAN) << 0.01 << true;
    // The library stops short of the last few samples (it never lets its
    // interpolator run out): there the meter goes by the ideal wave alone.
    QTest::newRow("peak between the last samples") << int(Signal::Edge) << 2 << 48000 << dB(0.89) << 0.3 << false;
  }
  void matchesTheReference() {
    QFETCH(int, kind);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(double, expectedDb);
    QFETCH(double, toleranceDb);
    QFETCH(bool, againstReference);
    const std::vector<float> pcm = make(Signal(kind), channels, rate, 1.0);
    const double whole = measured(pcm, channels, rate, 1 << 20);
    const double ref = reference(pcm, channels, rate);
    if (againstReference)
      QVERIFY2(std::abs(dB(whole) - dB(ref)) <= toleranceDb,
               qPrintable(QStringLiteral("%1 dBTP, the reference %2").arg(dB(whole)).arg(dB(ref))));
    if (!std::isnan(expectedDb))
      QVERIFY2(std::abs(dB(whole) - expectedDb) <= toleranceDb,
               qPrintable(QStringLiteral("%1 dBTP, expected %2").arg(dB(whole)).arg(expectedDb)));
    // Pieces of any size, across the meter's own blocks, give the same peak.
    for (int piece : {1, 7, 2047, 2049, 4096})
      QCOMPARE(float(measured(pcm, channels, rate, piece)), float(whole));
  }

  void silenceHasNoPeak() {
    TruePeakMeter m(2, 44100);
    const std::vector<float> zeros(2 * 1000, 0.0f);
    m.add(zeros.data(), 1000);
    QCOMPARE(m.finish(), 0.0);
  }
};

QTEST_APPLESS_MAIN(TestTruePeak)
#include "tst_truepeak.moc"
