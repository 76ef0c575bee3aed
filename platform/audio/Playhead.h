#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/Decoder.h"

namespace sono::audio {

class Voice;

// The play state of one open file: its decoder and how far it has been
// heard. The reader owns it (a new one for every file it opens); the
// output that plays the reader starts a voice on it, and the voice shares
// the decoder, so that neither side writes the other's fields and the
// decoder lives as long as a feeder may read it. UI thread only.
class Playhead {
 public:
  explicit Playhead(std::unique_ptr<Decoder> decoder);
  ~Playhead();

  const std::shared_ptr<Decoder>& decoder() const { return decoder_; }
  PcmFormat format() const { return decoder_->format(); }

  // The voice that plays this file now, if any.
  std::shared_ptr<Voice> voice() const { return voice_.lock(); }
  // A voice starts on this file: the previous one, if it still sounded,
  // is silenced (one file, one voice). Its feeder, if it still ran, has
  // let go of the decoder before this returns.
  void attach(const std::shared_ptr<Voice>& voice, std::int64_t latencyFrames);
  // The voice has ended: the position it reached is kept; `finished`: the
  // file was played or faded to its end, and gives no more audio.
  void detach(bool finished);
  // Silences the voice at once, with no notification (the reader is going,
  // or opens another file).
  void silence();

  // Whether a voice has played this file before (a new one then resumes).
  bool used() const { return last_ != nullptr; }
  // Where a new voice starts: the start, or where a stopped one was heard.
  std::int64_t resumeFrame() const { return resumeFrame_; }
  bool finished() const { return finished_; }
  // The position heard, in frames of the file.
  std::int64_t positionFrames() const;
  void fadeOut(int ms);
  // The gain (linear) this file plays at: the voice that plays it now takes
  // it at once (gliding there), and every later voice from its start.
  void setGain(float linear);
  float gain() const { return gain_; }

 private:
  std::int64_t heardFrames(const Voice& v) const;

  std::shared_ptr<Decoder> decoder_;
  std::weak_ptr<Voice> voice_;
  std::shared_ptr<Voice> last_;  // the voice that read the decoder last
  std::int64_t latencyFrames_ = 0;
  std::int64_t resumeFrame_ = 0;
  std::int64_t positionFrames_ = 0;
  bool finished_ = false;
  float gain_ = 1.0f;
};

}  // namespace sono::audio
