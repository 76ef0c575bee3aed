/*
 * Resolves paths one part at a time against real folder listings, so a name spelled in any letter
 * case reaches the entry that exists. findCaseInsensitive walks the parts down from a folder.
 * installationFile starts that walk at the executable's folder. resolveInstallationPath tries the
 * stored path as given, then the whole path from the root, then only its last name in the
 * installation folder.
 */
#include "platform/text/FileLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sono::text {

QString findCaseInsensitive(const QString& folder, const QString& relative) {
  QString rel = relative;
  rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Backslashes were turned into slashes, so a Windows path splits the same way; empty parts from
  // doubled or leading separators are skipped, so "/a//b" gives "a" and "b".
  const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  // An empty folder means the current directory.
  QString current = folder.isEmpty() ? QStringLiteral(".") : folder;
  // What does not exist keeps the spelling asked for, below the folders
  // that do.
  auto rest = [&](qsizetype from) { return QDir(current).filePath(parts.mid(from).join(QLatin1Char('/'))); };
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    const QString exact = QDir(current).filePath(part);
    // The exact spelling is tried first, which avoids listing the folder.
    if (QFileInfo::exists(exact)) {
      current = exact;
      continue;
    }
    // The listing leaves out "." and "..", so a missing one of these can never be matched and ends
    // the walk.
    if (part == QLatin1String(".") || part == QLatin1String("..")) return rest(i);
    const QStringList entries =
        QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString found;
    for (const QString& e : entries) {
      // The first match wins; when two entries differ only in case, it is whichever one entryList
      // gave first.
      if (e.compare(part, Qt::CaseInsensitive) == 0) {
        found = e;
        break;
      }
    }
    if (found.isEmpty()) return rest(i);
    current = QDir(current).filePath(found);
  }
  return current;
}

QString resolveInstallationPath(const QString& stored, const QString& folder) {
  if (stored.isEmpty() || QFileInfo(stored).isFile()) return stored;
  if (stored.startsWith(QLatin1Char('/'))) {
    // The leading slash is dropped by the split, so the walk starts at the root.
    const QString found = findCaseInsensitive(QStringLiteral("/"), stored);
    if (QFileInfo(found).isFile()) return found;
  }
  QString name = stored;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Only the last part is kept: "C:\App\lib.dll" gives "lib.dll"; a trailing separator gives an
  // empty name, which is skipped.
  name = name.section(QLatin1Char('/'), -1);
  if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")) {
    const QString found = findCaseInsensitive(folder, name);
    if (QFileInfo(found).isFile()) return found;
  }
  return stored;
}

QString installationFile(const QString& relative) {
  return findCaseInsensitive(QCoreApplication::applicationDirPath(), relative);
}

}  // namespace sono::text
