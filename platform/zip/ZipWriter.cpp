/*
 * Builds a new zip archive with libzip. The constructor creates or truncates the file and keeps
 * any opening error in error_. Each add call only registers an entry: libzip reads the data when
 * close() writes the archive. keep_ therefore holds every buffer until then, and a file given to
 * addFile() must still exist at that point. The shared tail added() sets each entry's compression
 * and its Unix or DOS attributes. Destroying the writer without a successful close() discards the
 * archive through Archive's destructor.
 */
#include "platform/zip/ZipWriter.h"

#include <sys/stat.h>
#include <zip.h>

#include <QFile>

namespace sono::zip {

struct ZipWriter::Archive {
  zip_t* z = nullptr;
  ~Archive() {
    if (z) zip_discard(z);
  }
};

ZipWriter::ZipWriter(const QString& path) : z_(std::make_unique<Archive>()) {
  int code = 0;
  // ZIP_TRUNCATE empties an existing file of the same name instead of adding to it.
  z_->z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z_->z) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    error_ = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
  }
}

ZipWriter::~ZipWriter() = default;

bool ZipWriter::isOpen() const { return z_->z != nullptr; }

bool ZipWriter::added(long long index, int unixMode, Method method) {
  if (index < 0) {
    // A negative index means the add or the source creation failed; libzip leaves its reason on
    // the archive.
    error_ = QString::fromUtf8(zip_strerror(z_->z));
    return false;
  }
  const auto i = static_cast<zip_uint64_t>(index);
  // Anything other than Store or Bzip2 is deflated, always at level 9.
  const zip_int32_t m = method == Method::Store   ? ZIP_CM_STORE
                        : method == Method::Bzip2 ? ZIP_CM_BZIP2
                                                  : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(z_->z, i, m, 9) != 0) {
    error_ = QString::fromUtf8(zip_strerror(z_->z));
    return false;
  }
  if (unixMode >= 0) {
    // A mode of 0644 is stored as (S_IFREG | 0644) << 16, the upper half where readers such as
    // ZipArchive's check() look for a Unix mode.
    const zip_uint32_t attr = static_cast<zip_uint32_t>(S_IFREG | (unixMode & 07777)) << 16;
    zip_file_set_external_attributes(z_->z, i, 0, ZIP_OPSYS_UNIX, attr);
  } else {
    // DOS attributes carry no Unix mode, so ZipArchive extracts such an entry as 0644.
    zip_file_set_external_attributes(z_->z, i, 0, ZIP_OPSYS_DOS, 0x20);
  }
  return true;
}

bool ZipWriter::addData(const QString& name, const QByteArray& data, int unixMode, Method method) {
  if (!isOpen()) return false;
  // The buffer source does not copy, so this copy must stay alive until close().
  keep_.append(data);
  const QByteArray& held = keep_.last();
  zip_source_t* src =
      zip_source_buffer(z_->z, held.isEmpty() ? nullptr : held.constData(), static_cast<zip_uint64_t>(held.size()), 0);
  if (!src) return added(-1, 0, method);
  // ZIP_FL_OVERWRITE lets a second add under the same name replace the first.
  const zip_int64_t i = zip_file_add(z_->z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  // A source that was not added still belongs to the caller and is freed here.
  if (i < 0) zip_source_free(src);
  return added(i, unixMode, method);
}

bool ZipWriter::addFile(const QString& name, const QString& sourcePath, int unixMode, Method method) {
  if (!isOpen()) return false;
  zip_source_t* src = zip_source_file(z_->z, QFile::encodeName(sourcePath).constData(), 0, -1);
  if (!src) return added(-1, 0, method);
  const zip_int64_t i = zip_file_add(z_->z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (i < 0) zip_source_free(src);
  return added(i, unixMode, method);
}

bool ZipWriter::addFolder(const QString& name) {
  if (!isOpen()) return false;
  const zip_int64_t i = zip_dir_add(z_->z, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
  // Method::Store only satisfies added()'s signature; the call just records the error and returns
  // false.
  if (i < 0) return added(-1, 0, Method::Store);
  zip_file_set_external_attributes(z_->z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                   static_cast<zip_uint32_t>(S_IFDIR | 0755) << 16);
  return true;
}

bool ZipWriter::addSymlink(const QString& name, const QByteArray& target) {
  // Stored uncompressed, with the target as data; the regular-file mode that addData sets is then
  // replaced by a link type.
  if (!addData(name, target, 0777, Method::Store)) return false;
  const zip_int64_t i = zip_name_locate(z_->z, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
  if (i < 0) return false;
  return zip_file_set_external_attributes(z_->z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                          static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16) == 0;
}

bool ZipWriter::addDataRawName(const QByteArray& rawName, const QByteArray& data) {
  if (!isOpen()) return false;
  keep_.append(data);
  const QByteArray& held = keep_.last();
  zip_source_t* src =
      zip_source_buffer(z_->z, held.isEmpty() ? nullptr : held.constData(), static_cast<zip_uint64_t>(held.size()), 0);
  if (!src) return added(-1, 0, Method::Deflate);
  // The name bytes are stored unconverted and flagged CP437, so a reader decodes them by its own
  // guess.
  const zip_int64_t i = zip_file_add(z_->z, rawName.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_CP437);
  if (i < 0) zip_source_free(src);
  return added(i, -1, Method::Deflate);
}

bool ZipWriter::close() {
  if (!isOpen()) return false;
  if (zip_close(z_->z) != 0) {
    error_ = QString::fromUtf8(zip_strerror(z_->z));
    return false;
  }
  // Cleared only on success, so the destructor does not discard a written archive and later adds
  // fail through isOpen(); after a failed close the archive stays open and is discarded on
  // destruction.
  z_->z = nullptr;
  keep_.clear();
  return true;
}

}  // namespace sono::zip
