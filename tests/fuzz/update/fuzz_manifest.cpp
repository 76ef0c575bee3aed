// Fuzz target: the signature file of an update package. Any bytes read as
// a manifest must hold what the signer writes: a valid name and version, a
// 64-byte digest and signature, and the manifest's text written back must
// read as the same manifest. A manifest never verifies against a key that
// did not sign it.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/crypto/PackageManifest.h"
#include "update/Autenticacao.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sono::crypto;
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const SignatureFile f = readSignatureFile(input);
  if (f.format == SignatureFormat::Manifest) {
    if (!manifestNameValid(f.manifest.name) || !manifestVersionValid(f.manifest.version)) std::abort();
    if (f.manifest.sha512.size() != 64 || f.signature.size() != 64) std::abort();
    const QByteArray again = manifestText(f.manifest) + "assinatura: " + f.signature.toBase64() + "\n";
    const SignatureFile g = readSignatureFile(again);
    if (g.format != SignatureFormat::Manifest || g.manifest.name != f.manifest.name ||
        g.manifest.version != f.manifest.version || g.manifest.sha512 != f.manifest.sha512)
      std::abort();
    if (verifyManifest(f, QByteArray(32, '\0'))) std::abort();
    // Any version compares with itself as equal, and in one order only.
    if (sono::update::compararVersoes(f.manifest.version, f.manifest.version) != 0) std::abort();
  }
  if (f.format == SignatureFormat::OldFormat && f.signature.size() != 64) std::abort();
  // Versions from any text: antisymmetric.
  const qsizetype mid = input.size() / 2;
  const QString a = QString::fromUtf8(input.left(mid));
  const QString b = QString::fromUtf8(input.mid(mid));
  if (sono::update::compararVersoes(a, b) != -sono::update::compararVersoes(b, a)) std::abort();
  return 0;
}
