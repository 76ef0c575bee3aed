#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/Limiter.h"
#include "platform/audio/Voice.h"

namespace sono::audio {

// The moments of one period of the mix, in nanoseconds of the monotonic
// clock: when it is mixed, and when its first frame is due at the output.
struct MixTimes {
  std::int64_t nowNs = 0;
  std::int64_t dacNs = 0;
};

// What one period of the mix came to.
struct MixStep {
  bool retired = false;  // voices left the mix (takeRetired has them)
  bool end = false;      // nothing sounded for the whole tail: the run ends
};

// The mix of one output: the voices that sound there, summed in floating
// point through a limiter, one period at a time. Whatever drives it (a
// device's callback, or a test) calls process() from one thread; voices
// reach it and leave it through lock-free stacks, so that thread never
// waits, locks or allocates.
//
// A run of the mix ends once no voice is left and a whole tail of silence
// (what fills the device's buffer) has been mixed: process() then says so,
// unless a voice has just come. A voice handed over while no run goes on
// asks its driver to start one (submit returns true).
class MixBus {
 public:
  explicit MixBus(MixFormat format);
  MixBus(const MixBus&) = delete;
  MixBus& operator=(const MixBus&) = delete;

  MixFormat format() const { return format_; }
  // Periods of silence mixed after the last voice before a run ends. Set
  // before the first run.
  void setTailPeriods(int periods) { tailPeriods_ = periods; }
  int tailPeriods() const { return tailPeriods_; }

  // UI thread: hands a voice to the mix. True when no run goes on and the
  // driver must start one (then beginRun, before the first process).
  bool submit(Voice* voice);
  // UI thread, with process() not running: a run begins.
  void beginRun();
  // UI thread: the run could not be started after all.
  void runFailed() { state_.store(kStopped); }
  // Whether a run goes on (it has not ended for want of voices).
  bool running() const { return state_.load() == kRunning; }
  // Whether the last run ended because nothing was left to mix (rather
  // than being stopped from outside).
  bool endedForWantOfVoices() const {
    const int state = state_.load();
    return state == kEnding || state == kRestarting;
  }
  // UI thread: the voices the mix has let go since the last call (a chain
  // through queueNext).
  Voice* takeRetired();
  // UI thread, once process() can no longer run: hands back, ended as
  // `why`, every voice still held (a chain through queueNext, with the
  // retired ones).
  Voice* releaseAll(VoiceEnd why);

  // The mixing thread: mixes `frames` frames into `out` (interleaved, the
  // format's channels; overwritten).
  MixStep process(float* out, unsigned long frames, const MixTimes& times);
  // Voices in the mix at the last period.
  int voices() const { return voices_.load(std::memory_order_relaxed); }

 private:
  void retire(Voice* voice);

  // Who may do what with the run. Running: process() runs. Ending: it has
  // ended the run (or is ending it) for want of voices, and may still take
  // it back to Running if a voice arrives before it returns. Restarting:
  // the UI thread has claimed an ending run to start it again. Stopped:
  // not started (yet, or since it was stopped from outside).
  enum State : int { kStopped, kRunning, kEnding, kRestarting };

  MixFormat format_;
  Limiter limiter_;
  std::atomic<Voice*> incoming_{nullptr};
  std::atomic<Voice*> retired_{nullptr};
  Voice* active_ = nullptr;  // mixing thread only (and releaseAll, once it cannot run)
  int quietPeriods_ = 0;     // mixing thread only: periods mixed since the last voice left
  int tailPeriods_ = 0;
  std::atomic<int> state_{kStopped};
  std::atomic<int> voices_{0};
};

}  // namespace sono::audio
