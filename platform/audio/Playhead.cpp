#include "platform/audio/Playhead.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Voice.h"

namespace sono::audio {

Playhead::Playhead(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}

Playhead::~Playhead() { silence(); }

std::int64_t Playhead::heardFrames(const Voice& v) const {
  // What the mixer handed to the device, less what the device still holds.
  const std::int64_t mixed = std::max<std::int64_t>(0, v.mixedInPass() - latencyFrames_);
  const double toFile = double(decoder_->format().sampleRate) / double(v.mixFormat().sampleRate);
  return std::llround(double(mixed) * toFile);
}

void Playhead::attach(const std::shared_ptr<Voice>& voice, std::int64_t latencyFrames) {
  silence();
  if (last_ && last_ != voice) {
    // A restart on the same file: the last feeder must be done with the
    // decoder before the new voice reads it (rare, and short: it was told
    // to quit when its voice ended).
    last_->quitFeeder();
    last_->joinFeeder();
  }
  last_ = voice;
  voice_ = voice;
  voice->setGain(gain_);
  latencyFrames_ = latencyFrames;
  finished_ = false;
}

void Playhead::detach(bool finished) {
  if (std::shared_ptr<Voice> v = voice_.lock()) {
    positionFrames_ = finished ? decoder_->lengthFrames() : heardFrames(*v);
    resumeFrame_ = positionFrames_;
  }
  voice_.reset();
  finished_ = finished;
}

void Playhead::silence() {
  if (std::shared_ptr<Voice> v = voice_.lock()) {
    v->requestStop();
    detach(false);
  }
}

std::int64_t Playhead::positionFrames() const {
  if (std::shared_ptr<Voice> v = voice_.lock()) return heardFrames(*v);
  return positionFrames_;
}

void Playhead::setGain(float linear) {
  gain_ = linear;
  if (std::shared_ptr<Voice> v = voice_.lock()) v->setGain(linear);
}

void Playhead::fadeOut(int ms) {
  if (std::shared_ptr<Voice> v = voice_.lock()) v->requestFade(ms);
}

}  // namespace sono::audio
