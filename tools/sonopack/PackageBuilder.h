#pragma once
// Update packages as the installation expects them: a zip archive of a
// folder tree, folder names kept ('/' between them, names in UTF-8), each
// file's permissions recorded, and the database script, if any, at the top
// as "AtualizaSonopaine.sql".

#include <QString>

#include "platform/crypto/PackageManifest.h"

namespace sono::pack {

struct PackageStats {
  int files = 0;
  qint64 bytes = 0;
};

// Builds `output` from every file under `folder` (hidden ones included;
// links are refused) plus `script` when not empty. False with `error` set
// when something cannot be read or written; `output` is then not left
// half-written.
bool buildPackage(const QString& folder, const QString& script, const QString& output, QString* error,
                  PackageStats* stats = nullptr);

// Writes a new key pair: the public key (one line of base64, to be put
// beside the executable as "Atualizacao.pub") and the secret key (kept by
// the maker). The secret key's file is created readable by its owner only
// before a byte is written, and an existing file is never overwritten.
bool generateKeys(const QString& publicKeyFile, const QString& secretKeyFile, QString* error);

// Signs `package` with the secret key into `package` + ".sig" (or
// `signatureFile` when given): the manifest of the package's file name,
// its SHA-512 and `version`, the version it installs.
bool signPackage(const QString& package, const QString& secretKeyFile, const QString& version, QString* error,
                 const QString& signatureFile = {});

enum class Verification {
  Good,       // a manifest by the key's holder, matching the package's bytes and file name
  OldFormat,  // a signature of the bytes alone, by the key's holder: the program refuses it
  Bad,        // anything else (`error` says what)
};
// Checks a package against its signature file and a public key; `manifest`
// receives the signed name and version when there is one.
Verification verifyPackage(const QString& package, const QString& signatureFile, const QString& publicKeyFile,
                           QString* error, crypto::PackageManifest* manifest = nullptr);

}  // namespace sono::pack
