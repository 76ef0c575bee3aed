#include "update/Pastas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sono::update {

void listarPastas(const QString& pasta, QStringList& lista) {
  // Links to folders are not folders of the tree: a clean-up never follows
  // one out of it.
  lista += QDir(pasta).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
  const QStringList pontos = QDir(pasta).entryList(QDir::Dirs | QDir::Hidden, QDir::Name);
  for (const char* p : {".", ".."})
    if (!lista.contains(QLatin1String(p)) && pontos.contains(QLatin1String(p))) lista.prepend(QLatin1String(p));
}

void limparPasta(const QString& pasta) {
  const QDir dir(pasta);
  if (!dir.exists()) return;
  // A folder that is a link is not ours to empty: what it points to stays.
  QString semSeparador = pasta;
  while (semSeparador.size() > 1 && semSeparador.endsWith(u'/')) semSeparador.chop(1);
  if (QFileInfo(semSeparador).isSymLink()) return;
  // Files first (links of any kind are removed as links), then each
  // sub-folder emptied and removed; failures are left as they are.
  for (const QFileInfo& fi :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    if (fi.isSymLink() || !fi.isDir()) QFile::remove(fi.filePath());
  }
  QStringList pastas;
  listarPastas(pasta, pastas);
  for (const QString& d : pastas) {
    if (d == u"." || d == u"..") continue;
    limparPasta(dir.filePath(d) + u'/');
    dir.rmdir(d);
  }
}

bool pastaPacoteSegura(const QString& pasta) {
  if (QFileInfo(pasta).isSymLink()) {
    qWarning("%s is a symbolic link; the update does not use it", qUtf8Printable(pasta));
    return false;
  }
  return true;
}

}  // namespace sono::update
