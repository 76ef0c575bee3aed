#pragma once

#include <memory>
#include <vector>

#include "platform/audio/Decoder.h"

namespace sono::audio {

// A decoder whose first stretch of audio was decoded when it was opened, off
// the UI thread: the first frames a voice asks for (its priming, on the UI
// thread) come from memory, and the file itself is read only by the thread
// that opened it and then by the voice's feeder.
class PrefetchDecoder : public Decoder {
 public:
  // Decodes up to `frames` frames of `inner` now, on the calling thread.
  PrefetchDecoder(std::unique_ptr<Decoder> inner, std::int64_t frames);

  PcmFormat format() const override { return format_; }
  std::int64_t read(float* out, std::int64_t frames) override;
  bool seek(std::int64_t frame) override;
  std::int64_t lengthFrames() const override { return inner_->lengthFrames(); }
  bool lengthIsExact() const override { return inner_->lengthIsExact(); }

 private:
  std::unique_ptr<Decoder> inner_;
  PcmFormat format_;
  std::vector<float> head_;
  std::int64_t headFrames_ = 0;
  std::int64_t pos_ = 0;      // the next frame to give
  std::int64_t innerAt_ = 0;  // the next frame the file itself gives
};

}  // namespace sono::audio
