/*
 * Implements the options window's rules that need no widget: the skin list sorted without regard
 * to case, the list entry a stored device number maps to, the buffer slider's position and label,
 * and the lookup of skin files across every folder whose name differs only in case. PastasSemCaixa
 * feeds both SkinsInstaladas and the file lookups, so the order it returns folders in decides
 * which file wins.
 */
#include "editors/RegrasOpcoes.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "editors/U_Funcoes.h"
#include "platform/text/FileLookup.h"

namespace sono::editors {

namespace {

// As a sorted list keeps its items: without regard to case.
void ordenar(QStringList& itens) {
  std::sort(itens.begin(), itens.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Names equal but for case, such as "abc" and "ABC", fall back to the case-sensitive order, so
    // the comparison never reports two different names as equal and the result does not depend on
    // the input's order.
    return c != 0 ? c < 0 : a < b;
  });
}

}  // namespace

QStringList ItensSkin(const QStringList& skins) {
  QStringList itens = skins;
  itens.removeAll(kSkinNenhum);
  itens << kSkinNenhum;
  ordenar(itens);
  return itens;
}

QString SkinArmazenada(const QString& cfgSkin) { return cfgSkin.isEmpty() ? kSkinNenhum : cfgSkin; }

int EntradaPlaca(const fb::FbValue& cfgPlaca, int dispositivoPadrao, int entradas) {
  const qint64 dispositivo = cfgPlaca.isNull() ? dispositivoPadrao : cfgPlaca.toInteger();
  // Device numbers start at −1 for the system default, so the entry is the device plus one: device
  // −1 gives entry 0 and device 2 gives entry 3; with 4 entries, device 3 gives entry 4, which is
  // out of range and returns −1.
  const qint64 entrada = dispositivo + 1;
  return entrada >= 0 && entrada < entradas ? int(entrada) : -1;
}

int PosicaoBuffers(const fb::FbValue& cfgBuffers, int minimo, int maximo) {
  // The clamp is done in qint64, so a stored value beyond int's range still lands on minimo or
  // maximo before the narrowing cast.
  return int(std::clamp<qint64>(cfgBuffers.toInteger(), minimo, maximo));
}

// Integer division drops the remainder: 6000 bytes gives "5 Kb".
QString RotuloBuffer(qint32 tamanhoTotal) { return QString::number(tamanhoTotal / 1024) + QStringLiteral(" Kb"); }

QStringList PastasSemCaixa(const QString& pasta, const QString& nome) {
  QStringList pastas;
  if (pasta.isEmpty()) return pastas;
  const QDir dir(pasta);
  // The exact spelling is tested on its own, and the loop below skips it, so it comes first
  // whatever order entryList gives.
  if (QFileInfo(dir.filePath(nome)).isDir()) pastas << dir.filePath(nome);
  // Hidden folders are listed too, so a hidden spelling of the folder also counts.
  for (const QString& e : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    if (e != nome && e.compare(nome, Qt::CaseInsensitive) == 0) pastas << dir.filePath(e);
  }
  return pastas;
}

QStringList SkinsInstaladas(const QString& pasta) {
  QStringList skins;
  for (const QString& p : PastasSemCaixa(pasta, QStringLiteral("Skins"))) {
    for (const QString& s : ListarSkins(p))
      if (!skins.contains(s)) skins << s;
  }
  ordenar(skins);
  return skins;
}

namespace {

// `relativo` under the first of `pastas` that holds it as a file; else
// under `pasta` + `nomePasta` as spelled.
QString arquivoEmPastas(const QString& pasta, const QString& nomePasta, const QString& relativo) {
  for (const QString& p : PastasSemCaixa(pasta, nomePasta)) {
    const QString arquivo = text::findCaseInsensitive(p, relativo);
    if (QFileInfo(arquivo).isFile()) return arquivo;
  }
  // When no candidate folder holds the file, the whole relative path is looked up under pasta with
  // the folder spelled as asked.
  return text::findCaseInsensitive(pasta, nomePasta + QLatin1Char('/') + relativo);
}

}  // namespace

QString ArquivoSkin(const QString& pasta, const QString& nome) {
  // The lowercase spelling puts a "skins" folder first when both spellings exist, while
  // ArquivoPrevia puts "Skins" first.
  return arquivoEmPastas(pasta, QStringLiteral("skins"), nome + QStringLiteral(".skn"));
}

QString ArquivoPrevia(const QString& pasta, const QString& nome) {
  return arquivoEmPastas(pasta, QStringLiteral("Skins"), QStringLiteral("Images/") + nome + QStringLiteral(".jpg"));
}

}  // namespace sono::editors
