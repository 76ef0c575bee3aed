#pragma once

#include <QString>
#include <memory>

#include "platform/audio/Decoder.h"

namespace sono::audio {

// Opens the decoder for what `path` holds (its bytes decide, not its name).
// `wantLength`: an MPEG file without a length header has its length found by
// a scan on a thread of its own (a reader that only decodes it all, as the
// loudness meter, does without). Null with `error` set when the file cannot
// be opened or decoded.
std::unique_ptr<Decoder> openDecoder(const QString& path, QString& error, bool wantLength = true);

}  // namespace sono::audio
