/*
 * Builds, signs and checks update packages. buildPackage walks the folder tree in sorted order
 * into a zip written as output + ".part", and moves it onto `output` only after the writer has
 * closed without error. generateKeys creates the secret key's file with a raw exclusive open at
 * mode 0600, then writes the public key through QSaveFile. signPackage signs a manifest of the
 * package's file name, SHA-512 and version; verifyPackage checks the signature, then the hash,
 * then the name. Each failure goes through fail, which sets `error` only when the caller passed
 * one.
 */
#include "tools/sonopack/PackageBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crypto/PackageManifest.h"
#include "platform/crypto/Signature.h"
#include "platform/zip/ZipWriter.h"

namespace sono::pack {
namespace {

// Always returns false, so callers can write `return fail(...)`; a null `error` just drops the
// text.
bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// Turns Qt's permission flags into the octal Unix mode stored in the archive; e.g. ReadOwner,
// WriteOwner, ReadGroup and ReadOther give 0400|0200|0040|0004 = 0644.
int modeOf(const QFileInfo& fi) {
  const QFile::Permissions p = fi.permissions();
  int m = 0;
  if (p & QFile::ReadOwner) m |= 0400;
  if (p & QFile::WriteOwner) m |= 0200;
  if (p & QFile::ExeOwner) m |= 0100;
  if (p & QFile::ReadGroup) m |= 0040;
  if (p & QFile::WriteGroup) m |= 0020;
  if (p & QFile::ExeGroup) m |= 0010;
  if (p & QFile::ReadOther) m |= 0004;
  if (p & QFile::WriteOther) m |= 0002;
  if (p & QFile::ExeOther) m |= 0001;
  return m;
}

// Reads at most 4096 bytes and lets crypto::fromText decide whether they hold a key of `size`
// bytes; an empty optional comes back with `error` set.
std::optional<QByteArray> readKey(const QString& file, int size, QString* error) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    fail(error, QStringLiteral("%1: %2").arg(file, f.errorString()));
    return std::nullopt;
  }
  auto key = crypto::fromText(f.read(4096), size);
  if (!key) fail(error, QStringLiteral("%1 does not hold a key of %2 bytes").arg(file).arg(size));
  return key;
}

// QSaveFile writes to a temporary and replaces `file` only on commit, so a failed write leaves any
// earlier content in place.
bool writeText(const QString& file, const QByteArray& text, QFile::Permissions perms, QString* error) {
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
    return fail(error, QStringLiteral("%1: %2").arg(file, f.errorString()));
  QFile::setPermissions(file, perms);
  return true;
}

}  // namespace

bool buildPackage(const QString& folder, const QString& script, const QString& output, QString* error,
                  PackageStats* stats) {
  // Names are taken relative to the folder, whichever way it was given.
  const QDir root(QFileInfo(folder).absoluteFilePath());
  // An empty `folder` skips the tree entirely, so a package can hold the script alone.
  if (!folder.isEmpty() && !root.exists()) return fail(error, QStringLiteral("%1 is not a folder").arg(folder));
  if (!script.isEmpty() && !QFileInfo(script).isFile())
    return fail(error, QStringLiteral("%1 is not a file").arg(script));
  // The archive is written under a side name so a half-built zip never sits at `output`.
  const QString temporary = output + QStringLiteral(".part");
  zip::ZipWriter w(temporary);
  if (!w.isOpen()) return fail(error, w.errorString());
  PackageStats s;
  if (!folder.isEmpty()) {
    QStringList paths;
    QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) paths << it.next();
    // Sorting fixes the entry order whatever order the directory listing gives, and puts a folder
    // before its contents, since "a" sorts before "a/b".
    paths.sort();
    for (const QString& p : paths) {
      const QFileInfo fi(p);
      const QString name = root.relativeFilePath(p);
      if (fi.isSymLink()) return fail(error, QStringLiteral("%1 is a link; packages hold no links").arg(p));
      bool ok = true;
      if (fi.isDir()) {
        // The trailing '/' is what marks a zip entry as a folder; folders are not counted in the
        // stats.
        ok = w.addFolder(name + u'/');
      } else {
        ok = w.addFile(name, p, modeOf(fi));
        ++s.files;
        s.bytes += fi.size();
      }
      if (!ok) return fail(error, QStringLiteral("%1: %2").arg(p, w.errorString()));
    }
  }
  if (!script.isEmpty()) {
    // The script goes in at the archive's top under a fixed name with mode 0644, whatever its own
    // name and permissions.
    if (!w.addFile(QStringLiteral("AtualizaSonopaine.sql"), script, 0644))
      return fail(error, QStringLiteral("%1: %2").arg(script, w.errorString()));
    ++s.files;
    s.bytes += QFileInfo(script).size();
  }
  if (!w.close()) {
    QFile::remove(temporary);
    return fail(error, w.errorString());
  }
  // The old output is removed first because QFile::rename does not replace an existing file.
  QFile::remove(output);
  if (!QFile::rename(temporary, output)) {
    QFile::remove(temporary);
    return fail(error, QStringLiteral("cannot write %1").arg(output));
  }
  // Stats are handed back only on success.
  if (stats) *stats = s;
  return true;
}

bool generateKeys(const QString& publicKeyFile, const QString& secretKeyFile, QString* error) {
  if (!crypto::cryptoAvailable()) return fail(error, QStringLiteral("libsodium cannot be initialised"));
  const crypto::KeyPair k = crypto::generateKeyPair();
  // The secret key never exists readable by others, not even for a moment:
  // the file is made 0600 by the call that creates it (a umask can only
  // take bits away), and a name already taken, or a link, is refused.
  const QByteArray path = QFile::encodeName(secretKeyFile);
  // O_EXCL refuses a name already taken and O_NOFOLLOW a link at the last path component.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return fail(error, QStringLiteral("%1: %2 (a secret key is never overwritten)")
                           .arg(secretKeyFile, QString::fromLocal8Bit(strerror(errno))));
  const QByteArray text = crypto::toText(k.secretKey);
  // A short write counts as failure, as does a failed fchmod, which sets exactly 0600.
  bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
  // With `ok` on the right of &&, fsync and close still run after an earlier failure, so the
  // descriptor is always closed.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(path.constData());
    return fail(error, QStringLiteral("%1: cannot be written").arg(secretKeyFile));
  }
  return writeText(publicKeyFile, crypto::toText(k.publicKey),
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, error);
}

bool signPackage(const QString& package, const QString& secretKeyFile, const QString& version, QString* error,
                 const QString& signatureFile) {
  const auto secret = readKey(secretKeyFile, crypto::kSecretKeyBytes, error);
  if (!secret) return false;
  // The key is read first, so an unreadable key is reported before a bad version.
  if (!crypto::manifestVersionValid(version))
    return fail(error, QStringLiteral("--versao %1: a version is numbers separated by dots (2.0, 10.4.1)").arg(version));
  crypto::PackageManifest m;
  m.name = QFileInfo(package).fileName();
  m.version = version;
  // The manifest name is the bare file name, folders left out.
  if (!crypto::manifestNameValid(m.name)) return fail(error, QStringLiteral("%1: not a package name").arg(m.name));
  const auto sha = crypto::sha512File(package);
  if (!sha) return fail(error, QStringLiteral("cannot read %1").arg(package));
  m.sha512 = *sha;
  const auto text = crypto::signManifest(m, *secret);
  if (!text) return fail(error, QStringLiteral("cannot sign %1").arg(package));
  const QString out = signatureFile.isEmpty() ? package + QStringLiteral(".sig") : signatureFile;
  return writeText(out, *text, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, error);
}

Verification verifyPackage(const QString& package, const QString& signatureFile, const QString& publicKeyFile,
                           QString* error, crypto::PackageManifest* manifest) {
  const auto pub = readKey(publicKeyFile, crypto::kPublicKeyBytes, error);
  if (!pub) return Verification::Bad;
  QFile f(signatureFile);
  if (!f.open(QIODevice::ReadOnly)) {
    fail(error, QStringLiteral("%1: %2").arg(signatureFile, f.errorString()));
    return Verification::Bad;
  }
  // At most 8192 bytes of the signature file are read.
  const crypto::SignatureFile sig = crypto::readSignatureFile(f.read(8192));
  switch (sig.format) {
    case crypto::SignatureFormat::Invalid:
      fail(error, QStringLiteral("%1 is not a signature file").arg(signatureFile));
      return Verification::Bad;
    case crypto::SignatureFormat::OldFormat:
      if (!crypto::verifyFile(package, sig.signature, *pub)) {
        fail(error, QStringLiteral("%1: old format signature, and it does not match").arg(package));
        return Verification::Bad;
      }
      // The bytes match, yet `error` is still set, telling the maker how to sign in the manifest
      // format.
      fail(error, QStringLiteral("%1: old format signature, good for these bytes only; it names no package and no "
                                 "version, so Sonopaine refuses it. Sign again: sono-pack sign --secret <key> "
                                 "--versao <version> %2")
                      .arg(package, QFileInfo(package).fileName()));
      return Verification::OldFormat;
    case crypto::SignatureFormat::Manifest:
      break;
  }
  // The manifest is trusted only after this check; it is handed out before the hash and name
  // checks, so a Bad result can still come with a manifest.
  if (!crypto::verifyManifest(sig, *pub)) {
    fail(error, QStringLiteral("%1: the signature is not by the holder of this key").arg(signatureFile));
    return Verification::Bad;
  }
  if (manifest) *manifest = sig.manifest;
  const auto sha = crypto::sha512File(package);
  if (!sha || *sha != sig.manifest.sha512) {
    fail(error, QStringLiteral("%1: the package's bytes are not the ones signed").arg(package));
    return Verification::Bad;
  }
  // A correctly signed package that was renamed afterwards fails here.
  if (sig.manifest.name != QFileInfo(package).fileName()) {
    fail(error, QStringLiteral("%1: signed as %2; the program refuses it under another name")
                    .arg(package, sig.manifest.name));
    return Verification::Bad;
  }
  return Verification::Good;
}

}  // namespace sono::pack
