/*
 * Opens a file through libsndfile, keeps the handle only when its container, channel count and
 * rate fall within the accepted ranges, then serves float frame reads and absolute seeks on that
 * handle, which the destructor closes.
 */
#include "platform/audio/SndfileDecoder.h"

#include <sndfile.h>

#include <QFile>

namespace sono::audio {

std::unique_ptr<SndfileDecoder> SndfileDecoder::open(const QString& path, QString& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (!file) {
    error = QString::fromUtf8(sf_strerror(nullptr));
    return nullptr;
  }
  const int type = info.format & SF_FORMAT_TYPEMASK;
  const bool known = type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_RF64 ||
                     type == SF_FORMAT_FLAC || type == SF_FORMAT_OGG;
  // For example a 44100 Hz stereo FLAC passes, while a 9-channel file or a 500 Hz rate is refused,
  // with the handle closed first.
  if (!known || info.channels < 1 ||
      info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000 || info.frames < 0) {
    sf_close(file);
    error = QStringLiteral("unsupported audio data");
    return nullptr;
  }
  std::unique_ptr<SndfileDecoder> d(new SndfileDecoder);
  d->file_ = file;
  d->format_ = {info.samplerate, info.channels};
  d->frames_ = info.frames;
  return d;
}

SndfileDecoder::~SndfileDecoder() {
  if (file_) sf_close(file_);
}

std::int64_t SndfileDecoder::read(float* out, std::int64_t frames) {
  // Float reads keep a float file's level (an integer read of one gives
  // near-silence) and scale integer files to full scale.
  const sf_count_t n = sf_readf_float(file_, out, frames);
  // Any count below one becomes 0, which Voice's producer takes as the end of the data.
  return n > 0 ? n : 0;
}

// True only when the new position equals the requested frame.
bool SndfileDecoder::seek(std::int64_t frame) { return sf_seek(file_, frame, SEEK_SET) == frame; }

}  // namespace sono::audio
