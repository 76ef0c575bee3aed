/*
 * Chooses a decoder by what the file's bytes hold, using a short-lived QFile only to sniff the
 * content, then opens that decoder on the path and wraps any failure in one message naming the
 * file.
 */
#include "platform/audio/OpenDecoder.h"

#include <QFile>

#include "platform/audio/AudioContent.h"
#include "platform/audio/FfmpegDecoder.h"
#include "platform/audio/Mpg123Decoder.h"
#include "platform/audio/SndfileDecoder.h"

namespace sono::audio {

std::unique_ptr<Decoder> openDecoder(const QString& path, QString& error, bool wantLength) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
    return nullptr;
  }
  const AudioContent content = detectAudioContent(file);
  // A plain MPEG stream skips the background length scan when the caller wants no length or a
  // header frame gives it; the header is read only when a length is wanted.
  const bool lengthKnown = content == AudioContent::Mpeg && (!wantLength || mpegHasLengthHeader(file));
  const WaveLayout wave = content == AudioContent::WaveMpeg ? readWaveLayout(file) : WaveLayout{};
  file.close();

  QString why;
  std::unique_ptr<Decoder> decoder;
  switch (content) {
    case AudioContent::Wave:
    case AudioContent::Flac:
    case AudioContent::Ogg:
      decoder = SndfileDecoder::open(path, why);
      break;
    case AudioContent::Mp4:
      decoder = FfmpegDecoder::open(path, why);
      break;
    case AudioContent::WaveMpeg:
      // MPEG audio in a WAVE file: mpg123 reads the data chunk alone.
      decoder = Mpg123Decoder::open(path, !wantLength, why, wave.dataOffset, wave.dataSize);
      break;
    case AudioContent::Mpeg:
      decoder = Mpg123Decoder::open(path, lengthKnown, why);
      break;
    case AudioContent::Unknown:
      why = QStringLiteral("not an audio file it knows");
      break;
  }
  // Every failure, including Unknown content, is reported in the same form, with the decoder's
  // reason after the path.
  if (!decoder) error = QStringLiteral("Invalid audio file %1: %2").arg(path, why);
  return decoder;
}

}  // namespace sono::audio
