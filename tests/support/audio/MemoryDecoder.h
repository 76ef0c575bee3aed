/*
 * Serves interleaved float samples from a vector through the Decoder interface. A read position is
 * advanced by read and moved by seek. The length is the sample count divided by the channel count,
 * and it is reported as exact. The static sine helper builds such a vector, computing one value
 * per frame and copying it to every channel.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/Decoder.h"

namespace sono::test {

// A decoder over samples held in memory: what a file would decode to,
// without a file.
class MemoryDecoder : public audio::Decoder {
 public:
  MemoryDecoder(audio::PcmFormat format, std::vector<float> samples)
      : format_(format), samples_(std::move(samples)) {}

  // `frames` frames of a sine of `hz` at `amplitude`, every channel alike.
  static std::vector<float> sine(audio::PcmFormat format, double hz, double amplitude, std::int64_t frames) {
    std::vector<float> s(std::size_t(frames * format.channels));
    for (std::int64_t f = 0; f < frames; ++f) {
      const float v = float(amplitude * std::sin(2.0 * M_PI * hz * double(f) / double(format.sampleRate)));
      for (int c = 0; c < format.channels; ++c) s[std::size_t(f * format.channels + c)] = v;
    }
    return s;
  }

  audio::PcmFormat format() const override { return format_; }
  std::int64_t read(float* out, std::int64_t frames) override {
    // Clamps to the frames left, so a read at the end copies nothing and returns 0; e.g. with 100
    // frames, position 90 and 32 asked, it returns 10.
    const std::int64_t n = std::clamp<std::int64_t>(lengthFrames() - at_, 0, frames);
    std::memcpy(out, samples_.data() + at_ * format_.channels, std::size_t(n * format_.channels) * sizeof(float));
    at_ += n;
    return n;
  }
  bool seek(std::int64_t frame) override {
    // Seeking to exactly the length is accepted and leaves the next read empty.
    if (frame < 0 || frame > lengthFrames()) return false;
    at_ = frame;
    return true;
  }
  std::int64_t lengthFrames() const override { return std::int64_t(samples_.size()) / format_.channels; }
  bool lengthIsExact() const override { return true; }

 private:
  audio::PcmFormat format_;
  std::vector<float> samples_;
  std::int64_t at_ = 0;
};

}  // namespace sono::test
