#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sono::test {

// Level analysis of a mono 16-bit recording, in windows of 10 ms.
struct ToneAnalysis {
  static constexpr int kWindowMs = 10;

  ToneAnalysis(const std::vector<std::int16_t>& samples, int rate);

  // Amplitude (0 … 1 of full scale) of `frequency` over [fromMs, toMs).
  // Phase-coherent over the whole span: a slip of a few samples anywhere in
  // it (a sound server catching up on a loaded machine) lowers it, so it
  // suits "nothing at this frequency" better than "heard at this level".
  double toneLevel(double frequency, int fromMs, int toMs) const;
  // The level `frequency` holds over [fromMs, toMs): the median of the
  // amplitudes of overlapping 200 ms Hann-windowed blocks (5 Hz apart, so
  // tones on multiples of 5 Hz do not leak into each other). A hiccup spoils
  // only the blocks it falls in. Spans under one block take toneLevel.
  // Tones far apart may take shorter blocks (`blockMs`), which fewer
  // hiccups spoil: a machine without real-time priority may slip one in
  // every few hundred milliseconds.
  double steadyLevel(double frequency, int fromMs, int toMs, int blockMs = 200) const;
  // The amplitude of `frequency` over the first `spanMs` from the first
  // sample above `threshold` (0 when nothing is): how a sound begins,
  // whatever the sound server does later on.
  double onsetLevel(double frequency, double threshold, int spanMs) const;
  // RMS of each 10 ms window, 0 … 1 of full scale.
  const std::vector<double>& windows() const { return rms_; }
  // First and last window (in ms) whose RMS is above `threshold`; −1 if none.
  int firstSoundMs(double threshold) const;
  int lastSoundMs(double threshold) const;
  // The longest stretch of silent windows (below `threshold`) between the
  // first and the last sounding window, in ms.
  int longestGapMs(double threshold) const;
  // Silence the sound server slipped into a sound over [fromMs, toMs), in
  // ms: runs of at least 1 ms of samples that are exactly zero (what a sink
  // mixes for a stream it ran dry). A tone, even a faint one, crosses zero
  // in a sample or two. Everything heard after such a run came that much
  // later than the program sent it.
  int slippedMs(int fromMs, int toMs) const;
  // How long a steady sound was heard: the energy of the whole recording
  // over the median energy of its windows above `threshold`. Silence a
  // loaded sound server slips into the stream (short underruns of a process
  // without real-time priority) and phase slips add nothing, while a sound
  // cut short or played twice shows.
  int soundingMs(double threshold) const;
  int durationMs() const { return int(samples_.size() * 1000 / size_t(rate_)); }

 private:
  std::vector<std::int16_t> samples_;
  int rate_;
  std::vector<double> rms_;
};

}  // namespace sono::test
