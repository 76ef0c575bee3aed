#include "platform/audio/AudioFile.h"

#include <QFile>
#include <algorithm>

#include "platform/audio/AudioContent.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/Mpg123Decoder.h"
#include "platform/audio/Playhead.h"
#include "platform/audio/PrefetchDecoder.h"
#include "platform/audio/SndfileDecoder.h"
#include "platform/audio/WaveOut.h"

using sono::audio::AudioContent;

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
  if (!playhead) throw EMMError(error);
  adopt(path, std::move(playhead));
}

std::shared_ptr<sono::audio::Playhead> TMMAudioFile::openFile(const QString& path, QString& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
    return nullptr;
  }
  const AudioContent content = sono::audio::detectAudioContent(file);
  const bool lengthKnown = content == AudioContent::Mpeg && sono::audio::mpegHasLengthHeader(file);
  const sono::audio::WaveLayout wave =
      content == AudioContent::WaveMpeg ? sono::audio::readWaveLayout(file) : sono::audio::WaveLayout{};
  file.close();

  QString why;
  std::unique_ptr<sono::audio::Decoder> decoder;
  switch (content) {
    case AudioContent::Wave:
      decoder = sono::audio::SndfileDecoder::open(path, why);
      break;
    case AudioContent::WaveMpeg:
      // MPEG audio in a WAVE file: mpg123 reads the data chunk alone.
      decoder = sono::audio::Mpg123Decoder::open(path, false, why, wave.dataOffset, wave.dataSize);
      break;
    case AudioContent::Mpeg:
      decoder = sono::audio::Mpg123Decoder::open(path, lengthKnown, why);
      break;
    case AudioContent::Unknown:
      why = QStringLiteral("neither WAVE nor MPEG audio");
      break;
  }
  if (!decoder) {
    error = QStringLiteral("Invalid audio file %1: %2").arg(path, why);
    return nullptr;
  }
  // A tenth of a second: more than a voice primes at any mix rate from
  // 22,050 Hz up, so that priming never reads the file.
  const std::int64_t head = std::max<std::int64_t>(4096, decoder->format().sampleRate / 10);
  return std::make_shared<sono::audio::Playhead>(
      std::make_unique<sono::audio::PrefetchDecoder>(std::move(decoder), head));
}

void TMMAudioFile::adopt(const QString& path, std::shared_ptr<sono::audio::Playhead> playhead) {
  if (playhead_) playhead_->silence();
  playhead_ = std::move(playhead);
  fileName_ = playhead_ ? path : QString();
}

sono::audio::PcmFormat TMMAudioFile::format() const {
  return playhead_ ? playhead_->format() : sono::audio::PcmFormat{};
}

qint64 TMMAudioFile::toUnits(std::int64_t frames) const {
  if (!playhead_) return 0;
  if (timeFormat_ == tfSample) return frames;
  return frames * 1000 / playhead_->format().sampleRate;
}

qint64 TMMAudioFile::position() const { return playhead_ ? toUnits(playhead_->positionFrames()) : 0; }

qint64 TMMAudioFile::length() const { return playhead_ ? toUnits(playhead_->decoder()->lengthFrames()) : 0; }

bool TMMAudioFile::lengthIsExact() const { return playhead_ && playhead_->decoder()->lengthIsExact(); }

void TMMAudioFile::fadeOut(int ms) {
  if (playhead_) playhead_->fadeOut(ms);
}

void TMMAudioFile::setOutput(TMMWaveOut* output) {
  if (output) output->setInput(this);
}
