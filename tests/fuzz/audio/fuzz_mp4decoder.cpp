// The MPEG-4 audio decoder on arbitrary bytes, whatever their first box
// says: opening, decoding, seeking into the middle and back to the start.
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/audio/FfmpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("fuzz-mp4", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != ssize_t(size)) {
    close(fd);
    return 0;
  }
  QString error;
  if (auto d = sono::audio::FfmpegDecoder::open(QStringLiteral("/proc/self/fd/%1").arg(fd), error)) {
    std::vector<float> pcm(size_t(512 * d->format().channels));
    // Bounded, so a long but valid stream does not stall the fuzzer.
    for (int i = 0; i < 256 && d->read(pcm.data(), 512) > 0; ++i) {
    }
    d->seek(d->lengthFrames() / 2);
    d->read(pcm.data(), 512);
    d->rewind();
    d->read(pcm.data(), 512);
    (void)d->lengthFrames();
  }
  close(fd);
  return 0;
}
