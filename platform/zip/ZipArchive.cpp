/*
 * Checks and extracts zip archives through libzip. openFile() or openBuffer() opens the archive,
 * and check() walks the whole central directory: it decodes names, builds safe relative paths,
 * refuses links, special files, case collisions and sizes past the Limits, and returns the entries
 * in archive index order. readEntry() streams one entry by that same index into a sink and
 * compares the byte count with the directory. verifyBuffer() reads every file entry into a sink
 * that discards it; extractAll() writes each one through a QSaveFile under the target folder.
 * Every failure is a Result with a Problem, the entry's name and a message.
 */
#include "platform/zip/ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <memory>

namespace sono::zip {
namespace {

struct ArchiveCloser {
  // zip_discard closes without writing anything back, which suits archives opened read-only.
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

Result failure(Problem p, const QString& entry, const QString& message) {
  Result r;
  r.problem = p;
  r.entry = entry;
  r.message = message;
  return r;
}

// Turns a libzip error code from zip_open into its text.
QString zipErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  const QString text = QString::fromUtf8(zip_error_strerror(&e));
  zip_error_fini(&e);
  return text;
}

ArchivePtr openFile(const QString& path, Result& r) {
  // A missing path or a folder gets a clear message instead of a libzip code.
  if (!QFileInfo(path).isFile()) {
    r = failure(Problem::CannotOpen, {}, QStringLiteral("%1 does not exist").arg(path));
    return nullptr;
  }
  int code = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!z) {
    // Open and read failures mean the file itself is unreachable; any other code is taken as a
    // file that is not a usable archive.
    const Problem p = code == ZIP_ER_OPEN || code == ZIP_ER_READ ? Problem::CannotOpen : Problem::NotAnArchive;
    r = failure(p, {}, zipErrorText(code));
  }
  return ArchivePtr(z);
}

ArchivePtr openBuffer(const QByteArray& data, Result& r) {
  zip_error_t error;
  zip_error_init(&error);
  // With freep 0 the source does not own the bytes, so `data` must outlive the archive;
  // inspectBuffer and verifyBuffer hold it for the whole call.
  zip_source_t* src = zip_source_buffer_create(data.isEmpty() ? nullptr : data.constData(),
                                               static_cast<zip_uint64_t>(data.size()), 0, &error);
  if (!src) {
    r = failure(Problem::NotAnArchive, {}, QString::fromUtf8(zip_error_strerror(&error)));
    zip_error_fini(&error);
    return nullptr;
  }
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!z) {
    // The source is freed here because the archive did not take it.
    zip_source_free(src);
    r = failure(Problem::NotAnArchive, {}, QString::fromUtf8(zip_error_strerror(&error)));
  }
  zip_error_fini(&error);
  return ArchivePtr(z);
}

Result check(zip_t* z, const Limits& limits) {
  Result r;
  const zip_int64_t n = zip_get_num_entries(z, 0);
  if (n < 0) return failure(Problem::NotAnArchive, {}, QStringLiteral("Unreadable archive directory"));
  if (n > limits.maxEntries)
    return failure(Problem::TooLarge, {}, QStringLiteral("%1 entries, more than %2").arg(n).arg(limits.maxEntries));
  qint64 total = 0;
  // Paths without regard to letter case: on a file system that ignores case
  // (and in an installation looked up that way) two such names are one file,
  // and the second would overwrite the first, or its backup.
  QHash<QString, bool> seen;  // case-folded path -> is a folder
  for (zip_int64_t i = 0; i < n; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    // ZIP_FL_ENC_GUESS has libzip return the name as UTF-8, which fromUtf8 relies on.
    if (zip_stat_index(z, index, ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return failure(Problem::NotAnArchive, {}, QStringLiteral("Entry %1 cannot be read").arg(i));
    Entry e;
    e.name = QString::fromUtf8(st.name);
    const std::optional<QString> path = safeRelativePath(e.name);
    if (!path) return failure(Problem::UnsafeName, e.name, QStringLiteral("Unsafe entry name: %1").arg(e.name));
    e.path = *path;
    e.isFolder = e.name.endsWith(u'/') || e.name.endsWith(u'\\');

    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Only Unix-made entries carry a mode in the upper 16 bits; other entries keep unixMode -1 and
    // are extracted as 0644.
    if (zip_file_get_external_attributes(z, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
      const mode_t mode = static_cast<mode_t>(attributes >> 16);
      const mode_t type = mode & S_IFMT;
      if (type == S_IFLNK)
        return failure(Problem::SymbolicLink, e.name, QStringLiteral("Symbolic link in the archive: %1").arg(e.name));
      // A type of 0 means the archive stored only permission bits, and the entry is taken as a
      // plain file or folder.
      if (type != 0 && type != S_IFREG && type != S_IFDIR)
        return failure(Problem::SpecialFile, e.name, QStringLiteral("Special file in the archive: %1").arg(e.name));
      if (type == S_IFDIR) e.isFolder = true;
      // Type and set-user/sticky bits are cut off here.
      if (mode != 0) e.unixMode = static_cast<int>(mode & 0777);
    }

    // Capped at 2^62 so the running total cannot overflow while maxTotalBytes stays below 2^62,
    // since the total is checked after each addition.
    e.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(qMin<zip_uint64_t>(st.size, zip_uint64_t(1) << 62)) : 0;
    e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE)
                           ? static_cast<qint64>(qMin<zip_uint64_t>(st.comp_size, zip_uint64_t(1) << 62))
                           : 0;
    if (e.isFolder && e.size != 0)
      return failure(Problem::DataError, e.name, QStringLiteral("Folder entry with data: %1").arg(e.name));
    const QString folded = e.path.toCaseFolded();
    const auto earlier = seen.constFind(folded);
    // "A/b.txt" after "a/B.txt" fails; "Dir/" after "dir/" passes, because two folders may merge;
    // a file after a folder of the same folded name fails.
    if (earlier != seen.constEnd() && !(earlier.value() && e.isFolder))
      return failure(Problem::NameCollision, e.name,
                     QStringLiteral("Two entries name the same file without regard to case: %1").arg(e.name));
    seen.insert(folded, e.isFolder);
    total += e.size;
    if (total > limits.maxTotalBytes)
      return failure(Problem::TooLarge, e.name,
                     QStringLiteral("The archive expands past %1 bytes").arg(limits.maxTotalBytes));
    // With the defaults, 2 MiB from 1 KiB fails (2097152 > 1048576 and > 1024 × 1000), while 512
    // KiB from 100 bytes passes because it is under ratioFromBytes. A compressed size of 0 counts
    // as 1.
    if (e.size > limits.ratioFromBytes && e.size > qMax<qint64>(1, e.compressedSize) * limits.maxEntryRatio)
      return failure(Problem::TooLarge, e.name,
                     QStringLiteral("%1 expands %2 bytes from %3").arg(e.name).arg(e.size).arg(e.compressedSize));
    r.entries.append(e);
  }
  return r;
}

// Reads an entry to its end, handing each block to `sink`; checks the
// length against the directory and the CRC (libzip checks it at the end).
template <class Sink>
Result readEntry(zip_t* z, zip_uint64_t index, const Entry& e, Sink&& sink) {
  FilePtr f(zip_fopen_index(z, index, 0));
  if (!f) return failure(Problem::DataError, e.name, QString::fromUtf8(zip_strerror(z)));
  // Blocks of 64 KiB, reused for each read.
  QByteArray block(1 << 16, Qt::Uninitialized);
  qint64 read = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(f.get(), block.data(), static_cast<zip_uint64_t>(block.size()));
    if (n < 0) {
      return failure(Problem::DataError, e.name,
                     QStringLiteral("%1: %2").arg(e.name, QString::fromUtf8(zip_file_strerror(f.get()))));
    }
    if (n == 0) break;
    read += n;
    // Stops as soon as the data runs past the stated size, so a wrong directory cannot write more
    // than it declared.
    if (read > e.size)
      return failure(Problem::DataError, e.name, QStringLiteral("%1 is longer than stated").arg(e.name));
    // The message is just the name; extractAll replaces it with the path and the file's error.
    if (!sink(block.constData(), n)) return failure(Problem::WriteError, e.name, e.name);
  }
  if (read != e.size)
    return failure(Problem::DataError, e.name, QStringLiteral("%1 is shorter than stated").arg(e.name));
  return {};
}

// True when `path` lies inside `root` once symbolic links are resolved
// (folders of the target that are links are not followed out of it).
bool staysInside(const QString& root, const QString& folder) {
  const QString r = QFileInfo(root).canonicalFilePath();
  const QString f = QFileInfo(folder).canonicalFilePath();
  // canonicalFilePath() is empty for a path that does not exist, so the folder has to exist before
  // this is asked. Root /t accepts /t/a but not /tother, which fails the "/t/" prefix.
  return !r.isEmpty() && !f.isEmpty() && (f == r || f.startsWith(r + u'/'));
}

QFile::Permissions permissionsOf(int mode) {
  QFile::Permissions p;
  // QFile keeps owner and current-user bits apart, so the owner bits set both.
  if (mode & 0400) p |= QFile::ReadOwner | QFile::ReadUser;
  if (mode & 0200) p |= QFile::WriteOwner | QFile::WriteUser;
  if (mode & 0100) p |= QFile::ExeOwner | QFile::ExeUser;
  if (mode & 0040) p |= QFile::ReadGroup;
  if (mode & 0020) p |= QFile::WriteGroup;
  if (mode & 0010) p |= QFile::ExeGroup;
  if (mode & 0004) p |= QFile::ReadOther;
  if (mode & 0002) p |= QFile::WriteOther;
  if (mode & 0001) p |= QFile::ExeOther;
  return p;
}

}  // namespace

std::optional<QString> safeRelativePath(const QString& name) {
  // Names over 4096 characters, and characters below 0x20 or 0x7f, are refused outright.
  if (name.isEmpty() || name.size() > 4096) return std::nullopt;
  for (QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
  QString n = name;
  n.replace(u'\\', u'/');
  if (n.startsWith(u'/')) return std::nullopt;
  if (n.size() >= 2 && n.at(1) == u':') return std::nullopt;  // C:..., a drive
  QStringList kept;
  // "./x\\y//z/" gives "x/y/z"; "a/../b" is refused rather than resolved, and so is a name made
  // only of separators and dots.
  for (const QString& part : n.split(u'/', Qt::SkipEmptyParts)) {
    if (part == u".") continue;
    if (part == u"..") return std::nullopt;
    kept << part;
  }
  if (kept.isEmpty()) return std::nullopt;
  // "./C:/x" is a drive too, once the dot is gone.
  if (kept.first().size() >= 2 && kept.first().at(1) == u':') return std::nullopt;
  return kept.join(u'/');
}

Result inspect(const QString& archivePath, const Limits& limits) {
  Result r;
  ArchivePtr z = openFile(archivePath, r);
  return z ? check(z.get(), limits) : r;
}

Result inspectBuffer(const QByteArray& archive, const Limits& limits) {
  Result r;
  ArchivePtr z = openBuffer(archive, r);
  return z ? check(z.get(), limits) : r;
}

Result verifyBuffer(const QByteArray& archive, const Limits& limits) {
  Result r;
  ArchivePtr z = openBuffer(archive, r);
  if (!z) return r;
  r = check(z.get(), limits);
  if (!r.ok()) return r;
  for (qsizetype i = 0; i < r.entries.size(); ++i) {
    const Entry& e = r.entries[i];
    if (e.isFolder) continue;
    // The sink accepts every block; only the length and CRC checks in readEntry matter here.
    Result one = readEntry(z.get(), static_cast<zip_uint64_t>(i), e, [](const char*, qint64) { return true; });
    if (!one.ok()) return one;
  }
  return r;
}

Result extractAll(const QString& archivePath, const QString& targetFolder, const Limits& limits,
                  const Progress& progress) {
  Result r;
  ArchivePtr z = openFile(archivePath, r);
  if (!z) return r;
  r = check(z.get(), limits);
  if (!r.ok()) return r;

  if (!QDir().mkpath(targetFolder))
    return failure(Problem::WriteError, {}, QStringLiteral("Cannot create %1").arg(targetFolder));
  const QDir root(targetFolder);
  qint64 total = 0;
  for (const Entry& e : r.entries) total += e.size;
  const QStorageInfo disk(targetFolder);
  // Skipped when the disk's free space cannot be read.
  if (disk.isValid() && disk.bytesAvailable() >= 0 && total > disk.bytesAvailable())
    return failure(Problem::TooLarge, {},
                   QStringLiteral("%1 bytes to extract, %2 free").arg(total).arg(disk.bytesAvailable()));

  qint64 written = 0;
  for (qsizetype i = 0; i < r.entries.size(); ++i) {
    const Entry& e = r.entries[i];
    // Called with the bytes before this entry: sizes 10 and 20 give progress(0, 30), progress(10,
    // 30), and finally progress(30, 30), whose answer is ignored.
    if (progress && !progress(written, total))
      return failure(Problem::Cancelled, e.name, QStringLiteral("Extraction cancelled"));
    written += e.size;
    const QString path = root.filePath(e.path);
    const QString folder = e.isFolder ? path : QFileInfo(path).path();
    // The folder is created first because staysInside needs it to exist to resolve it; a folder
    // that resolves outside the target, through a linked folder, is refused.
    if (!QDir().mkpath(folder) || !staysInside(root.path(), folder))
      return failure(Problem::WriteError, e.name, QStringLiteral("Cannot create the folder of %1").arg(e.name));
    // Folders take no permissions from the archive.
    if (e.isFolder) continue;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
      return failure(Problem::WriteError, e.name, QStringLiteral("%1: %2").arg(path, out.errorString()));
    Result one = readEntry(z.get(), static_cast<zip_uint64_t>(i), e,
                           [&out](const char* data, qint64 n) { return out.write(data, n) == n; });
    if (!one.ok()) {
      // The temporary file is dropped, so a file already at the path keeps its old content.
      out.cancelWriting();
      if (one.problem == Problem::WriteError) one.message = QStringLiteral("%1: %2").arg(path, out.errorString());
      return one;
    }
    if (!out.commit())
      return failure(Problem::WriteError, e.name, QStringLiteral("%1: %2").arg(path, out.errorString()));
    // Set-user and sticky bits are never taken from a package; the owner
    // can always read and replace what was extracted.
    QFile::setPermissions(path, permissionsOf((e.unixMode >= 0 ? e.unixMode : 0644) | 0600));
  }
  if (progress) progress(written, total);
  return r;
}

}  // namespace sono::zip
