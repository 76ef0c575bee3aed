/*
 * Implements the file reader: a path is opened into a decoder, wrapped in a prefetching decoder
 * holding the file's first tenth of a second, and placed behind a Playhead that the connected
 * output plays. Every open, adopt, close or destruction silences the current playhead before
 * letting it go. Position and length come from the playhead and decoder in frames and are given
 * back as frames or as milliseconds, depending on the time format the output set. Gain and fade go
 * straight to the playhead and do nothing while no file is open.
 */
#include "platform/audio/AudioFile.h"

#include <QFile>
#include <algorithm>

#include "platform/audio/AudioError.h"
#include "platform/audio/OpenDecoder.h"
#include "platform/audio/Playhead.h"
#include "platform/audio/PrefetchDecoder.h"
#include "platform/audio/WaveOut.h"

TMMAudioFile::TMMAudioFile(QObject* owner) : QObject(owner) {}

TMMAudioFile::~TMMAudioFile() {
  if (playhead_) playhead_->silence();
}

void TMMAudioFile::setFileName(const QString& path) {
  if (playhead_) playhead_->silence();
  playhead_.reset();
  fileName_.clear();
  if (path.isEmpty()) return;
  QString error;
  std::shared_ptr<sono::audio::Playhead> playhead = openFile(path, error);
  // The old file was already closed above, so a failed open leaves the reader closed with no name.
  if (!playhead) throw EMMError(error);
  adopt(path, std::move(playhead));
}

std::shared_ptr<sono::audio::Playhead> TMMAudioFile::openFile(const QString& path, QString& error) {
  std::unique_ptr<sono::audio::Decoder> decoder = sono::audio::openDecoder(path, error);
  if (!decoder) return nullptr;
  // A tenth of a second: more than a voice primes at any mix rate from
  // 22,050 Hz up, so that priming never reads the file.
  const std::int64_t head = std::max<std::int64_t>(4096, decoder->format().sampleRate / 10);
  return std::make_shared<sono::audio::Playhead>(
      std::make_unique<sono::audio::PrefetchDecoder>(std::move(decoder), head));
}

void TMMAudioFile::adopt(const QString& path, std::shared_ptr<sono::audio::Playhead> playhead) {
  if (playhead_) playhead_->silence();
  playhead_ = std::move(playhead);
  // A null playhead leaves the name empty, so adopt(path, nullptr) acts as a close.
  fileName_ = playhead_ ? path : QString();
}

sono::audio::PcmFormat TMMAudioFile::format() const {
  return playhead_ ? playhead_->format() : sono::audio::PcmFormat{};
}

qint64 TMMAudioFile::toUnits(std::int64_t frames) const {
  if (!playhead_) return 0;
  if (timeFormat_ == tfSample) return frames;
  // For 66,150 frames at 44,100 Hz: 1 × 1000 + 22,050 × 1000 / 44,100 = 1,500 ms; a zero rate
  // gives 0 instead of a division by zero.
  const int rate = playhead_->format().sampleRate;
  if (rate <= 0) return 0;
  // Whole seconds first: a length read from a damaged header may be near the
  // largest count a 64-bit number holds, and frames × 1000 would overflow.
  return frames / rate * 1000 + frames % rate * 1000 / rate;
}

qint64 TMMAudioFile::position() const { return playhead_ ? toUnits(playhead_->positionFrames()) : 0; }

qint64 TMMAudioFile::length() const { return playhead_ ? toUnits(playhead_->decoder()->lengthFrames()) : 0; }

bool TMMAudioFile::lengthIsExact() const { return playhead_ && playhead_->decoder()->lengthIsExact(); }

void TMMAudioFile::fadeOut(int ms) {
  if (playhead_) playhead_->fadeOut(ms);
}

void TMMAudioFile::setGain(double linear) {
  if (playhead_) playhead_->setGain(float(linear));
}

// With no file open the gain reads as unity.
double TMMAudioFile::gain() const { return playhead_ ? double(playhead_->gain()) : 1.0; }

void TMMAudioFile::setOutput(TMMWaveOut* output) {
  if (output) output->setInput(this);
}
