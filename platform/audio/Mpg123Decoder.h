#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <thread>

#include "platform/audio/Decoder.h"

struct mpg123_handle_struct;

namespace sono::audio {

// MPEG audio (MP3 and layers I/II) through libmpg123, from a whole file or
// from one stretch of it (the data chunk of a WAVE file that carries MPEG
// audio). When the stream has no header frame that tells its length, a
// second handle scans it on a thread of its own, so the first sound never
// waits for the scan.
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
  std::int64_t lengthFrames() const override { return length_.load(std::memory_order_acquire); }
  bool lengthIsExact() const override { return exact_.load(std::memory_order_acquire); }

  // The file stretch one handle reads; public for the reader callbacks.
  struct Stretch {
    int fd = -1;
    std::int64_t begin = 0;
    std::int64_t end = 0;  // one past the last byte
    std::int64_t pos = 0;  // relative to begin
    const std::atomic<bool>* cancel = nullptr;
  };

 private:
  Mpg123Decoder() = default;
  void scan();

  mpg123_handle_struct* handle_ = nullptr;
  Stretch io_;
  Stretch scanIo_;
  PcmFormat format_;
  std::atomic<std::int64_t> length_{0};
  std::atomic<bool> exact_{false};
  std::atomic<bool> cancelScan_{false};
  std::thread scanner_;
};

}  // namespace sono::audio
