#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/audio/Decoder.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;

namespace sono::audio {

// MPEG-4 audio files (AAC in .m4a, and whatever else FFmpeg decodes in that
// container) through libavformat and libavcodec. Only local files and the
// MPEG-4 demuxer are allowed, so a crafted name or file cannot reach a
// network protocol or another demuxer.
class FfmpegDecoder final : public Decoder {
 public:
  // Returns null and sets `error` when the file has no audio it can decode.
  static std::unique_ptr<FfmpegDecoder> open(const QString& path, QString& error);
  ~FfmpegDecoder() override;

  PcmFormat format() const override { return format_; }
  std::int64_t read(float* out, std::int64_t frames) override;
  bool seek(std::int64_t frame) override;
  std::int64_t lengthFrames() const override { return frames_; }
  bool lengthIsExact() const override { return true; }

 private:
  FfmpegDecoder() = default;
  // Decodes the next frame into pending_; false at the end of the data.
  bool decodeMore();
  bool takeFrame();

  AVFormatContext* container_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  PcmFormat format_;
  std::int64_t frames_ = 0;
  std::vector<float> pending_;  // decoded, interleaved, not yet read
  std::size_t pendingAt_ = 0;   // floats of pending_ already read
  std::int64_t next_ = 0;       // file frame the next decoded sample stands for
  std::int64_t skipTo_ = 0;     // after a seek: decoded frames before this are dropped
  bool draining_ = false;       // the container has ended; the codec gives what it holds
  bool ended_ = false;
};

}  // namespace sono::audio
