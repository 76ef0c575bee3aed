#include "editors/U_Funcoes.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace sono::editors {

namespace {
constexpr int kTamanhoExtensao = 4;  // ".skn"
}

QStringList ListarSkins(const QString& pasta) {
  QStringList nomes;
  if (pasta.isEmpty()) return nomes;
  // Name filters of a folder listing do not tell case apart: "Azul.SKN" is
  // a skin as on the system the skins come from.
  const QDir dir(pasta, QStringLiteral("*.skn"), QDir::NoSort, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& arquivo : dir.entryList()) {
    if (!arquivo.contains(QLatin1Char('.')) || arquivo.size() <= kTamanhoExtensao) continue;
    nomes << arquivo.left(arquivo.size() - kTamanhoExtensao);
  }
  std::sort(nomes.begin(), nomes.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return nomes;
}

}  // namespace sono::editors
