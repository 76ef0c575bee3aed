#pragma once

#include <cstdint>
#include <vector>

namespace sono::audio {

// The true peak of interleaved float audio: the largest magnitude of the
// signal between its samples as well as at them, found by oversampling
// (four times below 96 kHz, twice below 192 kHz, the samples themselves
// above) with a 12-tap-per-phase windowed-sinc interpolator. Fed block by
// block; `finish` lets the last samples' neighbourhood through and returns
// the peak as a linear magnitude (1.0 is full scale).
class TruePeakMeter {
 public:
  TruePeakMeter(int channels, int sampleRate);

  void add(const float* interleaved, std::int64_t frames);
  double finish();

  int oversampling() const { return factor_; }

  // Taps per phase of the interpolator: the meter looks this many samples
  // around each point it interpolates.
  static constexpr int kTaps = 12;

 private:
  void addChannelBlock(int channel, const float* interleaved, int frames);

  int channels_;
  int factor_;
  // Phases 1 … factor−1 (phase 0 is the sample itself), kTaps each.
  std::vector<float> coefficients_;
  // Per channel: the last kTaps−1 samples, ahead of the block being measured.
  std::vector<float> history_;
  std::vector<float> work_;
  float peak_ = 0.0f;
};

}  // namespace sono::audio
