#include "platform/audio/Voice.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio/RealtimePriority.h"

namespace sono::audio {

namespace {

// Input frames decoded at a time: small enough to keep each step short.
constexpr std::int64_t kChunkFrames = 1024;
// The ramp of a stop: short enough to be "at once", long enough not to click.
constexpr std::int64_t kDeclickFrames = 64;

}  // namespace

std::int64_t monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Voice::Voice(std::shared_ptr<Decoder> decoder, MixFormat mix, std::size_t ringFrames, bool looping)
    : decoder_(std::move(decoder)), mix_(mix), looping_(looping) {
  file_ = decoder_ ? decoder_->format() : PcmFormat{};
  ring_.reset(ringFrames, mix.channels);
}

Voice::~Voice() {
  quitFeeder();
  joinFeeder();
}

bool Voice::init() {
  if (!decoder_ || file_.channels < 1 || file_.sampleRate < 1) return false;
  decoded_.reserve(std::size_t(kChunkFrames * file_.channels));
  return converter_.init(file_, mix_.sampleRate, mix_.channels);
}

std::int64_t Voice::lengthInMixFrames() const {
  return std::llround(double(decoder_->lengthFrames()) * converter_.ratio());
}

void Voice::requestFade(int ms) {
  fadeMs_.store(std::max(ms, 0), std::memory_order_relaxed);
  fadeSeq_.fetch_add(1, std::memory_order_release);
}

VoiceTimes Voice::times() const {
  return {pressNs_, queuedNs_, firstMixNs_.load(std::memory_order_acquire),
          firstDacNs_.load(std::memory_order_acquire)};
}

// ---- producer side: the UI thread while priming, then the feeder ----

std::size_t Voice::pushCarry() {
  const std::size_t ch = std::size_t(mix_.channels);
  const std::size_t pending = (carry_.size() - carryAt_) / ch;
  if (pending == 0) return 0;
  const std::size_t n = ring_.write(carry_.data() + carryAt_, pending);
  carryAt_ += n * ch;
  if (carryAt_ == carry_.size()) {
    carry_.clear();
    carryAt_ = 0;
  }
  return pending - n;
}

bool Voice::produce(std::size_t room) {
  if (pushCarry() > 0) return true;  // the ring is full
  if (sourceDone_) return false;
  const double ratio = converter_.ratio();
  const std::int64_t want = std::clamp<std::int64_t>(std::int64_t(std::ceil(double(room) / ratio)), 64, kChunkFrames);
  decoded_.resize(std::size_t(want * file_.channels));
  const std::int64_t got = decoder_->read(decoded_.data(), want);
  if (got == 0) {
    // A looping voice starts over; an empty pass would loop for ever.
    if (looping_.load(std::memory_order_relaxed) && inPass_ > 0 && !stopRequested() && decoder_->rewind()) {
      inPass_ = 0;
      // Where the new pass begins, in mix frames (the converter keeps time).
      if (marks_.push(std::llround(double(inTotal_) * ratio))) return true;
      // Too many passes waiting to be heard (a very short loop): this one
      // is not marked; the position then runs on past the loop's length.
      return true;
    }
    outTotal_ += std::int64_t(converter_.flush(carry_));
    endWritten_.store(outTotal_, std::memory_order_release);
    sourceDone_ = true;
    pushCarry();
    return false;
  }
  inPass_ += got;
  inTotal_ += got;
  outTotal_ += std::int64_t(converter_.process(decoded_.data(), std::size_t(got), carry_));
  pushCarry();
  return true;
}

bool Voice::prime(std::size_t frames) {
  frames = std::min(frames, ring_.capacity());
  while (ring_.readable() < frames) {
    if (!produce(ring_.writable())) break;
    if (!carry_.empty()) break;  // full
  }
  return ring_.readable() > 0;
}

void Voice::startFeeder() {
  feeder_ = std::thread([this] { feed(); });
  feederStarted_ = true;
}

void Voice::quitFeeder() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    quit_.store(true, std::memory_order_relaxed);
  }
  wake_.notify_all();
}

void Voice::joinFeeder() {
  if (feeder_.joinable()) feeder_.join();
}

// Runs on the voice's own feeder thread: keeps the ring filled ahead of the
// mixer until the file ends, the voice is stopped or the UI thread lets go.
// It touches the decoder, the converter, the producer side of the ring and
// atomics; it never waits for the callback, only sleeps while the ring is
// full.
void Voice::feed() {
  pthread_setname_np(pthread_self(), "sono-feeder");
  raiseFeederPriority();
  const double seconds = double(ring_.capacity()) / double(mix_.sampleRate);
  const auto nap = std::chrono::microseconds(std::clamp<std::int64_t>(std::int64_t(seconds * 250000.0), 1000, 40000));
  const std::size_t batch = std::max<std::size_t>(ring_.capacity() / 4, 1);
  std::unique_lock<std::mutex> lock(wakeMutex_, std::defer_lock);
  bool more = true;
  while (!quit_.load(std::memory_order_relaxed)) {
    if (more && !stopRequested()) {
      // Fill what is free, then nap while the mixer drains it.
      while (more && ring_.writable() >= batch && !quit_.load(std::memory_order_relaxed)) {
        more = produce(ring_.writable());
        if (!carry_.empty()) break;
      }
      if (!more && !carry_.empty()) more = true;  // the flushed tail still waits for room
      lock.lock();
      wake_.wait_for(lock, nap, [this] { return quit_.load(std::memory_order_relaxed); });
      lock.unlock();
    } else {
      // Nothing more to give: wait to be let go.
      lock.lock();
      wake_.wait(lock, [this] { return quit_.load(std::memory_order_relaxed); });
      lock.unlock();
    }
  }
  feederExited_.store(true, std::memory_order_release);
}

// ---- the mixer callback ----

void Voice::finishCallback(VoiceEnd why, unsigned long atFrame, std::int64_t nowNs, std::int64_t dacNs) {
  (void)nowNs;
  endDacNs_.store(dacNs + std::int64_t(double(atFrame) * 1e9 / double(mix_.sampleRate)), std::memory_order_relaxed);
  mixedInPass_.store(std::int64_t(consumed_) - passStart_, std::memory_order_relaxed);
  end_.store(int(why), std::memory_order_release);
}

bool Voice::mix(float* out, unsigned long frames, std::int64_t nowNs, std::int64_t dacNs) {
  const int ch = mix_.channels;
  // Requests are taken up on this very callback, so they are heard one
  // period after they were made, whatever is queued in the ring.
  if (stopRequest_.load(std::memory_order_acquire) && rampEnds_ != VoiceEnd::Stopped) {
    rampLeft_ = kDeclickFrames;
    rampStep_ = gain_ / float(kDeclickFrames);
    rampEnds_ = VoiceEnd::Stopped;
  }
  const std::uint32_t seq = fadeSeq_.load(std::memory_order_acquire);
  if (seq != seenFadeSeq_ && rampEnds_ != VoiceEnd::Stopped) {
    seenFadeSeq_ = seq;
    std::int64_t total = std::int64_t(fadeMs_.load(std::memory_order_relaxed)) * mix_.sampleRate / 1000;
    // The fade ends where the file ends, if that is sooner.
    std::int64_t mark = 0;
    while (marks_.front(mark) && std::int64_t(consumed_) >= mark) {
      passStart_ = mark;
      marks_.pop();
    }
    std::int64_t remaining = -1;
    const std::int64_t endAt = endWritten_.load(std::memory_order_acquire);
    if (marks_.front(mark))
      remaining = mark - std::int64_t(consumed_);
    else if (endAt >= 0)
      remaining = endAt - std::int64_t(consumed_);
    else if (const std::int64_t left = lengthInMixFrames() - (std::int64_t(consumed_) - passStart_); left > 0)
      remaining = left;
    if (remaining >= 0) total = std::min(total, remaining);
    if (total <= 0) {
      finishCallback(VoiceEnd::Finished, 0, nowNs, dacNs);
      return true;
    }
    rampLeft_ = total;
    rampStep_ = gain_ / float(total);
    rampEnds_ = VoiceEnd::Finished;
  }

  // The set gain: from the first frame if it came before, else a glide.
  const float target = gainTarget_.load(std::memory_order_relaxed);
  if (!mixedOnce_) {
    level_ = levelTarget_ = target;
    levelLeft_ = 0;
  } else if (target != levelTarget_) {
    levelTarget_ = target;
    levelLeft_ = std::max<std::int64_t>(1, std::int64_t(kGainGlideMs) * mix_.sampleRate / 1000);
    levelStep_ = (target - level_) / float(levelLeft_);
  }

  unsigned long done = 0;
  bool starved = false;
  while (done < frames) {
    std::int64_t mark = 0;
    while (marks_.front(mark) && std::int64_t(consumed_) >= mark) {
      passStart_ = mark;
      marks_.pop();
    }
    const std::size_t avail = ring_.readable();
    if (avail == 0) {
      const std::int64_t endAt = endWritten_.load(std::memory_order_acquire);
      if (endAt >= 0 && std::int64_t(consumed_) >= endAt) {
        finishCallback(VoiceEnd::Finished, done, nowNs, dacNs);
        return true;
      }
      // A voice on its way out does not wait for a slow disk: what is
      // missing would only have been faded anyway.
      if (rampLeft_ > 0) {
        finishCallback(rampEnds_, done, nowNs, dacNs);
        return true;
      }
      starved = true;
      break;
    }
    std::size_t n = std::min<std::size_t>(avail, frames - done);
    if (marks_.front(mark) && mark > std::int64_t(consumed_))
      n = std::min<std::size_t>(n, std::size_t(mark - std::int64_t(consumed_)));
    if (rampLeft_ > 0) n = std::min<std::size_t>(n, std::size_t(rampLeft_));
    const SampleRing::Span span = ring_.peek(n);
    float* dst = out + std::size_t(done) * std::size_t(ch);
    const float* parts[2] = {span.a, span.b};
    const std::size_t counts[2] = {span.na, span.nb};
    float g = gain_;
    const bool fading = rampLeft_ > 0;
    for (int part = 0; part < 2; ++part) {
      const float* src = parts[part];
      const std::size_t samples = counts[part] * std::size_t(ch);
      if (fading || levelLeft_ > 0) {
        for (std::size_t i = 0; i < samples; i += std::size_t(ch)) {
          float k = 1.0f;
          if (fading) {
            g -= rampStep_;
            k = g > 0.0f ? g : 0.0f;
          }
          if (levelLeft_ > 0) {
            level_ = --levelLeft_ == 0 ? levelTarget_ : level_ + levelStep_;
          }
          k *= level_;
          for (int c = 0; c < ch; ++c) dst[i + std::size_t(c)] += k * src[i + std::size_t(c)];
        }
      } else if (level_ != 1.0f) {
        const float k = level_;
        for (std::size_t i = 0; i < samples; ++i) dst[i] += k * src[i];
      } else {
        for (std::size_t i = 0; i < samples; ++i) dst[i] += src[i];
      }
      dst += samples;
    }
    ring_.consume(n);
    if (!mixedOnce_) {
      mixedOnce_ = true;
      firstMixNs_.store(nowNs, std::memory_order_relaxed);
      firstDacNs_.store(dacNs + std::int64_t(double(done) * 1e9 / double(mix_.sampleRate)), std::memory_order_release);
    }
    consumed_ += n;
    done += (unsigned long)n;
    if (rampLeft_ > 0) {
      gain_ = g;
      rampLeft_ -= std::int64_t(n);
      if (rampLeft_ == 0) {
        gain_ = 0.0f;
        finishCallback(rampEnds_, done, nowNs, dacNs);
        return true;
      }
    }
  }
  if (starved && mixedOnce_) underruns_.fetch_add(1, std::memory_order_relaxed);
  mixedInPass_.store(std::int64_t(consumed_) - passStart_, std::memory_order_release);
  return false;
}

}  // namespace sono::audio
