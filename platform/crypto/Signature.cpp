/*
 * Signs and verifies whole files with libsodium's multi-part Ed25519, feeding each file to the
 * signing state in blocks through hashFile(). It also makes key pairs and converts keys and
 * signatures to and from one line of base64 text. Each entry point first checks cryptoAvailable()
 * and the sizes of the keys and signatures it is given.
 */
#include "platform/crypto/Signature.h"

#include <sodium.h>

#include <QFile>

namespace sono::crypto {
namespace {

// Feeds the file to the state in blocks; false when it cannot be read.
bool hashFile(const QString& path, crypto_sign_state& state) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray block(1 << 16, Qt::Uninitialized);
  for (;;) {
    const qint64 n = f.read(block.data(), block.size());
    if (n < 0) return false;
    // A read that returns 0 is the end of the file; a failed read stops at once, and the caller
    // discards the partly fed state.
    if (n == 0) return true;
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(block.constData()),
                       static_cast<unsigned long long>(n));
  }
}

const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

}  // namespace

// sodium_init() returns 1 when already initialised, so this may be called before every operation.
bool cryptoAvailable() { return sodium_init() >= 0; }

KeyPair generateKeyPair() {
  KeyPair k;
  // When the library cannot start, both keys come back empty.
  if (!cryptoAvailable()) return k;
  k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
  k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                      reinterpret_cast<unsigned char*>(k.secretKey.data()));
  return k;
}

QByteArray toText(const QByteArray& raw) { return raw.toBase64() + '\n'; }

std::optional<QByteArray> fromText(const QByteArray& text, int size) {
  if (text.size() > 4096) return std::nullopt;
  const qsizetype eol = text.indexOf('\n');
  // Only the first line is used, with blanks around it trimmed, so a trailing "\n" from toText()
  // is harmless.
  const QByteArray line = (eol < 0 ? text : text.left(eol)).trimmed();
  const auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != size) return std::nullopt;
  return decoded.decoded;
}

std::optional<QByteArray> signFile(const QString& path, const QByteArray& secretKey) {
  if (!cryptoAvailable() || secretKey.size() != crypto_sign_SECRETKEYBYTES) return std::nullopt;
  crypto_sign_state state;
  crypto_sign_init(&state);
  if (!hashFile(path, state)) return std::nullopt;
  QByteArray sig(crypto_sign_BYTES, '\0');
  if (crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(sig.data()), nullptr, bytes(secretKey)) != 0)
    return std::nullopt;
  return sig;
}

bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey) {
  if (!cryptoAvailable() || signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
    return false;
  crypto_sign_state state;
  crypto_sign_init(&state);
  if (!hashFile(path, state)) return false;
  // A copy, whose data() gives the non-const pointer that the call is passed.
  QByteArray sig = signature;
  return crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(sig.data()), bytes(publicKey)) == 0;
}

}  // namespace sono::crypto
