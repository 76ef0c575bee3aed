#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/Decoder.h"
#include "platform/audio/FormatConverter.h"
#include "platform/audio/SampleRing.h"

namespace sono::audio {

// The format a device mixes in.
struct MixFormat {
  int sampleRate = 0;
  int channels = 0;
};

// Why a voice left its mixer.
enum class VoiceEnd : int {
  None = 0,
  Finished,    // its data ended, or a fade ended it
  Stopped,     // asked to stop (stop, close, destruction)
  DeviceLost,  // the device went away under it
};

// Moments of a voice's start, in nanoseconds of the monotonic clock, for
// the figures of the benchmarks; 0 until known.
struct VoiceTimes {
  std::int64_t pressNs = 0;     // start() was called
  std::int64_t queuedNs = 0;    // the voice was handed to the mixer, its first frames ready
  std::int64_t firstMixNs = 0;  // the callback mixed its first frame
  std::int64_t firstDacNs = 0;  // when that frame is due at the device's output
};

// One sounding file on a device's mixer. Three parties share it:
//  - the UI thread creates it, primes its ring, starts its feeder, asks for
//    fades and stops, and frees it once the mixer has let go and the feeder
//    has ended;
//  - the feeder thread decodes ahead (converted to the mix format) into
//    the ring, rewinding for a loop;
//  - the mixer callback consumes the ring, applies fades and stops on the
//    very frame, and publishes what it has handed to the device.
// Requests and progress cross between them as atomics only.
class Voice {
 public:
  Voice(std::shared_ptr<Decoder> decoder, MixFormat mix, std::size_t ringFrames, bool looping);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  // UI thread, before the voice reaches a mixer. False when the converter
  // cannot be set up.
  bool init();
  // Decodes until `frames` frames are ready or the file ends; false when the
  // file gave no audio at all.
  bool prime(std::size_t frames);
  // Starts the feeder thread; raises std::system_error when it cannot.
  void startFeeder();

  // UI thread, at any time.
  void setLooping(bool on) { looping_.store(on, std::memory_order_relaxed); }
  // Fade to silence over `ms` or what remains of the file, whichever is less.
  void requestFade(int ms);
  // Any thread, at any time: the gain (linear) the voice plays at. Set
  // before the voice reaches the mixer it holds from the first frame;
  // changed while it sounds, the voice glides there over kGainGlideMs, so
  // the change makes no click.
  static constexpr int kGainGlideMs = 100;
  void setGain(float linear) { gainTarget_.store(linear, std::memory_order_relaxed); }
  float gain() const { return gainTarget_.load(std::memory_order_relaxed); }
  // End at once (a ramp of a millisecond or so, against a click).
  void requestStop() { stopRequest_.store(true, std::memory_order_release); }
  bool stopRequested() const { return stopRequest_.load(std::memory_order_acquire); }
  // Ends the feeder (after the mixer has let go, or when it never got it).
  void quitFeeder();
  bool feederExited() const { return !feederStarted_ || feederExited_.load(std::memory_order_acquire); }
  void joinFeeder();

  // Published by the mixer: frames of the current pass of the file handed to
  // the device, and why the voice ended.
  std::int64_t mixedInPass() const { return mixedInPass_.load(std::memory_order_acquire); }
  VoiceEnd end() const { return VoiceEnd(end_.load(std::memory_order_acquire)); }
  // When the last frame of an ended voice is due at the device's output
  // (monotonic ns; 0 unknown).
  std::int64_t endDacNs() const { return endDacNs_.load(std::memory_order_acquire); }
  int underruns() const { return underruns_.load(std::memory_order_relaxed); }
  VoiceTimes times() const;
  void markPressed(std::int64_t ns) { pressNs_ = ns; }
  void markQueued(std::int64_t ns) { queuedNs_ = ns; }
  MixFormat mixFormat() const { return mix_; }
  // Length of the file in mix frames (from the decoder's length).
  std::int64_t lengthInMixFrames() const;

  // Called by the audio engine on the UI thread when the mixer has let go
  // of this voice (its end is known then).
  std::function<void()> onRetired;

  // Mixer callback only. Adds up to `frames` frames to `out` (interleaved,
  // the mix's channels); true when the voice has ended and must leave the
  // mixer. `nowNs` and `dacNs` are the callback's time and the time its
  // first frame is due at the output.
  bool mix(float* out, unsigned long frames, std::int64_t nowNs, std::int64_t dacNs);
  // Mixer only: the links of its lists.
  Voice* mixNext = nullptr;
  Voice* queueNext = nullptr;
  // Mixer or engine: ends a voice that never left a mixer of its own accord
  // (the device was lost, the stream closed).
  void endOutside(VoiceEnd why) { end_.store(int(why), std::memory_order_release); }

 private:
  void feed();  // the feeder thread
  // Producer side (prime on the UI thread, then the feeder): decodes and
  // converts what fits; false when the file has ended (and was flushed).
  bool produce(std::size_t room);
  std::size_t pushCarry();
  void finishCallback(VoiceEnd why, unsigned long atFrame, std::int64_t nowNs, std::int64_t dacNs);

  std::shared_ptr<Decoder> decoder_;
  MixFormat mix_;
  PcmFormat file_;
  FormatConverter converter_;
  SampleRing ring_;
  MarkQueue marks_;

  // Producer state.
  std::vector<float> decoded_;
  std::vector<float> carry_;  // converted frames that did not fit yet
  std::size_t carryAt_ = 0;   // floats of carry_ already written
  std::int64_t inPass_ = 0;   // input frames of the current pass
  std::int64_t inTotal_ = 0;  // input frames of every pass
  std::int64_t outTotal_ = 0;
  bool sourceDone_ = false;

  // Crossing between the threads.
  std::atomic<bool> looping_;
  std::atomic<bool> stopRequest_{false};
  std::atomic<std::uint32_t> fadeSeq_{0};
  std::atomic<int> fadeMs_{0};
  std::atomic<std::int64_t> endWritten_{-1};  // mix frames when the data ends; −1 not yet
  std::atomic<std::int64_t> mixedInPass_{0};
  std::atomic<int> end_{int(VoiceEnd::None)};
  std::atomic<std::int64_t> endDacNs_{0};
  std::atomic<int> underruns_{0};
  std::atomic<std::int64_t> firstMixNs_{0};
  std::atomic<std::int64_t> firstDacNs_{0};
  std::atomic<float> gainTarget_{1.0f};
  std::int64_t pressNs_ = 0;
  std::int64_t queuedNs_ = 0;

  // Callback state.
  std::uint64_t consumed_ = 0;
  std::int64_t passStart_ = 0;
  std::uint32_t seenFadeSeq_ = 0;
  float gain_ = 1.0f;
  float rampStep_ = 0.0f;
  std::int64_t rampLeft_ = 0;  // frames of the running ramp to silence
  VoiceEnd rampEnds_ = VoiceEnd::None;
  bool mixedOnce_ = false;
  float level_ = 1.0f;  // the set gain, as reached by its glide
  float levelTarget_ = 1.0f;
  float levelStep_ = 0.0f;
  std::int64_t levelLeft_ = 0;  // frames of the glide still to go

  // Feeder thread.
  std::thread feeder_;
  bool feederStarted_ = false;
  std::atomic<bool> quit_{false};
  std::atomic<bool> feederExited_{false};
  std::mutex wakeMutex_;
  std::condition_variable wake_;
};

std::int64_t monotonicNs();

}  // namespace sono::audio
