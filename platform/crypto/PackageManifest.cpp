/*
 * Builds, signs, parses and checks the manifest form of a package's signature file, and hashes the
 * package itself. signManifest() checks the fields and appends a signature line to manifestText();
 * readSignatureFile() accepts only text whose fields write back to the same bytes through
 * manifestText(). verifyManifest() then rebuilds those bytes from the parsed fields and checks
 * them against the signature. sha512File() gives the digest that is compared with the manifest's
 * sha512 field.
 */
#include "platform/crypto/PackageManifest.h"

#include <sodium.h>

#include <QFile>
#include <QList>

#include "platform/crypto/Signature.h"

namespace sono::crypto {
namespace {

constexpr char kHeader[] = "sonopaine-manifesto 1";
// Text longer than this reads as Invalid, without being parsed.
constexpr qsizetype kMaxFile = 4096;

const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// Only lower case passes, because toHex() in manifestText() writes lower case and the signed bytes
// must match the file's; an empty input passes.
bool isLowerHex(const QByteArray& s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// "key: value" with exactly one blank after the colon; nullopt otherwise.
std::optional<QByteArray> field(const QByteArray& line, const char* key) {
  // The value is the rest of the line as it stands, so a second blank or a trailing "\r" stays in
  // it and fails the later checks.
  const QByteArray prefix = QByteArray(key) + ": ";
  if (!line.startsWith(prefix)) return std::nullopt;
  return line.mid(prefix.size());
}

}  // namespace

// Worked example: "2.0" gives digit, dot, digit and ends with digitBefore true. "2." ends false,
// ".2" and "2..0" fail at a dot that has no digit before it.
bool manifestVersionValid(const QString& version) {
  if (version.isEmpty() || version.size() > 32) return false;
  bool digitBefore = false;
  for (QChar c : version) {
    if (c >= u'0' && c <= u'9') {
      digitBefore = true;
    } else if (c == u'.' && digitBefore) {
      digitBefore = false;
    } else {
      return false;
    }
  }
  return digitBefore;
}

bool manifestNameValid(const QString& name) {
  // The length is counted in UTF-16 units, as QString::size() counts.
  if (name.isEmpty() || name.size() > 255 || name == u"." || name == u"..") return false;
  for (QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'/' || c == u'\\') return false;
  return true;
}

QByteArray manifestText(const PackageManifest& m) {
  // The field order and the "\n" after each line fix the signed bytes, and readSignatureFile()
  // expects exactly this layout.
  return QByteArray(kHeader) + "\nnome: " + m.name.toUtf8() + "\nsha512: " + m.sha512.toHex() +
         "\nversao: " + m.version.toUtf8() + "\n";
}

std::optional<QByteArray> signManifest(const PackageManifest& m, const QByteArray& secretKey) {
  // These are the same checks the reader applies, so any file signed here reads back as Manifest.
  if (!cryptoAvailable() || secretKey.size() != crypto_sign_SECRETKEYBYTES) return std::nullopt;
  if (!manifestNameValid(m.name) || !manifestVersionValid(m.version) || m.sha512.size() != crypto_hash_sha512_BYTES)
    return std::nullopt;
  const QByteArray text = manifestText(m);
  QByteArray sig(crypto_sign_BYTES, '\0');
  if (crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr, bytes(text),
                           static_cast<unsigned long long>(text.size()), bytes(secretKey)) != 0)
    return std::nullopt;
  // The signature line is not part of the signed text.
  return text + "assinatura: " + sig.toBase64() + "\n";
}

SignatureFile readSignatureFile(const QByteArray& text) {
  SignatureFile out;
  if (text.size() > kMaxFile) return out;
  // Any text that does not open with the header goes this way, and only the first base64 line is
  // decoded.
  if (!text.startsWith(kHeader)) {
    // The former format: one line of base64, the signature of the bytes.
    if (const auto old = fromText(text, kSignatureBytes)) {
      out.format = SignatureFormat::OldFormat;
      out.signature = *old;
    }
    return out;
  }
  QList<QByteArray> lines = text.split('\n');
  // Every line ends in "\n": the split leaves one empty part at the end.
  if (lines.size() != 6 || !lines.last().isEmpty()) return out;
  if (lines[0] != kHeader) return out;
  const auto nome = field(lines[1], "nome");
  const auto sha = field(lines[2], "sha512");
  const auto versao = field(lines[3], "versao");
  const auto assinatura = field(lines[4], "assinatura");
  if (!nome || !sha || !versao || !assinatura) return out;
  // 64 bytes are 128 hex digits.
  if (sha->size() != 2 * crypto_hash_sha512_BYTES || !isLowerHex(*sha)) return out;
  const auto decoded = QByteArray::fromBase64Encoding(*assinatura, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != kSignatureBytes) return out;
  PackageManifest m;
  m.name = QString::fromUtf8(*nome);
  m.sha512 = QByteArray::fromHex(*sha);
  m.version = QString::fromUtf8(*versao);
  // Only what manifestText() writes back byte for byte is a manifest (no
  // invalid UTF-8, no name or version the signer would have refused).
  if (!manifestNameValid(m.name) || !manifestVersionValid(m.version) || m.name.toUtf8() != *nome) return out;
  out.format = SignatureFormat::Manifest;
  out.manifest = m;
  out.signature = decoded.decoded;
  return out;
}

// The text is rebuilt from the parsed fields; the round-trip checks in the reader make it equal to
// the file's first four lines.
bool verifyManifest(const SignatureFile& file, const QByteArray& publicKey) {
  if (!cryptoAvailable() || file.format != SignatureFormat::Manifest || file.signature.size() != crypto_sign_BYTES ||
      publicKey.size() != crypto_sign_PUBLICKEYBYTES)
    return false;
  const QByteArray text = manifestText(file.manifest);
  return crypto_sign_verify_detached(bytes(file.signature), bytes(text), static_cast<unsigned long long>(text.size()),
                                     bytes(publicKey)) == 0;
}

std::optional<QByteArray> sha512File(const QString& path) {
  if (!cryptoAvailable()) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  crypto_hash_sha512_state state;
  crypto_hash_sha512_init(&state);
  // Reads in 64 KiB blocks, so a package of any size is hashed without loading it whole.
  QByteArray block(1 << 16, Qt::Uninitialized);
  for (;;) {
    const qint64 n = f.read(block.data(), block.size());
    // A read error part way through gives nullopt rather than the digest of a prefix.
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    crypto_hash_sha512_update(&state, bytes(block), static_cast<unsigned long long>(n));
  }
  QByteArray digest(crypto_hash_sha512_BYTES, '\0');
  crypto_hash_sha512_final(&state, reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

}  // namespace sono::crypto
