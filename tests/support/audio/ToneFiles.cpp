/*
 * Makes sine-tone files for tests in several formats. Most go through libsndfile in blocks of 4096
 * frames. MPEG layer II is encoded with TwoLAME and wrapped by hand in a RIFF WAVE container. AAC
 * is made by writing a temporary 16-bit WAV and running the ffmpeg program on it. stripXingFrame
 * edits an MP3 in place, dropping its first frame when that frame carries a Xing or Info tag, and
 * writeFile is the last step for the hand-built files.
 */
#include "support/audio/ToneFiles.h"

#include <sndfile.h>
#include <twolame.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <cmath>
#include <vector>

#include "platform/audio/AudioContent.h"

namespace sono::test {

namespace {

void putLe(QByteArray& out, quint32 value, int bytes) {
  // Lowest byte first: 0x1234 in 2 bytes gives 34 12.
  for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

// MPEG-1 layer II at 192 kbit/s in a RIFF WAVE file with an MPEG1WAVEFORMAT
// header and a fact chunk.
bool writeMp2Wav(const QString& path, double frequency, double seconds, double amplitude, int rate, int channels) {
  twolame_options* enc = twolame_init();
  if (!enc) return false;
  twolame_set_num_channels(enc, channels);
  twolame_set_mode(enc, channels == 1 ? TWOLAME_MONO : TWOLAME_STEREO);
  twolame_set_in_samplerate(enc, rate);
  twolame_set_out_samplerate(enc, rate);
  twolame_set_bitrate(enc, 192);
  if (twolame_init_params(enc) != 0) {
    twolame_close(&enc);
    return false;
  }
  const int frames = int(seconds * rate);
  std::vector<short> pcm(size_t(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm[size_t(i * channels + c)] = short(32767 * amplitude * std::sin(2 * M_PI * frequency * i / rate));
  // Two bytes per input frame plus 16384 spare; 192 kbit/s at 44.1 kHz needs about 0.54 bytes per
  // frame.
  std::vector<unsigned char> mp2(size_t(frames) * 2 + 16384);
  int bytes = twolame_encode_buffer_interleaved(enc, pcm.data(), frames, mp2.data(), int(mp2.size()));
  // Flush appends the frames the encoder still holds; a negative encode result skips it and fails
  // below.
  if (bytes >= 0) bytes += twolame_encode_flush(enc, mp2.data() + bytes, int(mp2.size()) - bytes);
  twolame_close(&enc);
  if (bytes <= 0) return false;

  QByteArray fmt;
  putLe(fmt, 0x0050, 2);  // WAVE_FORMAT_MPEG
  putLe(fmt, quint32(channels), 2);
  putLe(fmt, quint32(rate), 4);
  putLe(fmt, 192000 / 8, 4);                    // bytes per second
  // A layer II frame holds 1152 samples, so it takes 144 × bitrate / rate bytes: 144 × 192000 /
  // 44100 = 626 after integer division.
  putLe(fmt, quint32(144 * 192000 / rate), 2);  // block align: one frame
  putLe(fmt, 0, 2);                             // bits per sample
  putLe(fmt, 22, 2);                            // size of what follows
  putLe(fmt, 2, 2);                             // layer II
  putLe(fmt, 192000, 4);
  putLe(fmt, channels == 1 ? 8 : 1, 2);  // mode
  putLe(fmt, 0, 2);
  putLe(fmt, 1, 2);
  putLe(fmt, 0, 2);
  putLe(fmt, 0x10, 2);  // ACM_MPEG_ID_MPEG1
  putLe(fmt, 0, 4);
  putLe(fmt, 0, 4);
  QByteArray body = "WAVE";
  body += "fmt ";
  putLe(body, quint32(fmt.size()), 4);
  body += fmt;
  body += "fact";
  putLe(body, 4, 4);
  // The fact chunk gives the PCM frame count, e.g. 88200 for 2 s at 44100 Hz.
  putLe(body, quint32(frames), 4);
  body += "data";
  putLe(body, quint32(bytes), 4);
  body += QByteArray(reinterpret_cast<const char*>(mp2.data()), bytes);
  // RIFF chunks are word-aligned: an odd data size takes one pad byte, counted in the RIFF size
  // but not the data size.
  if (bytes & 1) body += '\0';
  QByteArray file = "RIFF";
  // The RIFF size covers everything after it, starting at the WAVE tag.
  putLe(file, quint32(body.size()), 4);
  file += body;
  return writeFile(path, file);
}

int sndfileFormat(ToneKind kind) {
  switch (kind) {
    case ToneKind::Wav:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case ToneKind::WavFloat:
      return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case ToneKind::WavDouble:
      return SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
    case ToneKind::Flac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case ToneKind::OggVorbis:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case ToneKind::Opus:
      return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    default:
      // The two MP3 kinds end up here; Mp2Wav and M4a never do, since writeTone handles them
      // first.
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
}

}  // namespace

bool encodeWithFfmpeg(const QString& source, const QString& target, const QStringList& codec) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args = {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                      QStringLiteral("-i"), source};
  args += codec;
  args << target;
  p.start(QStringLiteral("ffmpeg"), args);
  // Fails on a timeout of 60 s, a crash or a non-zero exit; with merged channels the warning
  // carries ffmpeg's messages.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    qWarning("ffmpeg: %s", p.readAll().constData());
    return false;
  }
  // Success also needs the target file to exist.
  return QFile::exists(target);
}

bool writeTone(const QString& path, ToneKind kind, double frequency, double seconds, double amplitude, int rate,
               int channels) {
  if (kind == ToneKind::Mp2Wav) return writeMp2Wav(path, frequency, seconds, amplitude, rate, channels);
  if (kind == ToneKind::M4a) {
    const QString wav = path + QStringLiteral(".source.wav");
    // Recurses once for a 16-bit WAV beside the target, which is removed whether or not encoding
    // worked.
    if (!writeTone(wav, ToneKind::Wav, frequency, seconds, amplitude, rate, channels)) return false;
    const bool ok = encodeWithFfmpeg(wav, path, {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                                                 QStringLiteral("192k")});
    QFile::remove(wav);
    return ok;
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = sndfileFormat(kind);
  const bool mp3 = kind == ToneKind::Mp3Cbr || kind == ToneKind::Mp3Vbr;
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (!f) return false;
  if (mp3) {
    // libsndfile takes the bitrate mode only before any data is written.
    int mode = kind == ToneKind::Mp3Vbr ? SF_BITRATE_MODE_VARIABLE : SF_BITRATE_MODE_CONSTANT;
    sf_command(f, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
  }
  const sf_count_t frames = sf_count_t(seconds * rate);
  std::vector<float> block(size_t(4096 * channels));
  for (sf_count_t done = 0; done < frames;) {
    const sf_count_t n = std::min<sf_count_t>(4096, frames - done);
    for (sf_count_t i = 0; i < n; ++i) {
      // Phase comes from the absolute frame index done + i, so the sine runs on across block
      // boundaries without a jump.
      const float v = float(amplitude * std::sin(2 * M_PI * frequency * double(done + i) / rate));
      for (int c = 0; c < channels; ++c) block[size_t(i * channels + c)] = v;
    }
    if (sf_writef_float(f, block.data(), n) != n) {
      sf_close(f);
      return false;
    }
    done += n;
  }
  // 0 from sf_close means the file was finished without error.
  return sf_close(f) == 0;
}

bool stripXingFrame(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray data = f.readAll();
  f.close();
  // Skip an ID3v2 tag, then look at the first frame.
  qsizetype pos = 0;
  if (data.startsWith("ID3") && data.size() > 10) {
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    // The ID3v2 size is four bytes of 7 bits each, excluding the 10-byte header: bytes 00 00 02 01
    // give 257, so the search starts at 267.
    pos = 10 + ((b[6] << 21) | (b[7] << 14) | (b[8] << 7) | b[9]);
  }
  // Steps one byte at a time until mpegFrameLength recognises a frame header.
  while (pos + 4 <= data.size() &&
         sono::audio::mpegFrameLength(reinterpret_cast<const unsigned char*>(data.constData()) + pos) == 0)
    ++pos;
  if (pos + 4 > data.size()) return false;
  const int len = sono::audio::mpegFrameLength(reinterpret_cast<const unsigned char*>(data.constData()) + pos);
  const QByteArray frame = data.mid(pos, len);
  // Only the first frame is checked; without either tag the file is left as it was and false
  // returned.
  if (!frame.contains("Xing") && !frame.contains("Info")) return false;
  data.remove(pos, len);
  return writeFile(path, data);
}

bool writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  // Truncate drops old content; success needs every byte written.
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

}  // namespace sono::test
