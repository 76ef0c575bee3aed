#include "platform/audio/FfmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
}

#include <QFile>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace sono::audio {

namespace {

constexpr std::int64_t kPreroll = 4096;

QString avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}

// One sample of a decoded frame as a float at full scale ±1.
float sampleAt(const AVFrame* f, AVSampleFormat packed, bool planar, int channels, int i, int c) {
  const int plane = planar ? c : 0;
  const int index = planar ? i : i * channels + c;
  const std::uint8_t* d = f->extended_data[plane];
  switch (packed) {
    case AV_SAMPLE_FMT_U8:
      return (float(d[index]) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16:
      return float(reinterpret_cast<const std::int16_t*>(d)[index]) / 32768.0f;
    case AV_SAMPLE_FMT_S32:
      return float(double(reinterpret_cast<const std::int32_t*>(d)[index]) / 2147483648.0);
    case AV_SAMPLE_FMT_FLT:
      return reinterpret_cast<const float*>(d)[index];
    case AV_SAMPLE_FMT_DBL:
      return float(reinterpret_cast<const double*>(d)[index]);
    case AV_SAMPLE_FMT_S64:
      return float(double(reinterpret_cast<const std::int64_t*>(d)[index]) / 9223372036854775808.0);
    default:
      return 0.0f;
  }
}

}  // namespace

std::unique_ptr<FfmpegDecoder> FfmpegDecoder::open(const QString& path, QString& error) {
  // The reasons are told through `error`; the library's own chatter would
  // only fill the terminal.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

  std::unique_ptr<FfmpegDecoder> d(new FfmpegDecoder);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
  // "file:" keeps a colon in the name from being read as a protocol.
  const QByteArray url = "file:" + QFile::encodeName(path);
  int rc = avformat_open_input(&d->container_, url.constData(), nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) {
    d->container_ = nullptr;
    error = avError(rc);
    return nullptr;
  }
  if ((rc = avformat_find_stream_info(d->container_, nullptr)) < 0) {
    error = avError(rc);
    return nullptr;
  }
  const AVCodec* codec = nullptr;
  d->stream_ = av_find_best_stream(d->container_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (d->stream_ < 0 || !codec) {
    error = QStringLiteral("no audio it can decode");
    return nullptr;
  }
  AVStream* stream = d->container_->streams[d->stream_];
  for (unsigned i = 0; i < d->container_->nb_streams; ++i)
    if (int(i) != d->stream_) d->container_->streams[i]->discard = AVDISCARD_ALL;
  d->codec_ = avcodec_alloc_context3(codec);
  if (!d->codec_ || avcodec_parameters_to_context(d->codec_, stream->codecpar) < 0) {
    error = QStringLiteral("cannot set up the decoder");
    return nullptr;
  }
  d->codec_->thread_count = 1;  // each playing file has its feeder thread already
  if ((rc = avcodec_open2(d->codec_, codec, nullptr)) < 0) {
    error = avError(rc);
    return nullptr;
  }
  const int channels = d->codec_->ch_layout.nb_channels;
  const int rate = d->codec_->sample_rate;
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
    error = QStringLiteral("unsupported audio data");
    return nullptr;
  }
  d->format_ = {rate, channels};
  std::int64_t frames = 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    frames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
  else if (d->container_->duration != AV_NOPTS_VALUE && d->container_->duration > 0)
    frames = av_rescale_q(d->container_->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, rate});
  d->frames_ = std::max<std::int64_t>(frames, 0);
  d->packet_ = av_packet_alloc();
  d->frame_ = av_frame_alloc();
  if (!d->packet_ || !d->frame_) {
    error = QStringLiteral("out of memory");
    return nullptr;
  }
  return d;
}

FfmpegDecoder::~FfmpegDecoder() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  if (container_) avformat_close_input(&container_);
}

bool FfmpegDecoder::takeFrame() {
  const int channels = format_.channels;
  if (frame_->ch_layout.nb_channels != channels || frame_->sample_rate != format_.sampleRate ||
      frame_->nb_samples <= 0) {
    // A stream that changes its format midway is played up to the change.
    av_frame_unref(frame_);
    ended_ = true;
    return false;
  }
  const AVSampleFormat fmt = AVSampleFormat(frame_->format);
  const bool planar = av_sample_fmt_is_planar(fmt) != 0;
  const AVSampleFormat packed = av_get_packed_sample_fmt(fmt);
  // Where this frame stands in the file, when the container says.
  const std::int64_t pts = frame_->best_effort_timestamp;
  if (pts != AV_NOPTS_VALUE) {
    const AVStream* s = container_->streams[stream_];
    const std::int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    next_ = av_rescale_q(pts - start, s->time_base, AVRational{1, format_.sampleRate});
  }
  const int n = frame_->nb_samples;
  const int drop = int(std::clamp<std::int64_t>(skipTo_ - next_, 0, n));
  pending_.clear();
  pendingAt_ = 0;
  pending_.reserve(std::size_t(n - drop) * std::size_t(channels));
  for (int i = drop; i < n; ++i)
    for (int c = 0; c < channels; ++c) pending_.push_back(sampleAt(frame_, packed, planar, channels, i, c));
  next_ += n;
  av_frame_unref(frame_);
  return true;
}

bool FfmpegDecoder::decodeMore() {
  while (!ended_) {
    const int rc = avcodec_receive_frame(codec_, frame_);
    if (rc == 0) {
      if (!takeFrame()) return false;
      if (pendingAt_ < pending_.size()) return true;
      continue;  // all of it was before the seek target
    }
    if (rc != AVERROR(EAGAIN)) {
      ended_ = true;  // the end, or an error that ends the data
      return false;
    }
    if (draining_) {
      ended_ = true;
      return false;
    }
    const int got = av_read_frame(container_, packet_);
    if (got < 0) {
      draining_ = true;
      avcodec_send_packet(codec_, nullptr);
      continue;
    }
    if (packet_->stream_index == stream_) {
      const int sent = avcodec_send_packet(codec_, packet_);
      // A damaged packet is skipped; the decoder goes on with the next.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) ended_ = true;
    }
    av_packet_unref(packet_);
  }
  return false;
}

std::int64_t FfmpegDecoder::read(float* out, std::int64_t frames) {
  const std::size_t ch = std::size_t(format_.channels);
  std::int64_t done = 0;
  while (done < frames) {
    if (pendingAt_ >= pending_.size() && !decodeMore()) break;
    const std::size_t have = (pending_.size() - pendingAt_) / ch;
    const std::size_t n = std::min<std::size_t>(have, std::size_t(frames - done));
    std::memcpy(out + std::size_t(done) * ch, pending_.data() + pendingAt_, n * ch * sizeof(float));
    pendingAt_ += n * ch;
    done += std::int64_t(n);
  }
  return done;
}

bool FfmpegDecoder::seek(std::int64_t frame) {
  if (frame < 0) return false;
  const AVStream* s = container_->streams[stream_];
  const std::int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
  // Decoding starts a little before the target: a transform coder's first
  // frame after a jump lacks the overlap of the one before it.
  const std::int64_t preroll = std::max<std::int64_t>(0, frame - kPreroll);
  const std::int64_t ts = start + av_rescale_q(preroll, AVRational{1, format_.sampleRate}, s->time_base);
  if (av_seek_frame(container_, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(codec_);
  pending_.clear();
  pendingAt_ = 0;
  draining_ = false;
  ended_ = false;
  // Decoding starts at a packet at or before the target; what comes before
  // it is decoded and dropped, so the position is exact.
  next_ = 0;
  skipTo_ = frame;
  return true;
}

}  // namespace sono::audio
