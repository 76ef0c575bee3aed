#include "platform/audio/Mpg123Decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

namespace sono::audio {

namespace {

void initLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

mpg123_handle* newHandle() {
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (h) {
    // Float output from the first frame on: the encoding has to be chosen
    // before the stream's format is first negotiated.
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // The whole stream is ours: no resync into the middle of a foreign one.
    mpg123_param(h, MPG123_RESYNC_LIMIT, 64 * 1024, 0);
  }
  return h;
}

// I/O of a handle: a plain descriptor limited to one stretch of the file,
// answering "error" as soon as a scan is being cancelled.
using Stretch = Mpg123Decoder::Stretch;

ssize_t stretchRead(void* handle, void* buf, size_t size) {
  auto* io = static_cast<Stretch*>(handle);
  if (io->cancel && io->cancel->load(std::memory_order_relaxed)) return -1;
  const std::int64_t left = io->end - io->begin - io->pos;
  const size_t want = size_t(std::max<std::int64_t>(0, std::min<std::int64_t>(left, std::int64_t(size))));
  if (want == 0) return 0;
  const ssize_t got = ::pread(io->fd, buf, want, off_t(io->begin + io->pos));
  if (got > 0) io->pos += got;
  return got;
}

off_t stretchSeek(void* handle, off_t offset, int whence) {
  auto* io = static_cast<Stretch*>(handle);
  if (io->cancel && io->cancel->load(std::memory_order_relaxed)) return -1;
  const std::int64_t size = io->end - io->begin;
  std::int64_t target = offset;
  if (whence == SEEK_CUR)
    target += io->pos;
  else if (whence == SEEK_END)
    target += size;
  else if (whence != SEEK_SET)
    return -1;
  if (target < 0 || target > size) return -1;
  io->pos = target;
  return off_t(target);
}

bool openStretch(mpg123_handle* h, Stretch& io) {
  return mpg123_replace_reader_handle(h, stretchRead, stretchSeek, nullptr) == MPG123_OK &&
         mpg123_open_handle(h, &io) == MPG123_OK;
}

}  // namespace

std::unique_ptr<Mpg123Decoder> Mpg123Decoder::open(const QString& path, bool lengthKnown, QString& error,
                                                   std::int64_t offset, std::int64_t size) {
  initLibrary();
  std::unique_ptr<Mpg123Decoder> d(new Mpg123Decoder);
  const QByteArray name = QFile::encodeName(path);
  d->io_.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (d->io_.fd < 0 || ::fstat(d->io_.fd, &st) != 0) {
    error = QStringLiteral("cannot open the file");
    return nullptr;
  }
  const std::int64_t fileSize = st.st_size;
  d->io_.begin = std::clamp<std::int64_t>(offset, 0, fileSize);
  d->io_.end = size < 0 ? fileSize : std::min(fileSize, d->io_.begin + size);
  d->handle_ = newHandle();
  if (!d->handle_) {
    error = QStringLiteral("cannot create an MPEG decoder");
    return nullptr;
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  if (!openStretch(d->handle_, d->io_) || mpg123_getformat(d->handle_, &rate, &channels, &encoding) != MPG123_OK ||
      rate <= 0 || channels < 1 || encoding != MPG123_ENC_FLOAT_32) {
    error = QString::fromUtf8(mpg123_strerror(d->handle_));
    return nullptr;
  }
  // Fix the output format, so a stream that changes its rate or mode midway
  // still reaches the voice in the format it was opened with.
  mpg123_format_none(d->handle_);
  if (mpg123_format(d->handle_, rate, channels, MPG123_ENC_FLOAT_32) != MPG123_OK) {
    error = QString::fromUtf8(mpg123_strerror(d->handle_));
    return nullptr;
  }
  d->format_ = {int(rate), channels};
  const off_t estimate = mpg123_length(d->handle_);
  Scan& scan = *d->scan_;
  scan.length.store(estimate > 0 ? estimate : 0, std::memory_order_relaxed);

  // mpg123's own estimate (stream size ÷ first frame) is exact only when a
  // header frame told the frame count.
  if (lengthKnown) {
    scan.exact.store(true, std::memory_order_relaxed);
  } else {
    scan.io = {::dup(d->io_.fd), d->io_.begin, d->io_.end, 0, &scan.cancel};
    if (scan.io.fd >= 0) {
      try {
        std::thread([state = d->scan_] { Mpg123Decoder::scan(state); }).detach();
      } catch (const std::system_error&) {
        // No thread to spare: the estimate stands.
      }
    }
  }
  return d;
}

Mpg123Decoder::Scan::~Scan() {
  if (io.fd >= 0) ::close(io.fd);
}

Mpg123Decoder::~Mpg123Decoder() {
  scan_->cancel.store(true, std::memory_order_relaxed);
  if (handle_) {
    mpg123_close(handle_);
    mpg123_delete(handle_);
  }
  if (io_.fd >= 0) ::close(io_.fd);
}

// Runs on the scanner thread: counts the samples of every frame.
void Mpg123Decoder::scan(const std::shared_ptr<Scan>& state) {
  // The scan is a background chore: it must not take time from the UI
  // thread or from any voice's feeder.
  setpriority(PRIO_PROCESS, id_t(gettid()), 19);
  mpg123_handle* h = newHandle();
  if (!h) return;
  if (openStretch(h, state->io) && mpg123_scan(h) == MPG123_OK && !state->cancel.load(std::memory_order_relaxed)) {
    const off_t samples = mpg123_length(h);
    if (samples > 0) {
      state->length.store(samples, std::memory_order_release);
      state->exact.store(true, std::memory_order_release);
    }
  }
  mpg123_close(h);
  mpg123_delete(h);
}

std::int64_t Mpg123Decoder::read(float* out, std::int64_t frames) {
  const size_t frameBytes = size_t(format_.channels) * sizeof(float);
  const size_t bytes = size_t(frames) * frameBytes;
  size_t total = 0;
  auto* dst = reinterpret_cast<unsigned char*>(out);
  while (total < bytes) {
    size_t done = 0;
    const int rc = mpg123_read(handle_, dst + total, bytes - total, &done);
    total += done;
    if (rc == MPG123_NEW_FORMAT || (rc == MPG123_OK && done > 0)) continue;
    break;  // MPG123_DONE, an error, or nothing more to give
  }
  return std::int64_t(total / frameBytes);
}

bool Mpg123Decoder::seek(std::int64_t frame) { return mpg123_seek(handle_, off_t(frame), SEEK_SET) >= 0; }

}  // namespace sono::audio
