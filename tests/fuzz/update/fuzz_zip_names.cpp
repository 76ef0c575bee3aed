// Fuzz target: update packages. Any bytes as an entry name must give a
// path inside the target or a refusal; any bytes as an archive must be
// inspected and read to the end (CRC and lengths checked) without a crash,
// within small bounds.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/zip/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  for (const QString& name : {QString::fromUtf8(input.left(4096)), QString::fromLatin1(input.left(4096))}) {
    if (const auto path = sono::zip::safeRelativePath(name)) {
      if (path->isEmpty() || path->startsWith(u'/') || path->split(u'/').contains(QStringLiteral(".."))) std::abort();
      if (path->size() >= 2 && path->at(1) == u':') std::abort();
    }
  }

  sono::zip::Limits limits;
  limits.maxTotalBytes = 8 << 20;
  limits.maxEntries = 256;
  const sono::zip::Result r = sono::zip::verifyBuffer(input, limits);
  for (const sono::zip::Entry& e : r.entries)
    if (!sono::zip::safeRelativePath(e.name)) std::abort();  // a listed entry passed the check
  return 0;
}
