#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace sono::test {

enum class Signal {
  Sine1k,      // a 1 kHz sine
  PinkNoise,   // pink noise (Voss-McCartney, fixed seed)
  QuietClicks  // a quiet 1 kHz sine with a full-scale click every half second:
               // its true peak, not its loudness, bounds any gain up
};

// Writes `seconds` of `signal` as a 32-bit float WAV whose integrated
// loudness is `lufs` (measured with libebur128 and scaled to it; a mono
// file counts as heard on two loudspeakers). False when it cannot.
bool writeAtLoudness(const QString& path, Signal signal, double lufs, double seconds, int rate, int channels);

// Integrated loudness (LUFS) of interleaved 16-bit samples, with
// libebur128; −HUGE_VAL for silence.
double loudnessOf(const std::vector<std::int16_t>& samples, int rate, int channels);

// The part of an interleaved recording between its first and last sample
// above `threshold` (of full scale), less `trimMs` at each end.
std::vector<std::int16_t> soundingPart(const std::vector<std::int16_t>& samples, int rate, int channels,
                                       double threshold, int trimMs);

}  // namespace sono::test
