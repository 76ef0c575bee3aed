#pragma once

#include <cstddef>
#include <vector>

#include "platform/audio/Decoder.h"

struct soxr;

namespace sono::audio {

// Brings decoded frames to the mix format of a device: channels mapped
// (mono spread to both sides, more than two folded into two) and the
// sample rate converted with libsoxr. Runs on one thread at a time: the UI
// thread while a voice primes, then its feeder. The resampler keeps its
// state across calls, so a looping file is converted without a seam.
class FormatConverter {
 public:
  FormatConverter() = default;
  ~FormatConverter();
  FormatConverter(const FormatConverter&) = delete;
  FormatConverter& operator=(const FormatConverter&) = delete;

  // False when the resampler cannot be set up.
  bool init(PcmFormat in, int outRate, int outChannels);
  // Output frames per input frame.
  double ratio() const { return ratio_; }
  int outChannels() const { return outChannels_; }

  // Converts `frames` input frames, appending to `out`; returns the frames added.
  std::size_t process(const float* in, std::size_t frames, std::vector<float>& out);
  // The input has ended: appends what the resampler still holds.
  std::size_t flush(std::vector<float>& out);

 private:
  std::size_t resample(const float* in, std::size_t frames, std::vector<float>& out);
  void spread(std::vector<float>& out, std::size_t from);

  PcmFormat in_;
  int outChannels_ = 2;
  int workChannels_ = 2;  // channels while resampling (before a mono spread)
  double ratio_ = 1.0;
  ::soxr* soxr_ = nullptr;
  std::vector<float> mapped_;
};

}  // namespace sono::audio
