#include "platform/audio/PrefetchDecoder.h"

#include <algorithm>
#include <cstring>

namespace sono::audio {

PrefetchDecoder::PrefetchDecoder(std::unique_ptr<Decoder> inner, std::int64_t frames)
    : inner_(std::move(inner)), format_(inner_->format()) {
  const std::size_t ch = std::size_t(std::max(format_.channels, 1));
  head_.resize(std::size_t(std::max<std::int64_t>(frames, 0)) * ch);
  while (headFrames_ < frames) {
    const std::int64_t got = inner_->read(head_.data() + std::size_t(headFrames_) * ch, frames - headFrames_);
    if (got <= 0) break;
    headFrames_ += got;
  }
  head_.resize(std::size_t(headFrames_) * ch);
  innerAt_ = headFrames_;
}

std::int64_t PrefetchDecoder::read(float* out, std::int64_t frames) {
  const std::size_t ch = std::size_t(std::max(format_.channels, 1));
  std::int64_t done = 0;
  if (pos_ < headFrames_) {
    done = std::min(frames, headFrames_ - pos_);
    std::memcpy(out, head_.data() + std::size_t(pos_) * ch, std::size_t(done) * ch * sizeof(float));
    pos_ += done;
    if (done == frames) return done;
  }
  // Past the head: the file itself, moved first when it is elsewhere (after
  // a rewind into the head).
  if (innerAt_ != pos_) {
    if (!inner_->seek(pos_)) return done;
    innerAt_ = pos_;
  }
  const std::int64_t got = std::max<std::int64_t>(inner_->read(out + std::size_t(done) * ch, frames - done), 0);
  pos_ += got;
  innerAt_ = pos_;
  return done + got;
}

bool PrefetchDecoder::seek(std::int64_t frame) {
  if (frame < 0) return false;
  // Inside the head nothing is read now: a loop's rewind costs no file access.
  if (frame > headFrames_) {
    if (!inner_->seek(frame)) return false;
    innerAt_ = frame;
  }
  pos_ = frame;
  return true;
}

}  // namespace sono::audio
