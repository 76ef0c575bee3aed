#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sono::audio {

// A single-producer, single-consumer ring of interleaved float frames. The
// storage is sized once, before the ring is shared; afterwards the producer
// (a voice's feeder) and the consumer (the mixer callback) only move their
// own counter, so neither ever waits for the other.
class SampleRing {
 public:
  // Not thread-safe: before the ring is shared (it allocates).
  void reset(std::size_t frames, int channels) {
    channels_ = channels;
    capacity_ = std::max<std::size_t>(frames, 1);
    data_.assign(capacity_ * std::size_t(channels), 0.0f);
    written_.store(0, std::memory_order_relaxed);
    read_.store(0, std::memory_order_relaxed);
  }
  std::size_t capacity() const { return capacity_; }
  int channels() const { return channels_; }

  // Producer side.
  std::size_t writable() const {
    return capacity_ - std::size_t(written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
  }
  // Copies up to `frames` frames in; returns how many fitted.
  std::size_t write(const float* in, std::size_t frames) {
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    const std::size_t n = std::min(frames, writable());
    const std::size_t at = std::size_t(w % capacity_);
    const std::size_t first = std::min(n, capacity_ - at);
    const std::size_t ch = std::size_t(channels_);
    std::memcpy(data_.data() + at * ch, in, first * ch * sizeof(float));
    std::memcpy(data_.data(), in + first * ch, (n - first) * ch * sizeof(float));
    written_.store(w + n, std::memory_order_release);
    return n;
  }
  std::uint64_t written() const { return written_.load(std::memory_order_acquire); }

  // Consumer side.
  std::size_t readable() const {
    return std::size_t(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed));
  }
  // The next `frames` readable frames as one or two stretches.
  struct Span {
    const float* a = nullptr;
    std::size_t na = 0;
    const float* b = nullptr;
    std::size_t nb = 0;
  };
  Span peek(std::size_t frames) const {
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::size_t n = std::min(frames, readable());
    const std::size_t at = std::size_t(r % capacity_);
    const std::size_t first = std::min(n, capacity_ - at);
    const std::size_t ch = std::size_t(channels_);
    return {data_.data() + at * ch, first, data_.data(), n - first};
  }
  void consume(std::size_t frames) {
    read_.store(read_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
  }
  std::uint64_t consumed() const { return read_.load(std::memory_order_acquire); }

 private:
  std::vector<float> data_;
  std::size_t capacity_ = 1;
  int channels_ = 1;
  alignas(64) std::atomic<std::uint64_t> written_{0};
  alignas(64) std::atomic<std::uint64_t> read_{0};
};

// A small single-producer, single-consumer queue of frame counts (the
// points where a looping file starts over), of fixed size.
class MarkQueue {
 public:
  static constexpr std::size_t kSize = 32;
  bool push(std::int64_t mark) {
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    if (w - read_.load(std::memory_order_acquire) >= kSize) return false;
    marks_[w % kSize] = mark;
    written_.store(w + 1, std::memory_order_release);
    return true;
  }
  bool front(std::int64_t& mark) const {
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    if (written_.load(std::memory_order_acquire) == r) return false;
    mark = marks_[r % kSize];
    return true;
  }
  void pop() { read_.store(read_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

 private:
  std::int64_t marks_[kSize] = {};
  alignas(64) std::atomic<std::uint64_t> written_{0};
  alignas(64) std::atomic<std::uint64_t> read_{0};
};

}  // namespace sono::audio
