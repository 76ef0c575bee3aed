#pragma once

#include <QString>
#include <QStringList>

namespace sono::test {

enum class ToneKind {
  Wav,  // 16-bit integer WAV
  Mp3Cbr,
  Mp3Vbr,
  WavFloat,   // 32-bit float WAV
  WavDouble,  // 64-bit float WAV
  Mp2Wav,     // MPEG layer II in a WAV file (format tag 0x0050), as broadcast archives keep it
  Flac,       // 16-bit FLAC
  OggVorbis,
  Opus,       // Opus in Ogg (the encoder takes 8, 12, 16, 24 or 48 kHz)
  M4a,        // AAC in an MPEG-4 file, made by the ffmpeg program's own encoder
};

// Writes a sine tone: WAV, FLAC, Ogg Vorbis and Opus with libsndfile, MP3
// through LAME (the VBR file carries a Xing header telling its length),
// MPEG layer II through TwoLAME wrapped in a RIFF WAVE file, AAC with the
// ffmpeg program from a WAV file.
bool writeTone(const QString& path, ToneKind kind, double frequency, double seconds, double amplitude = 0.5,
               int rate = 44100, int channels = 2);

// Removes the Xing/Info header frame of an MP3, leaving a VBR stream whose
// length can only be found by reading it all. False when there was none.
bool stripXingFrame(const QString& path);

bool writeFile(const QString& path, const QByteArray& data);

// Encodes `source` into `target` with the ffmpeg program and the given codec
// options (for instance {"-c:a", "aac"}).
bool encodeWithFfmpeg(const QString& source, const QString& target, const QStringList& codec);

}  // namespace sono::test
