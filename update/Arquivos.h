#pragma once
// Names the installation of a package works with: the backup names of a
// replaced file, the archives that are never copied, and the database
// script's placeholder for the installation folder.

#include <QByteArray>
#include <QString>

namespace sono::update {

// The package folder, the saved package and the database script, relative
// to the installation folder (looked up without regard to letter case).
inline const QString kPastaAtualizacoes = QStringLiteral("Atualizacoes");
inline const QString kArquivoPacote = QStringLiteral("atualizacao.zip");
inline const QString kScriptBanco = QStringLiteral("AtualizaSonopaine.sql");
// The public key that makes package signatures mandatory.
inline const QString kChavePublica = QStringLiteral("Atualizacao.pub");

// The extension of a file name as the system sees it: from the last dot of
// the last part, the dot included; empty without a dot.
QString extensao(const QString& caminho);

// "Ajuda.txt" -> "Ajuda-old.txt" and "Ajuda-old1.txt"; "LEIAME" ->
// "LEIAME-old" and "LEIAME-old1"; the folder part is kept.
struct NomesBackup {
  QString old;
  QString old1;
};
NomesBackup nomesBackup(const QString& alvo);

// Archives inside a package (".zip" in any letter case) are not mirrored.
bool ehArquivoZip(const QString& nome);

// The folder with exactly one trailing separator.
QString comSeparadorFinal(const QString& pasta);

// Every "[CAMINHO]" (in this letter case only) replaced by `caminho`.
QByteArray substituirCaminho(const QByteArray& script, const QByteArray& caminho);

}  // namespace sono::update
