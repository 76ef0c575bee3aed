/*
 * Decides whether a downloaded package may be installed, and compares dotted version strings.
 * `autenticar` runs its checks in a fixed order: key parse, signature format, manifest signature,
 * the file's SHA-512, package name, then version. The first check that fails picks the result.
 * Without a key, only https or the opt-out accepts.
 */
#include "update/Autenticacao.h"

#include <QStringList>
#include <QtGlobal>

#include "platform/crypto/PackageManifest.h"
#include "platform/crypto/Signature.h"

namespace sono::update {
namespace {

// Reads part `i` as its leading digits, at most 18 so the value always fits in a qulonglong. For
// example, "10rc" gives 10, while "" or a missing part gives 0.
qulonglong parte(const QStringList& partes, qsizetype i) {
  if (i >= partes.size()) return 0;
  const QString& p = partes[i];
  qsizetype n = 0;
  while (n < p.size() && n < 18 && p[n] >= u'0' && p[n] <= u'9') ++n;
  return n == 0 ? 0 : p.left(n).toULongLong();
}

}  // namespace

int compararVersoes(const QString& a, const QString& b) {
  const QStringList pa = a.trimmed().split(u'.');
  const QStringList pb = b.trimmed().split(u'.');
  const qsizetype n = qMax(pa.size(), pb.size());
  for (qsizetype i = 0; i < n; ++i) {
    const qulonglong x = parte(pa, i);
    const qulonglong y = parte(pb, i);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool valorAceita(const QString& valor) {
  const QString v = valor.trimmed().toUpper();
  return v == u"S" || v == u"SIM" || v == u"1" || v == u"TRUE";
}

Autenticidade autenticar(const Pacote& p) {
  if (!p.chavePublica) {
    if (p.https || p.aceitaSemAssinatura) return Autenticidade::Aceito;
    return Autenticidade::SemAutenticacao;
  }
  const auto chave = crypto::fromText(*p.chavePublica, crypto::kPublicKeyBytes);
  if (!chave) return Autenticidade::AssinaturaInvalida;
  const crypto::SignatureFile sig = crypto::readSignatureFile(p.assinatura);
  if (sig.format == crypto::SignatureFormat::OldFormat) return Autenticidade::FormatoAntigo;
  if (!crypto::verifyManifest(sig, *chave)) return Autenticidade::AssinaturaInvalida;
  const auto sha = crypto::sha512File(p.arquivo);
  if (!sha || *sha != sig.manifest.sha512) return Autenticidade::AssinaturaInvalida;
  if (sig.manifest.name != p.nomeServidor) return Autenticidade::NomeDiferente;
  // For example, signed "2.10" against installed "2.9" compares 10 > 9, so the result is 1 and the
  // package is accepted. An equal version gives 0 and is refused.
  if (compararVersoes(sig.manifest.version, p.versaoInstalada) <= 0) return Autenticidade::VersaoNaoMaisNova;
  return Autenticidade::Aceito;
}

}  // namespace sono::update
