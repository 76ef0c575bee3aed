#pragma once
// Reading zip archives (libzip) the safe way: extraction recreates the
// folder names stored in the archive, overwrites files and creates missing
// folders, but only ever writes inside the target folder. Before anything
// is written the whole directory of the archive is checked: a name that is
// absolute or climbs out with "..", a symbolic link or other special file,
// two names that differ only in letter case, or sizes past the bounds (a
// "zip bomb") refuse the archive. Each entry's
// data is checked against its CRC as it is extracted.
//
// Names are read as UTF-8 when the archive says so or when they are valid
// UTF-8, otherwise as code page 437 (what zip tools write without the
// flag); '\' counts as a folder separator as well as '/'.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace sono::zip {

struct Limits {
  qint64 maxTotalBytes = qint64(4) << 30;   // the entries' sizes together
  qint64 maxEntryRatio = 1000;              // size over compressed size of one entry ...
  qint64 ratioFromBytes = qint64(1) << 20;  // ... once it is larger than this
  int maxEntries = 65535;
};

enum class Problem {
  None,
  CannotOpen,    // missing or unreadable file
  NotAnArchive,  // not a zip archive, or its directory is damaged
  UnsafeName,    // absolute, "..", empty or control characters
  SymbolicLink,
  SpecialFile,  // device, pipe, socket
  TooLarge,     // past the bounds, or more than the disk holds
  DataError,    // CRC or compressed data wrong, entry shorter or longer than stated
  WriteError,   // a file or folder could not be written
  NameCollision,  // two entries name one path when letter case is ignored
  Cancelled,      // the progress callback asked to stop
};

struct Entry {
  QString name;  // as stored, decoded
  QString path;  // the safe relative path, '/' separated
  qint64 size = 0;
  qint64 compressedSize = 0;
  bool isFolder = false;
  int unixMode = -1;  // permission bits when the archive was made on Unix
};

struct Result {
  Problem problem = Problem::None;
  QString entry;  // the entry concerned, if any
  QString message;
  QList<Entry> entries;
  bool ok() const { return problem == Problem::None; }
};

// The relative path an entry name may be extracted to, with '/' between
// its parts and "." parts dropped; nullopt for a name that is empty,
// absolute (leading separator, drive letter), holds a ".." part or a
// control character.
std::optional<QString> safeRelativePath(const QString& name);

// Checks the archive's directory (names, kinds, sizes) without writing.
Result inspect(const QString& archivePath, const Limits& limits = {});
// The same for an archive in memory (fuzzing, tests).
Result inspectBuffer(const QByteArray& archive, const Limits& limits = {});
// Reads every entry's data and checks it against its CRC, without writing.
Result verifyBuffer(const QByteArray& archive, const Limits& limits = {});

// inspect(), then every entry extracted under `targetFolder` (created
// when missing): folders recreated, files overwritten (each written to a
// temporary file and renamed into place once its CRC is right), missing
// folders created. On a problem found by inspect() nothing is written; on
// a data error the entries before it stay extracted.
// `progress`, when given, is called before each entry and at the end with
// the bytes written so far and the total, on the extracting thread;
// returning false stops the extraction (Problem::Cancelled).
using Progress = std::function<bool(qint64 written, qint64 total)>;
Result extractAll(const QString& archivePath, const QString& targetFolder, const Limits& limits = {},
                  const Progress& progress = {});

}  // namespace sono::zip
