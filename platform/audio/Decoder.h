#pragma once

#include <cstdint>

namespace sono::audio {

// The sample rate and channel count of a decoded file.
struct PcmFormat {
  int sampleRate = 0;
  int channels = 0;
  bool operator==(const PcmFormat&) const = default;
};

// One open audio file, decoded in order to interleaved float samples at
// their real level (full scale ±1; a float file may go beyond it). Opened
// and destroyed on the UI thread; read and moved by one thread at a time
// (a voice's feeder while it plays). lengthFrames() may be asked from any
// thread.
class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual PcmFormat format() const = 0;
  // Fills up to `frames` frames; returns how many, 0 at the end of the data
  // (a decoding error ends the data too).
  virtual std::int64_t read(float* out, std::int64_t frames) = 0;
  // Continues decoding from `frame` (0 is the start).
  virtual bool seek(std::int64_t frame) = 0;
  bool rewind() { return seek(0); }
  // Total length in frames; for some MP3 files an estimate at first, made
  // exact by a scan in the background.
  virtual std::int64_t lengthFrames() const = 0;
  virtual bool lengthIsExact() const = 0;
};

}  // namespace sono::audio
