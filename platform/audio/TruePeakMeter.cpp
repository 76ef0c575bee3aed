#include "platform/audio/TruePeakMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sono::audio {

namespace {

constexpr int kBlock = 2048;
constexpr int kHalf = TruePeakMeter::kTaps / 2;

double besselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 32; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// A sinc under a Kaiser window reaching zero kHalf samples either side.
double tap(double distance) {
  constexpr double kBeta = 5.0;
  const double r = distance / kHalf;
  if (std::abs(r) >= 1.0) return 0.0;
  const double sinc = distance == 0.0 ? 1.0 : std::sin(M_PI * distance) / (M_PI * distance);
  return sinc * besselI0(kBeta * std::sqrt(1.0 - r * r)) / besselI0(kBeta);
}

}  // namespace

TruePeakMeter::TruePeakMeter(int channels, int sampleRate)
    : channels_(std::max(channels, 1)),
      factor_(sampleRate < 96000 ? 4 : sampleRate < 192000 ? 2 : 1),
      history_(std::size_t(channels_) * (kTaps - 1), 0.0f),
      work_(std::size_t(kTaps - 1 + kBlock)) {
  // The point a fraction p/factor past sample kHalf−1 of a window of kTaps
  // samples: each phase's taps sum to one, so a constant passes unchanged.
  for (int p = 1; p < factor_; ++p) {
    const double at = double(p) / factor_;
    double taps[kTaps], sum = 0.0;
    for (int j = 0; j < kTaps; ++j) {
      taps[j] = tap(at - double(j - (kHalf - 1)));
      sum += taps[j];
    }
    for (int j = 0; j < kTaps; ++j) coefficients_.push_back(float(taps[j] / sum));
  }
}

void TruePeakMeter::add(const float* interleaved, std::int64_t frames) {
  while (frames > 0) {
    const int n = int(std::min<std::int64_t>(frames, kBlock));
    for (int c = 0; c < channels_; ++c) addChannelBlock(c, interleaved, n);
    interleaved += std::size_t(n) * std::size_t(channels_);
    frames -= n;
  }
}

void TruePeakMeter::addChannelBlock(int channel, const float* interleaved, int frames) {
  float* history = history_.data() + std::size_t(channel) * (kTaps - 1);
  float* w = work_.data();
  std::copy(history, history + kTaps - 1, w);
  float* block = w + kTaps - 1;
  float peak = peak_;
  for (int i = 0; i < frames; ++i) {
    const float s = interleaved[std::size_t(i) * std::size_t(channels_) + std::size_t(channel)];
    block[i] = s;
    peak = std::max(peak, std::abs(s));
  }
  // Four points of every phase at a time, kept in registers through the
  // taps: each sample window is loaded once for all phases.
  typedef float Vec __attribute__((vector_size(16)));
  const int phases = factor_ - 1;
  const float* h = coefficients_.data();
  Vec most{0, 0, 0, 0};
  int i = 0;
  if (phases == 3) {
    for (; i + 4 <= frames; i += 4) {
      Vec a{0, 0, 0, 0}, b{0, 0, 0, 0}, c{0, 0, 0, 0};
      for (int j = 0; j < kTaps; ++j) {
        Vec x;
        std::memcpy(&x, w + i + j, sizeof x);
        a += h[j] * x;
        b += h[kTaps + j] * x;
        c += h[2 * kTaps + j] * x;
      }
      const Vec m1 = a > -a ? a : -a, m2 = b > -b ? b : -b, m3 = c > -c ? c : -c;
      const Vec m12 = m1 > m2 ? m1 : m2;
      const Vec m = m12 > m3 ? m12 : m3;
      most = most > m ? most : m;
    }
  } else if (phases == 1) {
    for (; i + 4 <= frames; i += 4) {
      Vec a{0, 0, 0, 0};
      for (int j = 0; j < kTaps; ++j) {
        Vec x;
        std::memcpy(&x, w + i + j, sizeof x);
        a += h[j] * x;
      }
      const Vec m = a > -a ? a : -a;
      most = most > m ? most : m;
    }
  }
  for (int k = 0; k < 4; ++k) peak = std::max(peak, most[k]);
  // The points left over (and every phase when there are no vectors).
  for (; i < frames; ++i)
    for (int p = 0; p < phases; ++p) {
      float y = 0.0f;
      for (int j = 0; j < kTaps; ++j) y += h[std::size_t(p) * kTaps + std::size_t(j)] * w[i + j];
      peak = std::max(peak, std::abs(y));
    }
  peak_ = peak;
  std::copy(w + frames, w + frames + kTaps - 1, history);
}

double TruePeakMeter::finish() {
  // Silence after the end lets the interpolator reach past the last samples.
  std::vector<float> zeros(std::size_t(kHalf) * std::size_t(channels_), 0.0f);
  add(zeros.data(), kHalf);
  std::fill(history_.begin(), history_.end(), 0.0f);
  return peak_;
}

}  // namespace sono::audio
