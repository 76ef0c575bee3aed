/*
 * Makes test audio at a chosen integrated loudness and measures recordings. makeSignal builds one
 * of three signals from a fixed seed, so each call with the same arguments gives the same samples.
 * writeAtLoudness measures that signal with libebur128, scales it by the gap between the target
 * and the measured loudness, and writes it as a float WAV with libsndfile. loudnessOf measures
 * 16-bit recordings the same way. soundingPart cuts the quiet lead-in and tail off a recording
 * before it is measured or compared.
 */
#include "support/audio/LoudnessFiles.h"

#include <ebur128.h>
#include <sndfile.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <random>

namespace sono::test {

namespace {

std::vector<float> makeSignal(Signal signal, double seconds, int rate, int channels) {
  // Frames are truncated from seconds times rate; 1.5 s at 48000 Hz gives 72000 frames.
  const std::size_t frames = std::size_t(seconds * rate);
  std::vector<float> pcm(frames * std::size_t(channels));
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> white(-1.0f, 1.0f);
  float rows[16] = {};
  float sum = 0.0f;
  for (std::size_t i = 0; i < frames; ++i) {
    float v = 0.0f;
    switch (signal) {
      case Signal::Sine1k:
        v = float(0.25 * std::sin(2 * M_PI * 1000.0 * double(i) / rate));
        break;
      case Signal::PinkNoise: {
        // Voss-McCartney: row k changes every 2^k samples.
        const int k = i == 0 ? 0 : std::min(15, __builtin_ctzll((unsigned long long)i));
        sum -= rows[k];
        rows[k] = white(rng);
        sum += rows[k];
        // Sixteen row values plus one fresh white value, each within ±1, divided by 17 keep the
        // sample within ±1.
        v = (sum + white(rng)) / 17.0f;
        break;
      }
      case Signal::QuietClicks:
        v = float(0.02 * std::sin(2 * M_PI * 1000.0 * double(i) / rate));
        // A click lands a quarter second into each half second; at 48000 Hz, on samples 12000,
        // 36000 and so on.
        if (i % std::size_t(rate / 2) == std::size_t(rate / 4)) v = 0.9f;
        break;
    }
    // Every channel carries the same value.
    for (int c = 0; c < channels; ++c) pcm[i * std::size_t(channels) + std::size_t(c)] = v;
  }
  return pcm;
}

double measure(const float* pcm, std::size_t frames, int rate, int channels) {
  ebur128_state* st = ebur128_init(unsigned(channels), static_cast<unsigned long>(rate), EBUR128_MODE_I);
  if (!st) return -HUGE_VAL;
  // A single channel is measured as dual mono, so it counts as heard on two loudspeakers.
  if (channels == 1) ebur128_set_channel(st, 0, EBUR128_DUAL_MONO);
  ebur128_add_frames_float(st, pcm, frames);
  double l = -HUGE_VAL;
  ebur128_loudness_global(st, &l);
  ebur128_destroy(&st);
  return l;
}

}  // namespace

bool writeAtLoudness(const QString& path, Signal signal, double lufs, double seconds, int rate, int channels) {
  // Scaled by the loudness of at least a second of the signal (a shorter
  // file has no integrated loudness of its own), then cut to its length.
  std::vector<float> pcm = makeSignal(signal, std::max(seconds, 1.0), rate, channels);
  const double measured = measure(pcm.data(), pcm.size() / std::size_t(channels), rate, channels);
  if (!std::isfinite(measured)) return false;
  // Gain from the loudness gap in dB: a signal measured at -20 LUFS for a -23 LUFS target is
  // scaled by 10^(-3/20), about 0.708.
  const float k = float(std::pow(10.0, (lufs - measured) / 20.0));
  for (float& v : pcm) v *= k;
  // Only the requested length is written; for 0.5 s at 48000 Hz, 24000 of the 48000 generated
  // frames.
  const std::size_t frames = std::min(pcm.size() / std::size_t(channels), std::size_t(seconds * rate));
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f) return false;
  const bool ok = sf_writef_float(f, pcm.data(), sf_count_t(frames)) == sf_count_t(frames);
  // The file is closed even when the write fell short, and both steps must succeed.
  return sf_close(f) == 0 && ok;
}

double loudnessOf(const std::vector<std::int16_t>& samples, int rate, int channels) {
  std::vector<float> pcm(samples.size());
  // Maps 16-bit values to floats: -32768 becomes -1.0 and 32767 just under 1.0.
  for (std::size_t i = 0; i < samples.size(); ++i) pcm[i] = float(samples[i]) / 32768.0f;
  ebur128_state* st = ebur128_init(unsigned(channels), static_cast<unsigned long>(rate), EBUR128_MODE_I);
  if (!st) return -HUGE_VAL;
  ebur128_add_frames_float(st, pcm.data(), pcm.size() / std::size_t(channels));
  double l = -HUGE_VAL;
  ebur128_loudness_global(st, &l);
  ebur128_destroy(&st);
  return l;
}

std::vector<std::int16_t> soundingPart(const std::vector<std::int16_t>& samples, int rate, int channels,
                                       double threshold, int trimMs) {
  const std::size_t ch = std::size_t(channels);
  // The threshold as a 16-bit magnitude: 0.01 of full scale gives 327.
  const int limit = int(threshold * 32768.0);
  std::size_t first = samples.size(), last = 0;
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (std::abs(int(samples[i])) > limit) {
      // Positions are counted in frames, so a loud sample on any channel marks its whole frame.
      first = std::min(first, i / ch);
      last = i / ch;
    }
  // The trim in frames: 50 ms at 48000 Hz gives 2400.
  const std::size_t trim = std::size_t(trimMs) * std::size_t(rate) / 1000;
  // Empty when no sample passes the threshold, or when the sounding span is no longer than the two
  // trims together.
  if (first >= samples.size() || last < first + 2 * trim) return {};
  return std::vector<std::int16_t>(samples.begin() + std::ptrdiff_t((first + trim) * ch),
                                   samples.begin() + std::ptrdiff_t((last - trim) * ch));
}

}  // namespace sono::test
