#pragma once

#include <QtGlobal>

class QIODevice;

namespace sono::audio {

// Wave: RIFF WAVE data libsndfile reads; WaveMpeg: a RIFF WAVE file whose
// data chunk is MPEG audio of layer I or II (format tag 0x0050), which
// mpg123 decodes; Mpeg: a plain MPEG audio stream; Flac and Ogg (Vorbis,
// Opus or FLAC in Ogg): what libsndfile reads besides WAVE; Mp4: an MPEG-4
// file (AAC in .m4a), read through FFmpeg.
enum class AudioContent { Unknown, Wave, WaveMpeg, Mpeg, Flac, Ogg, Mp4 };

// Where a RIFF WAVE file keeps its format and its audio.
struct WaveLayout {
  int formatTag = 0;       // of the fmt chunk; 0 when there is none
  qint64 dataOffset = -1;  // first byte of the data chunk; −1 when there is none
  qint64 dataSize = 0;     // bytes of audio, cut to what the file holds
};

// Walks the chunks of a RIFF WAVE file (bounds checked; a file that is not
// one gives the empty layout).
WaveLayout readWaveLayout(QIODevice& file);

// Tells what a file holds by its bytes, whatever its name says. MPEG audio
// must show a chain of consistent frame headers (after an optional ID3v2
// tag), so that a text or random file is never taken for an MP3.
AudioContent detectAudioContent(QIODevice& file);

// Offset of the first MPEG audio frame of a chain, or −1.
qint64 firstMpegFrame(QIODevice& file);

// Whether an MPEG audio file states its length in a header frame (Xing,
// Info or VBRI); without one the length is only known after a full scan.
bool mpegHasLengthHeader(QIODevice& file);

// The length in bytes of the MPEG audio frame whose header starts at p
// (four bytes), or 0 when these bytes are not a frame header we accept.
int mpegFrameLength(const unsigned char* p);

}  // namespace sono::audio
