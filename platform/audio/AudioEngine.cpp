#include "platform/audio/AudioEngine.h"

#include <portaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include "platform/audio/PortAudioHost.h"
#include "platform/audio/RealtimePriority.h"

namespace sono::audio {

namespace {

// A mixer of a device no longer in use, without voices, is closed after
// this long (it would otherwise hold a device another program may want).
constexpr std::int64_t kIdleCloseNs = 10LL * 60 * 1000000000;
// The mixer of the device in use is closed after this long without voices:
// its stream has stopped long before, but the sound server still keeps it.
constexpr std::int64_t kQuietCloseNs = 30LL * 1000000000;
// How often idle mixers are looked for.
constexpr int kIdleCheckMs = 5000;

void shutDownAtExit() { AudioEngine::instance().shutDown(); }

}  // namespace

AudioEngine& AudioEngine::instance() {
  // Kept until the process ends: a callback may run until the very end.
  static AudioEngine* engine = new AudioEngine;
  return *engine;
}

AudioEngine::AudioEngine() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

std::shared_ptr<DeviceStream> AudioEngine::mixer(int deviceId, QString& error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto held = host::lock();
  const int device = portAudioDevice(deviceId);
  if (device == paNoDevice) {
    error = QStringLiteral("no output device %1").arg(deviceId);
    return nullptr;
  }
  hotDevice_ = deviceId;
  askedAs_[device] = deviceId;
  auto it = mixers_.find(device);
  if (it != mixers_.end() && !it->second->streamEnded()) return it->second;
  std::unique_ptr<DeviceStream> opened = DeviceStream::open(device, wakeFd_, error, latencySteps_[device]);
  if (!opened) {
    markLost(device, deviceId);
    return nullptr;
  }
  std::shared_ptr<DeviceStream> m(std::move(opened));
  mixers_[device] = m;
  markBack(device);
  return m;
}

void AudioEngine::ensureUi() {
  if (ui_) return;
  ui_ = new QObject;  // lives as long as the engine
  auto* notifier = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, ui_);
  QObject::connect(notifier, &QSocketNotifier::activated, ui_, [this] { onWake(); });
  sweeper_ = new QTimer(ui_);
  sweeper_->setInterval(10);
  QObject::connect(sweeper_, &QTimer::timeout, ui_, [this] { sweepGraveyard(); });
  auto* idle = new QTimer(ui_);
  idle->setInterval(kIdleCheckMs);
  QObject::connect(idle, &QTimer::timeout, ui_, [this] { closeIdleMixers(); });
  idle->start();
  retry_ = new QTimer(ui_);
  retry_->setInterval(1000);
  QObject::connect(retry_, &QTimer::timeout, ui_, [this] { retryLost(); });
  qAddPostRoutine(shutDownAtExit);
}

void AudioEngine::markLost(int paDevice, int deviceId) {
  if (lost_.count(paDevice)) return;
  lost_[paDevice] = deviceId;
  // Told on the UI thread (this may be the warm-up thread).
  if (ui_) QMetaObject::invokeMethod(ui_, [this] { outputsChanged(); }, Qt::QueuedConnection);
}

void AudioEngine::markBack(int paDevice) {
  if (lost_.erase(paDevice) == 0) return;
  if (ui_) QMetaObject::invokeMethod(ui_, [this] { outputsChanged(); }, Qt::QueuedConnection);
}

// UI thread, from the event loop.
void AudioEngine::outputsChanged() {
  bool away = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    away = !lost_.empty();
  }
  if (away && !retry_->isActive()) retry_->start();
  if (!away) retry_->stop();
  // A copy: a handler may add another.
  const auto listeners = listeners_;
  for (const auto& [context, handler] : listeners)
    if (context && handler) handler();
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return !l.first; }),
                   listeners_.end());
}

// UI thread, every second while a device is away: opening its stream again
// is how its return is noticed (the sound server answers at once either way).
void AudioEngine::retryLost() {
  std::vector<int> devices;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const auto& [pa, id] : lost_) devices.push_back(id);
  }
  const int hot = hotDevice_;
  for (int id : devices) {
    QString error;
    mixer(id, error);
  }
  hotDevice_ = hot;
}

bool AudioEngine::outputAvailable(int deviceId) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (lost_.empty()) return true;
  auto held = host::lock();
  return lost_.count(portAudioDevice(deviceId)) == 0;
}

void AudioEngine::onOutputChange(QObject* context, std::function<void()> handler) {
  ensureUi();
  listeners_.emplace_back(QPointer<QObject>(context), std::move(handler));
}

void AudioEngine::submit(const std::shared_ptr<DeviceStream>& mixer, const std::shared_ptr<Voice>& voice) {
  ensureUi();
  held_[voice.get()] = {voice, mixer->paDevice()};
  idleSinceNs_.erase(mixer->paDevice());
  mixer->submit(voice.get());
  // The callback thread of this start exists by now (it mixed the first
  // buffer); its priority is raised from here, off the callback, where a
  // round trip to rtkit may be waited for.
  const pid_t tid = mixer->callbackThread();
  if (tid != 0 && mixer->claimCallbackRaise()) {
    std::thread([tid] { raiseThreadPriority(tid, kCallbackPriority); }).detach();
  }
}

void AudioEngine::discard(const std::shared_ptr<Voice>& voice) {
  ensureUi();
  bury(voice);
}

std::shared_ptr<Voice> AudioEngine::takeHeld(Voice* v) {
  auto it = held_.find(v);
  if (it == held_.end()) return nullptr;
  std::shared_ptr<Voice> voice = std::move(it->second.voice);
  const int device = it->second.paDevice;
  held_.erase(it);
  bool used = false;
  for (const auto& [k, h] : held_) used |= h.paDevice == device;
  if (!used) idleSinceNs_[device] = monotonicNs();
  return voice;
}

// UI thread, from the event loop: voices the callbacks have let go, and
// streams that ended by themselves.
void AudioEngine::onWake() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
  std::vector<std::shared_ptr<DeviceStream>> mixers;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const auto& [device, m] : mixers_) mixers.push_back(m);
  }
  std::vector<std::shared_ptr<Voice>> ended;
  auto collect = [&](Voice* chain) {
    for (Voice* v = chain; v;) {
      Voice* next = v->queueNext;
      if (std::shared_ptr<Voice> voice = takeHeld(v)) ended.push_back(std::move(voice));
      v = next;
    }
  };
  for (const auto& m : mixers) {
    collect(m->takeRetired());
    if (m->streamEnded() && !m->isClosed()) {
      // The device went away: its voices end as at an end of play.
      {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto held = host::lock();
        auto it = mixers_.find(m->paDevice());
        if (it != mixers_.end() && it->second == m) mixers_.erase(it);
        collect(m->close(VoiceEnd::DeviceLost));
        auto asked = askedAs_.find(m->paDevice());
        if (asked != askedAs_.end()) markLost(m->paDevice(), asked->second);
      }
      idleSinceNs_.erase(m->paDevice());
    } else if (m->wantsLargerBuffer()) {
      // The device ran dry while the stream ran: one step up.
      reopenAtStep(m, m->latencyStep() + 1);
    }
  }
  for (const auto& v : ended) bury(v);
  // The outputs learn of it last: their handlers may start new voices.
  for (const auto& v : ended)
    if (v->onRetired) {
      const std::function<void()> handler = v->onRetired;
      handler();
    }
}

// UI thread: opens the mixer of a device again with the buffer of `step`,
// once its stream is not running and no voice of ours is left there (the
// callback is not running then, so nothing is in the air). A voice started
// in the meantime keeps the stream as it is until its run ends in turn.
void AudioEngine::reopenAtStep(const std::shared_ptr<DeviceStream>& m, int step) {
  if (m->running() || m->isClosed()) return;
  for (const auto& [v, h] : held_)
    if (h.paDevice == m->paDevice()) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto held = host::lock();
  auto it = mixers_.find(m->paDevice());
  if (it == mixers_.end() || it->second != m) return;
  m->close(VoiceEnd::Stopped);
  latencySteps_[m->paDevice()] = step;
  QString error;
  std::unique_ptr<DeviceStream> opened = DeviceStream::open(m->paDevice(), wakeFd_, error, step);
  if (opened) {
    it->second = std::shared_ptr<DeviceStream>(std::move(opened));
  } else {
    // Opened again by the next press, which also learns why it cannot be.
    mixers_.erase(it);
    idleSinceNs_.erase(m->paDevice());
  }
}

void AudioEngine::bury(const std::shared_ptr<Voice>& voice) {
  voice->quitFeeder();
  graveyard_.push_back(voice);
  sweepGraveyard();
  if (!graveyard_.empty() && !sweeper_->isActive()) sweeper_->start();
}

// Frees the voices whose feeder has ended (joining it is then immediate);
// a feeder caught in a slow read is waited for by the timer, not the UI.
void AudioEngine::sweepGraveyard() {
  for (auto it = graveyard_.begin(); it != graveyard_.end();) {
    if ((*it)->feederExited()) {
      (*it)->joinFeeder();
      it = graveyard_.erase(it);
    } else {
      ++it;
    }
  }
  if (graveyard_.empty() && sweeper_) sweeper_->stop();
}

void AudioEngine::closeIdleMixers() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto held = host::lock();
  const int hot = hotDevice_ >= -1 ? portAudioDevice(hotDevice_) : paNoDevice;
  const std::int64_t now = monotonicNs();
  // A mixer that never had a voice (opened by the warm-up) is idle from now.
  for (const auto& [device, m] : mixers_) {
    bool used = idleSinceNs_.count(device) > 0;
    for (const auto& [v, h] : held_) used |= h.paDevice == device;
    if (!used) idleSinceNs_[device] = now;
  }
  // A mixer a step up whose device has not run dry for a long while goes
  // one step down again, between two runs (a busy moment of the machine
  // does not cost the rest of the day its latency).
  std::vector<std::shared_ptr<DeviceStream>> calmer;
  for (const auto& [device, m] : mixers_)
    if (m->wantsSmallerBuffer(now, stepDownAfterNs_)) calmer.push_back(m);
  for (const auto& m : calmer) reopenAtStep(m, m->latencyStep() - 1);
  for (auto it = mixers_.begin(); it != mixers_.end();) {
    auto idle = idleSinceNs_.find(it->first);
    const std::int64_t after = it->first == hot ? kQuietCloseNs : kIdleCloseNs;
    // Nothing is held for a mixer idle since then: nothing the callback
    // could touch is left, and its stream has ended by itself.
    if (idle != idleSinceNs_.end() && now - idle->second >= after && !it->second->running()) {
      it->second->close(VoiceEnd::Stopped);
      idleSinceNs_.erase(idle);
      it = mixers_.erase(it);
    } else {
      ++it;
    }
  }
}

void AudioEngine::startWarmer(int deviceId) {
  std::lock_guard<std::mutex> lock(warmMutex_);
  // Runs on a thread of its own at start-up: PortAudio's set-up (it probes
  // every host API and device) and the opening of the device's stream.
  warmers_.emplace_back([this, deviceId] {
    QString error;
    mixer(deviceId, error);
  });
}

void AudioEngine::joinWarmers() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(warmMutex_);
    threads.swap(warmers_);
  }
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

void AudioEngine::warmUp(int deviceId) {
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) ensureUi();
  startWarmer(deviceId);
}

std::vector<OutputDevice> AudioEngine::rescan() {
  joinWarmers();
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto held = host::lock();
  if (held_.empty()) {
    for (auto& [device, m] : mixers_) m->close(VoiceEnd::Stopped);
    mixers_.clear();
    idleSinceNs_.clear();
    latencySteps_.clear();  // device numbers may change
    host::reinitialize(held);
  }
  std::vector<OutputDevice> list;
  list.push_back({-1, outputDeviceName(-1)});
  for (int i = 0; i < outputDeviceCount(); ++i) list.push_back({i, outputDeviceName(i)});
  if (mixers_.empty() && hotDevice_ >= -1) startWarmer(hotDevice_);
  return list;
}

bool AudioEngine::figures(int deviceId, MixerFigures& figures) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = mixers_.find(portAudioDevice(deviceId));
  if (it == mixers_.end()) return false;
  figures = it->second->figures();
  return true;
}

void AudioEngine::shutDown() {
  joinWarmers();
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto held = host::lock();
  // The voices stay where they are (an output may still hold one): the
  // process is ending.
  for (auto& [device, m] : mixers_) m->close(VoiceEnd::Stopped);
  mixers_.clear();
  // No callback runs any more, so the feeders are let go and joined: no
  // thread of ours outlives the application. One caught in a read that
  // hangs (a share gone away) is waited for a second at most, then left to
  // the end of the process; its voice stays held here, never freed under it.
  std::vector<std::shared_ptr<Voice>> voices = graveyard_;
  for (const auto& [v, h] : held_) voices.push_back(h.voice);
  for (const auto& v : voices) v->quitFeeder();
  const std::int64_t until = monotonicNs() + 1000000000;
  for (const auto& v : voices) {
    while (!v->feederExited() && monotonicNs() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (v->feederExited()) v->joinFeeder();
  }
}

void warmUp(int deviceId) { AudioEngine::instance().warmUp(deviceId); }

std::vector<OutputDevice> rescanOutputDevices() { return AudioEngine::instance().rescan(); }

bool mixerFigures(int deviceId, MixerFigures& figures) { return AudioEngine::instance().figures(deviceId, figures); }

bool outputAvailable(int deviceId) { return AudioEngine::instance().outputAvailable(deviceId); }

void setLatencyStepDownAfterMs(int ms) { AudioEngine::instance().setStepDownAfter(std::int64_t(ms) * 1000000); }

void onOutputChange(QObject* context, std::function<void()> handler) {
  AudioEngine::instance().onOutputChange(context, std::move(handler));
}

}  // namespace sono::audio
