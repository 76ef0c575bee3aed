#include "platform/audio/WaveOut.h"

#include <QTimer>
#include <algorithm>
#include <system_error>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/DeviceStream.h"
#include "platform/audio/Playhead.h"

using sono::audio::AudioEngine;
using sono::audio::Voice;
using sono::audio::VoiceEnd;

namespace {

// Frames decoded on the UI thread at a start, before the feeder takes
// over: enough to bridge the feeder's own start.
constexpr std::size_t kPrimeFrames = 2048;

}  // namespace

TMMWaveOut::TMMWaveOut(QObject* owner) : QObject(owner) {}

TMMWaveOut::~TMMWaveOut() { abortSilently(); }

void TMMWaveOut::setNumBuffers(int count) {
  if (count < 2) return;
  numBuffers_ = std::min(count, kMaxBuffers);
}

void TMMWaveOut::setTimeFormat(TMMTimeFormat format) {
  timeFormat_ = format;
  if (input_) input_->setTimeFormat(format);
}

void TMMWaveOut::setLooping(bool on) {
  looping_.store(on, std::memory_order_relaxed);
  if (voice_) voice_->setLooping(on);
}

void TMMWaveOut::setInput(TMMAudioFile* reader) {
  if (reader == input_) return;
  abortSilently();
  input_ = reader;
  if (reader) reader->setTimeFormat(timeFormat_);
}

bool TMMWaveOut::isPlaying() const { return playing_ && voice_ && !voice_->stopRequested(); }

void TMMWaveOut::start() {
  if (isPlaying()) return;
  const std::int64_t pressNs = sono::audio::monotonicNs();
  abortSilently();
  endedByDeviceLoss_ = false;
  if (!input_ || !input_->isOpen()) throw EMMError(QStringLiteral("WaveOutStart: no audio file to play"));
  const std::shared_ptr<sono::audio::Playhead> playhead = input_->playhead();

  QString error;
  std::shared_ptr<sono::audio::DeviceStream> mixer = AudioEngine::instance().mixer(deviceId_, error);
  if (!mixer) throw EMMError(QStringLiteral("WaveOutOpen: %1").arg(error));
  mixer_ = mixer;

  // The ring holds NumBuffers buffers of 16-bit frames of the device's
  // format (as long a stretch of sound as before), as floats.
  const sono::audio::MixFormat mix = mixer->format();
  const std::size_t ringFrames = std::size_t(numBuffers_) * kBufferSize / std::size_t(2 * mix.channels);
  auto voice = std::make_shared<Voice>(playhead->decoder(), mix, ringFrames, looping());
  voice->markPressed(pressNs);
  const bool resume = playhead->used();
  playhead->attach(voice, mixer->latencyFrames());
  if (!voice->init()) {
    playhead->detach(false);
    throw EMMError(QStringLiteral("WaveOutStart: cannot convert %1 Hz to %2 Hz")
                       .arg(playhead->format().sampleRate)
                       .arg(mix.sampleRate));
  }
  if (resume) playhead->decoder()->seek(playhead->resumeFrame());
  if (playhead->finished() || !voice->prime(kPrimeFrames)) {
    // Nothing to play: the device was joined, so stop as at an end of
    // play. The handler may release this output (deferred, or at once);
    // nothing here touches it after the call.
    playhead->detach(true);
    AudioEngine::instance().discard(voice);
    deliverStop();
    throw EMMError(QStringLiteral("WaveOutStart: no audio data"));
  }
  try {
    voice->startFeeder();
  } catch (const std::system_error& e) {
    playhead->detach(false);
    throw EMMError(QStringLiteral("WaveOutStart: %1").arg(QString::fromLocal8Bit(e.what())));
  }
  const unsigned generation = ++generation_;
  QPointer<TMMWaveOut> self(this);
  // Called by the engine on the UI thread once the mixer has let go.
  voice->onRetired = [self, generation] {
    if (self) self->voiceRetired(generation);
  };
  voice_ = voice;
  voice->markQueued(sono::audio::monotonicNs());
  AudioEngine::instance().submit(mixer, voice);
  playing_ = true;

  const TNotifyEvent handler = onStart_;
  if (handler) handler(this);
}

void TMMWaveOut::stop() {
  if (!isPlaying()) return;
  abortSilently();
  QMetaObject::invokeMethod(
      this, [this] { deliverStop(); }, Qt::QueuedConnection);
}

void TMMWaveOut::close() {
  abortSilently();
  mixer_.reset();
}

void TMMWaveOut::abortSilently() {
  if (!voice_) return;
  ++generation_;  // an end already on its way is now stale
  voice_->requestStop();
  lastTimes_ = voice_->times();
  pastUnderruns_ += voice_->underruns();
  if (input_ && input_->playhead() && input_->playhead()->voice() == voice_) input_->playhead()->detach(false);
  voice_->onRetired = nullptr;
  voice_.reset();
  playing_ = false;
}

void TMMWaveOut::voiceRetired(unsigned generation) {
  if (generation != generation_ || !voice_) return;
  if (voice_->end() == VoiceEnd::Stopped) {
    // Silenced from the reader's side (it closed or opened another file):
    // that ends playing without a notification.
    pastUnderruns_ += voice_->underruns();
    lastTimes_ = voice_->times();
    voice_->onRetired = nullptr;
    voice_.reset();
    playing_ = false;
    return;
  }
  // The end is announced when the device has played the last frame; a
  // device that went away plays nothing more, and its end is told at once.
  if (voice_->end() == VoiceEnd::DeviceLost) {
    finish(generation);
    return;
  }
  const std::int64_t due = voice_->endDacNs();
  const std::int64_t waitNs = due > 0 ? due - sono::audio::monotonicNs() : 0;
  const int waitMs = int(std::clamp<std::int64_t>((waitNs + 999999) / 1000000, 0, 2000));
  QTimer::singleShot(waitMs, Qt::PreciseTimer, this, [this, generation] { finish(generation); });
}

void TMMWaveOut::finish(unsigned generation) {
  if (generation != generation_ || !voice_) return;
  const bool lost = voice_->end() == VoiceEnd::DeviceLost;
  endedByDeviceLoss_ = lost;
  lastTimes_ = voice_->times();
  pastUnderruns_ += voice_->underruns();
  if (input_ && input_->playhead() && input_->playhead()->voice() == voice_) input_->playhead()->detach(!lost);
  voice_->onRetired = nullptr;
  voice_.reset();
  playing_ = false;
  if (lost) mixer_.reset();
  deliverStop();
}

void TMMWaveOut::deliverStop() {
  // A copy: the handler may replace it, or release this output.
  const TNotifyEvent handler = onStop_;
  if (handler) handler(this);
}

int TMMWaveOut::underruns() const { return pastUnderruns_ + (voice_ ? voice_->underruns() : 0); }

sono::audio::VoiceTimes TMMWaveOut::startTimes() const { return voice_ ? voice_->times() : lastTimes_; }
