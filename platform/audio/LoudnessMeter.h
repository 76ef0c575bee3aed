#pragma once

#include <QString>
#include <atomic>
#include <optional>

namespace sono::audio {

// The loudness of a whole file (EBU R 128): integrated loudness in LUFS and
// true peak in dBTP. A file shorter than one 400 ms block is measured over
// its whole length. A file with nothing above the gate (silence) has no
// loudness: `silent` is set and `lufs` is meaningless.
struct Loudness {
  double lufs = 0.0;
  double truePeakDbtp = 0.0;
  bool silent = false;
  bool operator==(const Loudness&) const = default;
};

// Decodes `path` to its end and measures it (any thread; it blocks for as
// long as the decoding takes). A mono file counts as heard on both
// loudspeakers, as the mixer plays it. Stops early, with no result, when
// `cancel` becomes true; no result and `error` set when the file cannot be
// decoded.
std::optional<Loudness> measureLoudness(const QString& path, QString& error,
                                        const std::atomic<bool>* cancel = nullptr);

}  // namespace sono::audio
