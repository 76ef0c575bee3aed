#include "tools/sonopack/PackageBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/crypto/Signature.h"
#include "platform/zip/ZipWriter.h"

namespace sono::pack {
namespace {

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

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
  if (!folder.isEmpty() && !root.exists()) return fail(error, QStringLiteral("%1 is not a folder").arg(folder));
  if (!script.isEmpty() && !QFileInfo(script).isFile())
    return fail(error, QStringLiteral("%1 is not a file").arg(script));
  const QString temporary = output + QStringLiteral(".part");
  zip::ZipWriter w(temporary);
  if (!w.isOpen()) return fail(error, w.errorString());
  PackageStats s;
  if (!folder.isEmpty()) {
    QStringList paths;
    QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) paths << it.next();
    paths.sort();
    for (const QString& p : paths) {
      const QFileInfo fi(p);
      const QString name = root.relativeFilePath(p);
      if (fi.isSymLink()) return fail(error, QStringLiteral("%1 is a link; packages hold no links").arg(p));
      bool ok = true;
      if (fi.isDir()) {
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
    if (!w.addFile(QStringLiteral("AtualizaSonopaine.sql"), script, 0644))
      return fail(error, QStringLiteral("%1: %2").arg(script, w.errorString()));
    ++s.files;
    s.bytes += QFileInfo(script).size();
  }
  if (!w.close()) {
    QFile::remove(temporary);
    return fail(error, w.errorString());
  }
  QFile::remove(output);
  if (!QFile::rename(temporary, output)) {
    QFile::remove(temporary);
    return fail(error, QStringLiteral("cannot write %1").arg(output));
  }
  if (stats) *stats = s;
  return true;
}

bool generateKeys(const QString& publicKeyFile, const QString& secretKeyFile, QString* error) {
  if (!crypto::cryptoAvailable()) return fail(error, QStringLiteral("libsodium cannot be initialised"));
  const crypto::KeyPair k = crypto::generateKeyPair();
  return writeText(secretKeyFile, crypto::toText(k.secretKey), QFile::ReadOwner | QFile::WriteOwner, error) &&
         writeText(publicKeyFile, crypto::toText(k.publicKey),
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, error);
}

bool signPackage(const QString& package, const QString& secretKeyFile, QString* error, const QString& signatureFile) {
  const auto secret = readKey(secretKeyFile, crypto::kSecretKeyBytes, error);
  if (!secret) return false;
  const auto sig = crypto::signFile(package, *secret);
  if (!sig) return fail(error, QStringLiteral("cannot sign %1").arg(package));
  const QString out = signatureFile.isEmpty() ? package + QStringLiteral(".sig") : signatureFile;
  return writeText(out, crypto::toText(*sig),
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, error);
}

bool verifyPackage(const QString& package, const QString& signatureFile, const QString& publicKeyFile, QString* error) {
  const auto pub = readKey(publicKeyFile, crypto::kPublicKeyBytes, error);
  if (!pub) return false;
  const auto sig = readKey(signatureFile, crypto::kSignatureBytes, error);
  if (!sig) return false;
  if (!crypto::verifyFile(package, *sig, *pub))
    return fail(error, QStringLiteral("%1: the signature does not match").arg(package));
  return true;
}

}  // namespace sono::pack
