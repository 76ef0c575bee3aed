/*
 * Rules for new button rows: the default icon's path, a description taken from a file name,
 * copying the button's file into the sibling folder through a side file and a rename, and a query
 * for a duplicate key within a profile. Only atalhoEmUso touches the database; the rest works on
 * paths and files.
 */
#include "data/NovoBotao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/DM_Sonopaine.h"
#include "platform/files/NetworkPath.h"
#include "platform/firebird/FbDataset.h"
#include "platform/firebird/FbStatement.h"
#include "platform/text/CodePage.h"

namespace sono::data {

QString arquivoIconePadrao(const QString& pastaPrograma) {
  return QDir(pastaPrograma).filePath(QStringLiteral("icones.dll"));
}

QString descricaoDoArquivo(const QString& caminho) {
  QString nome = caminho;
  nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
  nome = nome.section(QLatin1Char('/'), -1);
  // Example: "C:\Sons\vinheta.mp3" keeps "vinheta.mp3" after the last separator, then drops four
  // characters to give "vinheta"; "abc" gives empty.
  return nome.size() > 4 ? nome.left(nome.size() - 4) : QString();
}

QString destinoKyrelPlay(const TDM& dm, const QString& arquivo) {
  QString nome = arquivo;
  nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
  nome = nome.section(QLatin1Char('/'), -1);
  return nome.isEmpty() ? QString() : dm.CaminhoBotoesKyrelPlay + nome;
}

QString copiarParaKyrelPlay(const TDM& dm, const QString& arquivo) {
  const QString destino = destinoKyrelPlay(dm, arquivo);
  if (destino.isEmpty()) return arquivo;
  // The folder may be a share of the sibling product's server, reached here
  // where it is mounted.
  const QString origemLocal = files::localPath(arquivo);
  const QString destinoLocal = files::localPath(destino);
  if (origemLocal.isEmpty() || destinoLocal.isEmpty() || !QFileInfo(origemLocal).isFile()) return arquivo;
  // Saved again: the file already is the copy (replacing it would lose it).
  if (QFileInfo(origemLocal).canonicalFilePath() == QFileInfo(destinoLocal).canonicalFilePath()) return destino;
  // The copy goes to a side file first, so the existing destination is removed only once a full
  // copy exists; a side file left by an earlier failure is removed first because QFile::copy does
  // not overwrite.
  const QString temporario = destinoLocal + QStringLiteral(".sono-copia");
  QFile::remove(temporario);
  if (!QFile::copy(origemLocal, temporario)) return arquivo;
  QFile::remove(destinoLocal);
  // If the rename fails, the old destination is already gone; the side file is dropped and the
  // original path is stored instead.
  if (!QFile::rename(temporario, destinoLocal)) {
    QFile::remove(temporario);
    return arquivo;
  }
  return destino;
}

bool atalhoEmUso(fb::FbDataset& botoes, const QString& atalho, const fb::FbValue& perfil, int codigo) {
  fb::FbStatement st(*botoes.database(), *botoes.transaction(),
                     "Select BT_Atalho from TB_Sonopaine where BT_Atalho = :Atalho and PBO_Codigo = :Perfil and "
                     "BT_Codigo <> :Codigo");
  // The key is converted to the dataset's code page, so it matches the bytes the column holds.
  st.setParam(QStringLiteral("Atalho"), fb::FbValue(text::toAnsi(atalho, botoes.codePage())));
  st.setParam(QStringLiteral("Perfil"), perfil);
  st.setParam(QStringLiteral("Codigo"), fb::FbValue(codigo));
  st.execute();
  return !st.rows().isEmpty();
}

}  // namespace sono::data
