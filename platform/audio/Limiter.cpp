/*
 * Limits each frame by the louder of the frame's peak or the decaying envelope, then clamps every
 * sample to ±1.
 */
#include "platform/audio/Limiter.h"

#include <cmath>

namespace sono::audio {

namespace {
constexpr float kCeiling = 1.0f;
}

// The release is exp(−1/(releaseMs/1000·rate)); 80 ms at 48000 Hz gives a 3840-frame time
// constant, about 0.99974 per frame. A sample rate of zero or below counts as 48000.
Limiter::Limiter(int sampleRate, double releaseMs)
    : release_(float(std::exp(-1.0 / (releaseMs / 1000.0 * double(sampleRate > 0 ? sampleRate : 48000))))) {}

void Limiter::process(float* x, unsigned long frames, int channels) {
  for (unsigned long f = 0; f < frames; ++f) {
    float* frame = x + f * unsigned(channels);
    float peak = 0.0f;
    for (int c = 0; c < channels; ++c) peak = std::fmax(peak, std::fabs(frame[c]));
    // The envelope jumps to a higher peak at once and otherwise decays.
    envelope_ = std::fmax(peak, envelope_ * release_);
    if (envelope_ > kCeiling) {
      const float g = kCeiling / envelope_;
      for (int c = 0; c < channels; ++c) frame[c] *= g;
    }
    // Rounding may leave a hair above full scale; the device's integer
    // conversion must never see it.
    for (int c = 0; c < channels; ++c) frame[c] = std::fmin(kCeiling, std::fmax(-kCeiling, frame[c]));
  }
}

float Limiter::gain() const { return envelope_ > kCeiling ? kCeiling / envelope_ : 1.0f; }

}  // namespace sono::audio
