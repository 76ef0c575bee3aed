#include "platform/audio/DeviceMixer.h"

#include <pa_linux_alsa.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace sono::audio {

namespace {

// Frames the callback mixes at a time: the step in which fades, stops and
// new voices are heard (2.7–2.9 ms at 48 and 44.1 kHz).
constexpr unsigned long kPeriodFrames = 128;
// The device's own buffer: what a press waits behind (the stream is kept
// open, so it is always full), and the margin against scheduling hiccups.
// 5 ms was measured to underflow once with 256 voices and the other core
// busy; a click on air weighs more than 3 ms of latency.
constexpr double kMinLatency = 0.008;

PaStream* pa(void* s) { return static_cast<PaStream*>(s); }

void wake(int fd) {
  if (fd < 0) return;
  const std::uint64_t one = 1;
  // An eventfd never blocks when opened non-blocking; a full counter only
  // means a wake-up is already pending.
  [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

}  // namespace

std::unique_ptr<DeviceMixer> DeviceMixer::open(int paDevice, int wakeFd, QString& error) {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(paDevice);
  if (!info || info->maxOutputChannels < 1) {
    error = QStringLiteral("no output device %1").arg(paDevice);
    return nullptr;
  }
  std::unique_ptr<DeviceMixer> m(new DeviceMixer);
  m->paDevice_ = paDevice;
  m->wakeFd_ = wakeFd;
  m->format_ = {int(info->defaultSampleRate > 0 ? info->defaultSampleRate : 48000),
                std::min(info->maxOutputChannels, 2)};
  m->periodFrames_ = int(kPeriodFrames);
  m->limiter_ = Limiter(m->format_.sampleRate);
  PaStreamParameters params{};
  params.device = paDevice;
  params.channelCount = m->format_.channels;
  params.sampleFormat = paFloat32;
  params.suggestedLatency = std::max(info->defaultLowOutputLatency, kMinLatency);
  PaStream* stream = nullptr;
  PaError err = Pa_OpenStream(&stream, nullptr, &params, m->format_.sampleRate, kPeriodFrames, paClipOff | paDitherOff,
                              &DeviceMixer::callback, m.get());
  if (err != paNoError) {
    error = QString::fromUtf8(Pa_GetErrorText(err));
    return nullptr;
  }
  m->stream_ = stream;
  Pa_SetStreamFinishedCallback(stream, &DeviceMixer::streamFinished);
  const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
  if (host && host->type == paALSA) PaAlsa_EnableRealtimeScheduling(stream, 1);
  if (const PaStreamInfo* si = Pa_GetStreamInfo(stream)) m->latency_ = si->outputLatency;
  err = Pa_StartStream(stream);
  if (err != paNoError) {
    error = QString::fromUtf8(Pa_GetErrorText(err));
    Pa_CloseStream(stream);
    m->stream_ = nullptr;
    return nullptr;
  }
  return m;
}

DeviceMixer::~DeviceMixer() { close(VoiceEnd::Stopped); }

MixerFigures DeviceMixer::figures() const {
  return {format_.sampleRate,
          format_.channels,
          periodFrames_,
          latency_,
          callbacks_.load(std::memory_order_relaxed),
          underflows_.load(std::memory_order_relaxed),
          voices_.load(std::memory_order_relaxed)};
}

void DeviceMixer::submit(Voice* voice) {
  Voice* head = incoming_.load(std::memory_order_relaxed);
  do {
    voice->queueNext = head;
  } while (!incoming_.compare_exchange_weak(head, voice, std::memory_order_release, std::memory_order_relaxed));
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
  if (statusFlags & paOutputUnderflow) underflows_.fetch_add(1, std::memory_order_relaxed);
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
  return paContinue;
}

}  // namespace sono::audio
