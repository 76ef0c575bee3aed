#pragma once
// Whether a downloaded package may be installed. The installation replaces
// the program and runs a database script with the program's rights, so a
// package is installed only when it is known to come from the maker:
// signed by the holder of the secret key whose public half is
// "Atualizacao.pub" beside the program, or received over https with a
// verified certificate. Plain http without a signature is refused unless
// BaseKyrel.ini says explicitly that unsigned packages are accepted.
//
// A signature is the signed manifest (platform/crypto/PackageManifest.h):
// it must name the package the server named, carry the downloaded file's
// SHA-512, and install a version newer than the installed one, so an older
// signed package served again is refused.

#include <QByteArray>
#include <QString>
#include <optional>

namespace sono::update {

// The key of BaseKyrel.ini's [ATUALIZACAO] section that accepts packages
// without a signature over plain http ("S" to accept).
inline constexpr char kChaveAceitarSemAssinatura[] = "ACEITAR_PACOTE_SEM_ASSINATURA";

// -1, 0 or 1 as `a` is older than, the same as or newer than `b`, part by
// part as numbers ("2.10" is newer than "2.9"; "2" is "2.0"). A part that
// does not start with digits counts as 0.
int compararVersoes(const QString& a, const QString& b);

enum class Autenticidade {
  Aceito,
  SemAutenticacao,     // plain http, no key beside the program, no opt-out
  AssinaturaInvalida,  // missing, unreadable, wrong key, other bytes, or a key file that is not one
  FormatoAntigo,       // a signature of the bytes alone
  NomeDiferente,       // signed for another package name
  VersaoNaoMaisNova,   // signed for a version not newer than the installed one
};

struct Pacote {
  QString arquivo;          // the downloaded file
  QString nomeServidor;     // the package name the version answer gave
  QString versaoInstalada;  // CFG_VERSAO
  bool https = false;       // received over https (the certificate was verified)
  bool aceitaSemAssinatura = false;
  // The text of "Atualizacao.pub"; nullopt when there is none.
  std::optional<QByteArray> chavePublica;
  // The signature file's text; empty when none was received.
  QByteArray assinatura;
};

// With a public key beside the program a signature is always required,
// whatever the transport and the opt-out say: the maker who ships a key
// signs.
Autenticidade autenticar(const Pacote& p);

// Whether the opt-out value says yes ("S", "SIM", "1", "TRUE", any case).
bool valorAceita(const QString& valor);

}  // namespace sono::update
