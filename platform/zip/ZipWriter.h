#pragma once
// Writing zip archives (libzip), for the package maker and for tests that
// need archives of every kind, broken ones included: names are stored as
// given (a writer does not judge them; the reader does), with the UTF-8
// flag, or as raw bytes without it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace sono::zip {

class ZipWriter {
 public:
  enum class Method { Store, Deflate, Bzip2 };

  // Creates (replaces) the archive at `path`; nothing is on disk before
  // close().
  explicit ZipWriter(const QString& path);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  bool isOpen() const;
  QString errorString() const { return error_; }

  // A file from memory; `unixMode` -1 records no Unix attributes (as an
  // archive made on Windows).
  bool addData(const QString& name, const QByteArray& data, int unixMode = 0644, Method method = Method::Deflate);
  // A file from disk, read when the archive is closed.
  bool addFile(const QString& name, const QString& sourcePath, int unixMode = 0644, Method method = Method::Deflate);
  bool addFolder(const QString& name);
  bool addSymlink(const QString& name, const QByteArray& target);
  // A name stored as these bytes without the UTF-8 flag (code page 437 and
  // the like).
  bool addDataRawName(const QByteArray& rawName, const QByteArray& data);

  // Writes the archive; false with errorString() when it cannot.
  bool close();

 private:
  bool added(long long index, int unixMode, Method method);
  struct Archive;
  std::unique_ptr<Archive> z_;
  QList<QByteArray> keep_;  // data handed to libzip stays alive until close()
  QString error_;
};

}  // namespace sono::zip
