#include "platform/audio/FormatConverter.h"

#include <soxr.h>

#include <algorithm>

#include "platform/audio/Limiter.h"

namespace sono::audio {

FormatConverter::~FormatConverter() {
  if (soxr_) soxr_delete(soxr_);
}

bool FormatConverter::init(PcmFormat in, int outRate, int outChannels) {
  in_ = in;
  outChannels_ = outChannels;
  // Mono stays mono through the resampler and is spread afterwards.
  workChannels_ = std::min(in.channels == 1 ? 1 : 2, outChannels);
  ratio_ = double(outRate) / double(in.sampleRate);
  if (in.sampleRate == outRate) return true;
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  // 16-bit precision, passband to about 20 kHz at 44.1 kHz: beyond what the
  // files hold, and cheap enough for hundreds of voices at once.
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
  soxr_ = soxr_create(in.sampleRate, outRate, unsigned(workChannels_), &error, &io, &quality, nullptr);
  return soxr_ && !error;
}

std::size_t FormatConverter::process(const float* in, std::size_t frames, std::vector<float>& out) {
  // Channel mapping first, so the resampler works on at most two channels.
  const int ic = in_.channels, wc = workChannels_;
  mapped_.resize(frames * std::size_t(wc));
  for (std::size_t f = 0; f < frames; ++f) {
    const float* s = in + f * std::size_t(ic);
    float* d = mapped_.data() + f * std::size_t(wc);
    if (wc == 1) {
      float sum = 0.0f;
      for (int c = 0; c < ic; ++c) sum += saneSample(s[c]);
      d[0] = sum / float(ic);
    } else if (ic == 2) {
      d[0] = saneSample(s[0]);
      d[1] = saneSample(s[1]);
    } else {
      // Front left and right as they are, every further channel at −3 dB
      // on both sides.
      float rest = 0.0f;
      for (int c = 2; c < ic; ++c) rest += saneSample(s[c]);
      d[0] = saneSample(s[0]) + 0.7071f * rest / float(ic - 2);
      d[1] = saneSample(s[1]) + 0.7071f * rest / float(ic - 2);
    }
  }
  return resample(mapped_.data(), frames, out);
}

std::size_t FormatConverter::flush(std::vector<float>& out) {
  if (!soxr_) return 0;
  return resample(nullptr, 0, out);
}

std::size_t FormatConverter::resample(const float* in, std::size_t frames, std::vector<float>& out) {
  const std::size_t wc = std::size_t(workChannels_);
  const std::size_t start = out.size() / std::size_t(outChannels_);
  if (!soxr_) {
    out.insert(out.end(), in, in + frames * wc);
  } else {
    // The resampler may hold frames back; call until it gives no more.
    std::size_t used = 0;
    for (;;) {
      const std::size_t room = std::size_t(double(frames - used) * ratio_) + 256;
      const std::size_t at = out.size();
      out.resize(at + room * wc);
      size_t idone = 0, odone = 0;
      soxr_process(soxr_, in ? in + used * wc : nullptr, in ? frames - used : 0, &idone, out.data() + at, room, &odone);
      out.resize(at + odone * wc);
      used += idone;
      if (odone < room && (in ? used >= frames : odone == 0)) break;
      if (in && idone == 0 && odone == 0) break;
    }
  }
  spread(out, start);
  return out.size() / std::size_t(outChannels_) - start;
}

void FormatConverter::spread(std::vector<float>& out, std::size_t from) {
  if (workChannels_ == outChannels_) return;
  // Mono to the device's two channels, in place from the back.
  const std::size_t frames = out.size() - from * std::size_t(outChannels_);
  out.resize(from * std::size_t(outChannels_) + frames * 2);
  for (std::size_t f = frames; f-- > 0;) {
    const float s = out[from * 2 + f];
    out[from * 2 + f * 2] = s;
    out[from * 2 + f * 2 + 1] = s;
  }
}

}  // namespace sono::audio
