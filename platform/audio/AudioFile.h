#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "platform/audio/Decoder.h"

class TMMWaveOut;

namespace sono::audio {
class Playhead;
}

// Units of the reader's position and length, set by the output it feeds.
enum TMMTimeFormat { tfMillisecond, tfSample };

// The file reader: opens an audio file named by FileName (WAV, MPEG audio,
// FLAC, Ogg Vorbis, Opus, AAC in MPEG-4; the kind told by its content) for
// the output it is connected to. UI thread only; the decoding itself
// happens on the playing voice's feeder.
class TMMAudioFile : public QObject {
  Q_OBJECT
 public:
  explicit TMMAudioFile(QObject* owner = nullptr);
  // A reader that is being played is silenced first, with no notification.
  ~TMMAudioFile() override;

  // Opens and checks the file, closing any open one first; raises EMMError
  // for a file it cannot decode. The empty text closes.
  // A reader that is being played is silenced first.
  void setFileName(const QString& path);
  QString fileName() const { return fileName_; }
  // What setFileName does to the file, on the calling thread (any thread):
  // opens and checks it and decodes its first tenth of a second, so that a
  // start reads nothing on the UI thread. Null with `error` set when it
  // cannot be played.
  static std::shared_ptr<sono::audio::Playhead> openFile(const QString& path, QString& error);
  // Takes a file openFile gave (null closes); a reader being played is
  // silenced first.
  void adopt(const QString& path, std::shared_ptr<sono::audio::Playhead> playhead);
  bool isOpen() const { return playhead_ != nullptr; }

  // Position and total length in the connected output's time format
  // (milliseconds unless told otherwise). The position is what the device
  // has played: what was handed to it, less its output latency.
  qint64 position() const;
  qint64 length() const;
  bool lengthIsExact() const;
  sono::audio::PcmFormat format() const;

  // Makes the current position the end of playback, fading out over the
  // smaller of `ms` and the time that remains; a looping output does not
  // restart it. Asked again while fading, the fade starts anew from the
  // level reached. No effect unless the reader is being played.
  void fadeOut(int ms);

  // The gain (linear, 1 unity) the open file plays at from now on: a file
  // being played glides to it without a click. Each file opened starts at
  // unity.
  void setGain(double linear);
  double gain() const;

  // Connects the reader to the output (the output's input is this reader;
  // the output keeps the pairing). Null does nothing: an output lets go of
  // its reader through its own setInput.
  void setOutput(TMMWaveOut* output);

  // Set by the output it is connected to.
  void setTimeFormat(TMMTimeFormat format) { timeFormat_ = format; }
  TMMTimeFormat timeFormat() const { return timeFormat_; }

  // The play state of the open file (null when none is open), for the
  // output that plays it.
  const std::shared_ptr<sono::audio::Playhead>& playhead() const { return playhead_; }

 private:
  qint64 toUnits(std::int64_t frames) const;

  QString fileName_;
  std::shared_ptr<sono::audio::Playhead> playhead_;
  TMMTimeFormat timeFormat_ = tfMillisecond;
};
