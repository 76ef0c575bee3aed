/*
 * Measures a recorded 16-bit mono signal. The constructor precomputes an RMS for each 10 ms
 * window, and the timing queries (first and last sound, gaps, sounding time) read only those
 * windows. The frequency queries run a Goertzel filter directly over the samples. Samples are
 * divided by 32768 so levels are fractions of full scale, and millisecond bounds are clamped to
 * the recording.
 */
#include "support/audio/ToneAnalysis.h"

#include <algorithm>
#include <cmath>

namespace sono::test {

ToneAnalysis::ToneAnalysis(const std::vector<std::int16_t>& samples, int rate) : samples_(samples), rate_(rate) {
  // At 44100 Hz a window is 441 samples; a trailing partial window gets no entry in rms_.
  const size_t window = size_t(rate) * kWindowMs / 1000;
  for (size_t start = 0; start + window <= samples_.size(); start += window) {
    double sum = 0;
    for (size_t i = start; i < start + window; ++i) sum += double(samples_[i]) * samples_[i];
    rms_.push_back(std::sqrt(sum / double(window)) / 32768.0);
  }
}

double ToneAnalysis::toneLevel(double frequency, int fromMs, int toMs) const {
  // Goertzel over the span: the amplitude of one frequency.
  const size_t from = std::min(samples_.size(), size_t(std::max(fromMs, 0)) * size_t(rate_) / 1000);
  const size_t to = std::min(samples_.size(), size_t(std::max(toMs, 0)) * size_t(rate_) / 1000);
  if (to <= from) return 0;
  const double w = 2 * M_PI * frequency / rate_;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < to; ++i) {
    const double s = samples_[i] / 32768.0 + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  // 2·sqrt(power)/N turns Goertzel power into the sine's amplitude, so a tone at 0.5 of full scale
  // gives about 0.5; max with 0 keeps rounding from going negative.
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2 * std::sqrt(std::max(power, 0.0)) / double(to - from);
}

double ToneAnalysis::onsetLevel(double frequency, double threshold, int spanMs) const {
  // Threshold as a sample magnitude: 0.1 gives 3276, capped at 32767.
  const auto limit = std::int16_t(std::min(32767.0, threshold * 32768.0));
  size_t onset = 0;
  while (onset < samples_.size() && std::abs(int(samples_[onset])) <= limit) ++onset;
  const size_t span = size_t(spanMs) * size_t(rate_) / 1000;
  // Also 0 when no sample crosses the threshold, since onset then equals the size.
  if (onset + span > samples_.size()) return 0;
  // Goertzel over the span, as toneLevel does.
  const double w = 2 * M_PI * frequency / rate_;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = onset; i < onset + span; ++i) {
    const double s = samples_[i] / 32768.0 + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2 * std::sqrt(std::max(power, 0.0)) / double(span);
}

double ToneAnalysis::steadyLevel(double frequency, int fromMs, int toMs, int blockMs) const {
  std::vector<double> levels;
  // 200 ms at 44100 Hz is 8820 samples; blocks step by half a block, so neighbours overlap by
  // half.
  const size_t n = size_t(rate_) * blockMs / 1000;
  const double w = 2 * M_PI * frequency / rate_;
  const double coeff = 2 * std::cos(w);
  for (int ms = std::max(fromMs, 0); ms + blockMs <= toMs; ms += blockMs / 2) {
    const size_t from = size_t(ms) * size_t(rate_) / 1000;
    if (from + n > samples_.size()) break;
    double s1 = 0, s2 = 0, sum = 0;
    for (size_t i = 0; i < n; ++i) {
      // Dividing by the sum of the Hann weights instead of n keeps the amplitude on toneLevel's
      // scale.
      const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
      sum += hann;
      const double s = hann * samples_[from + i] / 32768.0 + coeff * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    levels.push_back(2 * std::sqrt(std::max(power, 0.0)) / sum);
  }
  if (levels.empty()) return toneLevel(frequency, fromMs, toMs);
  // The median (the upper middle for an even count), so a few spoiled blocks leave it unchanged.
  std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
  return levels[levels.size() / 2];
}

int ToneAnalysis::firstSoundMs(double threshold) const {
  for (size_t i = 0; i < rms_.size(); ++i)
    if (rms_[i] > threshold) return int(i) * kWindowMs;
  return -1;
}

int ToneAnalysis::lastSoundMs(double threshold) const {
  for (size_t i = rms_.size(); i-- > 0;)
    if (rms_[i] > threshold) return int(i) * kWindowMs;
  return -1;
}

int ToneAnalysis::longestGapMs(double threshold) const {
  const int first = firstSoundMs(threshold), last = lastSoundMs(threshold);
  if (first < 0) return 0;
  int longest = 0, run = 0;
  // Only windows between the first and last sounding ones are scanned; run resets at each loud
  // window.
  for (int i = first / kWindowMs; i <= last / kWindowMs; ++i) {
    run = rms_[size_t(i)] > threshold ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest * kWindowMs;
}

int ToneAnalysis::slippedMs(int fromMs, int toMs) const {
  const size_t from = std::min(samples_.size(), size_t(std::max(fromMs, 0)) * size_t(rate_) / 1000);
  const size_t to = std::min(samples_.size(), size_t(std::max(toMs, 0)) * size_t(rate_) / 1000);
  // 1 ms is 44 samples at 44100 Hz; shorter zero runs are taken as a tone crossing zero.
  const size_t shortest = size_t(rate_) / 1000;
  size_t slipped = 0, run = 0;
  // Goes on to i == to, so a zero run reaching the span's end is still counted.
  for (size_t i = from; i <= to; ++i) {
    if (i < to && samples_[i] == 0) {
      ++run;
      continue;
    }
    if (run >= shortest) slipped += run;
    run = 0;
  }
  return int(slipped * 1000 / size_t(rate_));
}

int ToneAnalysis::soundingMs(double threshold) const {
  std::vector<double> loud;
  double energy = 0;
  for (double w : rms_) {
    energy += w * w;
    if (w > threshold) loud.push_back(w);
  }
  if (loud.empty()) return 0;
  auto mid = loud.begin() + std::ptrdiff_t(loud.size() / 2);
  std::nth_element(loud.begin(), mid, loud.end());
  // Total energy over the median loud window's energy counts windows; e.g. 100 equal loud windows
  // plus silence give 100 × 10 = 1000 ms, and +0.5 rounds.
  return int(energy / (*mid * *mid) * kWindowMs + 0.5);
}

}  // namespace sono::test
