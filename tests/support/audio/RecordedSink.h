#pragma once
// The set-up of a test whose board plays into the test sound server's
// default sink, recorded from its monitor.

#include <QString>

#include "support/audio/TestSoundServer.h"
#include "support/data/EngineLoaded.h"

namespace sono::test {

// Keeps the embedded database engine loaded, points this process at the
// test sound server and puts the default sink's device number in `device`.
// The empty text when all is ready, else what is missing.
inline QString useRecordedSink(int& device) {
  keepEmbeddedEngineLoaded();
  const QString problem = useTestSoundServer();
  if (!problem.isEmpty()) return problem;
  device = deviceNumberNamed(QString::fromLatin1(kDefaultSink));
  if (device < 0) return QStringLiteral("the test sound server's sink %1 is not listed").arg(kDefaultSink);
  return {};
}

}  // namespace sono::test
