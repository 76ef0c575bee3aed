/*
 * Builds paths to the update tests' fixture files under the source tree named by SONO_SOURCE_DIR,
 * and reads them whole.
 */
#pragma once
// The update tests' small files (tests/fixtures/update).

#include <QByteArray>
#include <QFile>
#include <QString>

namespace sono::test {

inline QString fixture(const QString& name) {
  return qEnvironmentVariable("SONO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/update/") + name;
}

inline QByteArray readFixture(const QString& name) {
  QFile f(fixture(name));
  // A file that cannot be opened yields an empty array, not an error.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace sono::test
