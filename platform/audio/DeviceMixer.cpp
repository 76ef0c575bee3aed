#include "platform/audio/DeviceMixer.h"

#include <pa_linux_alsa.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/audio/PortAudioHost.h"
#include "platform/audio/RealtimePriority.h"

namespace sono::audio {

namespace {

// Frames the callback mixes at a time: the step in which fades, stops and
// new voices are heard (2.7–2.9 ms at 48 and 44.1 kHz).
constexpr unsigned long kPeriodFrames = 128;
// The device's own buffer, in steps: what a press waits behind while other
// voices sound (the running stream keeps it full), and the margin against
// scheduling hiccups. A mixer starts at the smallest step: with the callback
// at real-time priority and the feeders below the sound server's own
// threads it holds even with hundreds of voices and the other core busy. A
// run of the stream in which the device ran dry moves the mixer one step up
// once that run has ended (never in the middle of sound), and it stays
// there for the rest of the program's life.
constexpr double kLatencySteps[DeviceMixer::kLatencyStepCount] = {0.005, 0.012, 0.024};

PaStream* pa(void* s) { return static_cast<PaStream*>(s); }

void wake(int fd) {
  if (fd < 0) return;
  const std::uint64_t one = 1;
  // An eventfd never blocks when opened non-blocking; a full counter only
  // means a wake-up is already pending.
  [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

}  // namespace

std::unique_ptr<DeviceMixer> DeviceMixer::open(int paDevice, int wakeFd, QString& error, int latencyStep) {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(paDevice);
  if (!info || info->maxOutputChannels < 1) {
    error = QStringLiteral("no output device %1").arg(paDevice);
    return nullptr;
  }
  std::unique_ptr<DeviceMixer> m(new DeviceMixer);
  m->paDevice_ = paDevice;
  m->wakeFd_ = wakeFd;
  m->latencyStep_ = std::clamp(latencyStep, 0, kLatencyStepCount - 1);
  m->lastDryNs_.store(monotonicNs(), std::memory_order_relaxed);
  const double wanted = kLatencySteps[m->latencyStep_];
  m->format_ = {int(info->defaultSampleRate > 0 ? info->defaultSampleRate : 48000),
                std::min(info->maxOutputChannels, 2)};
  m->periodFrames_ = int(kPeriodFrames);
  m->limiter_ = Limiter(m->format_.sampleRate);
  PaStreamParameters params{};
  params.device = paDevice;
  params.channelCount = m->format_.channels;
  params.sampleFormat = paFloat32;
  // The step itself, not the device's "low latency" default (8.7 ms through
  // the sound server's ALSA plugin): the device rounds it up to what it can.
  params.suggestedLatency = wanted;
  PaStream* stream = nullptr;
  // The first buffer of each start is mixed by the callback (not silence),
  // so the voice that starts the stream is in it.
  PaError err = Pa_OpenStream(&stream, nullptr, &params, m->format_.sampleRate, kPeriodFrames,
                              paClipOff | paDitherOff | paPrimeOutputBuffersUsingStreamCallback,
                              &DeviceMixer::callback, m.get());
  if (err != paNoError) {
    error = QString::fromUtf8(Pa_GetErrorText(err));
    return nullptr;
  }
  m->stream_ = stream;
  Pa_SetStreamFinishedCallback(stream, &DeviceMixer::streamFinished);
  const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
  if (host && host->type == paALSA) {
    PaAlsa_EnableRealtimeScheduling(stream, 1);
    // Through the sound server's ALSA plugin our frames travel on a client
    // thread of the plugin's own, in this process. At an ordinary priority a
    // busy machine holds it up and the server runs our stream dry while the
    // callback keeps up — heard as a gap, and never reported as an underrun.
    // It runs beside the callback; asked from a thread of its own, since
    // rtkit may take a round trip.
    std::thread([] { raiseThreadsNamed("threaded-ml", kCallbackPriority); }).detach();
  }
  if (const PaStreamInfo* si = Pa_GetStreamInfo(stream)) m->latency_ = si->outputLatency;
  // Silence enough to fill the device buffer, and a period more: when the
  // stream ends after that, nothing it still held could be heard.
  const double bufferFrames = std::max(m->latency_, wanted) * m->format_.sampleRate;
  m->tailPeriods_ = int(std::ceil(bufferFrames / double(kPeriodFrames))) + 1;
  return m;
}

bool DeviceMixer::start() {
  auto held = host::lock();
  if (!stream_) return false;
  // The callback ended the stream before: its thread has ended, or ends
  // within the period it is in, and is joined here.
  if (everStarted_) Pa_StopStream(pa(stream_));
  everStarted_ = true;
  quietPeriods_ = 0;  // the callback is not running: its state is ours
  runUnderflows_ = 0;
  runPeriods_ = 0;
  callbackTid_.store(0, std::memory_order_relaxed);
  callbackRaised_.store(false, std::memory_order_relaxed);
  state_.store(kRunning);
  const PaError err = Pa_StartStream(pa(stream_));
  if (err != paNoError) {
    // Taken as a device gone away: the engine closes the mixer and ends its
    // voices.
    state_.store(kStopped);
    ended_.store(true, std::memory_order_release);
    wake(wakeFd_);
    return false;
  }
  starts_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

DeviceMixer::~DeviceMixer() { close(VoiceEnd::Stopped); }

MixerFigures DeviceMixer::figures() const {
  return {format_.sampleRate,
          format_.channels,
          periodFrames_,
          latency_,
          callbacks_.load(std::memory_order_relaxed),
          underflows_.load(std::memory_order_relaxed),
          voices_.load(std::memory_order_relaxed),
          running(),
          starts_.load(std::memory_order_relaxed),
          latencyStep_,
          startUnderflows_.load(std::memory_order_relaxed)};
}

bool DeviceMixer::submit(Voice* voice) {
  Voice* head = incoming_.load(std::memory_order_relaxed);
  do {
    voice->queueNext = head;
  } while (!incoming_.compare_exchange_weak(head, voice, std::memory_order_seq_cst, std::memory_order_relaxed));
  // Sequentially consistent with the callback's own end (it marks the stream
  // Ending, then looks for new voices): either it sees this voice and goes
  // on, or this sees Ending. When both see the other, the exchange decides.
  int state = state_.load();
  if (state == kRunning) return true;
  if (state == kEnding && !state_.compare_exchange_strong(state, kRestarting)) return true;  // it went on
  return start();
}

Voice* DeviceMixer::takeRetired() { return retired_.exchange(nullptr, std::memory_order_acquire); }

void DeviceMixer::retire(Voice* voice) {
  Voice* head = retired_.load(std::memory_order_relaxed);
  do {
    voice->queueNext = head;
  } while (!retired_.compare_exchange_weak(head, voice, std::memory_order_release, std::memory_order_relaxed));
}

Voice* DeviceMixer::close(VoiceEnd why) {
  if (!stream_) return nullptr;
  closing_.store(true, std::memory_order_release);
  // Stopped rather than aborted: the callback thread then ends by itself
  // within a period instead of being cancelled inside the sound library.
  Pa_StopStream(pa(stream_));
  Pa_CloseStream(pa(stream_));
  stream_ = nullptr;
  state_.store(kStopped);
  // The callback has run for the last time: what it held is ours now.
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

// Runs on PortAudio's callback thread of this device.
void DeviceMixer::streamFinished(void* self) {
  auto* m = static_cast<DeviceMixer*>(self);
  if (m->closing_.load(std::memory_order_acquire)) return;
  // Ended for want of voices (this very thread said so before returning).
  if (const int state = m->state_.load(); state == kEnding || state == kRestarting) return;
  m->ended_.store(true, std::memory_order_release);
  wake(m->wakeFd_);
}

// Runs on PortAudio's real-time callback thread of this device. It never
// waits, locks, allocates, logs or touches a file: voices come and go
// through atomic stacks, requests arrive as atomics.
int DeviceMixer::callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* t,
                          unsigned long statusFlags, void* self) {
  if (sonoAudioCallbackProbe) sonoAudioCallbackProbe(1);
  double delay = t ? t->outputBufferDacTime - t->currentTime : -1.0;
  auto* m = static_cast<DeviceMixer*>(self);
  if (!(delay >= 0.0 && delay < 2.0)) delay = m->latency_;
  const int result = m->process(static_cast<float*>(output), frames, delay, statusFlags);
  if (sonoAudioCallbackProbe) sonoAudioCallbackProbe(0);
  return result;
}

int DeviceMixer::process(float* out, unsigned long frames, double dacDelay, unsigned long statusFlags) {
  if (callbackTid_.load(std::memory_order_relaxed) == 0) callbackTid_.store(gettid(), std::memory_order_release);
  callbacks_.fetch_add(1, std::memory_order_relaxed);
  if (statusFlags & paOutputUnderflow) {
    underflows_.fetch_add(1, std::memory_order_relaxed);
    if (runPeriods_ <= tailPeriods_) startUnderflows_.fetch_add(1, std::memory_order_relaxed);
    lastDryNs_.store(monotonicNs(), std::memory_order_relaxed);
    ++runUnderflows_;
  }
  ++runPeriods_;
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
  const std::int64_t nowNs = monotonicNs();
  const std::int64_t dacNs = nowNs + std::int64_t(dacDelay * 1e9);
  bool anyRetired = false;
  int count = 0;
  for (Voice** link = &active_; *link;) {
    Voice* v = *link;
    if (v->mix(out, frames, nowNs, dacNs)) {
      *link = v->mixNext;
      v->mixNext = nullptr;
      retire(v);
      anyRetired = true;
    } else {
      link = &v->mixNext;
      ++count;
    }
  }
  voices_.store(count, std::memory_order_relaxed);
  limiter_.process(out, frames, format_.channels);
  if (anyRetired) wake(wakeFd_);
  quietPeriods_ = quiet ? quietPeriods_ + 1 : 0;
  if (quietPeriods_ <= tailPeriods_) return paContinue;
  // Nothing has sounded for a whole device buffer: the stream ends (what
  // it still holds, dropped, is silence), unless a voice has just come.
  state_.store(kEnding);
  if (incoming_.load() != nullptr) {
    int state = kEnding;
    if (state_.compare_exchange_strong(state, kRunning)) {
      quietPeriods_ = 0;
      return paContinue;
    }
    // The UI thread has claimed the stream to start it again: the voice
    // waits for that start.
  }
  // The device ran dry in this run: the engine opens the next one with a
  // larger buffer.
  if (runUnderflows_ > 0 && latencyStep_ + 1 < kLatencyStepCount) {
    wantsLargerBuffer_.store(true, std::memory_order_release);
    wake(wakeFd_);
  }
  return paAbort;
}

}  // namespace sono::audio
