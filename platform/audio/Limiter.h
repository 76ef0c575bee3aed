#pragma once

namespace sono::audio {

// Keeps a float mix within full scale without wrapping or hard clipping
// the waveform: a peak above the ceiling lowers the gain at once (on that
// very frame) and the gain recovers smoothly afterwards. Channels are
// linked so the stereo image holds. Runs in the mixer callback: no
// allocation, no state beyond two numbers.
class Limiter {
 public:
  explicit Limiter(int sampleRate = 48000, double releaseMs = 80.0);
  void process(float* interleaved, unsigned long frames, int channels);
  float gain() const;

 private:
  float envelope_ = 0.0f;  // the peak the gain answers to, decaying
  float release_ = 0.0f;   // per-frame decay of the envelope
};

// Makes a decoded sample safe to mix: what is not a number becomes silence
// and a crafted or broken float file cannot push the mix beyond 24 dB over
// full scale (where the limiter would hold it silent for long).
inline float saneSample(float s) {
  if (!(s == s)) return 0.0f;  // NaN
  constexpr float kMax = 16.0f;
  return s > kMax ? kMax : (s < -kMax ? -kMax : s);
}

}  // namespace sono::audio
