#pragma once
// The signature file of an update package: a small manifest naming the
// package's file name, its SHA-512 and the version it installs, signed
// (plain Ed25519) by the maker's secret key. Signing the manifest rather
// than the bytes alone binds a package to its name and version, so an
// older signed package cannot be served again as if it were the new one.
//
//   sonopaine-manifesto 1
//   nome: sonopaine-2.0.zip
//   sha512: <128 lower-case hex digits>
//   versao: 2.0
//   assinatura: <base64 of the 64-byte signature of the four lines above>
//
// The signed bytes are the first four lines, each ended by "\n", exactly
// as manifestText() writes them. The reader accepts nothing else: no
// extra lines, no blanks, no other order. A file of one base64 line (the
// former detached signature of the package's bytes) reads as OldFormat.

#include <QByteArray>
#include <QString>
#include <optional>

namespace sono::crypto {

struct PackageManifest {
  QString name;        // the package's file name, as the server names it
  QByteArray sha512;   // 64 raw bytes
  QString version;     // digits separated by dots ("2.0", "10.4.1")
};

// Whether a text can be a manifest's version: 1 to 32 characters, digits
// in parts separated by single dots.
bool manifestVersionValid(const QString& version);
// Whether a text can be a manifest's package name: 1 to 255 characters of
// one file name (no separators, no control characters).
bool manifestNameValid(const QString& name);

// The four signed lines.
QByteArray manifestText(const PackageManifest& m);

// The whole signature file, or nullopt when a field is invalid or the key
// is not a secret key.
std::optional<QByteArray> signManifest(const PackageManifest& m, const QByteArray& secretKey);

enum class SignatureFormat { Manifest, OldFormat, Invalid };

struct SignatureFile {
  SignatureFormat format = SignatureFormat::Invalid;
  PackageManifest manifest;  // with Manifest
  QByteArray signature;      // 64 bytes, with Manifest and OldFormat
};

// Reads a signature file's text (at most 4 KiB is looked at).
SignatureFile readSignatureFile(const QByteArray& text);

// Whether a Manifest signature file is signed by the holder of `publicKey`.
bool verifyManifest(const SignatureFile& file, const QByteArray& publicKey);

// The SHA-512 of a file's contents, read in blocks; nullopt when it cannot
// be read.
std::optional<QByteArray> sha512File(const QString& path);

}  // namespace sono::crypto
