#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio/MixBus.h"
#include "platform/audio/Voice.h"

struct PaStreamCallbackTimeInfo;

namespace sono::audio {

// Figures of one device's mixer, for the benchmarks and the tests.
struct MixerFigures {
  int sampleRate = 0;
  int channels = 0;
  int periodFrames = 0;               // frames the callback mixes at a time
  double outputLatency = 0.0;         // seconds, as the device reports it
  std::int64_t callbacks = 0;         // periods mixed so far
  std::int64_t deviceUnderflows = 0;  // periods the device ran dry
  int voices = 0;                     // voices in the mix at the last period
  bool running = false;               // the stream is running (something sounds, or its tail)
  std::int64_t starts = 0;            // times the stream was started
  int latencyStep = 0;                // the device buffer's step (0: the smallest)
  std::int64_t startUnderflows = 0;   // of deviceUnderflows, those in the first buffer of a start
};

// One PortAudio callback stream on one output device, driving the mix bus
// of every voice that plays there. Opened and closed on the UI thread (or
// the warm-up thread, under the audio host's lock).
//
// The stream runs only while something sounds. A voice handed over while it
// is stopped starts it, and the stream's first buffer is mixed by the
// callback with that voice already in it: the sound server takes a new
// stream's first data at once, where data written to a running stream
// queues behind the whole device buffer. Once the bus has ended its run (no
// voice left, and its tail of silence fills the device buffer), the
// callback ends the stream; the sound server then has nothing to mix and
// this process nothing to do.
//
// The device buffer comes in steps: a stream opens at the step it is given,
// and says when a run in which the device ran dry has ended (it should be
// opened again one step up) and when the device last ran dry (for the step
// down, after a long calm).
class DeviceStream {
 public:
  static constexpr int kLatencyStepCount = 3;

  // Opens the stream on PortAudio device `paDevice` (started by the first
  // voice) with the device buffer of `latencyStep`; null with `error` set
  // when the device cannot be opened. `wakeFd` is written when voices leave
  // the mix, when the stream ends by itself for good, and when a run in
  // which the device ran dry has ended.
  static std::unique_ptr<DeviceStream> open(int paDevice, int wakeFd, QString& error, int latencyStep = 0);
  ~DeviceStream();
  DeviceStream(const DeviceStream&) = delete;
  DeviceStream& operator=(const DeviceStream&) = delete;

  int paDevice() const { return paDevice_; }
  MixFormat format() const { return bus_->format(); }
  int periodFrames() const { return periodFrames_; }
  double outputLatency() const { return latency_; }
  std::int64_t latencyFrames() const { return std::int64_t(latency_ * format().sampleRate); }
  MixerFigures figures() const;

  // UI thread: hands a voice to the bus, starting the stream when it is not
  // running. False when it could not be started (the stream then counts as
  // ended, as when its device goes away).
  bool submit(Voice* voice);
  // Whether the stream is running (not ended for want of voices).
  bool running() const { return bus_->running(); }
  // UI thread: the voices the bus has let go since the last call (a chain
  // through queueNext).
  Voice* takeRetired() { return bus_->takeRetired(); }
  int latencyStep() const { return latencyStep_; }
  // The device ran dry during the last run of the stream: it should be
  // opened again one step up, once nothing sounds.
  bool wantsLargerBuffer() const { return wantsLargerBuffer_.load(std::memory_order_acquire); }
  // The stream is a step up and its device has not run dry for `quietNs`:
  // it should be opened again one step down, once nothing sounds.
  bool wantsSmallerBuffer(std::int64_t nowNs, std::int64_t quietNs) const;
  // When the device last ran dry (monotonic ns), or when the stream was
  // opened if it never has.
  std::int64_t lastDryNs() const { return lastDryNs_.load(std::memory_order_relaxed); }
  // Whether the stream has ended by itself (the device went away).
  bool streamEnded() const { return ended_.load(std::memory_order_acquire); }
  // UI thread: stops the stream; then hands back, ended as DeviceLost or
  // Stopped, the voices it still held (a chain through queueNext).
  Voice* close(VoiceEnd why);
  bool isClosed() const { return stream_ == nullptr; }

  // The thread that runs the callback (0 until it first ran), so that its
  // priority can be raised by someone allowed to wait.
  pid_t callbackThread() const { return callbackTid_.load(std::memory_order_acquire); }
  bool claimCallbackRaise() { return !callbackRaised_.exchange(true); }

 private:
  DeviceStream() = default;
  static int callback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                      unsigned long statusFlags, void* self);
  static void streamFinished(void* self);
  // The callback's work, in plain terms: false when the stream must end.
  bool period(float* out, unsigned long frames, double dacDelay, bool ranDry);
  // UI thread, with the stream not running: starts it.
  bool start();

  void* stream_ = nullptr;  // PaStream
  int paDevice_ = -1;
  int wakeFd_ = -1;
  std::unique_ptr<MixBus> bus_;
  int periodFrames_ = 0;
  double latency_ = 0.0;

  int runUnderflows_ = 0;  // callback only: periods the device ran dry since the start
  int runPeriods_ = 0;     // callback only: periods mixed since the start
  std::atomic<std::int64_t> startUnderflows_{0};
  int latencyStep_ = 0;
  std::atomic<bool> wantsLargerBuffer_{false};
  std::atomic<std::int64_t> lastDryNs_{0};
  bool everStarted_ = false;  // UI thread
  std::atomic<std::int64_t> starts_{0};
  std::atomic<bool> ended_{false};
  std::atomic<bool> closing_{false};
  std::atomic<std::int64_t> callbacks_{0};
  std::atomic<std::int64_t> underflows_{0};
  std::atomic<pid_t> callbackTid_{0};
  std::atomic<bool> callbackRaised_{false};
};

}  // namespace sono::audio

// Test builds may define this to watch every callback (1 entering, 0
// leaving), e.g. to count allocations made inside it.
extern "C" __attribute__((weak)) void sonoAudioCallbackProbe(int entering);
