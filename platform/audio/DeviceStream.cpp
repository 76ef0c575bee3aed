#include "platform/audio/DeviceStream.h"

#include <pa_linux_alsa.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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
// scheduling hiccups. A stream starts at the smallest step: with the callback
// at real-time priority and the feeders below the sound server's own
// threads it holds even with hundreds of voices and the other core busy. A
// run of the stream in which the device ran dry moves it one step up once
// that run has ended (never in the middle of sound).
constexpr double kLatencySteps[DeviceStream::kLatencyStepCount] = {0.005, 0.012, 0.024};

PaStream* pa(void* s) { return static_cast<PaStream*>(s); }

void wake(int fd) {
  if (fd < 0) return;
  const std::uint64_t one = 1;
  // An eventfd never blocks when opened non-blocking; a full counter only
  // means a wake-up is already pending.
  [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

}  // namespace

std::unique_ptr<DeviceStream> DeviceStream::open(int paDevice, int wakeFd, QString& error, int latencyStep) {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(paDevice);
  if (!info || info->maxOutputChannels < 1) {
    error = QStringLiteral("no output device %1").arg(paDevice);
    return nullptr;
  }
  std::unique_ptr<DeviceStream> m(new DeviceStream);
  m->paDevice_ = paDevice;
  m->wakeFd_ = wakeFd;
  m->latencyStep_ = std::clamp(latencyStep, 0, kLatencyStepCount - 1);
  m->lastDryNs_.store(monotonicNs(), std::memory_order_relaxed);
  const double wanted = kLatencySteps[m->latencyStep_];
  const MixFormat format{int(info->defaultSampleRate > 0 ? info->defaultSampleRate : 48000),
                         std::min(info->maxOutputChannels, 2)};
  m->bus_ = std::make_unique<MixBus>(format);
  m->periodFrames_ = int(kPeriodFrames);
  PaStreamParameters params{};
  params.device = paDevice;
  params.channelCount = format.channels;
  params.sampleFormat = paFloat32;
  // The step itself, not the device's "low latency" default (8.7 ms through
  // the sound server's ALSA plugin): the device rounds it up to what it can.
  params.suggestedLatency = wanted;
  PaStream* stream = nullptr;
  // The first buffer of each start is mixed by the callback (not silence),
  // so the voice that starts the stream is in it.
  PaError err = Pa_OpenStream(&stream, nullptr, &params, format.sampleRate, kPeriodFrames,
                              paClipOff | paDitherOff | paPrimeOutputBuffersUsingStreamCallback,
                              &DeviceStream::callback, m.get());
  if (err != paNoError) {
    error = QString::fromUtf8(Pa_GetErrorText(err));
    return nullptr;
  }
  m->stream_ = stream;
  Pa_SetStreamFinishedCallback(stream, &DeviceStream::streamFinished);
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
  const double bufferFrames = std::max(m->latency_, wanted) * format.sampleRate;
  m->bus_->setTailPeriods(int(std::ceil(bufferFrames / double(kPeriodFrames))) + 1);
  return m;
}

bool DeviceStream::start() {
  auto held = host::lock();
  if (!stream_) return false;
  // The callback ended the stream before: its thread has ended, or ends
  // within the period it is in, and is joined here.
  if (everStarted_) Pa_StopStream(pa(stream_));
  everStarted_ = true;
  runUnderflows_ = 0;  // the callback is not running: its state is ours
  runPeriods_ = 0;
  callbackTid_.store(0, std::memory_order_relaxed);
  callbackRaised_.store(false, std::memory_order_relaxed);
  bus_->beginRun();
  const PaError err = Pa_StartStream(pa(stream_));
  if (err != paNoError) {
    // Taken as a device gone away: the engine closes the stream and ends its
    // voices.
    bus_->runFailed();
    ended_.store(true, std::memory_order_release);
    wake(wakeFd_);
    return false;
  }
  starts_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

DeviceStream::~DeviceStream() { close(VoiceEnd::Stopped); }

MixerFigures DeviceStream::figures() const {
  const MixFormat f = format();
  return {f.sampleRate,
          f.channels,
          periodFrames_,
          latency_,
          callbacks_.load(std::memory_order_relaxed),
          underflows_.load(std::memory_order_relaxed),
          bus_->voices(),
          running(),
          starts_.load(std::memory_order_relaxed),
          latencyStep_,
          startUnderflows_.load(std::memory_order_relaxed)};
}

bool DeviceStream::submit(Voice* voice) {
  if (!bus_->submit(voice)) return true;
  return start();
}

bool DeviceStream::wantsSmallerBuffer(std::int64_t nowNs, std::int64_t quietNs) const {
  return latencyStep_ > 0 && !wantsLargerBuffer() && nowNs - lastDryNs() >= quietNs;
}

Voice* DeviceStream::close(VoiceEnd why) {
  if (!stream_) return nullptr;
  closing_.store(true, std::memory_order_release);
  // Stopped rather than aborted: the callback thread then ends by itself
  // within a period instead of being cancelled inside the sound library.
  Pa_StopStream(pa(stream_));
  Pa_CloseStream(pa(stream_));
  stream_ = nullptr;
  // The callback has run for the last time: what the bus held is ours now.
  return bus_->releaseAll(why);
}

// Runs on PortAudio's callback thread of this device.
void DeviceStream::streamFinished(void* self) {
  auto* m = static_cast<DeviceStream*>(self);
  if (m->closing_.load(std::memory_order_acquire)) return;
  // Ended for want of voices (this very thread said so before returning).
  if (m->bus_->endedForWantOfVoices()) return;
  m->ended_.store(true, std::memory_order_release);
  wake(m->wakeFd_);
}

// Runs on PortAudio's real-time callback thread of this device. It never
// waits, locks, allocates, logs or touches a file.
int DeviceStream::callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* t,
                           unsigned long statusFlags, void* self) {
  if (sonoAudioCallbackProbe) sonoAudioCallbackProbe(1);
  double delay = t ? t->outputBufferDacTime - t->currentTime : -1.0;
  auto* m = static_cast<DeviceStream*>(self);
  if (!(delay >= 0.0 && delay < 2.0)) delay = m->latency_;
  const bool more = m->period(static_cast<float*>(output), frames, delay, (statusFlags & paOutputUnderflow) != 0);
  if (sonoAudioCallbackProbe) sonoAudioCallbackProbe(0);
  return more ? paContinue : paAbort;
}

// The callback thread.
bool DeviceStream::period(float* out, unsigned long frames, double dacDelay, bool ranDry) {
  if (callbackTid_.load(std::memory_order_relaxed) == 0) callbackTid_.store(gettid(), std::memory_order_release);
  callbacks_.fetch_add(1, std::memory_order_relaxed);
  if (ranDry) {
    underflows_.fetch_add(1, std::memory_order_relaxed);
    if (runPeriods_ <= bus_->tailPeriods()) startUnderflows_.fetch_add(1, std::memory_order_relaxed);
    lastDryNs_.store(monotonicNs(), std::memory_order_relaxed);
    ++runUnderflows_;
  }
  ++runPeriods_;
  const std::int64_t nowNs = monotonicNs();
  const MixStep step = bus_->process(out, frames, {nowNs, nowNs + std::int64_t(dacDelay * 1e9)});
  if (step.retired) wake(wakeFd_);
  if (!step.end) return true;
  // The device ran dry in this run: the engine opens the next one with a
  // larger buffer.
  if (runUnderflows_ > 0 && latencyStep_ + 1 < kLatencyStepCount) {
    wantsLargerBuffer_.store(true, std::memory_order_release);
    wake(wakeFd_);
  }
  return false;
}

}  // namespace sono::audio
