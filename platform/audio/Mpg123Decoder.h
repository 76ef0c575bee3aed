#pragma once

#include <QString>
#include <atomic>
#include <memory>

#include "platform/audio/Decoder.h"

struct mpg123_handle_struct;

namespace sono::audio {

// MPEG audio (MP3 and layers I/II) through libmpg123, from a whole file or
// from one stretch of it (the data chunk of a WAVE file that carries MPEG
// audio). When the stream has no header frame that tells its length, a
// second handle scans it on a thread of its own, so the first sound never
// waits for the scan; nor does the end of the decoder: the scan is told to
// stop and left to end by itself (it owns what it touches), since a thread
// at the lowest priority may take a while to be scheduled on a busy machine.
class Mpg123Decoder final : public Decoder {
 public:
  // `lengthKnown`: the stream has a header frame that tells its length.
  // `size` −1: up to the end of the file.
  static std::unique_ptr<Mpg123Decoder> open(const QString& path, bool lengthKnown, QString& error,
                                             std::int64_t offset = 0, std::int64_t size = -1);
  ~Mpg123Decoder() override;

  PcmFormat format() const override { return format_; }
  std::int64_t read(float* out, std::int64_t frames) override;
  bool seek(std::int64_t frame) override;
  std::int64_t lengthFrames() const override { return scan_->length.load(std::memory_order_acquire); }
  bool lengthIsExact() const override { return scan_->exact.load(std::memory_order_acquire); }

  // The file stretch one handle reads; public for the reader callbacks.
  struct Stretch {
    int fd = -1;
    std::int64_t begin = 0;
    std::int64_t end = 0;  // one past the last byte
    std::int64_t pos = 0;  // relative to begin
    const std::atomic<bool>* cancel = nullptr;
  };

 private:
  // The length, and the scan that learns it: shared by the decoder and the
  // scanner thread, freed by whichever lets go last.
  struct Scan {
    Stretch io;  // a descriptor of its own
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> length{0};
    std::atomic<bool> exact{false};
    ~Scan();
  };
  Mpg123Decoder() = default;
  // Runs on the scanner thread.
  static void scan(const std::shared_ptr<Scan>& state);

  mpg123_handle_struct* handle_ = nullptr;
  Stretch io_;
  PcmFormat format_;
  std::shared_ptr<Scan> scan_ = std::make_shared<Scan>();
};

}  // namespace sono::audio
