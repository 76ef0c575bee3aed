#pragma once
// Detached Ed25519 signatures of files (libsodium's multi-part form,
// Ed25519ph: the file is hashed with SHA-512 as it is read, so a package of
// any size is signed and checked without holding it in memory). Keys and
// signatures travel as one line of base64 text.

#include <QByteArray>
#include <QString>
#include <optional>

namespace sono::crypto {

struct KeyPair {
  QByteArray publicKey;  // 32 bytes
  QByteArray secretKey;  // 64 bytes
};

// False when the library cannot be initialised (no entropy source).
bool cryptoAvailable();

KeyPair generateKeyPair();

// One line of base64 text for a key or a signature.
QByteArray toText(const QByteArray& raw);
// The raw bytes of a key or signature file's text: base64 on the first
// line, blanks around it ignored; nullopt unless it decodes to exactly
// `size` bytes.
std::optional<QByteArray> fromText(const QByteArray& text, int size);

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSecretKeyBytes = 64;
inline constexpr int kSignatureBytes = 64;

// The signature of the file's contents; nullopt when it cannot be read or
// the key is not a secret key.
std::optional<QByteArray> signFile(const QString& path, const QByteArray& secretKey);
// Whether `signature` is the signature of the file's contents by the
// holder of `publicKey`. False for a file that cannot be read and for keys
// or signatures of the wrong size.
bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey);

}  // namespace sono::crypto
