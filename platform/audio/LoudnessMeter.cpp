#include "platform/audio/LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/OpenDecoder.h"
#include "platform/audio/TruePeakMeter.h"

namespace sono::audio {

namespace {

struct StateDeleter {
  void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};

}  // namespace

std::optional<Loudness> measureLoudness(const QString& path, QString& error, const std::atomic<bool>* cancel) {
  std::unique_ptr<Decoder> decoder = openDecoder(path, error, false);
  if (!decoder) return std::nullopt;
  const PcmFormat f = decoder->format();
  std::unique_ptr<ebur128_state, StateDeleter> state(
      ebur128_init(unsigned(f.channels), static_cast<unsigned long>(f.sampleRate), EBUR128_MODE_I));
  if (!state) {
    error = QStringLiteral("cannot measure %1 channels at %2 Hz").arg(f.channels).arg(f.sampleRate);
    return std::nullopt;
  }
  // The mixer sends a mono file to both loudspeakers.
  if (f.channels == 1) ebur128_set_channel(state.get(), 0, EBUR128_DUAL_MONO);

  // True peak by our own interpolator: the library's own takes most of
  // the time of a measurement.
  TruePeakMeter truePeak(f.channels, f.sampleRate);
  constexpr std::int64_t kBlock = 8192;
  std::vector<float> pcm(std::size_t(kBlock * f.channels));
  std::int64_t frames = 0;
  for (;;) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
    const std::int64_t got = decoder->read(pcm.data(), kBlock);
    if (got <= 0) break;
    frames += got;
    truePeak.add(pcm.data(), got);
    if (ebur128_add_frames_float(state.get(), pcm.data(), std::size_t(got)) != EBUR128_SUCCESS) {
      error = QStringLiteral("cannot measure %1").arg(path);
      return std::nullopt;
    }
  }

  Loudness l;
  double lufs = 0.0;
  const bool measured = ebur128_loudness_global(state.get(), &lufs) == EBUR128_SUCCESS && std::isfinite(lufs);
  // A file shorter than one 400 ms block has no integrated loudness: an
  // effect or a short drop is measured over its whole length instead (no
  // gating, as a single block would be), so it too plays at the target.
  const std::int64_t blockFrames = std::int64_t(f.sampleRate) * 4 / 10;
  if (!measured && frames > 0 && frames < blockFrames) {
    const unsigned long ms = static_cast<unsigned long>(std::max<std::int64_t>(1, frames * 1000 / f.sampleRate));
    double whole = -HUGE_VAL;
    if (ebur128_loudness_window(state.get(), ms, &whole) == EBUR128_SUCCESS && std::isfinite(whole) && whole > -70.0)
      lufs = whole;
    else
      lufs = -HUGE_VAL;
  } else if (!measured) {
    lufs = -HUGE_VAL;
  }
  if (!std::isfinite(lufs)) l.silent = true;
  l.lufs = l.silent ? -70.0 : lufs;
  const double peak = truePeak.finish();
  l.truePeakDbtp = peak > 0.0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
  if (!std::isfinite(l.truePeakDbtp)) l.truePeakDbtp = -144.0;
  return l;
}

}  // namespace sono::audio
