#include "platform/audio/MixBus.h"

#include <cstring>

namespace sono::audio {

MixBus::MixBus(MixFormat format) : format_(format), limiter_(format.sampleRate) {}

bool MixBus::submit(Voice* voice) {
  Voice* head = incoming_.load(std::memory_order_relaxed);
  do {
    voice->queueNext = head;
  } while (!incoming_.compare_exchange_weak(head, voice, std::memory_order_seq_cst, std::memory_order_relaxed));
  // Sequentially consistent with the mixing thread's own end (it marks the
  // run Ending, then looks for new voices): either it sees this voice and
  // goes on, or this sees Ending. When both see the other, the exchange
  // decides.
  int state = state_.load();
  if (state == kRunning) return false;
  if (state == kEnding && !state_.compare_exchange_strong(state, kRestarting)) return false;  // it went on
  return true;
}

void MixBus::beginRun() {
  quietPeriods_ = 0;  // process() is not running: its state is ours
  state_.store(kRunning);
}

Voice* MixBus::takeRetired() { return retired_.exchange(nullptr, std::memory_order_acquire); }

void MixBus::retire(Voice* voice) {
  Voice* head = retired_.load(std::memory_order_relaxed);
  do {
    voice->queueNext = head;
  } while (!retired_.compare_exchange_weak(head, voice, std::memory_order_release, std::memory_order_relaxed));
}

Voice* MixBus::releaseAll(VoiceEnd why) {
  state_.store(kStopped);
  // The mix has run for the last time: what it held is ours now.
  Voice* chain = takeRetired();
  auto hand = [&](Voice* v) {
    v->endOutside(why);
    v->queueNext = chain;
    chain = v;
  };
  for (Voice* v = active_; v;) {
    Voice* next = v->mixNext;
    hand(v);
    v = next;
  }
  active_ = nullptr;
  for (Voice* v = incoming_.exchange(nullptr, std::memory_order_acquire); v;) {
    Voice* next = v->queueNext;
    hand(v);
    v = next;
  }
  return chain;
}

// The mixing thread (a device's real-time callback). It never waits,
// locks, allocates, logs or touches a file: voices come and go through
// atomic stacks, requests arrive as atomics.
MixStep MixBus::process(float* out, unsigned long frames, const MixTimes& times) {
  MixStep step;
  std::memset(out, 0, frames * std::size_t(format_.channels) * sizeof(float));

  // New voices, in the order they were started.
  Voice* fresh = incoming_.exchange(nullptr, std::memory_order_acquire);
  Voice* ordered = nullptr;
  while (fresh) {
    Voice* next = fresh->queueNext;
    fresh->queueNext = ordered;
    ordered = fresh;
    fresh = next;
  }
  Voice** tail = &active_;
  while (*tail) tail = &(*tail)->mixNext;
  for (Voice* v = ordered; v; v = v->queueNext) {
    v->mixNext = nullptr;
    *tail = v;
    tail = &v->mixNext;
  }

  const bool quiet = active_ == nullptr;
  int count = 0;
  for (Voice** link = &active_; *link;) {
    Voice* v = *link;
    if (v->mix(out, frames, times.nowNs, times.dacNs)) {
      *link = v->mixNext;
      v->mixNext = nullptr;
      retire(v);
      step.retired = true;
    } else {
      link = &v->mixNext;
      ++count;
    }
  }
  voices_.store(count, std::memory_order_relaxed);
  limiter_.process(out, frames, format_.channels);
  quietPeriods_ = quiet ? quietPeriods_ + 1 : 0;
  if (quietPeriods_ <= tailPeriods_) return step;
  // Nothing has sounded for the whole tail: the run ends (what the device
  // still holds, dropped, is silence), unless a voice has just come.
  state_.store(kEnding);
  if (incoming_.load() != nullptr) {
    int state = kEnding;
    if (state_.compare_exchange_strong(state, kRunning)) {
      quietPeriods_ = 0;
      return step;
    }
    // The UI thread has claimed the run to start it again: the voice waits
    // for that start.
  }
  step.end = true;
  return step;
}

}  // namespace sono::audio
