#pragma once

#include <QString>

namespace sono::test {

enum class ToneKind {
  Wav,  // 16-bit integer WAV
  Mp3Cbr,
  Mp3Vbr,
  WavFloat,   // 32-bit float WAV
  WavDouble,  // 64-bit float WAV
  Mp2Wav,     // MPEG layer II in a WAV file (format tag 0x0050), as broadcast archives keep it
};

// Writes a sine tone: WAV with libsndfile, MP3 through LAME (the VBR file
// carries a Xing header telling its length), MPEG layer II through TwoLAME
// wrapped in a RIFF WAVE file.
bool writeTone(const QString& path, ToneKind kind, double frequency, double seconds, double amplitude = 0.5,
               int rate = 44100, int channels = 2);

// Removes the Xing/Info header frame of an MP3, leaving a VBR stream whose
// length can only be found by reading it all. False when there was none.
bool stripXingFrame(const QString& path);

bool writeFile(const QString& path, const QByteArray& data);

}  // namespace sono::test
